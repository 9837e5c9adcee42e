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
#       into a second prefix beside it whose name holds a space (its desktop entry starts
#       the executable there all the same), each under umask 077 (the folders it makes are
#       0755 all the same, the files 0644); one uninstall then leaves only that file and
#       its folders, the second prefix not at all, and a second uninstall finds nothing to do.
#   package <build folder> <app id> <icon sizes...>
#       Clones the last commit twice, into folders of different names and depths, builds
#       each (with this build's compiler and options and the commit's time, under the
#       umasks 002 and 077) and packages it with CPack; checks that both packages are the
#       same bytes with the usual modes, that neither executable names a checkout in its
#       debug information and an object compiled afresh, without the compiler cache, is
#       the same in both, that the package holds the same files under /usr, its version
#       (the release's, with a revision naming the commit), its control fields (each
#       dependency once, the libraries the executable links, the recommended helpers,
#       section, a filled description), that lintian --pedantic finds neither an error
#       nor a warning, what the metadata promises of the cloud drives with and without
#       their settings, and that a package of a later commit installs over it in a dpkg
#       root of its own. The commit's tree without .git, as a release tarball holds it,
#       is packaged by `make package` (dated by its newest release, its version above
#       the snapshots, installed over them, lintian's verdict) and configured by CMakePresets.json as make
#       configured it. Skipped (status 77) outside a git checkout.
#   multi-config <build folder>
#       Configures the source with Ninja Multi-Config and compiles, in each
#       configuration, an object with the shared precompiled header.
set -euo pipefail

