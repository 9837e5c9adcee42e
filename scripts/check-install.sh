#!/usr/bin/env bash
# Checks what PELD installs for the desktop.
#   stage <build folder> <prefix>
#       Installs the build afresh under <prefix> (a staging folder).
#   staged <prefix> <app id> <window class> <icon sizes...>
#       The files installed under <prefix>: the executable, the desktop entry (checked by
#       desktop-file-validate), the icon as SVG and as a PNG of each size (of that size),
#       the AppStream metadata (checked by appstreamcli), each named by the application id,
#       and the entry starting the installed executable with the window's class.
#   package <build folder> <app id> <icon sizes...>
#       Builds the Debian package with CPack in <build folder>/package-check and checks that
#       it holds the same files under /usr and depends on the libraries the executable links.
set -euo pipefail

usage() {
  echo "usage: check-install.sh stage <build folder> <prefix>" >&2
  echo "usage: check-install.sh staged <prefix> <app id> <window class> <icon sizes...>" >&2
  echo "       check-install.sh package <build folder> <app id> <icon sizes...>" >&2
  exit 2
}

failures=()
fail() { failures+=("$1"); }

# The installed files, relative to the prefix.
expected_files() {
  local id=$1
  shift
  echo "bin/peld"
  echo "share/applications/$id.desktop"
  echo "share/metainfo/$id.metainfo.xml"
  echo "share/icons/hicolor/scalable/apps/$id.svg"
  local size
  for size in "$@"; do
    echo "share/icons/hicolor/${size}x${size}/apps/$id.png"
  done
}

# The width and height of a PNG file, from its header ("not-a-png" for another file).
png_size() {
  local signature
  signature=$(od -An -tx1 -N16 "$1" | tr -d ' \n')
  if [ "$signature" != "89504e470d0a1a0a0000000d49484452" ]; then
    echo "not-a-png"
    return
  fi
  local bytes
  read -r -a bytes < <(od -An -tu1 -j16 -N8 "$1" | tr -s ' \n' '  ')
  echo "$(( (bytes[0] << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3] ))x$(( (bytes[4] << 24) | (bytes[5] << 16) | (bytes[6] << 8) | bytes[7] ))"
}

entry_value() { sed -n "s/^$2=//p" "$1" | head -n 1; }

check_staged() {
  local prefix=$1 id=$2 class=$3
  shift 3
  [ $# -gt 0 ] || usage
  local file
  while IFS= read -r file; do
    [ -f "$prefix/$file" ] || fail "not installed: $file"
  done < <(expected_files "$id" "$@")
  [ -x "$prefix/bin/peld" ] || fail "bin/peld is not executable"

  local size
  for size in "$@"; do
    local png="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
    [ -f "$png" ] || continue
    local found
    found=$(png_size "$png")
    [ "$found" = "${size}x${size}" ] || fail "$png is $found, not ${size}x${size}"
  done

  local entry="$prefix/share/applications/$id.desktop"
  if [ -f "$entry" ]; then
    local report
    # It reports hints without failing: any line it writes counts.
    if ! report=$(desktop-file-validate "$entry" 2>&1) || [ -n "$report" ]; then
      fail "desktop-file-validate: $report"
    fi
    [ "$(entry_value "$entry" Icon)" = "$id" ] || fail "the desktop entry's Icon is not $id"
    [ "$(entry_value "$entry" StartupWMClass)" = "$class" ] || fail "the desktop entry's StartupWMClass is not $class"
    local exec
    exec=$(entry_value "$entry" Exec)
    [ "$(realpath -m "$exec")" = "$(realpath -m "$prefix/bin/peld")" ] || fail "the desktop entry starts $exec, not the installed executable"
  fi

  local metainfo="$prefix/share/metainfo/$id.metainfo.xml"
  if [ -f "$metainfo" ]; then
    local report
    report=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || fail "appstreamcli validate: $report"
    grep -q "<id>$id</id>" "$metainfo" || fail "the metadata's id is not $id"
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "the metadata does not launch $id.desktop"
  fi
}

check_package() {
  local build=$1 id=$2
  shift 2
  [ $# -gt 0 ] || usage
  local out="$build/package-check"
  rm -rf "$out"
  local log
  log=$(cd "$build" && cpack -G DEB -B "$out" 2>&1) || { echo "$log" >&2; fail "cpack failed"; return; }
  local debs=("$out"/peld_*.deb)
  [ -f "${debs[0]}" ] || { fail "cpack made no peld_*.deb in $out"; return; }
  local deb=${debs[0]}

  local listing
  listing=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./||')
  local file
  while IFS= read -r file; do
    grep -qx "usr/$file" <<<"$listing" || fail "the package does not hold /usr/$file"
  done < <(expected_files "$id" "$@")

  [ "$(dpkg-deb -f "$deb" Package)" = "peld" ] || fail "the package is not named peld"
  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  local library
  for library in libqt6widgets6 libqt6svg6 libqt6network6 libqt6dbus6 libqt6printsupport6 libsqlite3-0 \
                 libssl3 libcups2 qt6-qpa-plugins qt6-image-formats-plugins; do
    grep -Eq "(^|, )$library( |,|$)" <<<"$depends" || fail "the package does not depend on $library (Depends: $depends)"
  done
  # The desktop entry in the package starts /usr/bin/peld.
  local unpacked="$out/unpacked"
  dpkg-deb -x "$deb" "$unpacked"
  [ "$(entry_value "$unpacked/usr/share/applications/$id.desktop" Exec)" = "/usr/bin/peld" ] ||
    fail "the packaged desktop entry does not start /usr/bin/peld"
  rm -rf "$unpacked"
}

mode=${1:-}
case "$mode" in
  stage)
    [ $# -eq 3 ] || usage
    rm -rf "$3"
    DESTDIR= cmake --install "$2" --prefix "$3"
    exit 0
    ;;
  staged) shift; [ $# -ge 4 ] || usage; check_staged "$@" ;;
  package) shift; [ $# -ge 3 ] || usage; check_package "$@" ;;
  *) usage ;;
esac

if [ ${#failures[@]} -gt 0 ]; then
  echo "check-install: ${#failures[@]} problem(s):" >&2
  printf '  - %s\n' "${failures[@]}" >&2
  exit 1
fi
echo "check-install: the $mode files are complete and valid"
