#!/usr/bin/env bash
# Installs what is missing, builds everything (the programs, the tests and the bench programs)
# and runs every test; then builds the fuzz targets with clang and runs each for 30 s from its
# seeds, all at the same time. Fails on a failed build or test and on a fuzz finding.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh clang libclang-rt-14-dev
scripts/build.sh -DTEXOREL_TESTS=ON -DTEXOREL_BENCH=ON
ctest --test-dir build --output-on-failure -j "$(nproc)"
scripts/fuzz.sh 30
