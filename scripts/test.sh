#!/usr/bin/env bash
# Builds and runs every test: the normal build (unit tests and the integration tests under
# Xvfb), the same tests built with AddressSanitizer and UndefinedBehaviorSanitizer, and each
# fuzz target for a bounded time. Set ORBEL_FUZZ_SECONDS to change the fuzzing time (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
jobs=$(nproc)

echo "== build and test"
cmake --preset default -G Ninja >/dev/null
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"

echo "== install, packages, examples built from outside the tree"
bash scripts/install-test.sh build

echo "== API reference (an undocumented public member of Orbel/Orbel.h fails)"
cmake --build --preset default --target doc

echo "== sanitizer build and test"
cmake --preset asan -G Ninja >/dev/null
cmake --build --preset asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 ctest --preset asan -j "$jobs"

echo "== fuzzing"
cmake --preset fuzz -G Ninja >/dev/null
cmake --build --preset fuzz -j "$jobs"
seconds=${ORBEL_FUZZ_SECONDS:-60}
for fuzzer in build-fuzz/fuzz/fuzz_*; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer" | sed 's/^fuzz_//')
  corpus=$(mktemp -d)
  seeds=fuzz/corpus/$name
  echo "-- $name for ${seconds}s"
  dict=fuzz/$name.dict
  # In a HOME and cache folder of its own, as every test: the text engine keeps files there.
  # With that folder empty, fontconfig is loaded at the first input, where leaks are checked.
  LSAN_OPTIONS=suppressions=$PWD/fuzz/lsan.supp tests/support/isolated.sh "$fuzzer" -max_total_time="$seconds" -max_len=4096 -rss_limit_mb=1024 -print_final_stats=1 \
    $( [ -f "$dict" ] && echo "-dict=$dict" ) "$corpus" $( [ -d "$seeds" ] && echo "$seeds" ) 2>&1 | tail -n 12
  rm -rf "$corpus"
done
echo "== all tests passed"
