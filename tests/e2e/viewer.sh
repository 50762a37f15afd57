#!/bin/bash
# The image viewer in the real program under Xvfb (the xcb platform, as users
# run it):
#  1. start with a JPEG on the command line: its picture window opens and no
#     database is asked for;
#  2. zoom in (+ of the keypad): the window grows and its caption shows the
#     new size;
#  3. W: web size, 725 x 544 pixels for a 1200 x 900 picture;
#  4. R: save what the window shows as a new JPEG: the save dialog takes the
#     name, the new picture is shown and kept; it replaces the window;
#  5. Page Down: the next picture of the folder in the same window;
#  6. Escape closes the last window and the program ends with 0.
# Arguments: program, helper, screenshot file.
set -euo pipefail
shot="$3"
source "$(dirname "$0")/common.sh"
e2e_begin "$@"
e2e_picture_folder a.jpg 1200x900 b.jpg 320x240

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; pics="$3"; shot="$4"
e2e_open_picture "$pics/a.jpg"

"$helper" keys "a.jpg" KP_Add || fail "no keys"
"$helper" wait-title "a.jpg (12" 10 || fail "the window did not zoom"

"$helper" keys "a.jpg" w || fail "no keys"
"$helper" wait-title "a.jpg (725x544)" 10 || fail "no web size"

"$helper" keys "a.jpg" r || fail "no keys"
"$helper" wait-title "Save image in JPEG format with resized resolution" 20 || fail "no save dialog"
sleep 1
"$helper" keys "Save image in JPEG format" Control+a || fail "no keys"
"$helper" type "Save image in JPEG format" "$pics/a_web.jpg" || fail "no typing"
"$helper" wait-title "Veltrano Zedozada" 20 || fail "no question to keep the new picture"
sleep 1
"$helper" keys "Veltrano Zedozada" Return || fail "no keys"
"$helper" wait-title "a_web.jpg" 20 || fail "the saved picture is not shown"
"$helper" wait-gone "a.jpg" 10 || fail "the altered window stayed"
sleep 1
"$helper" screenshot "a_web.jpg" "$shot" || fail "no screenshot"
echo "screenshot: $shot"

"$helper" keys "a_web.jpg" Next || fail "no keys"
"$helper" wait-title "b.jpg" 20 || fail "no next picture"
sleep 1

"$helper" keys "b.jpg" Escape || fail "no keys"
ended || fail "the program did not end with its last window"
exit_with_program
INNER

e2e_road "the road" 150 "$program" "$helper" "$pics" "$shot"
[ -s "$shot" ] || { echo "FAILED: no screenshot"; exit 1; }
size="$("$helper" image-size "$pics/a_web.jpg")"
[ "$size" = "725x544" ] || { echo "FAILED: the saved picture is $size, not 725x544"; exit 1; }
[ "$("$helper" image-size "$pics/a.jpg")" = "1200x900" ] || { echo "FAILED: the original changed"; exit 1; }
[ -z "$(ls "$HOME/Veltrano Data" 2>/dev/null | grep -v '^Veltrano.zuk$')" ] || { echo "FAILED: a database was touched"; exit 1; }
echo "ok"