usage() {
  echo "usage: check-install.sh stage <build folder> <prefix>" >&2
  echo "       check-install.sh staged <prefix> <app id> <window class> <version> <package version> <icon sizes...>" >&2
  echo "       check-install.sh uninstall <build folder> <prefix>" >&2
  echo "       check-install.sh package <build folder> <app id> <icon sizes...>" >&2
  echo "       check-install.sh multi-config <build folder>" >&2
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

# The program a desktop entry's Exec= value starts: the value's escapes undone, then the
# quoting of its first argument, then the doubled "%".
exec_program() {
  python3 - "$1" <<'EOF_PY'
import sys
value, plain, i = sys.argv[1], [], 0
escapes = {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}
while i < len(value):
    if value[i] == "\\" and i + 1 < len(value):
        plain.append(escapes.get(value[i + 1], "\\" + value[i + 1]))
        i += 2
    else:
        plain.append(value[i])
        i += 1
value = "".join(plain)
if value.startswith('"'):
    program, i = [], 1
    while i < len(value) and value[i] != '"':
        if value[i] == "\\" and i + 1 < len(value):
            i += 1
        program.append(value[i])
        i += 1
    program = "".join(program)
else:
    program = value.split(" ")[0]
print(program.replace("%%", "%"))
EOF_PY
}

# The desktop entry under <prefix> is valid and starts the executable installed there.
check_entry_starts() {
  local prefix=$1 id=$2 entry="$1/share/applications/$2.desktop" report exec
  if ! report=$(desktop-file-validate "$entry" 2>&1) || [ -n "$report" ]; then
    fail "desktop-file-validate: $report"
  fi
  exec=$(exec_program "$(entry_value "$entry" Exec)")
  [ "$(realpath -m -- "$exec")" = "$(realpath -m -- "$prefix/bin/peld")" ] ||
    fail "the desktop entry under $prefix starts $exec, not the installed executable"
}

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
    # desktop-file-validate reports hints without failing: any line it writes counts.
    check_entry_starts "$prefix" "$id"
    [ "$(entry_value "$entry" Icon)" = "$id" ] || fail "the desktop entry's Icon is not $id"
    [ "$(entry_value "$entry" StartupWMClass)" = "$class" ] || fail "the desktop entry's StartupWMClass is not $class"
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
  # The second prefix holds a space and a "$", which the desktop entry's Exec= quotes.
  local other="$prefix-second \$pace"
  rm -rf "$prefix" "$other"
  mkdir -p "$prefix/share/applications"
  echo "[Desktop Entry]" >"$prefix/share/applications/someone-else.desktop"
  local record="$prefix.installed"
  rm -f "$record"
  local target
  # Twice into one prefix (the second finds every folder there), then into another, under
  # a umask that would keep its folders from everyone else.
  for target in "$prefix" "$prefix" "$other"; do
    (umask 077 && bash "$scripts/install.sh" install "$build" "$target" "$record" >/dev/null) ||
      { fail "install into $target failed"; return; }
    [ -f "$target/bin/peld" ] || fail "the install put no bin/peld under $target"
  done
  local closed
  closed=$(find "$other" \( -type d ! -perm 0755 \) -o \( -type f ! -perm 0644 ! -path '*/bin/peld' \) | sort | tr '\n' ' ')
  [ -z "$closed" ] || fail "under umask 077 the install made these of other modes than 0755 and 0644: $closed"
  local entries=("$other"/share/applications/*.desktop)
  if [ -f "${entries[0]}" ]; then
    check_entry_starts "$other" "$(basename "${entries[0]}" .desktop)"
  else
    fail "the install put no desktop entry under $other"
  fi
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

# The options of <build folder> for another configure of the project.
build_options() {
  local build=$1
  echo "-DCMAKE_CXX_COMPILER=$(cache_value "$build" CMAKE_CXX_COMPILER)"
  echo "-DCMAKE_BUILD_TYPE=$(cache_value "$build" CMAKE_BUILD_TYPE)"
  echo "-DPELD_WERROR=$(cache_value "$build" PELD_WERROR)"
  echo "-DPELD_SANITIZE=$(cache_value "$build" PELD_SANITIZE)"
}

# Clones <source> at <commit> into <folder>, builds what the package holds there with the
# compiler and options of <build folder>, all under <umask>, and packages it; prints the
# package's path.
build_clone_package() {
  local source=$1 commit=$2 build=$3 folder=$4 epoch=$5 mask=$6
  rm -rf "$folder"
  mkdir -p "$(dirname -- "$folder")"
  local log options
  mapfile -t options < <(build_options "$build")
  log=$( {
    umask "$mask" &&
      git clone -q --no-checkout --no-hardlinks "$source" "$folder" &&
      git -C "$folder" checkout -q --detach "$commit" &&
      cmake -S "$folder" -B "$folder/build" -G Ninja "${options[@]}" &&
      SOURCE_DATE_EPOCH=$epoch cmake --build "$folder/build" -j "${PELD_CHECK_JOBS:-4}" \
        --target peld peld_documentation peld_icons &&
      (cd "$folder/build" && SOURCE_DATE_EPOCH=$epoch cpack -G DEB -B "$folder/package")
  } 2>&1) || { echo "$log" | tail -n 30 >&2; return 1; }
  local debs=("$folder"/package/peld_*.deb)
  [ -f "${debs[0]}" ] || return 1
  echo "${debs[0]}"
}

# The source tree of <commit> as a release tarball holds it (no .git), unpacked into
# <folder> and packaged there by `make package` as a packager would; prints the package's
# path. Nothing of the environment's names the time: the tree finds its own.
build_tree_package() {
  local source=$1 commit=$2 folder=$3
  rm -rf "$folder"
  mkdir -p "$folder"
  local log
  log=$( {
    git -C "$source" archive --format=tar "$commit" | tar -x -C "$folder" &&
      env -u SOURCE_DATE_EPOCH -u MAKEFLAGS -u MAKELEVEL -u MFLAGS \
        -u BUILD_DIR -u BUILD_TYPE -u JOBS -u WERROR -u SANITIZE -u CMAKE_ARGS -u CXX_COMPILER \
        -u PREFIX -u ASAN_TESTS -u CTEST_ARGS \
        make -C "$folder" --no-print-directory package JOBS="${PELD_CHECK_JOBS:-4}"
  } 2>&1) || { echo "$log" | tail -n 30 >&2; return 1; }
  local debs=("$folder"/build/peld_*.deb)
  [ -f "${debs[0]}" ] || return 1
  echo "${debs[0]}"
}

# The folders in which <clone> was checked out or built, of it and of the other
# checkouts named, that the executable it built writes into its debug information.
named_checkouts() {
  local executable=$1
  shift
  local dump folder
  dump=$(readelf --wide --debug-dump=info,line,str "$executable" 2>/dev/null) || { echo "(readelf failed)"; return; }
  for folder in "$@"; do
    grep -qF -- "$folder" <<<"$dump" && echo "$folder"
  done
  return 0
}

# One object of the executable compiled afresh in each of two clones, the compiler cache
# left out: the same bytes, so two checkouts with empty caches of their own build alike.
check_cold_object() {
  local first=$1 second=$2 object=src/CMakeFiles/peld.dir/main.cpp.o folder log
  for folder in "$first" "$second"; do
    rm -f "$folder/build/$object"
    log=$(CCACHE_DISABLE=1 ninja -C "$folder/build" "$object" 2>&1) ||
      { fail "compiling $object afresh in $folder failed: $(tail -n 20 <<<"$log")"; return; }
  done
  cmp -s "$first/build/$object" "$second/build/$object" ||
    fail "$object compiled afresh in two clones differs: $(cmp "$first/build/$object" "$second/build/$object" | head -n 1)"
}

# A package of a later commit installs over <deb> with dpkg, in a root of its own: the
# version grows, and the files and the changelog are the later package's. The package
# of the release tree <tree deb> then installs over both, its version above theirs.
check_upgrade() {
  local deb=$1 clone=$2 build=$3 out=$4 epoch=$5 tree_deb=$6
  local later_epoch=$((epoch + 60))
  local later
  GIT_AUTHOR_DATE="@$later_epoch +0000" GIT_COMMITTER_DATE="@$later_epoch +0000" \
    git -C "$clone" -c user.name=check -c user.email=check@localhost commit -q --allow-empty -m "A later commit" ||
    { fail "could not make a later commit in $clone"; return; }
  local log
  log=$( { umask 077 && SOURCE_DATE_EPOCH=$later_epoch cmake --build "$clone/build" -j "${PELD_CHECK_JOBS:-4}" \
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

  local tree_version
  tree_version=$(dpkg-deb -f "$tree_deb" Version)
  dpkg --compare-versions "$tree_version" gt "$later_version" ||
    fail "the release tree's package ($tree_version) does not sort above the snapshot $later_version"
  log=$(dpkg --root="$root" --log=/dev/null --force-not-root --force-depends --force-script-chrootless \
          --no-triggers -i "$tree_deb" 2>&1) || { fail "dpkg -i $(basename "$tree_deb") over the snapshot: $log"; return; }
  installed=$(dpkg-query --root="$root" -W -f '${Version} ${db:Status-Abbrev}' peld 2>&1) || true
  [ "$installed" = "$tree_version ii " ] || fail "after installing the release tree's package, dpkg holds: $installed"
}

# lintian --pedantic finds neither an error nor a warning in <deb>.
check_lintian() {
  local deb=$1 report status=0
  report=$(lintian --pedantic --fail-on error,warning "$deb" 2>&1) || status=$?
  report=$(grep -v '^running with root privileges' <<<"$report" || true)
  [ "$status" -eq 0 ] || fail "lintian on $(basename "$deb") (status $status): $report"
  ! grep -qE '^[EW]: ' <<<"$report" || fail "lintian on $(basename "$deb"): $report"
}

# The modes of what <deb> holds: folders 0755, files 0644, the executable 0755.
check_modes() {
  local deb=$1 wrong
  wrong=$(dpkg-deb -c "$deb" | awk '
    { mode = $1; name = $6 }
    name == "./usr/bin/peld" { if (mode != "-rwxr-xr-x") print mode, name; next }
    mode ~ /^d/ { if (mode != "drwxr-xr-x") print mode, name; next }
    { if (mode != "-rw-r--r--") print mode, name }')
  [ -z "$wrong" ] || fail "$(basename "$deb") holds files of other modes: $(tr '\n' ';' <<<"$wrong")"
}

# The description's lines filled to 79 columns (80 once dpkg indents them): none longer,
# and none that had room for the next line's first word.
check_description() {
  local deb=$1 report
  report=$(dpkg-deb -f "$deb" Description | awk '
    NR > 1 { sub(/^ /, ""); line[++n] = $0 }
    END {
      for (i = 1; i <= n; i++) {
        if (length(line[i]) > 79) print "longer than 79 columns: " line[i]
        if (i < n && line[i] != "." && line[i + 1] != ".") {
          split(line[i + 1], next_words, " ")
          if (length(line[i]) + 1 + length(next_words[1]) <= 79) print "not filled: " line[i]
        }
      }
    }')
  [ -z "$report" ] || fail "the package's description: $(tr '\n' ';' <<<"$report")"
}

# What the metadata promises of the cloud drives, configured anew in <clone>'s build with
# <settings>: <promised> (or no drive, for "") and not <refused>.
check_drive_promise() {
  local clone=$1 id=$2 promised=$3 refused=$4
  shift 4
  local metainfo="$clone/build/packaging/$id.metainfo.xml" log text
  log=$(cmake "$clone/build" "$@" 2>&1) || { fail "configuring with $* failed: $(tail -n 20 <<<"$log")"; return; }
  text=$(tr '\n' ' ' <"$metainfo" | tr -s ' ')
  if [ -z "$promised" ]; then
    grep -qF "through a sync file the owner carries." <<<"$text" || fail "with $* the metadata promises a drive: $text"
  else
    grep -qF "through a sync file or the owner's own $promised." <<<"$text" || fail "with $* the metadata does not promise $promised: $text"
  fi
  grep -qF "This build cannot sign in to $refused:" <<<"$text" || fail "with $* the metadata does not say it cannot sign in to $refused: $text"
  log=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || fail "appstreamcli validate, with $*: $log"
}

# A drive is promised only where everything it needs is given: OneDrive's client id,
# Google's client id with its secret.
check_drive_promises() {
  check_drive_promise "$1" "$2" "OneDrive" "Google Drive" -DPELD_ONEDRIVE_CLIENT_ID=one
  check_drive_promise "$1" "$2" "" "OneDrive or Google Drive" \
    -DPELD_ONEDRIVE_CLIENT_ID= -DPELD_GOOGLE_CLIENT_ID=google -DPELD_GOOGLE_CLIENT_SECRET=
  check_drive_promise "$1" "$2" "Google Drive" "OneDrive" -DPELD_GOOGLE_CLIENT_SECRET=secret
}

check_package() {
  local build=$1 id=$2
  shift 2
  [ $# -gt 0 ] || usage
  # The clones go beside the build unless PELD_PACKAGE_CHECK_DIR names another folder.
  local out=${PELD_PACKAGE_CHECK_DIR:-$build/package-check}
  rm -rf "$out"
  local source commit epoch
  source=$(cd "$scripts/.." && pwd -P)
  if [ "$(git -C "$source" rev-parse --show-toplevel 2>/dev/null || true)" != "$source" ]; then
    echo "check-install: skipped, the source is not a git checkout of its own, so there is no commit to clone and package"
    exit 77
  fi
  commit=$(git -C "$source" rev-parse HEAD)
  epoch=$(git -C "$source" log -1 --format=%ct "$commit")
  # Two clones of one commit, in folders of other names at other depths, each built under
  # another umask than the usual one.
  local first="$out/a/peld" second="$out/b/elsewhere/peld-copy"
  local deb again
  deb=$(build_clone_package "$source" "$commit" "$build" "$first" "$epoch" 002) ||
    { fail "the first clone made no peld_*.deb"; return; }
  again=$(build_clone_package "$source" "$commit" "$build" "$second" "$epoch" 077) ||
    { fail "the second clone made no peld_*.deb"; return; }
  cmp -s "$deb" "$again" || fail "the packages of two clones of one commit differ: $(cmp "$deb" "$again" | head -n 1)"
  [ "$(basename "$deb")" = "$(basename "$again")" ] || fail "the packages of two clones are named $(basename "$deb") and $(basename "$again")"
  check_modes "$deb"
  check_modes "$again"
  # Neither clone's executable names a checkout in its debug information, its own or
  # another's (where the compiler cache took an object from), and an object compiled
  # afresh is the same in both.
  local clone named
  for clone in "$first" "$second"; do
    named=$(named_checkouts "$clone/build/src/peld" "$source" "$first" "$second")
    [ -z "$named" ] || fail "the executable built in $clone names in its debug information: $(tr '\n' ' ' <<<"$named")"
  done
  # The sanitizers write each lambda's source path into their type descriptors, where no
  # prefix map reaches: a sanitized build is no release, so its objects are not compared.
  if [ "$(cache_value "$build" PELD_SANITIZE)" = ON ]; then
    echo "check-install: a sanitized build: objects compiled afresh are not compared"
  else
    check_cold_object "$first" "$second"
  fi

  # The source tree without its history, as a release tarball holds it: packaged by
  # `make package`, its time stamps are those of its newest release, and its version
  # sorts above every snapshot of that release (check_upgrade).
  local tree="$out/c/release/peld-tree" tree_deb
  tree_deb=$(build_tree_package "$source" "$commit" "$tree") ||
    { fail "the tree without .git made no peld_*.deb through make package"; return; }
  local release_day times
  release_day=$(date -u -d "@$(bash "$tree/scripts/source-date.sh")" +%Y-%m-%d)
  times=$(dpkg-deb --fsys-tarfile "$tree_deb" | TZ=UTC tar -tv --full-time | awk '{ print $4 }' | sort -u | tr '\n' ' ')
  [ "$times" = "$release_day " ] || fail "the release tree's package is dated $times, not its newest release's day $release_day"
  [ "$(dpkg-deb -f "$tree_deb" Version)" = "$(cache_value "$build" CMAKE_PROJECT_VERSION)-1+src" ] ||
    fail "the release tree's package's version is $(dpkg-deb -f "$tree_deb" Version)"
  check_modes "$tree_deb"
  check_lintian "$tree_deb"
  # An IDE opening the tree through CMakePresets.json configures it as make did: the
  # executable is then up to date, nothing compiled or linked anew.
  local log
  if log=$(cd "$tree" && cmake --preset default 2>&1 && cmake --build --preset default --target peld 2>&1); then
    ! grep -qE 'Building|Linking' <<<"$log" ||
      fail "after the configure of CMakePresets.json the executable make built was built again: $(grep -E 'Building|Linking' <<<"$log" | head -n 5)"
  else
    fail "the build of CMakePresets.json: $(tail -n 20 <<<"$log")"
  fi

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
  check_description "$deb"

  check_lintian "$deb"

  # The desktop entry in the package starts /usr/bin/peld.
  local unpacked="$out/unpacked"
  dpkg-deb -x "$deb" "$unpacked"
  [ "$(entry_value "$unpacked/usr/share/applications/$id.desktop" Exec)" = "/usr/bin/peld" ] ||
    fail "the packaged desktop entry does not start /usr/bin/peld"
  is_stripped "$unpacked/usr/bin/peld" || fail "the packaged executable is not stripped"

  check_drive_promises "$first" "$id"
  check_upgrade "$deb" "$second" "$build" "$out" "$epoch" "$tree_deb"
  [ ${#failures[@]} -gt 0 ] || rm -rf "$out"
}

# A multi-config generator (Ninja Multi-Config, as some IDEs use) configures <source>
# into a folder of <build folder>, and each configuration compiles with the shared
# precompiled headers: an object of the first layer in each, with its header.
check_multi_config() {
  local build=$1 source folder="$1/multi-config-check" log config
  source=$(cd "$scripts/.." && pwd -P)
  rm -rf "$folder"
  log=$(cmake -S "$source" -B "$folder" -G "Ninja Multi-Config" \
          "-DCMAKE_CXX_COMPILER=$(cache_value "$build" CMAKE_CXX_COMPILER)" 2>&1) ||
    { fail "the Ninja Multi-Config configure failed: $(tail -n 20 <<<"$log")"; return; }
  local configs
  read -r -a configs < <(cache_value "$folder" CMAKE_CONFIGURATION_TYPES | tr ';' ' ')
  [ ${#configs[@]} -gt 1 ] || fail "the multi-config build has the configurations: ${configs[*]}"
  local object
  for config in "${configs[@]}"; do
    object=$(ninja -C "$folder" -f "build-$config.ninja" -t targets all |
               sed -n "s|^\(src/CMakeFiles/peld_core.dir/$config/core/[^:]*\.cpp\.o\):.*|\1|p" | head -n 1)
    [ -n "$object" ] || { fail "the $config configuration has no object of src/core"; continue; }
    log=$(ninja -C "$folder" -f "build-$config.ninja" "$object" 2>&1) ||
      fail "the $config configuration does not compile $object: $(tail -n 20 <<<"$log")"
  done
  [ ${#failures[@]} -gt 0 ] || rm -rf "$folder"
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
  multi-config) shift; [ $# -eq 1 ] || usage; check_multi_config "$@" ;;
  *) usage ;;
esac

if [ ${#failures[@]} -gt 0 ]; then
  echo "check-install: ${#failures[@]} problem(s):" >&2
  printf '  - %s\n' "${failures[@]}" >&2
  exit 1
fi
echo "check-install: the $mode files are complete and valid"
