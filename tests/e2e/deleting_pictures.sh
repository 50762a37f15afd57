#!/bin/bash
# Deleting pictures from the image viewer in the real program under Xvfb (the
# xcb platform): two pictures named x.jpg in two folders are deleted one
# after the other, and both can be had back from the desktop's Trash.
#  1. start on a database and open the main panel from the general menu; its
#     last picture, there at the start, is then taken away by another
#     program: "show last picture" says so, and then "delete last picture"
#     and "edit last picture" are off (no question about a file without a
#     name, no word of the editor);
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
# With "no-trash", a file stands where the Trash folder should be: nothing
# would keep a deleted picture, so each delete says why and leaves the
# picture where it is. The slide show of step 3 deletes c.jpg first (the
# message, then the next slide), and after step 4 "show last picture" opens
# one/x.jpg, whose picture window deletes it (the message; the window stays).
# No copy of a picture lies anywhere else, such as the viewer's temporary
# folder, which goes with the program.
# Arguments: program, helper, screenshot file, "no-trash" or nothing.
set -euo pipefail
shot="${3:-}"
mode="${4:-}"
source "$(dirname "$0")/common.sh"
e2e_begin "$@"
export TMPDIR="$world/tmp"
mkdir -p "$TMPDIR"
[ "$mode" != no-trash ] || : > "$XDG_DATA_HOME/Trash"
mkdir -p "$HOME/data" "$XDG_DATA_HOME/zedozada" "$XDG_CONFIG_HOME/zedozada" "$world/pics/one" "$world/pics/deep/two"
pics="$world/pics"
"$helper" make-picture "$pics/c.jpg" 640 480
"$helper" make-picture "$pics/one/x.jpg" 480 640
"$helper" make-picture "$pics/deep/two/x.jpg" 800 600
cp "$pics/one/x.jpg" "$world/one.jpg"
cp "$pics/deep/two/x.jpg" "$world/two.jpg"
cp "$pics/c.jpg" "$world/c-as-it-was.jpg"
"$helper" make-picture "$pics/gone.jpg" 320 240
printf '[general]\ninit_dir_for_search=%s\nlast_picture_file=%s\n' "$pics" "$pics/gone.jpg" \
  > "$XDG_CONFIG_HOME/zedozada/zedozada.conf"

db="$HOME/data/viewer.zuk"
e2e_viewer_store "$db"

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; shot="$4"; pics="$5"; mode="$6"; world="$7"
title="Bruvo (viewer) "

# Confirms the deletion the window asks for: OK is not the default button.
confirm_deleting() {
  e2e_answer "Deleting last picture" Tab space
  "$helper" wait-gone "Deleting last picture" 10 || fail "the question stayed"
  sleep 1
}
# Without a Trash: the message of why the picture stays, and the picture.
refused() {
  [ "$mode" = no-trash ] || return 1
  e2e_answer "Veltrano Zedozada" Return
  "$helper" wait-gone "Veltrano Zedozada" 10 || fail "the message stayed"
  sleep 1
  [ -e "$1" ] || fail "$1 was deleted with no Trash to keep it"
}
# A click on the panel's empty foot first makes it the active window.
panel_button() {
  "$helper" click "Image viewer" 500 420 1 || fail "no click"
  sleep 1
  e2e_panel_button "$@"
}

# 1. "show last picture" (second button of the Pictures frame) says the
# picture is gone; delete and edit (third and fourth) are then off.
e2e_start_program "$db"
e2e_open_main_panel
rm "$pics/gone.jpg"
panel_button 1 2
e2e_answer "Veltrano Zedozada" Return
"$helper" wait-gone "Veltrano Zedozada" 10 || fail "the message stayed"
# Straight after the message, as a user goes on.
e2e_panel_button 1 3
if "$helper" wait-title "Deleting last picture" 3 > /dev/null 2>&1; then fail "delete asks with no last picture"; fi
e2e_panel_button 1 4
if "$helper" wait-title "Veltrano Zedozada" 3 > /dev/null 2>&1; then fail "edit answers with no last picture"; fi

