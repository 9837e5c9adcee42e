#!/usr/bin/env bash
# Runs every benchmark program built into the given folder (regular executable files
# only: the build also leaves bench_*_autogen folders there). Each program runs even when
# an earlier one failed; the script fails when any of them did.
set -uo pipefail
dir=${1:-build/bench}
shopt -s nullglob
found=0
failed=()
for b in "$dir"/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  found=1
  echo "== $(basename "$b")"
  home=$(mktemp -d)
  if ! PELD_HOME=$home QT_QPA_PLATFORM=offscreen "$b"; then
    failed+=("$(basename "$b")")
  fi
  rm -rf "$home"
done
if [ $found -eq 0 ]; then
  echo "No benchmarks built in $dir." >&2
  exit 1
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "Failed: ${failed[*]}" >&2
  exit 1
fi
