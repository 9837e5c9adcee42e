#!/usr/bin/env bash
# Installs the Debian packages PELD builds and tests with, when any is missing.
# Idempotent: quiet when everything is present; refreshes the package lists only
# when something must be installed.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang-16 lld-16 libclang-rt-16-dev ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6
  qt6-image-formats-plugins # the WebP reader: photos may be WebP pictures
  libsqlitecpp-dev libsqlite3-dev
  qcoro-qt6-dev
  qtkeychain-qt6-dev
  libssl-dev
  qt6-pdf-dev poppler-utils
  fonts-liberation
  qt6-httpserver-dev
  python3 python3-icalendar
  libbenchmark-dev
  dbus dbus-x11 gnome-keyring
  # The walks under the Orca screen reader on a private desktop (tests/app/orca)
  xvfb xdotool openbox at-spi2-core orca speech-dispatcher imagemagick
  # The icon's PNG sizes, the checks of what installs, the Debian package's dependencies
  librsvg2-bin desktop-file-utils appstream dpkg-dev
)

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
