#!/usr/bin/env bash
# Builds SkyTicker (installing what it needs) and runs it from data/, where its
# settings, station files and pictures live.  Extra arguments go to the program.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/scripts/install-deps.sh" all
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKYTICKER_TESTS=OFF -DSKYTICKER_BENCH=OFF >/dev/null
cmake --build "$root/build" --target skyticker
cd "$root/data"
exec "$root/build/app/main/skyticker" "$@"
