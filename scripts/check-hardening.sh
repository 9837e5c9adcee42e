#!/usr/bin/env bash
# Checks that an executable was built hardened: full RELRO (read-only relocations, bound
# at start), position independent, stack protector, and the checked libc calls of
# _FORTIFY_SOURCE (not in a sanitizer build, which replaces those calls with its own).
# Usage: check-hardening.sh <executable> [--sanitized]
set -euo pipefail
binary=${1:?usage: check-hardening.sh <executable> [--sanitized]}
sanitized=${2:-}

command -v readelf >/dev/null || { echo "check-hardening: readelf is missing (binutils)" >&2; exit 1; }
[ -f "$binary" ] || { echo "check-hardening: no such file: $binary" >&2; exit 1; }

failures=()
dynamic=$(readelf -d -W "$binary")
headers=$(readelf -l -W "$binary")
symbols=$(readelf --dyn-syms -W "$binary")

grep -q 'GNU_RELRO' <<<"$headers" || failures+=("no GNU_RELRO segment (link with -z relro)")
grep -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' <<<"$dynamic" || failures+=("no BIND_NOW (link with -z now)")
readelf -h "$binary" | grep -Eq 'Type:[[:space:]]+DYN' || failures+=("not position independent (link with -pie)")
grep -Eq '\(FLAGS_1\).*PIE' <<<"$dynamic" || failures+=("no PIE flag in the dynamic section")
grep -q '__stack_chk_fail' <<<"$symbols" || failures+=("no __stack_chk_fail (compile with -fstack-protector-strong)")
if [ "$sanitized" != "--sanitized" ]; then
  grep -Eq ' __[a-z0-9_]+_chk(@|$)' <<<"$symbols" || failures+=("no checked libc calls (__*_chk; compile with -D_FORTIFY_SOURCE=2 and optimisation)")
fi

if [ ${#failures[@]} -gt 0 ]; then
  echo "check-hardening: $binary is not hardened:" >&2
  printf '  - %s\n' "${failures[@]}" >&2
  exit 1
fi
extra=", fortified libc calls"; [ "$sanitized" = "--sanitized" ] && extra=""
echo "check-hardening: $binary: full RELRO, PIE, stack protector$extra"
