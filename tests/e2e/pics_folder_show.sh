#!/bin/bash
# The slide show of a picture's folder in the real program under Xvfb (the xcb
# platform), with a crop on the way:
#  1. the picture b.jpg opens from the command line; S starts the show of its
#     folder at a.jpg, and the picture window of b.jpg is closed;
#  2. C hands a.jpg to a picture window for cropping; an arrow moves it; J
#     saves it over a.jpg (the dialog's proposed name, Yes to replacing it);
#  3. that window closes and only the show is left on the screen;
#  4. Escape ends the show (no slide-show file kept) and the program with 0;
#     a.jpg was rewritten and b.jpg and c.jpg are untouched.
# Arguments: program, helper, screenshot file.
set -euo pipefail
shot="$3"
source "$(dirname "$0")/common.sh"
e2e_begin "$@"
e2e_picture_folder a.jpg 640x480 b.jpg 480x640 c.jpg 800x600
a_before="$(md5sum < "$pics/a.jpg")"
others_before="$(cat "$pics/b.jpg" "$pics/c.jpg" | md5sum)"

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; pics="$3"; shot="$4"

e2e_open_picture "$pics/b.jpg"
"$helper" keys "b.jpg" s || fail "no keys"
"$helper" wait-title "Slide show - a.jpg" 20 || fail "no slide show of the folder"
"$helper" wait-gone "b.jpg" 5 || fail "the picture window stays beside the show"

"$helper" keys "Slide show" c || fail "no keys"
"$helper" wait-title "a.jpg" 10 || fail "no window for cropping"
sleep 1
"$helper" keys "a.jpg" Down Down j || fail "no keys"
"$helper" wait-title "Save image in JPEG format with original resolution" 10 || fail "no save dialog"
sleep 1
"$helper" keys "Save image" Return || fail "no keys"
sleep 1
"$helper" keys - Alt+y || fail "no keys"
"$helper" wait-title "Veltrano Zedozada" 10 || fail "no question about replacing a.jpg"
sleep 1
"$helper" keys "Veltrano Zedozada" Return || fail "no keys"
"$helper" wait-gone "a.jpg" 10 || fail "a picture window is left over the show"
"$helper" wait-title "Slide show - a.jpg" 5 || fail "the show is gone"
"$helper" screenshot - "$shot" || fail "no screenshot"
echo "screenshot: $shot"

"$helper" keys "Slide show" Escape || fail "no keys"
"$helper" wait-title "Veltrano Zedozada" 10 || fail "no question about the slide-show file"
sleep 1
"$helper" keys - Escape || fail "no keys"
ended || fail "the program did not end with its last window"
exit_with_program
INNER

e2e_road "the road" 150 "$program" "$helper" "$pics" "$shot"
[ -s "$shot" ] || { echo "FAILED: no screenshot"; exit 1; }
[ "$(md5sum < "$pics/a.jpg")" != "$a_before" ] || { echo "FAILED: a.jpg was not saved"; exit 1; }
[ "$(cat "$pics/b.jpg" "$pics/c.jpg" | md5sum)" = "$others_before" ] || { echo "FAILED: another picture changed"; exit 1; }
echo "ok"
