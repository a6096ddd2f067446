#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: a normal build, then the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the web build in a headless browser, then a
# bounded run of the data fuzzer.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
jobs=$(nproc 2>/dev/null || echo 2)

"$root/scripts/setup.sh" "$root/build"
(cd "$root/build" && ctest --output-on-failure -j "$jobs")

"$root/scripts/setup.sh" "$root/build-asan" -DCAPE_SANITIZE=ON -DCAPE_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
(cd "$root/build-asan" && UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j "$jobs")

"$root/scripts/web/test.sh"

# About a minute of the data fuzzer (scene, template, animator, project and input files) under the
# sanitizers; `scripts/fuzz.sh 1800` runs it for half an hour.
"$root/scripts/fuzz.sh" "${CAPE_FUZZ_SECONDS:-60}"
