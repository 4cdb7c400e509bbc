#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, the window journey on a
# virtual display under a window manager among them (scripts/window-journey.sh), and the Debian
# package built, installed and removed again when run as root (scripts/package-test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh xvfb xauth openbox xdotool x11-utils imagemagick python3 \
    appstream desktop-file-utils shared-mime-info dpkg-dev
scripts/build.sh -DTEXOREL_TESTS=ON
ctest --test-dir build --output-on-failure -j "$(nproc)"
