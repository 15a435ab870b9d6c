#!/usr/bin/env bash
# Installs, from Debian's packages, what building, running and testing the project needs.
# Only packages that are missing are installed; runs apt-get as root or through sudo.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libx11-dev libxext-dev libxtst-dev libxres-dev libxfixes-dev
  libfontconfig-dev libfreetype-dev libharfbuzz-dev libfribidi-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev libfltk1.3-dev
  clang libclang-rt-dev
  xvfb xauth x11-utils x11-xserver-utils xdotool imagemagick openbox wmctrl
  libwayland-dev libwayland-bin wayland-protocols libxkbcommon-dev libdecor-0-dev
  libdecor-0-plugin-1-cairo sway grim wayland-utils
  qt6-base-dev qt6-tools-dev qt6-tools-dev-tools qt6-qpa-plugins qt6-wayland libgl-dev libqt6opengl6-dev
  libgtk-4-dev
  libsystemd-dev dbus at-spi2-core python3-pyatspi gir1.2-atspi-2.0
  orca speech-dispatcher espeak-ng
  doxygen lintian
  fonts-dejavu-core fonts-liberation fonts-noto-core fonts-noto-cjk
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
