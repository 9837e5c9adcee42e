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
#       Installs into <prefix>, which already holds a file of someone else's, twice, and
#       into a second prefix beside it; one uninstall then leaves only that file and its
#       folders, the second prefix not at all, and a second uninstall finds nothing to do.
#   package <build folder> <app id> <icon sizes...>
#       Clones the last commit twice, into folders of different names and depths, builds
#       each (with this build's compiler and options and the commit's time) and packages
#       it with CPack; checks that both packages are the same bytes, that the package
#       holds the same files under /usr, its version (the release's, with a revision
#       naming the commit), its control fields (each dependency once, the libraries the
#       executable links, the recommended helpers, section, description), that lintian
#       --pedantic finds neither an error nor a warning, and that a package of a later
#       commit installs over it in a dpkg root of its own.
set -euo pipefail

usage() {
  echo "usage: check-install.sh stage <build folder> <prefix>" >&2
  echo "       check-install.sh staged <prefix> <app id> <window class> <version> <package version> <icon sizes...>" >&2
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
  local prefix=$1 id=$2 class=$3 version=$4 package_version=$5
  shift 5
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
    local lint
    if ! lint=$(zcat "$manual" | mandoc -Tlint 2>&1) || [ -n "$lint" ]; then
      fail "mandoc -Tlint: $lint"
    fi
  fi
  local copyright="$prefix/share/doc/peld/copyright"
  if [ -f "$copyright" ]; then
    head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
      fail "the copyright file is not in Debian's machine-readable format"
    grep -q 'SQLiteCpp 3' "$copyright" || fail "the copyright file does not name SQLiteCpp, linked into the executable"
    grep -q '^Files: src/ui/icons/\*$' "$copyright" && grep -q '^License: Apache-2.0$' "$copyright" ||
      fail "the copyright file does not name the icons' licence, Apache-2.0"
  fi
  local changelog="$prefix/share/doc/peld/changelog.Debian.gz"
  if [ -f "$changelog" ]; then
    local plain parsed
    plain=$(mktemp)
    zcat "$changelog" >"$plain"
    if parsed=$(dpkg-parsechangelog -l "$plain" -S Version 2>&1); then
      [ "$parsed" = "$package_version" ] || fail "the changelog's newest entry is $parsed, not $package_version"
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
  local other="$prefix-second"
  rm -rf "$prefix" "$other"
  mkdir -p "$prefix/share/applications"
  echo "[Desktop Entry]" >"$prefix/share/applications/someone-else.desktop"
  local record="$prefix.installed"
  rm -f "$record"
  local target
  # Twice into one prefix (the second finds every folder there), then into another.
  for target in "$prefix" "$prefix" "$other"; do
    bash "$scripts/install.sh" install "$build" "$target" "$record" >/dev/null || { fail "install into $target failed"; return; }
    [ -f "$target/bin/peld" ] || fail "the install put no bin/peld under $target"
  done
  bash "$scripts/install.sh" uninstall "$record" >/dev/null || fail "uninstall failed"
  local left
  left=$(cd "$prefix" && find . -mindepth 1 | sort | tr '\n' ' ')
  [ "$left" = "./share ./share/applications ./share/applications/someone-else.desktop " ] ||
    fail "after uninstalling, $prefix holds: $left"
  [ ! -e "$other" ] || fail "after uninstalling, the second prefix holds: $(cd "$other" && find . -mindepth 1 | sort | tr '\n' ' ')"
  [ ! -e "$record" ] || fail "uninstall left its record $record"
  local out status=0
  out=$(bash "$scripts/install.sh" uninstall "$record" 2>&1) || status=$?
  [ "$status" -ne 0 ] && grep -q '^Nothing to uninstall' <<<"$out" || fail "a second uninstall said (status $status): $out"
  rm -rf "$prefix" "$other"
}

