#!/bin/bash
# The calendar across the program lock, in the real program under Xvfb (the
# xcb platform, a screen of 1280 x 1024), on a protected user's collection of
# 10,000 dated items:
#  1. the password opens the file; the notice of the items due is answered
#     and the calendar it opens fills the main window; the first line of
#     today's list is clicked;
#  2. "Lock the program" from the toolbar's menu button, then the password:
#     the calendar comes back exactly as it was (the picture of the main
#     window is the same to the byte), twice over;
#  3. the program ends on SIGTERM with 0 and the file passes its check.
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin_traced "$@"

db="$HOME/data/lock's [cal].zuk"
password="pw 'c'"
"$helper" make-store "$db" "$password"
"$helper" user-collection "$db" Agenda 10000 "$password"
e2e_set_params "$db" "$password" show_toolbar Y lock_interval 0 mind_mgt N show_tips_on_startup N \
  sound_path_startup none sound_path_expirations none

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; password="$4"; trace="$5"; world="$6"
title="Bruvo (lock's [cal]) "
"$program" "$db" >> "$OUT" 2>&1 &
pid=$!
"$helper" wait-title "Veltrano Zedozada" 30 || fail "no message that the trace is on"
"$helper" keys "Veltrano Zedozada" Return || fail "no keys"
"$helper" type "Bruvo - Enter the database password" "$password" || fail "no password window"
"$helper" wait-title "$title" 30 || fail "no main window"

# 1. The notice of the items due, then the calendar.
"$helper" wait-title "Veltrano Zedozada Information Manager" 30 || fail "no notice of the items due"
"$helper" keys "Veltrano Zedozada Information Manager" Return || fail "no keys"
wait_trace "Open_calendar after load" || fail "no calendar"
sleep 2
# The user works in today's list: its first line.
"$helper" click "$title" 700 94 1 || fail "no click"
sleep 1
"$helper" screenshot "$title" "$world/before.png" || fail "no screenshot"

# 2. Locked and unlocked, twice.
for round in 1 2; do
  "$helper" click "$title" 590 14 1 || fail "no click"
  sleep 1
  "$helper" keys - Down Down Down Return || fail "no keys"
  "$helper" wait-title "Bruvo - Enter the database password" 20 || fail "no lock"
  sleep 1
  "$helper" type "Bruvo - Enter the database password" "$password" || fail "no password typed"
  "$helper" wait-gone "Bruvo - Enter the database password" 20 || fail "the password window stayed"
  sleep 2
  "$helper" screenshot "$title" "$world/after$round.png" || fail "no screenshot"
done

# 3. The end.
terminate_program
INNER

e2e_traced_road "the run" 240 "$program" "$helper" "$db" "$password" "$trace" "$world"
for round in 1 2; do
  cmp -s "$world/before.png" "$world/after$round.png" || { echo "FAILED: the calendar came back changed from lock $round"; exit 1; }
done
[ "$("$helper" integrity "$db" "$password")" = "ok" ] || { echo "FAILED: the file is damaged"; exit 1; }
echo "ok"
