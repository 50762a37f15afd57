#!/bin/bash
# Random item windows on the pictures of a folder, in the real program under
# Xvfb (the xcb platform):
#  1. start on a database; the general menu's "Open random item from
#     pictures in a directory" opens the folder chooser;
#  2. the folder is typed into the chooser's path box: first one that does
#     not exist ("Path not found", and the chooser stays), then the picture
#     folder, with Enter;
#  3. the answer 2 to "How many items do you want?": the windows show the
#     folder's pictures (their red quarter is on the main window), and no
#     "GLB_sql empty" stands in the way;
#  4. the program ends on SIGTERM with 0.
# Arguments: program, helper, screenshot file.
set -euo pipefail
program="$1"
helper="$2"
shot="${3:-}"
source "$(dirname "$0")/common.sh"
e2e_world
mkdir -p "$HOME/data" "$XDG_DATA_HOME/zedozada" "$world/pics/holiday" "$world/pics/empty"
"$helper" make-picture "$world/pics/holiday/a.jpg" 640 480
"$helper" make-picture "$world/pics/holiday/b.jpg" 480 640
db="$HOME/data/random.zuk"
"$helper" make-store "$db"
e2e_set_params "$db" - show_toolbar Y lock_interval 0 mind_mgt Y show_tips_on_startup N

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; shot="$4"; pics="$5"
cd "$pics/empty"
"$program" "$db" > "$OUT" 2>&1 &
pid=$!
title="Bruvo (random) "
"$helper" wait-title "$title" 30 || fail "no main window"
sleep 1

# 1. From the top of the general menu, the 20th entry.
"$helper" click "$title" 15 300 3 || fail "no click"
"$helper" keys - $(printf 'Down %.0s' $(seq 1 20)) Return || fail "no keys"
"$helper" wait-title "Select directory" 20 || fail "no folder chooser"
sleep 1

# 2. The path box runs across the top of the chooser.
"$helper" click "Select directory" 200 20 1 || fail "no click"
"$helper" keys "Select directory" Control+a || fail "no keys"
"$helper" type "Select directory" "$pics/nowhere" || fail "no typing"
"$helper" wait-title "Veltrano Zedozada" 10 || fail "no message for a folder that does not exist"
sleep 1
"$helper" keys "Veltrano Zedozada" Return || fail "no keys"
sleep 1
"$helper" wait-title "Select directory" 1 || fail "the chooser did not stay"
"$helper" click "Select directory" 200 20 1 || fail "no click"
"$helper" keys "Select directory" Control+a || fail "no keys"
"$helper" type "Select directory" "$pics/holiday" || fail "no typing"
"$helper" wait-gone "Select directory" 10 || fail "the chooser stayed"

# 3. Two windows.
"$helper" type "Veltrano Zedozada" "2" || fail "no question how many"
sleep 5
"$helper" wait-gone "Veltrano Zedozada" 1 || fail "a message stands in the way"
if [ -n "$shot" ]; then "$helper" screenshot "$title" "$shot" || fail "no screenshot"; echo "screenshot: $shot"; fi
# Red as the JPEG writer keeps it.
"$helper" find-color "$title" 254 0 0 >/dev/null || fail "no picture of the folder is shown"

# 4.
terminate_program
INNER

status=0
e2e_xvfb 150 "$program" "$helper" "$db" "$shot" "$world/pics" || status=$?
[ $status -eq 0 ] || { echo "FAILED: the road (status $status)"; exit 1; }
echo "ok"
