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
shot="${3:-}"
source "$(dirname "$0")/common.sh"
e2e_begin "$@"
mkdir -p "$HOME/data" "$XDG_DATA_HOME/zedozada" "$XDG_CONFIG_HOME/zedozada" "$world/pics/sea"
pics="$world/pics"
"$helper" make-picture "$pics/a.jpg" 640 480
"$helper" make-picture "$pics/sea/b.jpg" 480 640
"$helper" make-picture "$pics/sea/c.jpg" 800 600
printf '[general]\ninit_dir_for_search=%s\n' "$pics" > "$XDG_CONFIG_HOME/zedozada/zedozada.conf"
printf '%s\r\n' "$pics/a.jpg" "$pics/sea/b.jpg" > "$pics/own_01.tnf"

db="$HOME/data/viewer.zuk"
e2e_viewer_store "$db"

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; shot="$4"; pics="$5"
title="Bruvo (viewer) "
e2e_start_program "$db"

# 1. "Image viewer" from the general menu.
e2e_open_main_panel

# 2. "search picture..." (the fifth button of the Pictures frame), then Yes.
e2e_panel_search

# 3. "thumbnails from search results..." (the third button of the Thumbnails
#    frame), and OK to the message where the files stay.
e2e_panel_thumbnails_of_results
sleep 2
if [ -n "$shot" ]; then "$helper" screenshot "search_and_" "$shot" || fail "no screenshot"; echo "screenshot: $shot"; fi

# 4. The first thumbnail is a.jpg (the start folder's own pictures come
#    first), in the first cell at the top left, under the menu bar.
"$helper" click "search_and_" 40 100 1 || fail "no click"
"$helper" keys "search_and_" b || fail "no keys"
"$helper" wait-title "a.jpg" 20 || fail "no picture window for the thumbnail"
sleep 1

# 5. SIGTERM ends the program with 0.
e2e_end_on_sigterm "the program did not end with 0 on SIGTERM"

# 6. The sheet alone.
"$program" "$pics/own_01.tnf" >> "$OUT" 2>&1 &
pid=$!
"$helper" wait-title "own_01.tnf (1 of 1)" 30 || fail "no sheet for the file on the command line"
sleep 1
e2e_end_on_sigterm "the viewer alone did not end with 0 on SIGTERM"
exit 0
INNER

e2e_road "the road" 150 "$program" "$helper" "$db" "$shot" "$pics"
echo "ok"
