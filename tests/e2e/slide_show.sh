#!/bin/bash
# A slide show of a folder in the real program under Xvfb (the xcb platform):
#  1. start with a slide-show file of the folder's pictures (a, b, c) in
#     automatic mode;
#  2. the timer advances to b;
#  3. M pauses (manual mode, one step on: c), and the show stays on c;
#  4. Escape ends the show and writes its file again without a question; the
#     program ends with its last window;
#  5. the file lists the three pictures, seen, and the show's state;
#  6. started again on the file, the show resumes at c; Space wraps to a;
#     Escape writes the file again.
# Arguments: program, helper, screenshot file.
set -euo pipefail
shot="$3"
source "$(dirname "$0")/common.sh"
e2e_begin "$@"
e2e_picture_folder a.jpg 640x480 b.jpg 480x640 c.jpg 800x600
printf '*autom/manual=autom\r\n*interval=1500\r\n*/a.jpg\r\n*/b.jpg\r\n*/c.jpg\r\n' > "$pics/start.ssf"

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; pics="$3"; shot="$4"

"$program" "$pics/start.ssf" > "$OUT" 2>&1 &
pid=$!
"$helper" wait-title "Slide show - a.jpg" 30 || fail "no slide show of the folder"
"$helper" wait-title "Slide show - b.jpg" 20 || fail "the timer did not advance"
"$helper" keys "Slide show" m || fail "no keys"
"$helper" wait-title "Slide show - c.jpg" 10 || fail "M did not step on"
sleep 3
"$helper" wait-title "Slide show - c.jpg" 1 || fail "the show did not pause"
"$helper" screenshot "Slide show" "$shot" || fail "no screenshot"
echo "screenshot: $shot"
"$helper" keys "Slide show" Escape || fail "no keys"
ended || fail "the program did not end with its last window"
wait $pid || fail "the first run ended badly"

grep -q "^\*index_of_last_slide_viewed=3" "$pics/start.ssf" || fail "the saved file lacks the slide"
grep -q "^\*autom/manual=manual" "$pics/start.ssf" || fail "the saved file lacks the mode"
[ "$(grep -c '|1' "$pics/start.ssf")" = 3 ] || fail "the saved file lacks the seen pictures"

"$program" "$pics/start.ssf" >> "$OUT" 2>&1 &
pid=$!
"$helper" wait-title "Slide show - c.jpg" 30 || fail "the saved show did not resume at c"
sleep 1
"$helper" keys "Slide show" space || fail "no keys"
"$helper" wait-title "Slide show - a.jpg" 10 || fail "no next slide"
sleep 1
"$helper" keys "Slide show" Escape || fail "no keys"
ended || fail "the program did not end"
wait $pid
status=$?
grep -q "^\*index_of_last_slide_viewed=1" "$pics/start.ssf" || fail "the show's file was not written again"
echo "program exited with $status"
exit $status
INNER

status=0
e2e_xvfb 170 "$program" "$helper" "$pics" "$shot" || status=$?
[ $status -eq 0 ] || { echo "FAILED: the road (status $status)"; cat "$pics/start.ssf" 2>/dev/null || true; exit 1; }
[ -s "$shot" ] || { echo "FAILED: no screenshot"; exit 1; }
[ -z "$(ls "$HOME/Veltrano Data" 2>/dev/null | grep -v '^Veltrano.zuk$')" ] || { echo "FAILED: a database was touched"; exit 1; }
echo "ok"
