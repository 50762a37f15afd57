#!/bin/bash
# The main window's remembered place, with the real program under Xvfb:
#  1. a database whose background picture is no picture, on a 1280 x 1024
#     screen: the load's message "Invalid picture" is up when the system ends
#     the program (SIGTERM, as at a logout); the program ends with 0 and the
#     place the user left the window at is still the remembered one;
#  2. a database whose remembered height is no number, on a 640 x 480 screen
#     with a user's collection: the screen warning is answered, the main window
#     shows as high as the screen (not a bare title bar) with the calendar of
#     the due items inside it; Ctrl+Q ends the program and the place stored
#     is the whole screen.
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin "$@"
mkdir -p "$HOME/data"

junk="$HOME/data/holiday.jpg"
printf 'not a picture at all' > "$junk"
first="$HOME/data/first.zuk"
"$helper" make-store "$first"
e2e_set_params "$first" - show_toolbar Y lock_interval 0 show_tips_on_startup N background_image "$junk" \
  mdiform_top 900 mdiform_left 1500 mdiform_width 8010 mdiform_height 6000
second="$HOME/data/second.zuk"
"$helper" make-store "$second"
"$helper" user-collection "$second" Agenda 2000
e2e_set_params "$second" - show_toolbar Y lock_interval 0 show_tips_on_startup N \
  mdiform_top 0 mdiform_left 0 mdiform_width 9000 mdiform_height abc

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"
"$program" "$db" > "$OUT" 2>&1 &
pid=$!
"$helper" wait-title "Veltrano Zedozada" 30 || fail "no message about the picture"
sleep 1
kill -TERM $pid
ended || fail "the program did not end"
exit_with_program
INNER

e2e_road "the end during the message" 100 "$program" "$helper" "$first"
for kv in mdiform_top=900 mdiform_left=1500 mdiform_width=8010 mdiform_height=6000; do
  got="$("$helper" get-param "$first" - "${kv%%=*}")"
  [ "$got" = "${kv#*=}" ] || { echo "FAILED: ${kv%%=*} is now '$got', was ${kv#*=}"; exit 1; }
done
echo "the place was kept"

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"
"$program" "$db" > "$OUT" 2>&1 &
pid=$!
e2e_answer "Screen resolution warning" Return
e2e_answer "Veltrano Zedozada Information Manager" Return
"$helper" wait-title "Bruvo (second) " 30 || fail "no main window"
sleep 2
"$helper" keys "Bruvo (second) " Control+q || fail "no keys"
ended || fail "the program did not end"
exit_with_program
INNER

status=0
OUT="$world/out.txt" timeout 100 xvfb-run -a -s "-screen 0 640x480x24" "$world/run.sh" "$program" "$helper" "$second" \
  || status=$?
cat "$world/out.txt"
[ $status -eq 0 ] || { echo "FAILED: the small screen (status $status)"; exit 1; }
# The remembered width was wider than the screen: the window took the screen's
# width, and its height must be the screen's too (480 of 640), whatever the
# program's twips per pixel.
width="$("$helper" get-param "$second" - mdiform_width)"
height="$("$helper" get-param "$second" - mdiform_height)"
[[ "$width" =~ ^[0-9]+$ && "$height" =~ ^[0-9]+$ ]] || { echo "FAILED: stored place '$width' x '$height'"; exit 1; }
diff=$((height * 4 - width * 3))
[ ${diff#-} -le 60 ] || { echo "FAILED: the stored height $height is not the screen's (width $width)"; exit 1; }
"$helper" integrity "$second" | grep -qx ok || { echo "FAILED: second database"; exit 1; }
echo "ok"
