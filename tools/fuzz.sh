#!/usr/bin/env bash
# Builds the libFuzzer programs with clang and runs each for a given time.
#   tools/fuzz.sh [SECONDS_PER_TARGET] [TARGET ...]     (default 60 s, every target)
# Targets: decode guidance extract daytime settings stations endpoints.
# Seeds come from the real METAR corpus and tests/fixtures/fuzz/<target>/; the corpus
# grows in build-fuzz/corpus/<target>/ and findings are written to
# build-fuzz/findings/<target>/.  Keep a crashing input as a regression case by
# copying it to tests/fixtures/fuzz/<target>/ (the test suite replays that folder).
# The fuzzers run one at a time at the lowest priority; the exit status is 1 when
# any target found something.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(decode guidance extract daytime settings stations endpoints)

dpkg-query -W -f='${Status}' clang libclang-rt-14-dev 2>/dev/null | grep -q "install ok installed" ||
  { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq clang libclang-rt-14-dev; }

build="$root/build-fuzz"
CXX=clang++ CC=clang cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSKYTICKER_FUZZ=ON -DSKYTICKER_GUI=OFF -DSKYTICKER_TESTS=OFF -DSKYTICKER_BENCH=OFF >/dev/null
nice -n 19 cmake --build "$build" -j "${JOBS:-$(nproc)}" --target $(printf 'fuzz_%s ' "${targets[@]}")

seed_dir() {  # target -> a folder of seed files (built once)
  local t="$1" dir="$build/seeds/$1" n=0 line st
  [ -d "$dir" ] && { echo "$dir"; return; }
  mkdir -p "$dir"
  case "$t" in
    decode) split -l 1 -a 5 "$root/tests/fixtures/metar-real.txt" "$dir/m" ;;
    extract)
      # Observation reads of real reports: byte 1 = kind (0 obs), bytes 2-5 = station,
      # then the reply: a station file for K stations, a query page for the others.
      while IFS= read -r line; do
        n=$((n + 1))
        st="${line:0:4}"
        if [[ "$st" == K* ]]; then
          printf '\0%s2005/08/21 12:56\n%s\n' "$st" "$line"
        else
          printf '\0%s<html><pre>\n%s\n</pre></html>\n' "$st" "$line"
        fi >"$dir/o$n"
      done < <(head -n 300 "$root/tests/fixtures/metar-real.txt")
      ;;
  esac
  cp -r "$root/tests/fixtures/fuzz/$t/." "$dir/" 2>/dev/null || true
  echo "$dir"
}

# The file-based targets write their inputs to files: keep those in memory when possible.
[ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm

status=0
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  findings="$build/findings/$t"
  mkdir -p "$corpus" "$findings"
  seeds="$(seed_dir "$t")"
  echo "== fuzz_$t for ${seconds}s"
  set +e
  (cd "$findings" && nice -n 19 "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -max_len=65536 \
     -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" \
     "$corpus" "$seeds" 2>&1) |
    grep -E '^(Done [0-9]+ runs|stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb|==[0-9]+==ERROR|SUMMARY|fuzz check failed|artifact_prefix|Test unit written|INFO: Seed:)'
  rc=${PIPESTATUS[0]}
  set -e
  if [ "$rc" -ne 0 ]; then
    echo "!! fuzz_$t stopped with status $rc; see $findings/"
    status=1
  fi
done
exit "$status"
