#!/usr/bin/env bash
# Installs what is missing, builds the program and shows the state of the demo site.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
build="$root/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJAILCFG_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
