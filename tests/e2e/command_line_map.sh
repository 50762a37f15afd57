#!/bin/bash
# A database and one of its maps named on the command line, as a user types
# it in a terminal ("zedozada 'notes.zuk|Agenda: Work'"), with the real
# program under Xvfb (the xcb platform, as users run it). The map opens with
# the keyboard's focus: the keys work at once, with no click first.
#  1. Enter reaches the map (it acts on its current tag);
#  2. CTRL+A opens the Agenda table (it is set to open as a table);
#  3. CTRL+F3 opens the calendar;
#  4. CTRL+Q ends the program with 0;
#  5. afterwards the database passes its check.
# Each starts the program afresh and presses the keys as a keyboard sends them
# to the focused window.
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin_traced "$@"

db="$HOME/data/notes.zuk"
"$helper" make-store "$db"
for t in call mail paint; do
  "$helper" query "$db" "insert into repos (collection, cat, item_title, item_content) values ('Agenda', 'Work', '$t', 'text of $t')" > /dev/null
done
"$helper" query "$db" "insert into repos (collection, cat, item_title) values ('Agenda', 'Home', 'garden')" > /dev/null
e2e_set_params "$db" - show_toolbar Y lock_interval 0 mind_mgt N show_tips_on_startup N cat01_open_as_table -1 \
  sound_path_startup none

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; trace="$4"
title="Bruvo (notes) "
# Starts the program on the database and its map; waits until the start is
# over and the map is shown.
start() {
  : > "$trace"
  start_traced_program "$db|Agenda: Work" "$title"
  wait_trace "f_tagmap form_load vl_colcat=Agenda: Work$" || fail "the map did not open"
  wait_trace "start_or_restart finished" || fail "the start did not finish"
  sleep 1
}

# 1. The map has the keyboard.
start
"$helper" keys - Return || fail "no keys"
wait_trace "Doppio_click_or_enter_su_pan entry" || fail "Enter did not reach the map"
echo "Enter reached the map"
e2e_end_on_sigterm "the program did not end with 0 after Enter"

# 2. CTRL+A.
start
"$helper" keys - Control+a || fail "no keys"
wait_trace "f_gentabx form_load" || fail "CTRL+A opened no table"
echo "CTRL+A opened the table"
e2e_end_on_sigterm "the program did not end with 0 after CTRL+A"

# 3. CTRL+F3.
start
"$helper" keys - Control+F3 || fail "no keys"
wait_trace "calendar form_load end" || fail "CTRL+F3 opened no calendar"
echo "CTRL+F3 opened the calendar"
e2e_end_on_sigterm "the program did not end with 0 after CTRL+F3"

# 4. CTRL+Q.
start
"$helper" keys - Control+q || fail "no keys"
ended || fail "CTRL+Q did not end the program"
echo "CTRL+Q ended the program"
exit_with_program
INNER

e2e_traced_road "the keys after a start on a map" 300 "$program" "$helper" "$db" "$trace"
"$helper" integrity "$db" | grep -qx ok || { echo "FAILED: the database"; exit 1; }
echo "ok"
