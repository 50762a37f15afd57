#!/bin/bash
# The thumbnail sheet under a window manager (openbox), in the real program
# under Xvfb: a folder of 20 pictures of several sizes, the picture window of
# one of them, T for the thumbnails of its folder. While the first rows are
# drawn the sheet grows; its frame stays at the top left of the screen, so
# that its title bar (the caption, the buttons, the place to drag it by) is
# on the screen and not above it.
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
command -v openbox > /dev/null || { echo "no openbox: skipped"; exit 77; }
command -v xwininfo > /dev/null || { echo "no xwininfo: skipped"; exit 77; }
e2e_begin "$@"
e2e_picture_folder
sizes=(640x480 480x640 1920x1080 100x100 20x600 800x600 3000x2000 300x300)
for i in $(seq 1 20); do
  size="${sizes[$((i % ${#sizes[@]}))]}"
  "$helper" make-picture "$pics/holiday $i.jpg" "${size%x*}" "${size#*x}"
done

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; pics="$3"
e2e_window_manager --sm-disable
e2e_open_picture "$pics/holiday 1.jpg"
"$helper" keys "holiday 1.jpg" t || fail "no keys"
sheet="_thumbnails_01.tnf (1 of 1)"
"$helper" wait-title "$sheet" 20 || fail "no thumbnail sheet"
sleep 3
info="$(xwininfo -name "$sheet")"
inside_y="$(awk '/Absolute upper-left Y/ { print $4 }' <<< "$info")"
frame_y=$(( inside_y - $(awk '/Relative upper-left Y/ { print $4 }' <<< "$info") ))
echo "sheet: inside at y $inside_y, frame at y $frame_y"
[ "$frame_y" -eq 0 ] && [ "$inside_y" -gt 0 ] || fail "the sheet's title bar is not on the screen (frame at y $frame_y)"
kill -TERM $pid
wait $pid
status=$?
kill $wm 2> /dev/null || true
exit $status
INNER

e2e_road "the road" 150 "$program" "$helper" "$pics"
echo "ok"
