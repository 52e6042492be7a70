#!/usr/bin/env bash
# Builds the game and starts GAME.122 on the demo data set, in a window. Arguments go to the game; the
# data path DATA/ of the set is given with -CD unless the arguments name one. Without a display the game
# runs headless: it shows the title to nobody and ends, unless KORVALD_INPUT gives it a script.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install_deps.sh
cmake -S . -B build/play -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVALD_BENCH=OFF >/dev/null
cmake --build build/play -j "$(nproc)" --target game_122 demo_set
data=(-CDDATA)
for argument in "$@"; do
  case "${argument^^}" in *-CD*) data=() ;; esac
done
if [ "${KORVALD_VIDEO:-}" != headless ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: the game runs headless (KORVALD_VIDEO=headless); see the README for input scripts."
  export KORVALD_VIDEO=headless
fi
exec build/play/GAME.122 "${data[@]}" "$@"
