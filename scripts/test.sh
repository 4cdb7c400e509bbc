#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, the window journey on a
# virtual display under a window manager among them (scripts/window-journey.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh xvfb xauth openbox xdotool x11-utils imagemagick python3
scripts/build.sh -DTEXOREL_TESTS=ON
ctest --test-dir build --output-on-failure -j "$(nproc)"
