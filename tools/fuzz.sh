#!/usr/bin/env bash
# Builds the libFuzzer programs with clang and runs each for a given time.
#   tools/fuzz.sh [SECONDS_PER_TARGET] [TARGET ...]     (default 60 s, every target)
# Seeds come from the real METAR corpus and the test fixtures; new findings are
# written to build-fuzz/findings/<target>/.  Keep a crashing input as a regression
# case by copying it to tests/fixtures/fuzz/<target>/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(decode guidance extract daytime settings stations)

dpkg-query -W -f='${Status}' clang libclang-rt-14-dev 2>/dev/null | grep -q "install ok installed" ||
  { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq clang libclang-rt-14-dev; }

build="$root/build-fuzz"
CXX=clang++ CC=clang cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSKYTICKER_FUZZ=ON -DSKYTICKER_GUI=OFF -DSKYTICKER_TESTS=OFF -DSKYTICKER_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target $(printf 'fuzz_%s ' "${targets[@]}")

seed_dir() {  # target -> a folder of seed files (built once)
  local t="$1" dir="$build/seeds/$1"
  [ -d "$dir" ] && { echo "$dir"; return; }
  mkdir -p "$dir"
  case "$t" in
    decode) split -l 1 -a 5 "$root/tests/fixtures/metar-real.txt" "$dir/m" ;;
    extract) head -n 200 "$root/tests/fixtures/metar-real.txt" | awk -v d="$dir" \
               '{ f=sprintf("%s/o%03d", d, NR); printf "\x01\n%s\n", $0 > f; close(f) }' ;;
  esac
  cp -r "$root/tests/fixtures/fuzz/$t/." "$dir/" 2>/dev/null || true
  echo "$dir"
}

for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  findings="$build/findings/$t"
  mkdir -p "$corpus" "$findings"
  echo "== fuzz_$t for ${seconds}s"
  (cd "$findings" && "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
     -rss_limit_mb=2048 -print_final_stats=1 "$corpus" "$(seed_dir "$t")" 2>&1 |
     grep -E '^(#[0-9]+ *DONE|stat::number_of_executed_units|stat::peak_rss_mb|==[0-9]+==ERROR|SUMMARY|artifact_prefix|Test unit written)' || true)
done
