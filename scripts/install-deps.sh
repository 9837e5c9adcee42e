#!/usr/bin/env bash
# Installs the Debian packages PELD needs, when any is missing.
#   install-deps.sh build   what building, installing and packaging need (make build,
#                           make install, make package): compilers, libraries, tools
#   install-deps.sh test    all of that and what the tests run besides (make test): a
#                           print server, a screen reader on a private desktop, readers
#                           of what PELD writes, the checkers of the package
# Idempotent: quiet when everything is present; refreshes the package lists only
# when something must be installed.
set -euo pipefail

build=(
  cmake ninja-build g++ clang-16 lld-16 libclang-rt-16-dev ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6
  qt6-image-formats-plugins # the WebP reader: photos may be WebP pictures
  libsqlitecpp-dev libsqlite3-dev
  qcoro-qt6-dev
  qtkeychain-qt6-dev
  libssl-dev
  libcups2-dev # printing: whether the print service took a job
  libxcb1-dev # whether the X11 display answers, before Qt's platform plugin tries
  qt6-pdf-dev
  qt6-httpserver-dev # the tests' fake servers, built with everything else
  libbenchmark-dev
  python3
  fonts-liberation2 # the report font: the build checks for it, and the package depends on it
  fonts-dejavu-core # the report font for the characters Liberation Sans lacks, likewise
  # The icon's PNG sizes; the Debian package's dependencies, as dpkg-shlibdeps finds them
  librsvg2-bin dpkg-dev file
)

test=(
  cups printer-driver-cups-pdf # the print tests' own print server and its PDF printer
  poppler-utils python3-icalendar # readers of the PDFs and calendars PELD writes
  fonts-liberation
  dbus dbus-x11 gnome-keyring
  # The walks under the Orca screen reader on a private desktop (tests/app/orca)
  xvfb xdotool openbox at-spi2-core orca speech-dispatcher imagemagick
  x11-utils # xwininfo and xprop: the window frame as the window system has it
  python3-gi gir1.2-atspi-2.0 # the walks' listener on the accessibility bus
  # The checks of what installs, and the Debian package checked as Debian checks its own
  desktop-file-utils appstream man-db mandoc lintian
  devscripts # hardening-check, the executable's hardening as Debian reads it
)

case "${1:-test}" in
  build) packages=("${build[@]}") ;;
  test) packages=("${build[@]}" "${test[@]}") ;;
  *) echo "usage: install-deps.sh [build|test]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
