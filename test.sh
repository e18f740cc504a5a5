#!/usr/bin/env bash
# Builds and runs every test (installing what it needs): the release build, then the
# whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/scripts/install-deps.sh" all
jobs="$(nproc)"

echo "== release build"
# Tests and benchmarks named explicitly: ./run.sh configures the same folder without them.
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKYTICKER_TESTS=ON \
  -DSKYTICKER_BENCH=ON >/dev/null
cmake --build "$root/build" -j "$jobs"
(cd "$root/build" && ctest --output-on-failure --no-tests=error -j "$jobs")

echo "== sanitizer build"
cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSKYTICKER_SANITIZE=ON \
  -DSKYTICKER_TESTS=ON -DSKYTICKER_BENCH=OFF >/dev/null
cmake --build "$root/build-asan" -j "$jobs"
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure --no-tests=error -j "$jobs")
