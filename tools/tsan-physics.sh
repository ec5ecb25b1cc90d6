#!/usr/bin/env bash
# ThreadSanitizer check of the physics layer's threading: the worker steps the
# scene while the main thread moves the capsule, detaches shapes and reads the
# position.  Debian's Bullet is not instrumented, so a clean run against it
# would prove nothing: this script builds Bullet from Debian's source package
# with -fsanitize=thread (cached, see TSAN_BULLET_CACHE), links the layer and
# the concurrency test against it and runs
#   1. the concurrency test, which must produce no report, and
#   2. a negative control that sweeps the stepped world from the main thread
#      with no protection, which must produce data-race reports; if it does
#      not, the sanitizer is not seeing inside Bullet and the check fails.
# Usage (as root on Debian 12, or with sudo available): tools/tsan-physics.sh [work dir]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-$root/build/tsan-physics}
cache=${TSAN_BULLET_CACHE:-/var/cache/nubo/tsan-bullet}
flags="-fsanitize=thread -O1 -g -fno-omit-frame-pointer"
jobs=$(nproc)

# The layer's own sources (physics/ may hold other game code that needs the
# rest of the game; only these make up the engine layer and the world).
layer_sources=(physics/physics_engine.cpp physics/character_controller.cpp physics/physics_world.cpp)
test_sources=(tests/physics/physics_concurrency_test.cpp)

sudo_cmd=""
if [ "$(id -u)" -ne 0 ]; then sudo_cmd="sudo"; fi

log() { echo "tsan-physics: $*"; }

need_package() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    log "installing ${missing[*]}"
    $sudo_cmd apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
}

ensure_source_index() {
  if apt-get source --print-uris -qq "bullet=$bullet_version" >/dev/null 2>&1; then return; fi
  if ! grep -rqsE '^[[:space:]]*(deb-src[[:space:]]|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    log "adding a deb-src entry for bookworm"
    $sudo_cmd tee /etc/apt/sources.list.d/nubo-deb-src.sources >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  fi
  $sudo_cmd apt-get update -q
}

build_bullet() {
  need_package dpkg-dev cmake g++ libbullet-dev
  ensure_source_index
  rm -rf "$cache/src" "$cache/build" "$cache/lib"
  mkdir -p "$cache/src"
  log "fetching Debian's bullet $bullet_version source"
  (cd "$cache/src" && apt-get source -q "bullet=$bullet_version")
  local src
  src=$(find "$cache/src" -mindepth 1 -maxdepth 1 -type d -name 'bullet-*' | head -n1)
  [ -n "$src" ] || { log "apt-get source left no bullet-* folder"; exit 1; }
  log "building LinearMath, BulletCollision, BulletDynamics with -fsanitize=thread ($jobs jobs)"
  # Same configuration as Debian's libraries where it matters for the ABI:
  # single precision, no BT_THREADSAFE (Debian builds without multithreading).
  cmake -S "$src" -B "$cache/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DBUILD_SHARED_LIBS=OFF -DUSE_DOUBLE_PRECISION=OFF -DBULLET2_MULTITHREADING=OFF \
    -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
    -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DINSTALL_LIBS=OFF >/dev/null
  cmake --build "$cache/build" --target LinearMath BulletCollision BulletDynamics -j"$jobs"
  mkdir -p "$cache/lib"
  for lib in BulletDynamics BulletCollision LinearMath; do
    cp "$(find "$cache/build" -name "lib$lib.a" | head -n1)" "$cache/lib/"
  done
  ln -sfn "$src/src" "$cache/include"
  echo "$cache_key" > "$cache/stamp"
}

need_package dpkg-dev libbullet-dev libgtest-dev libglm-dev g++
bullet_version=$(dpkg-query -W -f='${source:Version}' libbullet-dev)
cache_key="bullet $bullet_version | $(g++ --version | head -n1) | $flags"

$sudo_cmd mkdir -p "$cache"
$sudo_cmd chown "$(id -u):$(id -g)" "$cache"
exec 9>"$cache/lock"
flock 9   # one build at a time on this machine
if [ -f "$cache/stamp" ] && [ "$(cat "$cache/stamp")" = "$cache_key" ] && [ -f "$cache/lib/libBulletDynamics.a" ]; then
  log "reusing the instrumented Bullet in $cache"
else
  build_bullet
fi
flock -u 9

mkdir -p "$work"
log "building the layer and the concurrency test with -fsanitize=thread"
(cd "$root" && g++ -std=c++17 $flags -Wall -Wextra -DGLM_FORCE_CTOR_INIT \
  -I"$root" -I"$root/tests" -I"$cache/include" \
  "${layer_sources[@]}" "${test_sources[@]}" \
  "$cache/lib/libBulletDynamics.a" "$cache/lib/libBulletCollision.a" "$cache/lib/libLinearMath.a" \
  -lgtest -lgtest_main -pthread -o "$work/physics_tsan_test")

export TSAN_OPTIONS="halt_on_error=0 exitcode=66 second_deadlock_stack=1"

log "1/2 concurrency test (must be clean)"
set +e
timeout 900 "$work/physics_tsan_test" --gtest_filter='PhysicsConcurrency.*' >"$work/clean.log" 2>&1
clean_rc=$?
set -e
clean_reports=$(grep -c 'WARNING: ThreadSanitizer' "$work/clean.log" || true)
tail -n 5 "$work/clean.log"
if [ "$clean_rc" -ne 0 ] || [ "$clean_reports" -ne 0 ]; then
  cat "$work/clean.log"
  log "FAIL: concurrency test exit $clean_rc with $clean_reports ThreadSanitizer reports"
  exit 1
fi
log "clean: 0 ThreadSanitizer reports"

log "2/2 negative control: sweeping the stepped world without protection (must race)"
set +e
# A racing broadphase can also hang for ever; the reports are printed before.
timeout 300 "$work/physics_tsan_test" --gtest_also_run_disabled_tests \
  --gtest_filter='PhysicsConcurrency.DISABLED_UnprotectedSweepOfSteppedWorldRaces' >"$work/control.log" 2>&1
control_rc=$?
set -e
control_races=$(grep -c 'WARNING: ThreadSanitizer: data race' "$work/control.log" || true)
if [ "$control_races" -eq 0 ]; then
  tail -n 30 "$work/control.log"
  log "FAIL: the negative control reported no data race (exit $control_rc): the sanitizer does not see inside Bullet"
  exit 1
fi
log "negative control: $control_races data-race reports (exit $control_rc), as expected"
log "PASS"
