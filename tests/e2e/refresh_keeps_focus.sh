#!/bin/bash
# The refresh of the other views after a save leaves the keyboard and the
# front where the user works, in the real program under Xvfb (the xcb
# platform, a screen of 1280 x 1024): on a database with an item of today
# ("alpha", the calendar's current item) and two Agenda records,
#  1. the calendar opens (CTRL+F3), then the Agenda table (CTRL+A, set to
#     open as a table) over it;
#  2. a text typed into the grid's current cell (the category) and stored
#     with Shift+Enter: the other views refresh;
#  3. Delete then asks about the table's record ("Deleting record"), not
#     the calendar's item ("Deleting item"); No keeps it;
#  4. the program ends on SIGTERM with 0; every item is there, the grid's
#     change stored, and the file passes its check.
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_agenda_begin "focus [kept]" "$@"

e2e_inner_script <<'INNER'
start_agenda_program "$@"

# Delete in the window that has the keyboard: the question must be the
# table's; No keeps the record.
delete_asks_the_table() {
  "$helper" keys - Delete || fail "no keys"
  local asked=""
  for _ in $(seq 100); do
    if "$helper" wait-title "Deleting record" 0.1 > /dev/null 2>&1; then asked=table; break; fi
    if "$helper" wait-title "Deleting item" 0.1 > /dev/null 2>&1; then asked=calendar; break; fi
  done
  [ -n "$asked" ] || fail "Delete asked nothing $1"
  if [ "$asked" = calendar ]; then
    "$helper" keys "Deleting item" Alt+n || true
    fail "Delete $1 offered the calendar's item"
  fi
  echo "Delete $1 asked about the table's record"
  "$helper" keys "Deleting record" Alt+n || fail "no keys"
  "$helper" wait-gone "Deleting record" 10 || fail "the question stayed"
}

# 1. The calendar, then the Agenda table over it.
"$helper" keys "$title" Control+F3 || fail "no keys"
wait_trace "calendar form_load end" || fail "the calendar did not open"
"$helper" keys "$title" Control+a || fail "no keys"
wait_trace "f_gentabx form_load" || fail "the table did not open"
sleep 1

# 2. A text typed into the grid's cell, stored with Shift+Enter.
"$helper" keys - r e n a m e d Shift+Return || fail "no keys"
wait_rows "select count(*) from repos where cat='renamed' or item_title='renamed'" 1 ||
  fail "the grid's change was not stored"
sleep 1

# 3. Delete.
delete_asks_the_table "after Shift+Enter"

# 4. The end.
terminate_program
INNER

e2e_agenda_road
[ "$("$helper" query "$db" "select count(*) from repos where cat='renamed' or item_title='renamed'")" = 1 ] ||
  { echo "FAILED: the changes were not stored"; exit 1; }
echo "ok"
