#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: a normal build, then the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the web build in a headless browser, then a
# bounded run of the data fuzzer.
# CAPE_LONG=1 adds a long mode that CI does not run: after the sanitizer suite, the gameplay scene
# soaks for 100,000 frames (CAPE_SOAK_FRAMES) with a seeded random player under the sanitizers.
# Without a display (CI) the suite runs on a virtual X server (Xvfb) of its own, so the window
# tests run for real; CAPE_TEST_DISPLAY picks its display number (default: the first free one
# from 99).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
jobs=$(nproc 2>/dev/null || echo 2)

"$root/scripts/setup.sh" "$root/build"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  n=${CAPE_TEST_DISPLAY:-99}
  if [ -z "${CAPE_TEST_DISPLAY:-}" ]; then
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  fi
  Xvfb ":$n" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill "$xvfb" 2>/dev/null || true' EXIT
  for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    kill -0 "$xvfb" 2>/dev/null || { echo "test: Xvfb :$n did not start" >&2; exit 1; }
    sleep 0.1
  done
  export DISPLAY=":$n"
  echo "test: no display; window tests run on Xvfb $DISPLAY"
fi
(cd "$root/build" && ctest --output-on-failure -j "$jobs")

# The sanitizer build is optimised a little (-O1): the checks stay as they are, stacks stay readable,
# and the suite runs about two and a half times faster than unoptimised. It runs every unit test
# and the whole-game scenarios that make and end many objects (deaths, wrecks, ragdolls, pickups,
# scene chains, cutscenes, ads, traffic coming and going, bad data and arguments); the scenarios
# that only read numbers off a run (labels, camera, locomotion) gain nothing from it and are left
# to the normal build, and so is the long window chain (CAPE_ASAN_ALL=1 runs everything).
"$root/scripts/setup.sh" "$root/build-asan" -DCAPE_SANITIZE=ON -DCAPE_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug \
  "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1"
asan_scenarios='^scenario\.(fights_|shell_|intro_|wanted_|traffic_|vehicle_car_enter|vehicle_driver|weapons_pickup|mission_getaway|mission_gang|people_|police_|ads_|startup_|load_unknown|bad_field|save_dir|input_|menu_|controls_)'
(
  cd "$root/build-asan"
  export UBSAN_OPTIONS=print_stacktrace=1
  if [ -n "${CAPE_ASAN_ALL:-}" ]; then
    ctest --output-on-failure -j "$jobs"
  else
    ctest --output-on-failure -j "$jobs" -E '^scenario\.|^WindowPlay\.AFreshInstall'
    ctest --output-on-failure -j "$jobs" -R "$asan_scenarios"
  fi
)
if [ "${CAPE_LONG:-}" = 1 ]; then
  (cd "$root/build-asan" && CAPE_SOAK=1 UBSAN_OPTIONS=print_stacktrace=1 ./cape_tests --gtest_filter='Soak.*')
fi

"$root/scripts/web/test.sh"

# About a minute of the data fuzzer (scene, template, animator, project and input files) under the
# sanitizers; `scripts/fuzz.sh 1800` runs it for half an hour.
"$root/scripts/fuzz.sh" "${CAPE_FUZZ_SECONDS:-60}"
