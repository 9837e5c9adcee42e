#!/usr/bin/env bash
# `make install` and `make uninstall`.
#   install <build folder> <prefix> <record>
#       Installs the build under <prefix>, the executable stripped, and adds what it put
#       there to <record>: the files CMake lists in install_manifest.txt (which every
#       install into the build folder, the checks' included, writes afresh), then the
#       folders it created, each ending in "/". The record keeps every install made with
#       this build folder, into one prefix or several, so that one uninstall removes them
#       all, and the folders an earlier install created stay named when a later one
#       finds them there.
#   uninstall <record>
#       Removes what the record names, and nothing else: the files, then the folders an
#       install created, once nothing else lies in them.
set -euo pipefail

usage() {
  echo "usage: install.sh install <build folder> <prefix> <record>" >&2
  echo "       install.sh uninstall <record>" >&2
  exit 2
}

case "${1:-}" in
  install)
    [ $# -eq 4 ] || usage
    build=$2
    prefix=$(realpath -m -- "$3")
    # The folders it creates are 0755 whatever the umask of whoever installs (CMake's own
    # folder permissions are masked by it), so that every user's menu reads what lies in
    # a shared prefix; the files' modes are CMake's: 0644, the executable 0755.
    umask 022
    record=$4
    # The folders this install creates: those its files need that are not there yet,
    # learnt from an install into a scratch folder first.
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    DESTDIR="$scratch" cmake --install "$build" --prefix "$prefix" >/dev/null
    created=()
    while IFS= read -r file; do
      folder=$(dirname -- "${file#"$scratch"}")
      while [ ! -d "$folder" ]; do
        created+=("$folder")
        folder=$(dirname -- "$folder")
      done
    done <"$build/install_manifest.txt"
    DESTDIR= cmake --install "$build" --prefix "$prefix" --strip
    # The files of every install first, then the folders, each once.
    merged=$(mktemp)
    trap 'rm -rf "$scratch" "$merged"' EXIT
    {
      [ ! -f "$record" ] || cat "$record"
      cat "$build/install_manifest.txt"
      echo
      [ ${#created[@]} -eq 0 ] || printf '%s/\n' "${created[@]}"
    } >"$merged"
    {
      awk '$0 != "" && !/\/$/' "$merged" | sort -u
      echo
      awk '/\/$/' "$merged" | sort -u
    } >"$record.new"
    mv -f -- "$record.new" "$record"
    ;;
  uninstall)
    [ $# -eq 2 ] || usage
    list=$2
    if [ ! -f "$list" ]; then
      echo "Nothing to uninstall: $list is missing (was PELD installed with this build folder?)" >&2
      exit 1
    fi
    # The files first, then the folders the install created, deepest first; a folder
    # that has since been given anything else stays.
    while IFS= read -r file; do
      case "$file" in
        "" | */) ;;
        *) rm -fv -- "$file" ;;
      esac
    done <"$list"
    while IFS= read -r folder; do
      rmdir --ignore-fail-on-non-empty -- "$folder" 2>/dev/null || true
    done < <(grep '/$' "$list" | sort -r)
    rm -f -- "$list"
    ;;
  *) usage ;;
esac
