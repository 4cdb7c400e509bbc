#!/usr/bin/env bash
# Builds the bench programs (Release, in build-bench/) and runs them all: the 8-bit palette
# encoding against ImageMagick on a 1024 x 1024 image, the stream copy of a 1 GiB container
# against cp, the memory and time of renaming an image in a 1 GiB container, and the image
# information of 10,000 PNG, JPEG and BMP files against ImageMagick's identify, and the save and
# load of a 100,000-record image-information cache against a plain write and read, and
# texorel-cli add and extract of 200 PNG files against ImageMagick, plain decoding and cp, and
# the listing, information and texorel-cli add of the frames of GIF files of 200 and 20,000
# frames, and the cost of container edits as transactions (packing 20,000 images, durability on
# 1 GiB).
# Usage: scripts/bench.sh [DATA-DIR]
# The big files (about 3 GiB at once) go to DATA-DIR, by default build-bench/bench-data; /tmp may
# be a small tmpfs. Exit status: 0 when every bench ran and verified its results, 1 otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh imagemagick

build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTEXOREL_BENCH=ON \
    -DTEXOREL_TESTS=OFF -DTEXOREL_WERROR=ON >/dev/null
cmake --build "$build" --target palette_bench stream_copy_bench rename_memory_bench \
    image_info_bench string_node_bench translate_bench window_bench frames_bench \
    container_edit_bench viewer_bench texorel-cli

data=${1:-$build/bench-data}
mkdir -p "$data"
echo
echo "== $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(uname -sr)"
df -h "$data" | tail -1 | awk '{print "== bench files in " $6 " (" $2 " file system, " $4 " free)"}'

failed=()
run() {
    local name=$1
    shift
    echo
    echo "== $name"
    if ! "$@"; then
        failed+=("$name")
    fi
}

ppm="$data/bench_1024x1024.ppm"
"$build/bench/palette_bench" --make-ppm "$ppm" 1024 1024
# The ImageMagick program itself, not a wrapper that may stand before it on PATH.
convert=/usr/bin/convert
[ -x "$convert" ] || convert=$(command -v convert || echo convert)
run palette_bench "$build/bench/palette_bench" "$ppm" --convert "$convert"
rm -f "$ppm"
run stream_copy_bench "$build/bench/stream_copy_bench" --dir "$data"
run rename_memory_bench "$build/bench/rename_memory_bench" --dir "$data"
run container_edit_bench "$build/bench/container_edit_bench" --dir "$data"
identify=/usr/bin/identify
[ -x "$identify" ] || identify=$(command -v identify || echo identify)
run image_info_bench "$build/bench/image_info_bench" --dir "$data" --identify "$identify"
run string_node_bench "$build/bench/string_node_bench" --dir "$data"
run translate_bench "$build/bench/translate_bench" --dir "$data" \
    --cli "$build/src/cli/texorel-cli" --convert "$convert"
run window_bench "$build/bench/window_bench" --dir "$data"
run frames_bench "$build/bench/frames_bench" --dir "$data" --cli "$build/src/cli/texorel-cli"
run viewer_bench "$build/bench/viewer_bench" --dir "$data"

echo
if [ ${#failed[@]} -gt 0 ]; then
    echo "FAILED: ${failed[*]}"
    exit 1
fi
echo "All benches ran and verified their results."