# 2.
e2e_panel_search

# 3. "slide show from search results..." (fourth button of the Slide shows frame).
e2e_panel_button 2 4
"$helper" wait-title "Slide show - c.jpg" 20 || fail "no slide show of the results"
sleep 1
if [ "$mode" = no-trash ]; then
  "$helper" keys "Slide show" Delete || fail "no keys"
  e2e_answer "Deleting last picture" y
  refused "$pics/c.jpg"
else
  "$helper" keys "Slide show" space || fail "no keys"
fi
"$helper" wait-title "Slide show - x.jpg" 10 || fail "no second slide"
sleep 1
"$helper" keys "Slide show" Escape || fail "no keys"
"$helper" wait-gone "Slide show" 10 || fail "the show did not end"
sleep 1

# 4. "delete last picture" (third button of the Pictures frame).
panel_button 1 3
confirm_deleting
if refused "$pics/one/x.jpg"; then
  # "show last picture": the picture window of one/x.jpg, and Delete in it.
  panel_button 1 2
  "$helper" wait-title "x.jpg" 20 || fail "no picture window"
  sleep 1
  "$helper" keys "x.jpg" Delete || fail "no keys"
  confirm_deleting
  refused "$pics/one/x.jpg"
  "$helper" wait-title "x.jpg" 1 || fail "the picture window closed"
  "$helper" keys "x.jpg" Escape || fail "no keys"
  "$helper" wait-title "Image viewer" 10 || fail "no main panel"
  sleep 1
else
  [ ! -e "$pics/one/x.jpg" ] || fail "one/x.jpg was not deleted"
fi

# 5. The sheet meets the deleted one/x.jpg and asks whether to go on: OK.
e2e_panel_thumbnails_of_results
[ "$mode" = no-trash ] || e2e_answer "Veltrano Zedozada" Return
sleep 2
if [ -n "$shot" ]; then "$helper" screenshot "search_and_" "$shot" || fail "no screenshot"; echo "screenshot: $shot"; fi
"$helper" click "search_and_" 449 100 1 || fail "no click"
"$helper" keys "search_and_" Delete || fail "no keys"
confirm_deleting
if refused "$pics/deep/two/x.jpg"; then
  # While the program runs, only the pictures themselves hold them.
  copies="$(find "$world" -name x.jpg -o -name c.jpg | sort)"
  [ "$copies" = "$(printf '%s\n' "$pics/c.jpg" "$pics/one/x.jpg" "$pics/deep/two/x.jpg" | sort)" ] ||
    fail "copies of the pictures: $copies"
  e2e_end_on_sigterm "the program did not end with 0 on SIGTERM"
  exit 0
fi
[ ! -e "$pics/deep/two/x.jpg" ] || fail "two/x.jpg was not deleted"

# 6. "resume slide show" (third button of the Slide shows frame).
panel_button 2 3
"$helper" wait-title "Slide show - c.jpg" 20 || fail "the resumed show did not skip the deleted pictures"
sleep 2
"$helper" wait-title "Slide show - c.jpg" 1 || fail "the resumed show left c.jpg"
"$helper" wait-gone "Veltrano Zedozada" 1 || fail "a message stands over the show"

e2e_end_on_sigterm "the program did not end with 0 on SIGTERM"
exit 0
INNER

e2e_road "the road" 170 "$program" "$helper" "$db" "$shot" "$pics" "$mode" "$world"

if [ "$mode" = no-trash ]; then
  for pair in "c.jpg:$world/c-as-it-was.jpg" "one/x.jpg:$world/one.jpg" "deep/two/x.jpg:$world/two.jpg"; do
    cmp -s "$pics/${pair%%:*}" "${pair#*:}" || { echo "FAILED: $pics/${pair%%:*} is not as it was"; exit 1; }
  done
  echo "ok"
  exit 0
fi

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
