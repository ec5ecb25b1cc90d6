#!/usr/bin/env bash
# Builds the test suite with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs it on the current X display (or under Xvfb when there is none).
# Usage: bash tools/run-sanitizers.sh [build folder] [gtest options, e.g. --gtest_filter=Texture*]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${DISPLAY:-}" ]; then
  exec bash "$root/tools/with-display.sh" bash "$0" "$@"
fi
build=${1:-$root/build-sanitizers}
shift || true

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DNUBO_SANITIZE=address,undefined >/dev/null
cmake --build "$build" -j"$(nproc)" --target nubo_tests nubo nubo_close_window

# Leaks inside the GL driver, the X libraries and the font configuration are
# theirs, not ours; the file lists them.  Everything else must be clean.
# The GL driver is unloaded at every window-library terminate; keep_loaded.so
# keeps it mapped so that its leaks carry its name (and match the list).
# (The slow unwinder would name more frames but deadlocks inside the JIT's
# exception-frame registration, so the fast one stays.)
cc -shared -fPIC -o "$build/keep_loaded.so" "$root/tests/sanitizers/keep_loaded.c"
export LD_PRELOAD=$build/keep_loaded.so
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:verify_asan_link_order=0
export LSAN_OPTIONS=suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# The suite in two halves at once, one a core; each half's report is
# printed whole when it ends.
for shard in 0 1; do
  GTEST_TOTAL_SHARDS=2 GTEST_SHARD_INDEX=$shard "$build/tests/nubo_tests" "$@" > "$build/shard-$shard.log" 2>&1 &
  pids[$shard]=$!
done
status=0
for shard in 0 1; do
  wait "${pids[$shard]}" || status=1
  echo "== half $((shard + 1)) of the test suite"
  cat "$build/shard-$shard.log"
done
[ "$status" -eq 0 ] || { echo "FAIL: the instrumented test suite"; exit 1; }

# The instrumented game itself on the paths bad input takes: missing and
# damaged assets, bad settings files, every hotkey.  A sanitizer report ends
# the game with a non-zero exit code, which the scripts check.  (Skipped when
# only some tests were asked for.)
if [ $# -eq 0 ]; then
  for script in bad_assets hotkeys; do
    echo "== $script.sh with the instrumented game"
    bash "$root/tests/e2e/$script.sh" "$build/nubo" "$root/assets" "$build/tests/nubo_close_window"
  done
fi
