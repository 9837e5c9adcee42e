#!/usr/bin/env bash
# Builds the libFuzzer targets in their own instrumented build folder and runs each for a
# bounded time (FUZZ_SECONDS, default 60) from its seed corpus.
set -euo pipefail
dir=${1:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}
jobs=${JOBS:-2}
# Without the shared precompiled headers: the sync layer is built here with the fuzzer's
# instrumentation and AddressSanitizer, which a header precompiled without them refuses.
# The sanitizer checks memory itself, so the checked libc calls are left out too.
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-16 -DPELD_FUZZ=ON \
  -DPELD_PCH=OFF -DPELD_HARDEN=OFF >/dev/null
cmake --build "$dir" -j "$jobs" --target fuzz_bundle_reader fuzz_sync_document
for target in bundle_reader:bundle sync_document:document; do
  name=${target%%:*}
  corpus=${target##*:}
  work=$(mktemp -d)
  cp fuzz/corpus/"$corpus"/* "$work"/
  echo "== fuzz_$name for ${seconds}s"
  "$dir/fuzz/fuzz_$name" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 "$work"
  rm -rf "$work"
done
