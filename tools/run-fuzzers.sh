#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time.
# Usage: bash tools/run-fuzzers.sh [build folder] [seconds per target]
# A crash, a sanitizer report, a leak, a time-out of one input (10 s) or more
# than 2 GB of memory fails the run; the input that did it is kept in the
# build folder (crash-*, leak-*, timeout-*, oom-*) and its path printed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-fuzz}
seconds=${2:-60}

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUBO_FUZZ=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target nubo_fuzz_config nubo_fuzz_texture nubo_fuzz_wave

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for name in config texture wave; do
  # The corpus grows in the build folder from the committed seeds, so later
  # runs start where earlier ones stopped.
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  echo "== fuzzing $name for ${seconds}s"
  (cd "$build" && "./nubo_fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=16384 -print_final_stats=1 "$corpus" "$root/tests/fuzz/seeds/$name") \
    > "$build/fuzz-$name.log" 2>&1 || status=1
  grep -E '^(Done [0-9]+ runs|stat::peak_rss_mb)' "$build/fuzz-$name.log" || true
  echo "corpus: $(ls "$corpus" | wc -l) inputs"
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$build/fuzz-$name.log"
    echo "FAIL: fuzz target $name"
    break
  fi
done
exit "$status"
