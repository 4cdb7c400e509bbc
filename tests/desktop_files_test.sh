#!/usr/bin/env bash
# The desktop entry and the AppStream description as the desktop's own checkers read them.
# Usage: desktop_files_test.sh DESKTOP-FILE METAINFO-FILE. Exits 77 (skipped) when a checker is
# missing (packages desktop-file-utils and appstream).
set -uo pipefail
for tool in desktop-file-validate appstreamcli; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
status=0
desktop-file-validate "$1" || status=1
appstreamcli validate --no-net "$2" || status=1
exit $status
