#!/usr/bin/env bash
# The thumbnailer entry run as a file manager runs it: its Exec line split at blanks, %i, %o and
# %s replaced by the file, the picture to write and the size, the program taken from the build.
# A sound MMP file gives a PNG picture that fits the size; a damaged one gives no picture and a
# non-zero exit, each in a time bound of its own. Usage: thumbnailer_test.sh TEXOREL-CLI ENTRY.
# Exits 77 (skipped) when the program has no preview command.
set -uo pipefail
cli=$1
entry=$2
"$cli" preview --help >/dev/null 2>&1 || { echo "SKIP: $cli has no preview command"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

exec_line=$(sed -n 's/^Exec=//p' "$entry")
[ -n "$exec_line" ] || { echo "FAIL no Exec line in $entry"; exit 1; }
# thumbnail INPUT OUTPUT SIZE: the exit status of the entry's command.
thumbnail() {
    local -a words command=()
    read -ra words <<<"$exec_line"
    local word
    for word in "${words[@]}"; do
        case $word in
            texorel-cli) command+=("$cli") ;;
            %i) command+=("$1") ;;
            %o) command+=("$2") ;;
            %s) command+=("$3") ;;
            *) command+=("$word") ;;
        esac
    done
    timeout 30 "${command[@]}" </dev/null >/dev/null 2>"$work/err"
}

# A sound file of two images, the first 300 x 150 pixels.
python3 "$(dirname "$0")/support/make_bmp.py" 300 150 "$work/first.bmp" || exit 1
python3 "$(dirname "$0")/support/make_bmp.py" 10 10 "$work/second.bmp" || exit 1
"$cli" add "$work/good.mmp" "$work/first.bmp" "$work/second.bmp" --bits 24 >/dev/null || exit 1

thumbnail "$work/good.mmp" "$work/good.png" 128
status=$?
if [ $status -ne 0 ]; then
    fail "a sound file: exit status $status: $(cat "$work/err")"
elif ! python3 - "$work/good.png" 128 <<'PY'; then
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG picture"
width, height = struct.unpack(">II", data[16:24])
size = int(sys.argv[2])
# The first image fitted into the size, its proportions kept.
assert max(width, height) == size and width == 2 * height, (width, height)
PY
    fail "a sound file: the picture is not the first image fitted into 128 pixels"
else
    echo "PASS a sound file gives its first image as a PNG picture of the size"
fi

# Damaged: the file cut in the middle of its first image.
head -c 200 "$work/good.mmp" > "$work/damaged.mmp"
thumbnail "$work/damaged.mmp" "$work/damaged.png" 128
status=$?
if [ $status -eq 0 ] || [ $status -eq 124 ]; then
    fail "a damaged file: exit status $status (124: it hung)"
elif [ -e "$work/damaged.png" ]; then
    fail "a damaged file left a picture"
else
    echo "PASS a damaged file gives no picture and exit status $status"
fi

[ $failures -eq 0 ]
