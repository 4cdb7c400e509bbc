#!/usr/bin/env bash
# Installs the Debian packages Texorel needs to build and test, when any is missing.
# Usage: scripts/install-deps.sh [EXTRA-PACKAGE...]
# (scripts/screenshot.sh adds xvfb, xauth and imagemagick: a virtual display and the tools that
# make its sample images; scripts/test.sh also openbox, xdotool and x11-utils for the window
# journey: a window manager, keys and clicks, and the window manager's view of the windows.)
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev
          qt6-base-dev qt6-image-formats-plugins libqt6svg6 libtiff-dev nlohmann-json3-dev "$@")

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q "${missing[@]}"
