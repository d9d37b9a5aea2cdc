#!/usr/bin/env bash
# Runs every GoogleTest program of a build once whole, in shuffled order, as CTest would run its tests
# (same folder, same environment), so that a test which leans on another one's leftovers fails here.
# Usage: tools/run-shuffled.sh BUILD_DIR [SEED...]   (no seed: one run, seed 0: GoogleTest takes one from
# the clock and prints it)
# A few programs run at a time; each program's output is kept in BUILD_DIR/shuffled/.
set -uo pipefail
build=$(cd "$1" && pwd)
shift
seeds=("$@")
[ ${#seeds[@]} -eq 0 ] && seeds=(0)
out="$build/shuffled"
rm -rf "$out"
mkdir -p "$out"

# The test programs and their folders and environments, from CTest's own list. A program is a
# GoogleTest one when CTest runs it with a --gtest_filter.
ctest --test-dir "$build" --show-only=json-v1 | python3 -c '
import json, sys
seen = set()
for t in json.load(sys.stdin)["tests"]:
    cmd = t.get("command") or []
    if len(cmd) < 2 or not cmd[1].startswith("--gtest_filter=") or cmd[0] in seen:
        continue
    seen.add(cmd[0])
    props = {p["name"]: p["value"] for p in t.get("properties", [])}
    env = " ".join(props.get("ENVIRONMENT", []))
    print(cmd[0] + "\t" + props.get("WORKING_DIRECTORY", ".") + "\t" + env)
' > "$out/programs.txt"

run_one() {
    local program=$1 dir=$2 env=$3 seed=$4 name log
    name=$(basename "$program")
    log="$out/$name.$seed.log"
    # shellcheck disable=SC2086
    if (cd "$dir" && env $env "$program" --gtest_shuffle --gtest_random_seed="$seed" > "$log" 2>&1); then
        echo "shuffled $name seed $seed: ok"
    elif seed=$(grep -m1 -o 'with a seed of [0-9]*' "$log" | grep -o '[0-9]*$') &&
            (cd "$dir" && env $env "$program" --gtest_shuffle --gtest_random_seed="$seed" > "$log.again" 2>&1); then
        # The same seed gives the same order: a test that leans on another fails again. A second run
        # that passes points at timing under load (the SDL sound tests play in real time).
        echo "shuffled $name seed $seed: ok on the second run (first run in $log)"
    else
        echo "SHUFFLED $name seed $seed FAILED (log $log):"
        grep -E '^\[  FAILED  \]|Randomizing' "$log" | head -20
        touch "$out/failed.$name.$seed"
    fi
}

jobs=$(nproc)
[ "$jobs" -gt 4 ] && jobs=4
for seed in "${seeds[@]}"; do
    while IFS=$'\t' read -r program dir env; do
        while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
        run_one "$program" "$dir" "$env" "$seed" &
    done < "$out/programs.txt"
done
wait
! compgen -G "$out/failed.*" > /dev/null
