#!/usr/bin/env bash
# Prints the time (seconds since 1970, UTC) that stands for this source tree in what the
# build makes: the last commit's where the tree is a git checkout of its own, otherwise
# midnight UTC of the newest release in the release notes, which every tree carries.
# Prints nothing when neither is to be found.
set -euo pipefail
source=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Only the tree's own history: a tarball unpacked inside another repository is no
# checkout of that one.
top=$(git -C "$source" rev-parse --show-toplevel 2>/dev/null || true)
if [ -n "$top" ] && [ "$(realpath -- "$top")" = "$(realpath -- "$source")" ]; then
  git -C "$source" log -1 --no-show-signature --format=%ct 2>/dev/null && exit 0
fi
day=$(grep -m 1 -oE '^[[:space:]]*\{"[0-9.]+", "[0-9]{4}-[0-9]{2}-[0-9]{2}"' \
        "$source/src/frame/about/release_notes.cpp" 2>/dev/null | grep -oE '[0-9]{4}-[0-9]{2}-[0-9]{2}' || true)
[ -z "$day" ] || date -u -d "$day" +%s
