#!/usr/bin/env bash
# Runs every libFuzzer target of a clang build for a while from its seeds, a few at a time.
# Usage: tools/run-fuzzers.sh BUILD_DIR SECONDS
# Fails when a target finds an input that crashes it; the input is kept in the run's folder.
set -uo pipefail
build=$(cd "$1" && pwd)
seconds=$2
source_dir=$(cd "$(dirname "$0")/.." && pwd)
run_dir="$build/fuzz-run"
rm -rf "$run_dir"
mkdir -p "$run_dir"

seeds_of() {
    local name=$1
    for d in "$source_dir/fuzz/seeds/$name" "$build/fuzz/seeds/$name" "$build/fuzz/archive/seeds/$name"; do
        if [ -d "$d" ]; then echo "$d"; return; fi
    done
}

run_one() {
    local target=$1 name
    name=$(basename "$target")
    name=${name#fuzz_}
    local seeds corpus="$run_dir/corpus_$name"
    seeds=$(seeds_of "$name")
    mkdir -p "$corpus" "$run_dir/crash_$name"
    # Absolute paths: some targets move into a folder of their own.
    if (cd "$run_dir/crash_$name" && "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=20 \
            -print_final_stats=1 "$corpus" ${seeds:+"$seeds"} > "$run_dir/$name.log" 2>&1); then
        echo "fuzz $name: $(grep -m1 -o 'Done [0-9]* runs in [0-9]* second(s)' "$run_dir/$name.log")"
    else
        echo "fuzz $name: FAILED (see $run_dir/$name.log)"
        tail -40 "$run_dir/$name.log"
        return 1
    fi
}
export LSAN_OPTIONS="suppressions=$source_dir/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export -f run_one seeds_of
export run_dir seconds source_dir build

targets=$(find "$build/fuzz" -maxdepth 2 -type f -name 'fuzz_*' -perm -u+x | sort)
[ -n "$targets" ] || { echo "no fuzz targets in $build"; exit 1; }
jobs=$(nproc)
printf '%s\n' $targets | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {}
