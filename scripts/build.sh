#!/usr/bin/env bash
# Configures and builds Texorel in build/ (warnings are errors).
# Usage: scripts/build.sh [EXTRA-CMAKE-ARGUMENT...]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEXOREL_WERROR=ON "$@"
cmake --build build
