#!/bin/bash
# The image viewer's main panel in the real program under Xvfb (the xcb
# platform, as users run it):
#  1. start on a database; a right click on the main window's background
#     opens the general menu and "Image viewer" opens the main panel;
#  2. "search picture..." with empty find strings searches the start folder
#     (a folder of three pictures, set in the settings) after its question;
#  3. "thumbnails from search results..." writes the thumbnail file and, after
#     its message, the sheet shows it: its caption names the file and its
#     place, "(1 of 1)";
#  4. a click on the first thumbnail selects it and B opens it in a picture
#     window;
#  5. the program ends on SIGTERM with 0;
#  6. a thumbnail file named on the command line opens its sheet alone, with
#     no database (the program is then stopped).
# Arguments: program, helper, screenshot file.
set -euo pipefail
program="$1"
helper="$2"
shot="${3:-}"
source "$(dirname "$0")/common.sh"
e2e_world
mkdir -p "$HOME/data" "$XDG_DATA_HOME/zedozada" "$XDG_CONFIG_HOME/zedozada" "$world/pics/sea"
pics="$world/pics"
"$helper" make-picture "$pics/a.jpg" 640 480
"$helper" make-picture "$pics/sea/b.jpg" 480 640
"$helper" make-picture "$pics/sea/c.jpg" 800 600
printf '[general]\ninit_dir_for_search=%s\n' "$pics" > "$XDG_CONFIG_HOME/zedozada/zedozada.conf"
printf '%s\r\n' "$pics/a.jpg" "$pics/sea/b.jpg" > "$pics/own_01.tnf"

db="$HOME/data/viewer.zuk"
"$helper" make-store "$db"
e2e_set_params "$db" - show_toolbar Y lock_interval 0 mind_mgt Y show_tips_on_startup N

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; shot="$4"; pics="$5"
"$program" "$db" > "$OUT" 2>&1 &
pid=$!
title="Bruvo (viewer) "
"$helper" wait-title "$title" 30 || fail "no main window"
sleep 1

# 1. From the top of the general menu, "Image viewer" is the 31st entry.
"$helper" click "$title" 15 300 3 || fail "no click"
"$helper" keys - $(printf 'Down %.0s' $(seq 1 31)) Return || fail "no keys"
"$helper" wait-title "Image viewer" 20 || fail "no main panel"
sleep 1

# 2. "search picture..." (the fifth button of the Pictures frame), then Yes.
"$helper" click "Image viewer" 90 164 1 || fail "no click"
"$helper" wait-title "Veltrano Zedozada" 20 || fail "no question before the search"
sleep 1
"$helper" keys "Veltrano Zedozada" Return || fail "no keys"
sleep 2

# 3. "thumbnails from search results..." (the third button of the Thumbnails frame).
"$helper" click "Image viewer" 616 111 1 || fail "no click"
"$helper" wait-title "Veltrano Zedozada" 20 || fail "no message where the thumbnail files stay"
sleep 1
"$helper" keys "Veltrano Zedozada" Return || fail "no keys"
"$helper" wait-title "search_and_\$\$_01.tnf (1 of 1)" 20 || fail "no thumbnail sheet"
sleep 2
if [ -n "$shot" ]; then "$helper" screenshot "search_and_" "$shot" || fail "no screenshot"; echo "screenshot: $shot"; fi

# 4. The first thumbnail is a.jpg (the start folder's own pictures come
#    first), in the first cell at the top left, under the menu bar.
"$helper" click "search_and_" 40 100 1 || fail "no click"
"$helper" keys "search_and_" b || fail "no keys"
"$helper" wait-title "a.jpg" 20 || fail "no picture window for the thumbnail"
sleep 1

# 5. SIGTERM ends the program with 0.
kill -TERM $pid
wait $pid || fail "the program did not end with 0 on SIGTERM"

# 6. The sheet alone.
"$program" "$pics/own_01.tnf" >> "$OUT" 2>&1 &
pid=$!
"$helper" wait-title "own_01.tnf (1 of 1)" 30 || fail "no sheet for the file on the command line"
sleep 1
kill -TERM $pid
wait $pid || fail "the viewer alone did not end with 0 on SIGTERM"
exit 0
INNER

status=0
e2e_xvfb 150 "$program" "$helper" "$db" "$shot" "$pics" || status=$?
[ $status -eq 0 ] || { echo "FAILED: the road (status $status)"; exit 1; }
echo "ok"
