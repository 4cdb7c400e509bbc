#!/usr/bin/env bash
# Installs what is missing, builds everything (the programs, the tests and the bench programs)
# and runs every test, the window journey on a virtual display under a window manager among them
# (scripts/window-journey.sh), and the Debian package built, installed and removed again when run
# as root (scripts/package-test.sh); builds it all again as a Release build (the optimizer warns
# about other things, and the bench programs are measured in Release); then builds the fuzz
# targets with clang and runs each for 30 s from its seeds, all at the same time. Fails on a
# failed build or test and on a fuzz finding.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh xvfb xauth openbox xdotool x11-utils imagemagick python3 clang \
    libclang-rt-14-dev appstream desktop-file-utils shared-mime-info dpkg-dev
scripts/build.sh -DTEXOREL_TESTS=ON -DTEXOREL_BENCH=ON
ctest --test-dir build --output-on-failure -j "$(nproc)"
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTEXOREL_WERROR=ON \
    -DTEXOREL_TESTS=ON -DTEXOREL_BENCH=ON >/dev/null
cmake --build build-release
scripts/fuzz.sh 30
