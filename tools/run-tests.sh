#!/usr/bin/env bash
# Builds Nubo and runs every test, under a virtual X display.
# Usage (as root on Debian 12): bash tools/run-tests.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh --tests
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
cmake --build build -j"$(nproc)"

# Each test makes its own GL context on the virtual display; llvmpipe
# renders it.  A test without a context fails here: the developer's skip
# switch does not apply.
unset NUBO_ALLOW_NO_GL
# Tests run side by side, one a core, the longest first (their COST: the
# sanitizer build, the threading check, the fuzzers), the rest filling the
# other core around them.  The scripts that drive the game each play on a
# display of their own, one game at a time.
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir build --output-on-failure -j"$(nproc)" "$@"
