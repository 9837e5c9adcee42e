#!/usr/bin/env bash
# Checks that PELD was built hardened.
#   On the executable: full RELRO (relocations read-only and bound at start), position
#   independent, stack protector in use, checked libc calls present (as Debian's
#   hardening-check reads them) outside a sanitizer build.
#   Control-flow protection (CET, x86-64): every object of PELD's own in the executable
#   carries the IBT and SHSTK note. The executable carries it only when every part linked
#   in does, the system's start-up files and static libraries too; when it does not, the
#   link is run again with the linker's report to name those parts, and any of PELD's own
#   among them fails the check.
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
[ "$sanitized" = "--sanitized" ] || wanted+=(-D_FORTIFY_SOURCE=3)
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

checked=$(readelf --dyn-syms -W "$binary" | grep -Ec ' __[a-z0-9_]+_chk@' || true)
if [ "$sanitized" != "--sanitized" ] && [ "$checked" -eq 0 ]; then
  failures+=("no checked libc call (__*_chk) in the executable: compile with -D_FORTIFY_SOURCE=3")
fi

# Control-flow protection.
cet="no CET note checked (not x86-64)"
if readelf -h "$binary" | grep -q 'Machine:.*X86-64'; then
  feature='x86 feature: IBT, SHSTK'
  # PELD's own objects: those of the executable's own folder and its static libraries.
  own_without=()
  while IFS= read -r object; do
    grep -q "$feature" <<<"$(readelf -n -W "$object" 2>/dev/null)" || own_without+=("$object")
  done < <(find "$build/src" -name '*.o' -path '*CMakeFiles/peld*' ! -path '*peld_pch_*' | sort)
  for object in "${own_without[@]:0:5}"; do
    failures+=("${object#"$build/"}: no CET note (compile with -fcf-protection=full)")
  done
  [ ${#own_without[@]} -le 5 ] || failures+=("... and $(( ${#own_without[@]} - 5 )) more objects without the CET note")
  if grep -q "$feature" <<<"$(readelf -n -W "$binary")"; then
    cet="CET note (IBT, SHSTK)"
  else
    # The link again, into a scratch file, with the linker naming each part without it.
    link=$(cd "$build" && ninja -t commands src/peld 2>/dev/null | tail -n 1) || link=""
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    if [ -z "$link" ] || ! grep -q -- ' -o src/peld ' <<<"$link "; then
      failures+=("the executable carries no CET note, and its link command could not be read from $build")
    else
      from=" -o src/peld "
      to=" -Wl,-z,cet-report=warning -o $scratch/peld "
      link=${link/"$from"/"$to"}
      report=$(cd "$build" && eval "$link" 2>&1 || true)
      parts=$(sed -n 's/^.*warning: \(.*\): -z cet-report: file does not have GNU_PROPERTY_X86_FEATURE_1_.*$/\1/p' <<<"$report" |
              sed 's/(.*)$//' | sort -u)
      if [ -z "$parts" ]; then
        failures+=("the executable carries no CET note, and the linker names no part without it: $report")
      fi
      while IFS= read -r part; do
        [ -n "$part" ] || continue
        case "$part" in
          /*) path=$(realpath -m -- "$part") ;;
          *) path=$(realpath -m -- "$build/$part") ;;
        esac
        case "$path" in
          "$(realpath -m -- "$build")"/*) failures+=("$part: linked into the executable without the CET note") ;;
        esac
      done <<<"$parts"
      cet="no CET note on the executable, which the system's $(tr '\n' ' ' <<<"$parts" | sed 's/ $//; s/ /, /g') carry none of; every object of PELD's own has it"
    fi
  fi
fi

if [ ${#failures[@]} -gt 0 ]; then
  echo "check-hardening: $binary is not hardened:" >&2
  printf '  - %s\n' "${failures[@]}" >&2
  exit 1
fi
echo "check-hardening: full RELRO, PIE, stack protector; sources built with ${wanted[*]}; $checked checked libc call(s) in the executable; $cet"
