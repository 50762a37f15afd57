#!/bin/bash
# The main window's remembered place under a real window manager (openbox),
# whose frame and title bar surround the program's windows, on a 1280 x 1024
# screen:
#  1. a window remembered in the middle of the screen is started and quit
#     three times: it comes back where it was and as large as it was each
#     time, not a title bar higher and a frame larger at every start;
#     The window manager is slowed down, as on a busy machine.
#  2. a database with no remembered place: the window fills the screen with
#     its title bar in sight (its place stored at the quit is the screen's
#     top left corner, as large as the screen).
# Skipped when openbox is not installed.
# Arguments: program, helper.
set -euo pipefail
command -v openbox > /dev/null || { echo "openbox is not installed: skipped"; exit 77; }
source "$(dirname "$0")/common.sh"
e2e_begin "$@"
e2e_place_stores

# run.sh database title starts: starts and quits the program that many times
# under the window manager, printing the place stored after each quit.
e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; title="$4"; starts="$5"
e2e_window_manager
# The window manager slowed down as on a busy machine: it runs a moment in
# every 30 ms, so the program meets its frame half made.
( while kill -STOP $wm 2>/dev/null; do sleep 0.03; kill -CONT $wm 2>/dev/null; sleep 0.002; done ) &
slow=$!
e2e_starts_and_places "$db" "$title" "$starts"
kill $slow 2>/dev/null
wait $slow 2>/dev/null
kill -CONT $wm 2>/dev/null
kill $wm 2>/dev/null
exit 0
INNER

e2e_place_roads 150 3
echo "ok"
