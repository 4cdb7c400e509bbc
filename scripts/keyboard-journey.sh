#!/usr/bin/env bash
# Drives the window program by keyboard alone on a virtual display (Xvfb) and checks what each
# step leaves on disk: it opens an MMP file, marks two images, unpacks them to BMP files with F5,
# then packs those files at 8 bits into another MMP file with Ctrl-F5. It saves pictures of the
# translation dialog and of the progress window on the way.
# Usage: scripts/keyboard-journey.sh
# TEXOREL_BUILD_DIR names the build folder (default build-journey), JOURNEY_DOCS the folder of
# the two pictures (default docs), JOURNEY_BIG the side in pixels of the two large images
# (default 9000: the progress window stays up for a second or more while they are translated).
# Exits non-zero, with a message, when a step or a check fails.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TEXOREL_BUILD_DIR:-build-journey}
docs=$(realpath -m "${JOURNEY_DOCS:-docs}")
big=${JOURNEY_BIG:-9000}

scripts/install-deps.sh xvfb xauth imagemagick xdotool python3
program_pid=
# shellcheck source=scripts/lib/xvfb-session.sh
source scripts/lib/xvfb-session.sh
session_build
session_work

started=$SECONDS
step() { printf '[%3ds] %s\n' $((SECONDS - started)) "$*"; }
fail() {
    echo "keyboard-journey: FAILED: $*" >&2
    if [ -s "$work/texorel.log" ]; then sed 's/^/texorel: /' "$work/texorel.log" >&2; fi
    exit 1
}

# --- The drives: C:\Tex\Maps.MMP with four images at 24 bits, an empty C:\Tex\Back.MMP and an
# empty folder D:\Out. The images are made outside the drives so that only the MMP files show.
mkdir -p "$work/c/Tex" "$work/d/Out" "$work/home" "$work/images"
step "making the images (two of ${big} x ${big})"
(
    cd "$work/images"
    convert -size "${big}x${big}" gradient:'#1d3f7a'-'#e3b04b' Atlas1.bmp
    convert -size "${big}x${big}" radial-gradient:'#f4f0d0'-'#2d6a3a' Atlas2.bmp
    convert -size 64x64 pattern:bricks -fill '#b5523b' -opaque black Brick.png
    convert -size 128x96 plasma:green-darkgreen -blur 0x1 Grass.png
)
"$cli" add "$work/c/Tex/Maps.MMP" "$work/images/Atlas1.bmp" "$work/images/Atlas2.bmp" \
    "$work/images/Brick.png" "$work/images/Grass.png" --bits 24 >/dev/null
"$cli" create "$work/c/Tex/Back.MMP" >/dev/null

# The settings: the window at the top left, the left panel on C:\Tex\, the right one on D:\Out\,
# the left panel current, packing at 8 bits.
session_settings "$work/home/texorel.INI" 'C:\Tex\' 'D:\Out\' 8

# --- The virtual display, on a free display number.
session_start
export TEXOREL_DRIVES="C=$work/c;D=$work/d" TEXOREL_HOME="$work/home"
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
step "virtual display $DISPLAY"

dialog_size=(567 206)
progress_size=(554 121)

# --- The program.
cd "$work"
"$texorel" >"$work/texorel.log" 2>&1 &
program_pid=$!
session_track "$program_pid"
wait_until 20 "the main window" window_of_size 872 600
main_window=$(window_of_size 872 600)
xdotool windowfocus --sync "$main_window"
sleep 1  # the panels list their folders
step "texorel started (window $main_window)"

# 1. The left panel on C:\Tex\: "..", Back.MMP, Maps.MMP; End is Maps.MMP. Enter opens it.
press End Return
sleep 0.5
# 2. Its images: "..", Atlas1, Atlas2, Brick, Grass. Mark Atlas1 and Atlas2.
press Home Down Insert Insert
step "opened Maps.MMP and marked two images"

# 3. F5 unpacks them toward the right panel, after the translation dialog.
press F5
wait_until 10 "the translation dialog after F5" window_of_size "${dialog_size[@]}"
sleep 0.3  # its first paint
shoot "$docs/translation-dialog.png" "$main_window" "$(window_of_size "${dialog_size[@]}")"
window_of_size "${dialog_size[@]}" >/dev/null || fail "the translation dialog closed by itself"
step "translation dialog shown: $docs/translation-dialog.png"
press Return

