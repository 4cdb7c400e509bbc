#!/usr/bin/env bash
# Installs what is missing, builds everything and starts Texorel, the window program; its
# arguments go to it. With --cli first, the rest go to the command-line tool texorel-cli
# instead (without any, it shows its help).
# Usage: scripts/run.sh [ARG...]   |   scripts/run.sh --cli [COMMAND ARG...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh -DTEXOREL_TESTS=OFF >&2
if [ "${1:-}" = "--cli" ]; then
    shift
    [ $# -eq 0 ] && exec build/src/cli/texorel-cli --help
    exec build/src/cli/texorel-cli "$@"
fi
exec build/src/app/texorel "$@"
