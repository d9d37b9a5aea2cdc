#!/usr/bin/env bash
# The edition's processor time while its screen rests, under Xvfb (xvfb-run, from tools/install-deps.sh):
# idle_screens_bench of a build, and optionally of a base commit beside it, run alternately so that both
# see the same load on a shared machine.
#
# Usage: bench/idle_screens.sh [-n RUNS] [-s SECONDS] [-g SCREEN] [-b BASE_REF | -B BASE_BUILD] [BUILD]
#   BUILD     this tree's build folder (default: build); idle_screens_bench is built there first.
#   BASE_REF  a commit to compare with: checked out as a git worktree under BUILD/idle-base/src, given
#             this tree's copy of the bench when it lacks one, and built in BUILD/idle-base/build.
#   BASE_BUILD  a build folder of another commit where idle_screens_bench is built already.
#   RUNS      runs of each build (default 3); SECONDS per measured state (default 10); SCREEN the
#             virtual screen (default 1920x1080x24: the window at its own size).
set -euo pipefail
runs=3
seconds=10
screen=1920x1080x24
base=""
base_build=""
while getopts "n:s:g:b:B:" opt; do
  case "$opt" in
    n) runs="$OPTARG" ;;
    s) seconds="$OPTARG" ;;
    g) screen="$OPTARG" ;;
    b) base="$OPTARG" ;;
    B) base_build="$(realpath "$OPTARG")" ;;
    *) sed -n '2,13p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
src="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath "${1:-$src/build}")"
cmake --build "$build" --target idle_screens_bench
benches=("$build/bench/idle_screens_bench")
names=("this")
if [ -n "$base" ]; then
  base_src="$build/idle-base/src"
  base_build="$build/idle-base/build"
  if [ ! -d "$base_src" ]; then
    git -C "$src" worktree add --detach "$base_src" "$base"
  else
    git -C "$base_src" checkout --detach -q "$base"
  fi
  # A commit older than the bench gets this tree's copy (and its lines in bench/CMakeLists.txt).
  if ! git -C "$base_src" ls-files --error-unmatch bench/idle_screens_bench.cpp > /dev/null 2>&1; then
    cp "$src/bench/idle_screens_bench.cpp" "$base_src/bench/"
    grep -q idle_screens_bench "$base_src/bench/CMakeLists.txt" ||
      sed -n '/^# The edition.s processor time while its screen rests/,/^endif()/p' "$src/bench/CMakeLists.txt" \
        >> "$base_src/bench/CMakeLists.txt"
  fi
  launcher=()
  command -v ccache > /dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  cmake -S "$base_src" -B "$base_build" -G Ninja "${launcher[@]}" > /dev/null
  cmake --build "$base_build" --target idle_screens_bench
fi
if [ -n "$base_build" ]; then
  benches=("$base_build/bench/idle_screens_bench" "${benches[@]}")
  names=("base" "this")
fi
for ((r = 1; r <= runs; ++r)); do
  for i in "${!benches[@]}"; do
    echo "== ${names[$i]}, run $r"
    xvfb-run -a -s "-screen 0 $screen" "${benches[$i]}" "$seconds" 2>/dev/null || echo "(the run failed)"
  done
done
