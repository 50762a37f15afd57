#!/bin/bash
# The main window's remembered place under a window manager that frames a
# window at once but moves it into its place in the frame only a while later
# (as a busy machine's does): in between, the window stands at the frame's top
# left corner with the whole title bar and border below and right of it.
#  1. a window remembered in the middle of the screen comes back where it was
#     and as large as it was, twice: not a title bar higher and a border
#     further left;
#  2. a database with no remembered place: the window fills the screen with
#     its frame at the screen's top left corner.
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin "$@"
e2e_place_stores

# run.sh database title starts: starts and quits the program that many times
# under the window manager, printing the place stored after each quit.
e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; title="$4"; starts="$5"
coproc wm_out { exec "$helper" late-frame-wm 400; }
wm=$wm_out_PID
read -r -t 20 ready <&"${wm_out[0]}" && [ "$ready" = ready ] || fail "the window manager did not start"
e2e_starts_and_places "$db" "$title" "$starts"
kill $wm 2>/dev/null
exit 0
INNER

e2e_place_roads 120 2
echo "ok"
