#!/usr/bin/env bash
# Builds the game and starts it on the demo data set.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install_deps.sh
cmake -S . -B build/play -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVALD_BENCH=OFF >/dev/null
cmake --build build/play -j "$(nproc)"
if [ ! -x build/play/GAME.122 ]; then
  echo "The demo data set is in build/play (KORVALD.INI, LOCAL.MIX, DATA/)."
  echo "The game program does not exist yet; ./test.sh builds and tests what there is."
  exit 1
fi
exec build/play/GAME.122 "$@"