# The value of <name> in the CMake cache of <build folder>.
cache_value() { sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt" | head -n 1; }

# Clones <source> at <commit> into <folder>, builds what the package holds there with the
# compiler and options of <build folder>, and packages it; prints the package's path.
build_clone_package() {
  local source=$1 commit=$2 build=$3 folder=$4 epoch=$5
  rm -rf "$folder"
  mkdir -p "$(dirname -- "$folder")"
  local log
  log=$( {
    git clone -q --no-checkout --no-hardlinks "$source" "$folder" &&
      git -C "$folder" checkout -q --detach "$commit" &&
      cmake -S "$folder" -B "$folder/build" -G Ninja \
        -DCMAKE_CXX_COMPILER="$(cache_value "$build" CMAKE_CXX_COMPILER)" \
        -DCMAKE_BUILD_TYPE="$(cache_value "$build" CMAKE_BUILD_TYPE)" \
        -DPELD_WERROR="$(cache_value "$build" PELD_WERROR)" \
        -DPELD_SANITIZE="$(cache_value "$build" PELD_SANITIZE)" &&
      SOURCE_DATE_EPOCH=$epoch cmake --build "$folder/build" -j "${PELD_CHECK_JOBS:-4}" \
        --target peld peld_documentation peld_icons &&
      (cd "$folder/build" && SOURCE_DATE_EPOCH=$epoch cpack -G DEB -B "$folder/package")
  } 2>&1) || { echo "$log" | tail -n 30 >&2; return 1; }
  local debs=("$folder"/package/peld_*.deb)
  [ -f "${debs[0]}" ] || return 1
  echo "${debs[0]}"
}

# A package of a later commit installs over <deb> with dpkg, in a root of its own: the
# version grows, and the files and the changelog are the later package's.
check_upgrade() {
  local deb=$1 clone=$2 build=$3 out=$4 epoch=$5
  local later_epoch=$((epoch + 60))
  local later
  GIT_AUTHOR_DATE="@$later_epoch +0000" GIT_COMMITTER_DATE="@$later_epoch +0000" \
    git -C "$clone" -c user.name=check -c user.email=check@localhost commit -q --allow-empty -m "A later commit" ||
    { fail "could not make a later commit in $clone"; return; }
  local log
  log=$( { SOURCE_DATE_EPOCH=$later_epoch cmake --build "$clone/build" -j "${PELD_CHECK_JOBS:-4}" \
             --target peld peld_documentation peld_icons &&
           (cd "$clone/build" && SOURCE_DATE_EPOCH=$later_epoch cpack -G DEB -B "$clone/later"); } 2>&1) ||
    { fail "the later build failed: $(tail -n 20 <<<"$log")"; return; }
  later=$(ls "$clone"/later/peld_*.deb 2>/dev/null | head -n 1)
  [ -f "$later" ] || { fail "cpack made no package of the later commit"; return; }
  local first_version later_version
  first_version=$(dpkg-deb -f "$deb" Version)
  later_version=$(dpkg-deb -f "$later" Version)
  dpkg --compare-versions "$later_version" gt "$first_version" ||
    fail "the later commit's package ($later_version) is not newer than $first_version"

  local root="$out/root"
  rm -rf "$root"
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
  : >"$root/var/lib/dpkg/status"
  : >"$root/var/lib/dpkg/available"
  local package
  for package in "$deb" "$later"; do
    log=$(dpkg --root="$root" --log=/dev/null --force-not-root --force-depends --force-script-chrootless \
            --no-triggers -i "$package" 2>&1) || { fail "dpkg -i $(basename "$package") in a root of its own: $log"; return; }
  done
  local installed
  installed=$(dpkg-query --root="$root" -W -f '${Version} ${db:Status-Abbrev}' peld 2>&1) || true
  [ "$installed" = "$later_version ii " ] || fail "after installing the later package, dpkg holds: $installed"
  local unpacked="$out/later-unpacked"
  dpkg-deb -x "$later" "$unpacked"
  cmp -s "$unpacked/usr/bin/peld" "$root/usr/bin/peld" || fail "the installed executable is not the later package's"
  local changelog
  changelog=$(zcat "$root/usr/share/doc/peld/changelog.Debian.gz" | head -n 1)
  grep -qF "($later_version)" <<<"$changelog" || fail "the installed changelog begins: $changelog"
}

check_package() {
  local build=$1 id=$2
  shift 2
  [ $# -gt 0 ] || usage
  # The clones go beside the build unless PELD_PACKAGE_CHECK_DIR names another folder.
  local out=${PELD_PACKAGE_CHECK_DIR:-$build/package-check}
  rm -rf "$out"
  local source commit epoch
  source=$(git -C "$scripts" rev-parse --show-toplevel 2>/dev/null) ||
    { fail "the source is not a git checkout, so there is no commit to clone and package"; return; }
  commit=$(git -C "$source" rev-parse HEAD)
  epoch=$(git -C "$source" log -1 --format=%ct "$commit")
  # Two clones of one commit, in folders of other names at other depths.
  local deb again
  deb=$(build_clone_package "$source" "$commit" "$build" "$out/a/peld" "$epoch") ||
    { fail "the first clone made no peld_*.deb"; return; }
  again=$(build_clone_package "$source" "$commit" "$build" "$out/b/elsewhere/peld-copy" "$epoch") ||
    { fail "the second clone made no peld_*.deb"; return; }
  cmp -s "$deb" "$again" || fail "the packages of two clones of one commit differ: $(cmp "$deb" "$again" | head -n 1)"
  [ "$(basename "$deb")" = "$(basename "$again")" ] || fail "the packages of two clones are named $(basename "$deb") and $(basename "$again")"

  local version stamp hash
  version=$(dpkg-deb -f "$deb" Version)
  stamp=$(TZ=UTC git -C "$source" log -1 --date=format-local:%Y%m%d.%H%M%S --format=%cd "$commit")
  hash=$(git -C "$source" rev-parse --short=7 "$commit")
  [ "$version" = "$(cache_value "$build" CMAKE_PROJECT_VERSION)-1+git$stamp.$hash" ] ||
    fail "the package's version is $version, not that of commit $hash at $stamp"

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
                 libssl3 libcups2 qt6-image-formats-plugins fonts-liberation2 fonts-dejavu-core; do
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

  check_upgrade "$deb" "$out/b/elsewhere/peld-copy" "$build" "$out" "$epoch"
  [ ${#failures[@]} -gt 0 ] || rm -rf "$out"
}

mode=${1:-}
case "$mode" in
  stage)
    [ $# -eq 3 ] || usage
    rm -rf "$3"
    bash "$scripts/install.sh" install "$2" "$3" "$3.installed"
    exit 0
    ;;
  staged) shift; [ $# -ge 6 ] || usage; check_staged "$@" ;;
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
