#!/bin/bash
# Deleting pictures from the image viewer in the real program under Xvfb (the
# xcb platform): two pictures named x.jpg in two folders are deleted one
# after the other, and both can be had back from the desktop's Trash.
#  1. start on a database and open the main panel from the general menu;
#  2. "search picture..." lists c.jpg, one/x.jpg and deep/two/x.jpg (level
#     by level, so in that order);
#  3. "slide show from search results..." shows c.jpg; Space steps to
#     one/x.jpg and Escape ends the show, back to the panel, whose last
#     picture is now one/x.jpg;
#  4. "delete last picture", confirmed: one/x.jpg goes to the Trash;
#  5. "thumbnails from search results...": the sheet's third thumbnail is
#     two/x.jpg; Delete, confirmed: it goes to the Trash as well;
#  6. "resume slide show" meets the two deleted pictures and skips them: the
#     show goes on with c.jpg, with no "File not found" on a black screen;
#  7. the Trash holds both pictures, each with its own contents and the path
#     it came from.
# Arguments: program, helper, screenshot file.
set -euo pipefail
program="$1"
helper="$2"
shot="${3:-}"
source "$(dirname "$0")/common.sh"
e2e_world
mkdir -p "$HOME/data" "$XDG_DATA_HOME/zedozada" "$XDG_CONFIG_HOME/zedozada" "$world/pics/one" "$world/pics/deep/two"
pics="$world/pics"
"$helper" make-picture "$pics/c.jpg" 640 480
"$helper" make-picture "$pics/one/x.jpg" 480 640
"$helper" make-picture "$pics/deep/two/x.jpg" 800 600
cp "$pics/one/x.jpg" "$world/one.jpg"
cp "$pics/deep/two/x.jpg" "$world/two.jpg"
printf '[general]\ninit_dir_for_search=%s\n' "$pics" > "$XDG_CONFIG_HOME/zedozada/zedozada.conf"

db="$HOME/data/viewer.zuk"
e2e_viewer_store "$db"

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; shot="$4"; pics="$5"
title="Bruvo (viewer) "

# Confirms the deletion the window asks for: OK is not the default button.
confirm_deleting() {
  e2e_answer "Deleting last picture" Tab space
  "$helper" wait-gone "Deleting last picture" 10 || fail "the question stayed"
  sleep 1
}
# A click on the panel's empty foot first makes it the active window.
panel_button() {
  "$helper" click "Image viewer" 500 420 1 || fail "no click"
  sleep 1
  e2e_panel_button "$@"
}

# 1, 2.
e2e_start_program "$db"
e2e_open_main_panel
e2e_panel_search

# 3. "slide show from search results..." (fourth button of the Slide shows frame).
e2e_panel_button 2 4
"$helper" wait-title "Slide show - c.jpg" 20 || fail "no slide show of the results"
sleep 1
"$helper" keys "Slide show" space || fail "no keys"
"$helper" wait-title "Slide show - x.jpg" 10 || fail "no second slide"
sleep 1
"$helper" keys "Slide show" Escape || fail "no keys"
"$helper" wait-gone "Slide show" 10 || fail "the show did not end"
sleep 1

# 4. "delete last picture" (third button of the Pictures frame).
panel_button 1 3
confirm_deleting
[ ! -e "$pics/one/x.jpg" ] || fail "one/x.jpg was not deleted"

# 5. The sheet meets the deleted one/x.jpg and asks whether to go on: OK.
e2e_panel_thumbnails_of_results
e2e_answer "Veltrano Zedozada" Return
sleep 2
if [ -n "$shot" ]; then "$helper" screenshot "search_and_" "$shot" || fail "no screenshot"; echo "screenshot: $shot"; fi
"$helper" click "search_and_" 449 100 1 || fail "no click"
"$helper" keys "search_and_" Delete || fail "no keys"
confirm_deleting
[ ! -e "$pics/deep/two/x.jpg" ] || fail "two/x.jpg was not deleted"

# 6. "resume slide show" (third button of the Slide shows frame).
panel_button 2 3
"$helper" wait-title "Slide show - c.jpg" 20 || fail "the resumed show did not skip the deleted pictures"
sleep 2
"$helper" wait-title "Slide show - c.jpg" 1 || fail "the resumed show left c.jpg"
"$helper" wait-gone "Veltrano Zedozada" 1 || fail "a message stands over the show"

kill -TERM $pid
wait $pid || fail "the program did not end with 0 on SIGTERM"
exit 0
INNER

status=0
e2e_xvfb 170 "$program" "$helper" "$db" "$shot" "$pics" || status=$?
[ $status -eq 0 ] || { echo "FAILED: the road (status $status)"; exit 1; }

# 7. Both pictures are in the Trash, each with its own contents.
trash="$XDG_DATA_HOME/Trash"
for pair in "one/x.jpg:$world/one.jpg" "deep/two/x.jpg:$world/two.jpg"; do
  path="$pics/${pair%%:*}" original="${pair#*:}"
  info="$(grep -l -x "Path=$path" "$trash"/info/*.trashinfo 2>/dev/null | head -1)" || true
  [ -n "$info" ] || { echo "FAILED: $path is not in the Trash"; ls -R "$trash" 2>/dev/null; exit 1; }
  kept="$trash/files/$(basename "$info" .trashinfo)"
  cmp -s "$kept" "$original" || { echo "FAILED: the Trash does not hold $path as it was"; exit 1; }
done
echo "ok"
