#!/usr/bin/env bash
# Checks that PELD was built hardened.
#   On the executable: full RELRO (relocations read-only and bound at start), position
#   independent, stack protector in use.
#   On the compile database: every PELD source compiled with the stack protector and,
#   outside a sanitizer build (which replaces those calls with its own), with
#   _FORTIFY_SOURCE. The executable shows checked libc calls (__*_chk) only where a call
#   with a known buffer size exists; PELD reaches libc almost only through Qt, so their
#   absence alone proves nothing, and the flags are checked instead.
# Usage: check-hardening.sh <build folder> [--sanitized]
set -euo pipefail
build=${1:?usage: check-hardening.sh <build folder> [--sanitized]}
sanitized=${2:-}
binary="$build/src/peld"
database="$build/compile_commands.json"

command -v readelf >/dev/null || { echo "check-hardening: readelf is missing (binutils)" >&2; exit 1; }
[ -f "$binary" ] || { echo "check-hardening: no such file: $binary" >&2; exit 1; }
[ -f "$database" ] || { echo "check-hardening: no compile database: $database" >&2; exit 1; }

failures=()
dynamic=$(readelf -d -W "$binary")
grep -q 'GNU_RELRO' <<<"$(readelf -l -W "$binary")" || failures+=("no GNU_RELRO segment (link with -z relro)")
grep -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' <<<"$dynamic" || failures+=("no BIND_NOW (link with -z now)")
readelf -h "$binary" | grep -Eq 'Type:[[:space:]]+DYN' || failures+=("not position independent (link with -pie)")
grep -Eq '\(FLAGS_1\).*PIE' <<<"$dynamic" || failures+=("no PIE flag in the dynamic section")
grep -q '__stack_chk_fail' <<<"$(readelf --dyn-syms -W "$binary")" || failures+=("no __stack_chk_fail (compile with -fstack-protector-strong)")

wanted=(-fstack-protector-strong)
[ "$sanitized" = "--sanitized" ] || wanted+=(-D_FORTIFY_SOURCE=2)
while IFS= read -r line; do
  failures+=("$line")
done < <(python3 - "$database" "${wanted[@]}" <<'PY'
import json, shlex, sys
database, wanted = sys.argv[1], sys.argv[2:]
unhardened = []
for entry in json.load(open(database)):
    source = entry["file"]
    if "/src/" not in source:
        continue
    args = entry.get("arguments") or shlex.split(entry["command"])
    missing = [flag for flag in wanted if flag not in args]
    if missing:
        unhardened.append(f"{source}: compiled without {' '.join(missing)}")
for line in unhardened[:5]:
    print(line)
if len(unhardened) > 5:
    print(f"... and {len(unhardened) - 5} more sources")
PY
)

if [ ${#failures[@]} -gt 0 ]; then
  echo "check-hardening: $binary is not hardened:" >&2
  printf '  - %s\n' "${failures[@]}" >&2
  exit 1
fi
checked=$(readelf --dyn-syms -W "$binary" | grep -Ec ' __[a-z0-9_]+_chk@' || true)
echo "check-hardening: full RELRO, PIE, stack protector; sources built with ${wanted[*]}; $checked checked libc call(s) in the executable"
