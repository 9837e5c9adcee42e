#!/usr/bin/env bash
# Runs every benchmark program built into the given folder.
set -euo pipefail
dir=${1:-build/bench}
shopt -s nullglob
found=0
for b in "$dir"/bench_*; do
  [ -x "$b" ] || continue
  found=1
  echo "== $(basename "$b")"
  PELD_HOME=$(mktemp -d) QT_QPA_PLATFORM=offscreen "$b"
done
[ $found -eq 1 ] || echo "No benchmarks built."
