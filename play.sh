#!/usr/bin/env bash
# Builds the five builds of the game, their launchers, the demo data set and its recording, and starts
# GAME.122 on the demo data set, in a window. Arguments go to the game; the data path DATA/ of the set
# is given with -CD unless the arguments name one. Without a display the game runs headless and says so
# at once: it shows the title to nobody and ends, unless KORVALD_INPUT gives it a script (with -ATTRACT
# it plays the recording after the menu's minute alone, until Ctrl+C).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install_deps.sh
cmake -S . -B build/play -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVALD_BENCH=OFF >/dev/null
targets=(demo_set demo_recording)
for build in 122 120 119 118 107; do targets+=("game_$build" "korvald$build"); done
cmake --build build/play -j "$(nproc)" --target "${targets[@]}"
data=(-CDDATA)
attract=no
for argument in "$@"; do
  case "${argument^^}" in
    *-CD*) data=() ;;
    -ATTRACT) attract=yes ;;
  esac
done
if [ "${KORVALD_VIDEO:-}" != headless ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export KORVALD_VIDEO=headless
  if [ -n "${KORVALD_INPUT:-}" ]; then
    echo "No display: the game runs headless (KORVALD_VIDEO=headless) and plays the script $KORVALD_INPUT."
  elif [ "$attract" = yes ]; then
    echo "No display: the game runs headless (KORVALD_VIDEO=headless); it waits a minute at the main menu" \
      "and then plays RECORD.BIN to nobody, until Ctrl+C ends it."
  else
    echo "No display: the game runs headless (KORVALD_VIDEO=headless); it shows the title to nobody and" \
      "ends. The README tells how to give it an input script (KORVALD_INPUT)."
    # The title, then the window's close request: the game ends as a player closing it would.
    script=build/play/title_only.txt
    printf '# the title, then the end\n120 quit\n' > "$script"
    export KORVALD_INPUT="$PWD/$script"
  fi
fi
exec build/play/GAME.122 "${data[@]}" "$@"
