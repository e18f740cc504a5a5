#!/usr/bin/env bash
# Builds SkyTicker (installing what it needs) and runs it.  It starts in data/ so that
# a settings file kept there by earlier runs stays in use; new settings go to
# ~/.config/skyticker/.  Extra arguments go to the program.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/scripts/install-deps.sh" all
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKYTICKER_TESTS=OFF -DSKYTICKER_BENCH=OFF >/dev/null
cmake --build "$root/build" --target skyticker
cd "$root/data"
exec "$root/build/app/main/skyticker" "$@"
