#!/usr/bin/env bash
# Checks what PELD installs for the desktop.
#   stage <build folder> <prefix>
#       Installs the build afresh under <prefix> (a staging folder), as `make install` does.
#   staged <prefix> <app id> <window class> <version> <icon sizes...>
#       The files installed under <prefix>: the executable (stripped; --version, --help and
#       an unknown option answered without a display), the desktop entry (checked by
#       desktop-file-validate), the icon as SVG and as a PNG of each size (of that size),
#       the AppStream metadata (checked by appstreamcli), each named by the application id,
#       the entry starting the installed executable with the window's class, the manual
#       page (checked by man), the copyright file and the changelog.
#   uninstall <build folder> <prefix>
#       Installs into <prefix>, which already holds a file of someone else's, uninstalls,
#       and checks that only that file and its folders are left.
#   package <build folder> <app id> <icon sizes...>
#       Builds the Debian package with CPack twice, in <build folder>/package-check, with
#       the time of the last commit; checks that both are the same bytes, that the package
#       holds the same files under /usr, its control fields (each dependency once, the
#       libraries the executable links, the recommended helpers, section, description) and
#       that lintian --pedantic finds neither an error nor a warning.
set -euo pipefail

usage() {
  echo "usage: check-install.sh stage <build folder> <prefix>" >&2
  echo "       check-install.sh staged <prefix> <app id> <window class> <version> <icon sizes...>" >&2
  echo "       check-install.sh uninstall <build folder> <prefix>" >&2
  echo "       check-install.sh package <build folder> <app id> <icon sizes...>" >&2
  exit 2
}

scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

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
  echo "share/man/man1/peld.1.gz"
  echo "share/doc/peld/copyright"
  echo "share/doc/peld/changelog.Debian.gz"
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

# The executable's answers to its options, where no display is to be had.
check_options() {
  local peld=$1 version=$2 out status
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$peld" --version 2>&1) && status=0 || status=$?
  [ "$status" -eq 0 ] && [ "$out" = "PELD $version" ] || fail "peld --version said '$out' (status $status), not 'PELD $version'"
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$peld" --help 2>&1) && status=0 || status=$?
  [ "$status" -eq 0 ] && grep -q '^Usage: peld \[options\]$' <<<"$out" && grep -q -- '--version' <<<"$out" ||
    fail "peld --help did not print the usage (status $status): $out"
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$peld" --no-such-option 2>&1) && status=0 || status=$?
  [ "$status" -ne 0 ] && grep -q "Unknown option 'no-such-option'" <<<"$out" ||
    fail "peld --no-such-option did not say so and fail (status $status): $out"
}

# Stripped: no symbol table and no debug information among the sections.
is_stripped() {
  local sections
  sections=$(readelf -S --wide "$1") || return 1
  ! grep -Eq ' \.(symtab|debug_info) ' <<<"$sections"
}

