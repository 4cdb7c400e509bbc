#!/usr/bin/env bash
# Builds the libFuzzer targets in build-fuzz/ (clang, ASan + UBSan on the libraries they use too),
# writes their seed corpora and runs them, all at the same time.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...] [LIBFUZZER-OPTION...]    (SECONDS defaults to 600)
# Targets: mmp (the MMP engine), string_node (the image-information cache file), header_probe
# (the BMP/JPEG header probe); all of them when none is named. Arguments that start with "-" go
# to every fuzzer. Each target runs for SECONDS.
# Corpora grow from run to run: build-fuzz/corpus for mmp, build-fuzz/TARGET/corpus for the
# others; findings go to build-fuzz/findings/ and build-fuzz/TARGET/findings/, logs to
# build-fuzz/fuzz.log and build-fuzz/TARGET/fuzz.log. Exit status: 0 nothing found, 1 a finding
# (crash, broken invariant, leak, timeout or out-of-memory), 2 a usage or build error.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
    echo "usage: scripts/fuzz.sh [SECONDS] [mmp|string_node|header_probe...] [LIBFUZZER-OPTION...]" >&2
    exit 2
}

seconds=600
if [ $# -gt 0 ] && [[ $1 =~ ^[0-9]+$ ]]; then
    seconds=$1
    shift
fi
[ "$seconds" -gt 0 ] || usage
targets=()
options=()
for argument in "$@"; do
    case $argument in
        mmp | string_node | header_probe) targets+=("$argument") ;;
        -*) options+=("$argument") ;;
        *) usage ;;
    esac
done
[ ${#targets[@]} -gt 0 ] || targets=(mmp string_node header_probe)

scripts/install-deps.sh clang libclang-rt-14-dev

build=build-fuzz
build_targets=()
for target in "${targets[@]}"; do
    build_targets+=("${target}_fuzz")
    [ "$target" = mmp ] && build_targets+=(mmp_make_seeds)
done
{
    cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTEXOREL_FUZZ=ON -DTEXOREL_TESTS=OFF -DTEXOREL_WERROR=ON &&
        cmake --build "$build" --target "${build_targets[@]}"
} || exit 2

# The folder of a target's corpus, findings and log.
work_of() {
    if [ "$1" = mmp ]; then echo "$build"; else echo "$build/$1"; fi
}

# Seeds, and the options only one target takes.
declare -A extra
for target in "${targets[@]}"; do
    work=$(work_of "$target")
    mkdir -p "$work/corpus" "$work/findings" "$work/seeds"
    case $target in
        mmp)
            "$build/fuzz/mmp_make_seeds" "$build/seeds" --dict "$build/mmp.dict" || exit 2
            extra[$target]="-dict=$build/mmp.dict"
            ;;
        string_node)
            # Cache files: the two-record example, a branching tree with an empty node, a file
            # cut short, and trailing bytes after the root.
            printf '\001a\002bc\001\0001\000\001\0002\000' >"$work/seeds/example"
            printf '\003C:D\001\\\002ab\001\000x\000\001\000y\000\000\001\000z\000' \
                >"$work/seeds/branches"
            printf '\001a\001b\001\00012 3' >"$work/seeds/cut"
            printf '\001\000\000trailing' >"$work/seeds/trailing"
            extra[$target]=""
            ;;
        header_probe)
            # The image fixtures of the tests: BMP and JPEG files of every kind, good and bad.
            find tests/fixtures -maxdepth 1 -type f \( -name '*.bmp' -o -name '*.jpg' \
                -o -name '*.gif' -o -name '*.png' -o -name '*.webp' \) \
                -exec cp {} "$work/seeds/" \;
            extra[$target]=""
            ;;
    esac
done

marker=$(mktemp)
trap 'rm -f "$marker"' EXIT

echo "Fuzzing ${targets[*]} for $seconds s each, at the same time"
declare -A pids
for target in "${targets[@]}"; do
    work=$(work_of "$target")
    echo "  $target: log in $work/fuzz.log"
    # shellcheck disable=SC2086  # extra holds whole options or nothing
    "$build/fuzz/${target}_fuzz" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 \
        -timeout=10 ${extra[$target]} -artifact_prefix="$work/findings/" -print_final_stats=1 \
        "${options[@]}" "$work/corpus" "$work/seeds" >"$work/fuzz.log" 2>&1 &
    pids[$target]=$!
done

found=0
for target in "${targets[@]}"; do
    work=$(work_of "$target")
    set +e
    wait "${pids[$target]}"
    status=$?
    set -e
    echo
    echo "== $target"
    grep -E '^#[0-9]+.*(DONE|INITED)|^stat::|^Done ' "$work/fuzz.log" || true
    new_findings=$(find "$work/findings" -type f -newer "$marker")
    if [ "$status" -ne 0 ] || [ -n "$new_findings" ]; then
        found=1
        echo "FINDING in $target (fuzzer exit status $status); the report:" >&2
        grep -E -A60 '^==[0-9]+==ERROR|invariant broken|runtime error|ERROR: libFuzzer' \
            "$work/fuzz.log" | head -120 >&2 || true
        for finding in $new_findings; do
            echo "--- $finding" >&2
            od -A x -t x1z -v "$finding" | head -64 >&2
        done
        echo "Reproduce: $build/fuzz/${target}_fuzz FINDING-FILE" >&2
    else
        echo "No findings."
    fi
done
exit "$found"
