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
shot="${3:-}"
source "$(dirname "$0")/common.sh"
e2e_begin "$@"
mkdir -p "$HOME/data" "$XDG_DATA_HOME/zedozada" "$world/pics/holiday" "$world/pics/empty"
"$helper" make-picture "$world/pics/holiday/a.jpg" 640 480
"$helper" make-picture "$world/pics/holiday/b.jpg" 480 640
db="$HOME/data/random.zuk"
e2e_viewer_store "$db"

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; shot="$4"; pics="$5"
title="Bruvo (random) "
# Types the folder into the chooser's path box (across its top), with Enter.
type_folder() {
  "$helper" click "Select directory" 200 20 1 || fail "no click"
  "$helper" keys "Select directory" Control+a || fail "no keys"
  "$helper" type "Select directory" "$1" || fail "no typing"
}

# 1. The 20th entry of the general menu; the folder list shows the current
#    folder, an empty one.
cd "$pics/empty"
e2e_start_program "$db"
e2e_general_menu 20
"$helper" wait-title "Select directory" 20 || fail "no folder chooser"
sleep 1

# 2.
type_folder "$pics/nowhere"
e2e_answer "Veltrano Zedozada" Return
sleep 1
"$helper" wait-title "Select directory" 1 || fail "the chooser did not stay"
type_folder "$pics/holiday"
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

e2e_road "the road" 150 "$program" "$helper" "$db" "$shot" "$world/pics"
echo "ok"