check_staged() {
  local prefix=$1 id=$2 class=$3 version=$4
  shift 4
  [ $# -gt 0 ] || usage
  local file
  while IFS= read -r file; do
    [ -f "$prefix/$file" ] || fail "not installed: $file"
  done < <(expected_files "$id" "$@")
  [ -x "$prefix/bin/peld" ] || fail "bin/peld is not executable"
  if [ -f "$prefix/bin/peld" ]; then
    is_stripped "$prefix/bin/peld" || fail "bin/peld is not stripped"
    check_options "$prefix/bin/peld" "$version"
  fi

  local manual="$prefix/share/man/man1/peld.1.gz"
  if [ -f "$manual" ]; then
    local report
    report=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$manual" 2>&1 >/dev/null) ||
      fail "man could not read the manual page: $report"
    [ -z "$report" ] || fail "man warns of the manual page: $report"
    zcat "$manual" | grep -q '^\.TH PELD 1 .*"PELD '"$version"'"' || fail "the manual page is not that of PELD $version"
  fi
  local copyright="$prefix/share/doc/peld/copyright"
  if [ -f "$copyright" ]; then
    head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
      fail "the copyright file is not in Debian's machine-readable format"
    grep -q '^Files: sqlitecpp/\*$' "$copyright" || fail "the copyright file does not name SQLiteCpp, linked into the executable"
  fi
  local changelog="$prefix/share/doc/peld/changelog.Debian.gz"
  if [ -f "$changelog" ]; then
    local plain parsed
    plain=$(mktemp)
    zcat "$changelog" >"$plain"
    if parsed=$(dpkg-parsechangelog -l "$plain" -S Version 2>&1); then
      [ "$parsed" = "$version-1" ] || fail "the changelog's newest entry is $parsed, not $version-1"
    else
      fail "dpkg-parsechangelog: $parsed"
    fi
    rm -f "$plain"
  fi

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

check_uninstall() {
  local build=$1 prefix=$2
  rm -rf "$prefix"
  mkdir -p "$prefix/share/applications"
  echo "[Desktop Entry]" >"$prefix/share/applications/someone-else.desktop"
  local record="$prefix.installed"
  bash "$scripts/install.sh" install "$build" "$prefix" "$record" >/dev/null || { fail "install failed"; return; }
  [ -f "$prefix/bin/peld" ] || fail "the install put no bin/peld under $prefix"
  bash "$scripts/install.sh" uninstall "$record" >/dev/null || fail "uninstall failed"
  local left
  left=$(cd "$prefix" && find . -mindepth 1 | sort | tr '\n' ' ')
  [ "$left" = "./share ./share/applications ./share/applications/someone-else.desktop " ] ||
    fail "after uninstalling, $prefix holds: $left"
  [ ! -e "$record" ] || fail "uninstall left its record $record"
  rm -rf "$prefix"
}

# A package built by CPack into <folder>, with the time stamps <epoch>.
build_package() {
  local build=$1 folder=$2 epoch=$3
  rm -rf "$folder"
  local log
  log=$(cd "$build" && SOURCE_DATE_EPOCH=$epoch cpack -G DEB -B "$folder" 2>&1) || { echo "$log" >&2; return 1; }
  local debs=("$folder"/peld_*.deb)
  [ -f "${debs[0]}" ] || return 1
  echo "${debs[0]}"
}

check_package() {
  local build=$1 id=$2
  shift 2
  [ $# -gt 0 ] || usage
  local out="$build/package-check"
  rm -rf "$out"
  # One time stamp for both, the last commit's, even if a commit lands between the two.
  local epoch deb again
  epoch=${SOURCE_DATE_EPOCH:-$(git -C "$scripts" log -1 --format=%ct)}
  deb=$(build_package "$build" "$out/first" "$epoch") || { fail "cpack made no peld_*.deb"; return; }
  again=$(build_package "$build" "$out/second" "$epoch") || { fail "cpack made no peld_*.deb the second time"; return; }
  cmp -s "$deb" "$again" || fail "two packages of the same build differ: $(cmp "$deb" "$again" | head -n 1)"

  local listing
  listing=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./||')
  local file
  while IFS= read -r file; do
    grep -qx "usr/$file" <<<"$listing" || fail "the package does not hold /usr/$file"
  done < <(expected_files "$id" "$@")

  [ "$(dpkg-deb -f "$deb" Package)" = "peld" ] || fail "the package is not named peld"
  [ "$(dpkg-deb -f "$deb" Section)" = "utils" ] || fail "the package's section is not utils"
  local depends names
  depends=$(dpkg-deb -f "$deb" Depends)
  names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*)//; s/^ *//; s/ *$//' | sort)
  [ -z "$(uniq -d <<<"$names")" ] || fail "the package depends twice on: $(uniq -d <<<"$names" | tr '\n' ' ')"
  local library
  for library in libqt6widgets6 libqt6svg6 libqt6network6 libqt6dbus6 libqt6printsupport6 libsqlite3-0 \
                 libssl3 libcups2 qt6-image-formats-plugins fonts-liberation2; do
    grep -qx "$library" <<<"$names" || fail "the package does not depend on $library (Depends: $depends)"
  done
  ! grep -qx "qt6-qpa-plugins" <<<"$names" || fail "the package depends on qt6-qpa-plugins (VNC and touch only)"
  local recommends
  recommends=$(dpkg-deb -f "$deb" Recommends)
  local wanted
  for wanted in "ca-certificates" "xdg-utils" "gnome-keyring | keepassxc | libkf5wallet-bin" "qt6-wayland"; do
    grep -qF ", $wanted," <<<", $recommends," ||
      fail "the package does not recommend $wanted (Recommends: $recommends)"
  done
  local long
  long=$(dpkg-deb -f "$deb" Description | awk 'NR > 1 && length($0) > 80')
  [ -z "$long" ] || fail "description lines over 80 columns: $long"

  local report status=0
  report=$(lintian --pedantic --fail-on error,warning "$deb" 2>&1) || status=$?
  report=$(grep -v '^running with root privileges' <<<"$report" || true)
  [ "$status" -eq 0 ] || fail "lintian (status $status): $report"
  ! grep -qE '^[EW]: ' <<<"$report" || fail "lintian: $report"

  # The desktop entry in the package starts /usr/bin/peld.
  local unpacked="$out/unpacked"
  dpkg-deb -x "$deb" "$unpacked"
  [ "$(entry_value "$unpacked/usr/share/applications/$id.desktop" Exec)" = "/usr/bin/peld" ] ||
    fail "the packaged desktop entry does not start /usr/bin/peld"
  is_stripped "$unpacked/usr/bin/peld" || fail "the packaged executable is not stripped"
  rm -rf "$out"
}

mode=${1:-}
case "$mode" in
  stage)
    [ $# -eq 3 ] || usage
    rm -rf "$3"
    bash "$scripts/install.sh" install "$2" "$3" "$3.installed"
    exit 0
    ;;
  staged) shift; [ $# -ge 5 ] || usage; check_staged "$@" ;;
  uninstall) shift; [ $# -eq 2 ] || usage; check_uninstall "$@" ;;
  package) shift; [ $# -ge 3 ] || usage; check_package "$@" ;;
  *) usage ;;
esac

if [ ${#failures[@]} -gt 0 ]; then
  echo "check-install: ${#failures[@]} problem(s):" >&2
  printf '  - %s\n' "${failures[@]}" >&2
  exit 1
fi
echo "check-install: the $mode files are complete and valid"
