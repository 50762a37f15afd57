#!/bin/bash
# CTRL+Q ends the program from inside the views a user opens most, in the
# real program under Xvfb (the xcb platform, as users run it), on a database
# of a few hundred long items, some of them due in the past, today and later,
# whose name holds blanks, quotes and pattern letters. Each run starts the
# program (its due check opens the calendar, focused on a list), opens a view
# and presses CTRL+Q as a keyboard sends it (CTRL down, Q, both up); the
# program must end with 0 within 10 seconds:
#  1. the calendar as it opened, and after CTRL+F3 brought it up again;
#  2. the editor of the calendar's current item (F10);
#  3. the Agenda table (CTRL+A: it is set to open as a table) and the
#     collection's tag map (ALT+A, the other way);
#  4. the tree view (general menu, once Esc closed the calendar);
#  5. one random item window (general menu, mind management on);
#  6. afterwards the database passes its check, holds every item, and the
#     calendar, the editor and the tree stored their places on the way out.
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin_traced "$@"

db="$HOME/data/days [of] 'work' *?.zuk"
"$helper" make-store "$db"
"$helper" add-items "$db" 300 2000
for d in -40 -3 0 0 1 2 9 30; do
  when="$(date -d "$d days" '+%Y-%m-%d 10:30:00')"
  "$helper" query "$db" "insert into repos (collection, cat, item_title, item_content, date_expiry) values ('Agenda', 'Work', 'meeting $d', 'room 4, bring the notes', '$when')" > /dev/null
done
"$helper" query "$db" "update repos set date_remind = datetime(date_expiry, '-1 day') where item_title = 'meeting 9'" > /dev/null
# The past ones were told already: the start opens the calendar without a notice.
"$helper" query "$db" "update repos set date_notified = date_expiry where date_expiry < datetime('now', 'localtime')" > /dev/null
e2e_set_params "$db" - show_toolbar Y lock_interval 0 mind_mgt N show_tips_on_startup N cat01_open_as_table -1
items="$("$helper" query "$db" "select count(*) from repos")"

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; trace="$4"
title="Bruvo ("
# Starts the program; its due check opens the calendar.
start() {
  : > "$trace"
  start_traced_program "$db" "$title"
  wait_trace "start_or_restart finished" || fail "the start did not finish"
  wait_trace "calendar form_load end" || fail "the calendar did not open"
  sleep 1
}
# quit_from what: CTRL+Q pressed in the focused window ends the program with 0.
quit_from() {
  "$helper" keys - Control+q || fail "no keys"
  ended || fail "CTRL+Q in $1 did not end the program"
  local status=0
  wait $pid || status=$?
  [ $status -eq 0 ] || fail "the program ended with $status after CTRL+Q in $1"
  echo "CTRL+Q in $1 ended the program"
}

# 1. The calendar as it is after opening it, and after CTRL+F3 brought it up.
start
quit_from "the calendar"
start
"$helper" keys "$title" Control+F3 || fail "no keys"
sleep 1
quit_from "the calendar brought up by CTRL+F3"

# 2. The current item of the calendar in the editor (F10).
start
"$helper" keys - F10 || fail "no keys"
sleep 2
quit_from "the editor"

# 3. The Agenda table (CTRL+A), and its tag map (ALT+A, the other way).
start
"$helper" keys "$title" Control+a || fail "no keys"
wait_trace "f_gentabx form_load" || fail "the table did not open"
sleep 1
quit_from "the table"
start
"$helper" keys "$title" Alt+a || fail "no keys"
wait_trace "f_tagmap form_load" || fail "the tag map did not open"
sleep 1
quit_from "the tag map"

# 4. The tree view (the general menu's 25th entry, once Esc closed the
#    calendar that covered the background).
start
"$helper" keys - Escape || fail "no keys"
sleep 1
e2e_general_menu 25
sleep 2
quit_from "the tree"

# 5. A random item window ("Open random item from all collections", the
#    general menu's 18th entry with the mind management functions on).
"$helper" set-param "$db" - mind_mgt Y
start
"$helper" keys - Escape || fail "no keys"
sleep 1
e2e_general_menu 18
"$helper" type "Veltrano Zedozada" "1" || fail "no question how many"
wait_trace "f_random_item display" || fail "no random item shown"
sleep 1
quit_from "the random item window"
INNER

e2e_traced_road "the hot keys" 400 "$program" "$helper" "$db" "$trace"
[ "$("$helper" integrity "$db")" = "ok" ] || { echo "FAILED: the file is damaged"; exit 1; }
[ "$("$helper" query "$db" "select count(*) from repos")" = "$items" ] || { echo "FAILED: items were lost"; exit 1; }
# The views closed as by hand on the way out: each stored its place.
for key in f_calendar_top f_edit_top f_tree_top; do
  [ -n "$("$helper" get-param "$db" - $key)" ] || { echo "FAILED: no $key stored"; exit 1; }
done
echo "ok"
