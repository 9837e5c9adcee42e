#!/usr/bin/env bash
# Fails when a file includes a header of a layer it may not use.
#
# The layers and their order come from PELD_LAYERS in src/CMakeLists.txt, where each
# layer's library links only the ones before it, so this check and the link lists agree:
# a file under src/<layer>/ may include headers of its own layer and of the layers
# before it. A test under tests/<layer>/ is linked against that layer's library, so the
# same holds for what it includes itself (the doubles in tests/support are not checked:
# a support header may bundle doubles of several layers, and only what a test uses of
# them must link).
set -euo pipefail
cd "$(dirname "$0")/.."

layers=$(sed -n 's/^set(PELD_LAYERS \(.*\))$/\1/p' src/CMakeLists.txt)
if [ -z "$layers" ]; then
  echo "check-layers: no set(PELD_LAYERS ...) line in src/CMakeLists.txt" >&2
  exit 2
fi

# The notes draw the same order ("core  <  platform  <  ..." in docs/ARCHITECTURE.md).
drawn=$(sed -n 's/^core  *<  *\(.*\)$/core < \1/p' docs/ARCHITECTURE.md | head -n 1 | sed -E 's/[[:space:]]*<[[:space:]]*/ /g')
if [ "$drawn" != "$layers" ]; then
  echo "check-layers: docs/ARCHITECTURE.md draws the layers as \"$drawn\"; src/CMakeLists.txt has \"$layers\"" >&2
  exit 1
fi

# Every quoted include as "file<TAB>line<TAB>header".
includes() {
  grep -rnoE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' "$@" 2>/dev/null |
    sed -E 's/^([^:]+):([0-9]+):[^"]*"([^"]+)"$/\1\t\2\t\3/' || true
}

{ includes src; includes tests; } | awk -F'\t' -v layers="$layers" '
  BEGIN {
    n = split(layers, names, " ")
    for (i = 1; i <= n; ++i) rank[names[i]] = i
  }
  function top(path,   parts) { split(path, parts, "/"); return parts[1] }
  # The layer a file belongs to: src/<layer>/... or tests/<layer>/...; none for others.
  function owner(file,   parts) {
    split(file, parts, "/")
    return ((parts[1] == "src" || parts[1] == "tests") && (parts[2] in rank)) ? parts[2] : ""
  }
  {
    file = $1; line = $2; header = $3
    if (header ~ /(^|\/)\.\.\//) {
      print file ":" line ": includes \"" header "\" by a relative path; include it as <layer>/<file>.h"
      bad = 1
      next
    }
    if (file ~ /^tests\/support\//) next
    record[++records] = file SUBSEP line SUBSEP header
  }
  END {
    for (k = 1; k <= records; ++k) {
      split(record[k], f, SUBSEP)
      mine = owner(f[1])
      if (mine == "") continue
      layer = top(f[3])
      if (!(layer in rank) || rank[layer] <= rank[mine]) continue
      allowed = ""
      for (i = 1; i <= rank[mine]; ++i) allowed = allowed (i > 1 ? ", " : "") names[i]
      print f[1] ":" f[2] ": includes " f[3] ", but " mine " may use only " allowed
      bad = 1
    }
    if (bad) {
      print "Layer order (src/CMakeLists.txt): " layers
      exit 1
    }
  }
'

# Inside the widgets layer, the feature folders (ui/vehicles, ui/shell, ...) form no
# circle: when ui/a includes ui/b, nothing under ui/b leads back to ui/a.
includes src/ui | awk -F'\t' '
  function folder(path,   parts) { split(path, parts, "/"); return parts[2] }
  {
    if ($3 !~ /^ui\//) next
    from = folder(substr($1, 5)); to = folder($3)
    if (from == to) next
    if (!((from, to) in edge)) { edge[from, to] = $1 ":" $2; out[from] = out[from] " " to }
    nodes[from] = 1; nodes[to] = 1
  }
  # Depth-first; state 1 while on the path, 2 once done. Prints the first circle found.
  function visit(n,   m, k, i, next_) {
    state[n] = 1; path[++depth] = n
    k = split(out[n], next_, " ")
    for (i = 1; i <= k; ++i) {
      m = next_[i]
      if (state[m] == 1) { report(m, n); return 1 }
      if (!state[m] && visit(m)) return 1
    }
    state[n] = 2; --depth
    return 0
  }
  function report(start, last,   i, j, line) {
    for (i = 1; path[i] != start; ++i) {}
    line = "ui/" start
    for (j = i + 1; j <= depth; ++j) line = line " -> ui/" path[j]
    print "check-layers: the ui folders include each other in a circle: " line " -> ui/" start
    for (j = i; j < depth; ++j) print "  " edge[path[j], path[j + 1]] " (ui/" path[j] " -> ui/" path[j + 1] ")"
    print "  " edge[last, start] " (ui/" last " -> ui/" start ")"
  }
  END {
    for (n in nodes) if (!state[n] && visit(n)) exit 1
  }
'
