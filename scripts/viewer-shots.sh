#!/usr/bin/env bash
# Takes the pictures of the viewers on a virtual display (Xvfb): F3 on a 32-bit image with
# transparency inside an MMP file (the checkerboard shows through), then Ctrl-Q while the cursor
# steps through a folder of images. The pictures go to docs/viewer.png and docs/quick-view.png.
# Usage: scripts/viewer-shots.sh
# TEXOREL_BUILD_DIR names the build folder (default build), SHOTS_DOCS the folder of the pictures
# (default docs). Exits non-zero, with a message, when a step fails.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TEXOREL_BUILD_DIR:-build}
docs=$(realpath -m "${SHOTS_DOCS:-docs}")

scripts/install-deps.sh xvfb xauth imagemagick xdotool python3
program_pid=
# shellcheck source=scripts/lib/xvfb-session.sh
source scripts/lib/xvfb-session.sh
session_build
session_work

fail() {
    echo "viewer-shots: FAILED: $*" >&2
    if [ -s "$work/texorel.log" ]; then sed 's/^/texorel: /' "$work/texorel.log" >&2; fi
    exit 1
}

# --- C:\Tex\Maps.MMP with a 32-bit coin over transparency first, and a folder of images.
mkdir -p "$work/c/Tex" "$work/home" "$work/images"
(
    cd "$work/c/Tex"
    convert -size 256x256 xc:none -fill '#f2b134' -stroke '#8a5a12' -strokewidth 6 \
        -draw 'circle 128,128 128,24' -fill '#ffffff80' -stroke none -draw 'circle 100,96 100,70' \
        "$work/images/Coin.png"
    convert -size 64x64 pattern:bricks -fill '#b5523b' -opaque black brick.png
    convert -size 320x200 plasma:green-darkgreen -blur 0x1 grass.jpg
    convert -size 300x200 gradient:'#2f6fd0'-'#cfe6ff' sky.bmp
    convert -size 240x240 radial-gradient:'#f4f0d0'-'#2d6a3a' sun.png
)
"$cli" add "$work/c/Tex/Maps.MMP" "$work/images/Coin.png" --bits 32 >/dev/null
"$cli" add "$work/c/Tex/Maps.MMP" "$work/c/Tex/brick.png" --bits 8 >/dev/null

session_settings "$work/home/texorel.INI" 'C:\Tex\Maps.MMP::' 'C:\Tex\'

session_start wm
export TEXOREL_DRIVES="C=$work/c" TEXOREL_HOME="$work/home"
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"

cd "$work"
"$texorel" >"$work/texorel.log" 2>&1 &
program_pid=$!
session_track "$program_pid"
wait_until 20 "the main window" window_of_size 872 600
main_window=$(window_of_size 872 600)
xdotool windowfocus --sync "$main_window"
sleep 1

viewer() { timeout 5 xdotool search --onlyvisible --name ' - Viewer$' 2>/dev/null | head -1; }

# 1. F3 on the first image of the container: the 32-bit coin.
press Home
[ "$(timeout 5 xdotool getwindowname "$main_window")" != "" ] || fail "no main window title"
press Down F3
wait_until 20 "the viewer window" viewer
viewer_window=$(viewer)
timeout 5 xdotool windowsize --sync "$viewer_window" 640 480 || true
timeout 5 xdotool windowmove --sync "$viewer_window" 0 0 || true
sleep 1
case "$(timeout 5 xdotool getwindowname "$viewer_window")" in
    Coin*) ;;
    *) fail "the viewer shows $(timeout 5 xdotool getwindowname "$viewer_window"), not Coin" ;;
esac
shoot "$docs/viewer.png" "$viewer_window"
press Escape
wait_until 10 "the viewer to close" test -z "$(viewer)"

# 2. Tab to the folder, Ctrl-Q: the left panel shows the image under the right panel's cursor.
xdotool windowfocus --sync "$main_window"
press Tab Home Down ctrl+q
sleep 1
press Down
sleep 1
shoot "$docs/quick-view.png" "$main_window"
press ctrl+q

close_window "$main_window" || true
within 10 test ! -e "/proc/$program_pid" || true
echo "$docs/viewer.png"
echo "$docs/quick-view.png"
