#!/bin/bash
# The main window's remembered place under a window manager that frames a
# window at once but moves it into its place in the frame only a while later
# (as a busy machine's does): in between, the window stands at the frame's top
# left corner with the whole title bar and border below and right of it.
#  1. a window remembered in the middle of the screen comes back where it was
#     and as large as it was, twice: not a title bar higher and a border
#     further left, nor smaller;
#  2. a database with no remembered place: the window fills the screen with
#     its frame at the screen's top left corner.
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin "$@"
mkdir -p "$HOME/data"

middle="$HOME/data/middle.zuk"
"$helper" make-store "$middle"
e2e_set_params "$middle" - show_toolbar Y lock_interval 0 show_tips_on_startup N date_last_cleanup 2999/01/01 \
  mdiform_top 2000 mdiform_left 3000 mdiform_width 10600 mdiform_height 8000
whole="$HOME/data/whole.zuk"
"$helper" make-store "$whole"
e2e_set_params "$whole" - show_toolbar Y lock_interval 0 show_tips_on_startup N date_last_cleanup 2999/01/01

# run.sh database title starts: starts and quits the program that many times
# under the window manager, printing the place stored after each quit.
e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; title="$4"; starts="$5"
coproc wm_out { exec "$helper" late-frame-wm 400; }
wm=$wm_out_PID
read -r -t 20 ready <&"${wm_out[0]}" && [ "$ready" = ready ] || fail "the window manager did not start"
for _ in $(seq "$starts"); do
  "$program" "$db" >> "$OUT" 2>&1 &
  pid=$!
  "$helper" wait-title "$title" 30 || fail "no main window"
  sleep 2
  "$helper" keys "$title" Control+q || fail "no keys"
  ended || fail "the program did not end"
  wait $pid || fail "the program ended with $?"
  echo "place $("$helper" get-param "$db" - mdiform_top) $("$helper" get-param "$db" - mdiform_left)" \
    "$("$helper" get-param "$db" - mdiform_width) $("$helper" get-param "$db" - mdiform_height)" >> "$OUT"
done
kill $wm 2>/dev/null
exit 0
INNER

near() { local d=$(($1 - $2)); [ ${d#-} -le 45 ]; }

e2e_road "the starts in the middle" 120 "$program" "$helper" "$middle" "Bruvo (middle) " 2
while read -r _ top left width height; do
  [[ "$top$left$width$height" =~ ^[0-9]+$ ]] || { echo "FAILED: stored place '$top $left $width $height'"; exit 1; }
  near "$top" 2000 && near "$left" 3000 || { echo "FAILED: the window moved to $top, $left from 2000, 3000"; exit 1; }
  near "$width" 10600 && near "$height" 8000 || { echo "FAILED: the window is $width x $height, not 10600 x 8000"; exit 1; }
done < <(grep '^place ' "$world/out.txt")
[ "$(grep -c '^place ' "$world/out.txt")" -eq 2 ] || { echo "FAILED: not two starts"; exit 1; }
echo "the place was kept"

: > "$world/out.txt"
e2e_road "the start without a place" 100 "$program" "$helper" "$whole" "Bruvo (whole) " 1
read -r _ top left width height < <(grep '^place ' "$world/out.txt")
[ "$top" = 0 ] && [ "$left" = 0 ] || { echo "FAILED: the whole-screen window stood at $top, $left"; exit 1; }
diff=$((height * 1280 - width * 1024))
[ ${diff#-} -le $((width * 4)) ] || { echo "FAILED: the window is $width x $height, not the screen"; exit 1; }
"$helper" integrity "$middle" | grep -qx ok || { echo "FAILED: database"; exit 1; }
echo "ok"
