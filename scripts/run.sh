#!/usr/bin/env bash
# Installs what is missing, builds everything and starts Texorel. For now Texorel is its
# command-line tool: the arguments go to texorel-cli (without any, it shows its help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh -DTEXOREL_TESTS=OFF >&2
if [ $# -eq 0 ]; then
    exec build/src/cli/texorel-cli --help
fi
exec build/src/cli/texorel-cli "$@"
