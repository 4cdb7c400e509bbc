#!/usr/bin/env bash
# Builds Texorel, makes a small drive with a few images and an MMP file, starts the window
# program on a virtual display (Xvfb) and saves a picture of its window (texorel --screenshot).
# Usage: scripts/screenshot.sh [OUT.png [PROGRAM-ARG...]]   (default docs/screenshot.png)
# The program arguments go to texorel after --screenshot OUT.png, for example
# --mark Textures --open-settings (mark a row of the left panel, open the settings dialog).
# TEXOREL_BUILD_DIR names the build folder (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs/screenshot.png}")
shift $(($# > 0 ? 1 : 0))
build=${TEXOREL_BUILD_DIR:-build}

scripts/install-deps.sh xvfb xauth imagemagick
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEXOREL_WERROR=ON >&2
cmake --build "$build" --target texorel texorel-cli >&2
texorel=$(realpath "$build/src/app/texorel")
cli=$(realpath "$build/src/cli/texorel-cli")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/c/Textures/Sources" "$work/c/Documents" "$work/d" "$work/e" "$work/f" "$work/home"
cd "$work/c/Textures"
convert -size 64x64 pattern:bricks -fill '#b5523b' -opaque black brick.png
convert -size 128x128 plasma:green-darkgreen -blur 0x1 grass.jpg
convert -size 96x64 gradient:'#2f6fd0'-'#cfe6ff' sky.bmp
convert -size 48x48 xc:none -fill '#f2b134' -draw 'circle 24,24 24,4' coin.png
convert -delay 20 -size 32x32 xc:red xc:orange xc:yellow xc:lime -loop 0 lights.gif
cp brick.png Sources/brick_source.png
echo "Texture notes" > ../Documents/readme.txt
"$cli" add Textures.MMP brick.png grass.jpg sky.bmp --bits 8 >/dev/null
"$cli" add Textures.MMP coin.png --bits 32 >/dev/null
"$cli" add Textures.MMP lights.gif --bits 24 >/dev/null

# The window at the top left of the screen, the settings dialog (when it is opened) over its
# right half; the left panel shows the folder, the right one the inside of the MMP file.
cat > "$work/home/texorel.INI" <<'INI'
[MainWindowState]
Top=0
Left=0
[SettingsWindowState]
Top=150
Left=460
[Window1State]
PathP1=C:\Textures\
PathP2=C:\Textures\Textures.MMP::
NactP=0
W_1_tab_1_P=190
W_3_tab_1_P=100
INI

cd "$work"
export TEXOREL_DRIVES="C=$work/c;D=$work/d;E=$work/e;F=$work/f" TEXOREL_HOME="$work/home"
mkdir -p "$(dirname "$out")"
rm -f "$out"
# The program saves its window once the panels have loaded their rows, then ends. A virtual
# display that was not ready in time is tried again.
for attempt in 1 2 3; do
    xvfb-run -a -s "-screen 0 1280x800x24" "$texorel" --screenshot "$out" "$@" || true
    [ -s "$out" ] && break
    echo "screenshot: attempt $attempt made no picture" >&2
    sleep 1
done
[ -s "$out" ] || { echo "screenshot: no picture made" >&2; exit 1; }
echo "$out"
