#!/usr/bin/env bash
# Builds the data fuzzer in build-fuzz/ (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it for a bounded time on the seeds of tests/fuzz/corpus.
#   scripts/fuzz.sh [seconds] [more libFuzzer options...]     (default 60 seconds)
# New inputs that reach new code collect in build-fuzz/corpus/ and are run again next time;
# a crash, a hang (10 s per input), a sanitizer report or an exception that is not a data error
# stops the run with a non-zero status and leaves the input in build-fuzz/findings/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true

"$root/scripts/setup.sh" "$root/build-fuzz" -DCAPE_FUZZ=ON -DCAPE_BENCH=OFF \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo

mkdir -p "$root/build-fuzz/corpus" "$root/build-fuzz/findings"
echo "fuzz: running the data fuzzer for $seconds s"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  "$root/build-fuzz/cape_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=65536 \
  -dict="$root/tests/fuzz/data.dict" -print_final_stats=1 -artifact_prefix="$root/build-fuzz/findings/" "$@" \
  "$root/build-fuzz/corpus" "$root/tests/fuzz/corpus"
echo "fuzz: no crash, hang or sanitizer report in $seconds s"
