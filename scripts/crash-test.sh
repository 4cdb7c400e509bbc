#!/usr/bin/env bash
# Builds texorel-cli and the crash harness (Release, in build-crash/) and runs the harness:
# kill -9 at random moments of every editing operation, an I/O error, a full disk or a short
# write injected at every write call (LD_PRELOAD), and pairs of processes editing one container
# at once. Each container is then checked by the harness's own reader: byte for byte as before
# or as after the operation. Prints a table per test.
# Usage: scripts/crash-test.sh [--smoke] [HARNESS-OPTION...]
#   --smoke        small containers and counts (well under a minute)
#   --runs N, --pairs N, --size-mb N, --images N, --jobs N, --seed N, --tests kill,io,concurrency
#                  and the rest: see build-crash/tests/crash/crash_harness --help
# The files go to $TMPDIR (or /tmp) unless --work DIR says otherwise; the default kill test
# needs about 0.5 GiB there per job. Exit status: 0 when no trial found damage, 1 when one did,
# 2 when the harness could not run.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

build=build-crash
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTEXOREL_TESTS=OFF \
    -DTEXOREL_CRASH=ON -DTEXOREL_WERROR=ON >/dev/null
cmake --build "$build" --target texorel-cli crash_harness texorel_fault_shim

exec "$build/tests/crash/crash_harness" --cli "$build/src/cli/texorel-cli" \
    --shim "$build/tests/crash/fault_shim.so" "$@"
