#!/bin/bash
# Slide-show files a user may be handed, on the command line of the real
# program under Xvfb (the xcb platform):
#  1. a file far larger than any list of pictures: a message that it is too
#     large, memory stays small, and after the message the program ends; the
#     file is as it was;
#  2. a file of more pictures than one show holds, one of them missing: the
#     user drops the missing one, is told that only the first 10,000 are
#     shown, and the show starts; Escape ends it, and the file still lists
#     every picture that exists.
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin "$@"
e2e_picture_folder a.jpg 640x480
printf '%s|0\r\n' "$pics/a.jpg" > "$pics/huge.ssf"
truncate -s 70M "$pics/huge.ssf"
huge_sum="$(md5sum < "$pics/huge.ssf")"
{
  printf '%s|0\r\n' "$pics/gone.jpg"
  for i in $(seq 1 10005); do printf '%s|0\r\n' "$pics/a.jpg"; done
  printf '%s|1\r\n' "$pics/last [*?] '%_.jpg"
} > "$pics/many.ssf"
cp "$pics/a.jpg" "$pics/last [*?] '%_.jpg"

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; pics="$3"

"$program" "$pics/huge.ssf" > "$OUT" 2>&1 &
pid=$!
"$helper" wait-title "Veltrano Zedozada" 30 || fail "no message about the huge file"
rss="$(ps -o rss= -p $pid | tr -d ' ')"
[ "$rss" -lt 300000 ] || fail "the huge file took ${rss} KB"
sleep 1
"$helper" keys "Veltrano Zedozada" Return || fail "no keys"
ended || fail "the program did not end after the message"

"$program" "$pics/many.ssf" >> "$OUT" 2>&1 &
pid=$!
"$helper" wait-title "Veltrano Zedozada" 30 || fail "no question about the missing picture"
sleep 1
"$helper" keys "Veltrano Zedozada" Return || fail "no keys"  # OK: remove it
sleep 1
"$helper" keys "Veltrano Zedozada" Return || fail "no keys"  # Yes: and any other
sleep 1
"$helper" keys "Veltrano Zedozada" Return || fail "no keys"  # only the first 10,000
"$helper" wait-title "Slide show - a.jpg" 30 || fail "no slide show"
sleep 1
"$helper" keys "Slide show" Escape || fail "no keys"
ended || fail "the program did not end with its last window"
exit_with_program
INNER

e2e_road "the road" 150 "$program" "$helper" "$pics"
[ "$(md5sum < "$pics/huge.ssf")" = "$huge_sum" ] || { echo "FAILED: the huge file changed"; exit 1; }
lines="$(grep -c '|' "$pics/many.ssf")"
[ "$lines" -eq 10006 ] || { echo "FAILED: the file lists $lines pictures, not 10006"; exit 1; }
grep -q '^\*interval=' "$pics/many.ssf" || { echo "FAILED: the show's state was not written"; exit 1; }
grep -q "last \[\*?\] '%_.jpg|1" "$pics/many.ssf" || { echo "FAILED: the last picture was lost"; exit 1; }
grep -q "gone.jpg" "$pics/many.ssf" && { echo "FAILED: the missing picture stayed"; exit 1; }
echo "ok"
