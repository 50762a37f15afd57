#!/bin/bash
# Files a user's picture folder holds beside the good pictures, in the real
# program under Xvfb (the xcb platform, as users run it):
#  1. a CMYK JPEG, as printers' and scanners' software writes it, opens in its
#     window with no message;
#  2. Page Down to a 3 GB file named as a picture (sparse: it costs no disk):
#     the message that it is not a picture comes at once, and the program
#     never takes the file's size in memory;
#  3. Page Down from there: the next picture, whose name holds [ ] ' % and
#     blanks;
#  4. T: the thumbnail sheet of the folder, drawn with the file larger than
#     any picture, an empty and a text file among its cells; memory stays
#     small;
#  5. the program ends the normal way with 0; no picture file was changed.
# Arguments: program, helper, screenshot file.
set -euo pipefail
shot="$3"
source "$(dirname "$0")/common.sh"
e2e_begin "$@"
e2e_picture_folder
cp "$(dirname "$0")/../data/print-cmyk.jpg" "$pics/1 print-cmyk.jpg"
"$helper" make-picture "$pics/2 film.jpg" 64 48
truncate -s 3G "$pics/2 film.jpg"
"$helper" make-picture "$pics/3 it's [a] 100% picture.jpg" 320 240
: > "$pics/4 zero.jpg"
echo "not a picture" > "$pics/5 text.jpg"
before="$(cd "$pics" && ls -l --time-style=+%s | md5sum)"

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; pics="$3"; shot="$4"
# The most memory the program has held, in MB.
peak_mb() { echo $(( $(awk '/VmHWM/ { print $2 }' /proc/$pid/status) / 1024 )); }

"$program" "$pics/1 print-cmyk.jpg" > "$OUT" 2>&1 &
pid=$!
"$helper" wait-title "1 print-cmyk.jpg" 30 || fail "no picture window for the CMYK picture"
if "$helper" wait-title "Veltrano Zedozada" 2 > /dev/null; then fail "a message for the CMYK picture"; fi

"$helper" keys "1 print-cmyk.jpg" Next || fail "no keys"
"$helper" wait-title "Veltrano Zedozada" 5 || fail "no message within 5 s for the file larger than any picture"
[ "$(peak_mb)" -lt 400 ] || fail "the program took $(peak_mb) MB for the file larger than any picture"
sleep 1
"$helper" keys "Veltrano Zedozada" Return || fail "no keys"
"$helper" wait-title "2 film.jpg" 10 || fail "no window for the file larger than any picture"
sleep 1
"$helper" keys "2 film.jpg" Next || fail "no keys"
"$helper" wait-title "3 it's [a] 100% picture.jpg" 20 || fail "no next picture"
sleep 1

"$helper" keys "3 it's" t || fail "no keys"
"$helper" wait-title "_thumbnails_01.tnf (1 of 1)" 20 || fail "no thumbnail sheet"
sleep 3
"$helper" screenshot "_thumbnails_01.tnf" "$shot" || fail "no screenshot"
echo "screenshot: $shot"
[ "$(peak_mb)" -lt 400 ] || fail "the program took $(peak_mb) MB for the thumbnails"
echo "peak memory: $(peak_mb) MB"
terminate_program
INNER

e2e_road "the road" 150 "$program" "$helper" "$pics" "$shot"
[ -s "$shot" ] || { echo "FAILED: no screenshot"; exit 1; }
[ "$(cd "$pics" && ls -l --time-style=+%s | md5sum)" = "$before" ] || { echo "FAILED: a picture file changed"; exit 1; }
echo "ok"