# 4. The progress window while the images are unpacked, taken once the first image is written
# (Atlas2.bmp is begun).
wait_until 20 "the progress window" window_of_size "${progress_size[@]}"
shown=$(date +%s%N)
progress=$(window_of_size "${progress_size[@]}")
wait_until 60 "the unpacking of the second image" test -e "$work/d/Out/Atlas2.bmp"
sleep 0.05  # the window's repaint
window_of_size "${progress_size[@]}" >/dev/null ||
    fail "the progress window closed before its picture; raise JOURNEY_BIG"
shoot "$docs/progress-window.png" "$main_window" "$progress"
window_of_size "${progress_size[@]}" >/dev/null ||
    fail "the progress window closed while its picture was taken; raise JOURNEY_BIG"
step "progress window shown: $docs/progress-window.png"
wait_until 120 "the end of unpacking" gone "${progress_size[@]}"
step "unpacking finished, the progress window was up for $(since "$shown")"

# 5. The two BMP files in D:\Out with the images' sizes.
for name in Atlas1 Atlas2; do
    file="$work/d/Out/$name.bmp"
    [ -f "$file" ] || fail "F5 wrote no $name.bmp into D:\\Out"
    size=$(identify -format '%wx%h' "$file" 2>/dev/null) || fail "$name.bmp is no readable BMP file"
    [ "$size" = "${big}x${big}" ] || fail "$name.bmp is $size, expected ${big}x${big}"
done
out=$(cd "$work/d/Out" && printf '%s ' *)
[ "$out" = "Atlas1.bmp Atlas2.bmp " ] || fail "D:\\Out holds $out- expected Atlas1.bmp and Atlas2.bmp alone"
step "D:\\Out holds Atlas1.bmp and Atlas2.bmp, ${big} x ${big} each"

# 6. Back to C:\Tex\, into Back.MMP (the row above Maps.MMP), then the right panel: mark the two
# BMP files and pack them into Back.MMP with Ctrl-F5 at the preset 8 bits.
press BackSpace
sleep 0.5
press End Up Return
sleep 0.5
press Tab Home Down Insert Insert
step "opened Back.MMP, marked the two BMP files in the right panel"
press ctrl+F5
wait_until 10 "the translation dialog after Ctrl-F5" window_of_size "${dialog_size[@]}"
sleep 0.3
press Return
wait_until 20 "the progress window" window_of_size "${progress_size[@]}"
shown=$(date +%s%N)
wait_until 120 "the end of packing" gone "${progress_size[@]}"
step "packing finished, the progress window was up for $(since "$shown")"

# 7. Back.MMP holds the two images at 8 bits.
listing=$("$cli" list "$work/c/Tex/Back.MMP") || fail "texorel-cli cannot list Back.MMP"
expected=$(printf 'Atlas1\t8bit\t%s\t%s\nAtlas2\t8bit\t%s\t%s' "$big" "$big" "$big" "$big")
[ "$listing" = "$expected" ] || fail "Back.MMP holds
$listing
expected
$expected"
step "Back.MMP holds Atlas1 and Atlas2 at 8 bits"
[ "$("$cli" list "$work/c/Tex/Maps.MMP" | cut -f1 | tr '\n' ' ')" = "Atlas1 Atlas2 Brick Grass " ] ||
    fail "Maps.MMP no longer holds its four images"
out=$(cd "$work/d/Out" && printf '%s ' *)
[ "$out" = "Atlas1.bmp Atlas2.bmp " ] || fail "after packing D:\\Out holds $out- expected the two BMP files"

# 8. Close the program as a window manager does on Alt-F4 (there is none on this display): a
# WM_DELETE_WINDOW message to the main window. The program then writes its settings and ends.
close_window "$main_window" || fail "cannot send the close message to the main window"
for _ in $(seq 200); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.05
done
if kill -0 "$program_pid" 2>/dev/null; then
    fail "the program did not end within 10 s of the close message"
fi
wait "$program_pid" || fail "the program ended with status $?"
program_pid=
grep -qxF 'PathP1=C:\Tex\Back.MMP::' "$work/home/texorel.INI" ||
    fail 'the settings written at exit do not hold the left path C:\Tex\Back.MMP::'
step "texorel closed"
echo "keyboard-journey: all checks passed"
