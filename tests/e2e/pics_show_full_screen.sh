#!/bin/bash
# Full screen of one picture while a slide show runs, in the real program
# under Xvfb (the xcb platform):
#  1. a slide-show file of n1, n2 and n3 starts its show on n1;
#  2. the show's menu entry "Open normal view without closing this view"
#     opens n1 in a picture window;
#  3. B there shows n1 full screen, alone: no second show comes up on n2,
#     and the picture window is closed;
#  4. Escape closes that full screen; the program and the show go on, and
#     Space in the show steps on to n2, the slide after its own;
#  5. Escape ends the show, which writes its file again (last slide n2), and
#     the program ends with it.
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin "$@"
e2e_picture_folder
for n in 1 2 3; do "$helper" make-picture "$pics/n$n.jpg" 640 480; done
printf '%s\r\n' "$pics/n1.jpg|0" "$pics/n2.jpg|0" "$pics/n3.jpg|0" "*autom/manual=manual" > "$pics/show.ssf"

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; pics="$3"

"$program" "$pics/show.ssf" > "$OUT" 2>&1 &
pid=$!
"$helper" wait-title "Slide show - n1.jpg" 30 || fail "no slide show"
sleep 1
"$helper" click "Slide show - n1.jpg" 600 500 3 || fail "no click"
sleep 1
# The fifth entry of the show's menu.
"$helper" keys - Down Down Down Down Down Return || fail "no keys"
"$helper" wait-title "n1.jpg" 10 || fail "no picture window of n1"
sleep 1
"$helper" keys "n1.jpg" b || fail "no keys"
"$helper" wait-gone "n1.jpg" 10 || fail "the picture window stays"
if "$helper" wait-title "Slide show - n2.jpg" 3 >/dev/null; then
  fail "a second show came up on the next slide"
fi
"$helper" keys - Escape || fail "no keys"
sleep 2
kill -0 $pid 2>/dev/null || fail "Escape on the full screen ended the program and the show"
"$helper" keys "Slide show - n1.jpg" space || fail "the show is not on n1 any more"
"$helper" wait-title "Slide show - n2.jpg" 10 || fail "the show did not step on to n2"
sleep 1
"$helper" keys "Slide show - n2.jpg" Escape || fail "no keys"
ended || fail "the program did not end with the show"
exit_with_program
INNER

e2e_road "the road" 150 "$program" "$helper" "$pics"
grep -q '^\*index_of_last_slide_viewed=2' "$pics/show.ssf" || { echo "FAILED: the show's file:"; cat "$pics/show.ssf"; exit 1; }
echo "ok"
