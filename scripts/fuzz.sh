#!/usr/bin/env bash
# Builds the libFuzzer target of the MMP engine in build-fuzz/ (clang, ASan + UBSan on the engine
# libraries too), writes its seed corpus and runs it.
# Usage: scripts/fuzz.sh [SECONDS] [LIBFUZZER-OPTION...]      (SECONDS defaults to 600)
# The corpus grows in build-fuzz/corpus from run to run; findings are written to
# build-fuzz/findings/. Exit status: 0 nothing found, 1 a finding (crash, broken invariant, leak,
# timeout or out-of-memory), 2 a usage or build error.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-600}
[ $# -gt 0 ] && shift
if ! [[ $seconds =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
    echo "usage: scripts/fuzz.sh [SECONDS] [LIBFUZZER-OPTION...]" >&2
    exit 2
fi

scripts/install-deps.sh clang libclang-rt-14-dev

build=build-fuzz
{
    cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTEXOREL_FUZZ=ON -DTEXOREL_TESTS=OFF -DTEXOREL_WERROR=ON &&
        cmake --build "$build" --target mmp_fuzz mmp_make_seeds
} || exit 2

"$build/fuzz/mmp_make_seeds" "$build/seeds" --dict "$build/mmp.dict" || exit 2
mkdir -p "$build/corpus" "$build/findings"
marker=$(mktemp)
trap 'rm -f "$marker"' EXIT

echo "Fuzzing for $seconds s; log in $build/fuzz.log"
set +e
"$build/fuzz/mmp_fuzz" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 \
    -timeout=10 -dict="$build/mmp.dict" -artifact_prefix="$build/findings/" \
    -print_final_stats=1 "$@" "$build/corpus" "$build/seeds" >"$build/fuzz.log" 2>&1
status=$?
set -e

grep -E '^#[0-9]+.*(DONE|INITED)|^stat::|^Done ' "$build/fuzz.log" || true
new_findings=$(find "$build/findings" -type f -newer "$marker")
if [ "$status" -ne 0 ] || [ -n "$new_findings" ]; then
    echo "FINDING (fuzzer exit status $status); the report:" >&2
    grep -E -A60 '^==[0-9]+==ERROR|invariant broken|runtime error|ERROR: libFuzzer' \
        "$build/fuzz.log" | head -120 >&2 || true
    for finding in $new_findings; do
        echo "--- $finding" >&2
        od -A x -t x1z -v "$finding" | head -64 >&2
    done
    echo "Reproduce: $build/fuzz/mmp_fuzz FINDING-FILE" >&2
    exit 1
fi
echo "No findings."
