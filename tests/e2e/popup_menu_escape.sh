#!/bin/bash
# Esc on an open pop-up menu closes the menu and nothing else, in the real
# program under Xvfb (the xcb platform, a screen of 1280 x 1024), with the
# keys as a keyboard sends them: on a database with an item of today and
# two Agenda records,
#  1. the calendar (CTRL+F3): its menu (the menu key) and Esc; the calendar
#     stays: Delete asks about its item ("Deleting item");
#  2. an edit of the calendar's item under way (F2, a letter typed): the
#     menu and Esc ask nothing and leave the edit, which F12 then stores;
#  3. the Agenda table (CTRL+A): its menu and Esc; the table stays: Delete
#     asks about its record ("Deleting record");
#  4. the program ends on SIGTERM with 0, with every item, and the file
#     passes its check.
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_agenda_begin "menus [esc]" "$@"

e2e_inner_script <<'INNER'
start_agenda_program "$@"

# still_open what question: Delete in the window that has the keyboard asks
# the window's question; Esc answers No.
still_open() {
  "$helper" keys - Delete || fail "no keys"
  "$helper" wait-title "$2" 10 > /dev/null || fail "$1 is gone: Delete asked nothing"
  echo "$1 stayed"
  "$helper" keys "$2" Alt+n || fail "no keys"
  "$helper" wait-gone "$2" 10 || fail "the question stayed"
}
# The window's pop-up menu, from the menu key.
open_menu() {
  "$helper" keys - Menu || fail "no keys"
  sleep 1
}

# 1. The calendar's menu and one Esc.
"$helper" keys "$title" Control+F3 || fail "no keys"
wait_trace "calendar form_load end" || fail "the calendar did not open"
sleep 1
open_menu
"$helper" keys - Escape || fail "no keys"
still_open "the calendar after Esc on its menu" "Deleting item"

# 2. An edit under way: Esc on the menu asks nothing and keeps the edit.
# (A click on today's line gives the list the keyboard back after the question.)
"$helper" click "$title" 760 94 1 || fail "no click"
sleep 1
"$helper" keys "$title" F2 End z || fail "no keys"
sleep 1
open_menu
"$helper" keys - Escape || fail "no keys"
sleep 1
"$helper" keys - F12 || fail "no keys"
wait_rows "select count(*) from repos where item_title='alphaz'" 1 || fail "the calendar's edit was not kept for F12"
echo "the calendar's edit stayed and was stored"

# 3. The Agenda table's menu and Esc.
"$helper" keys "$title" Control+a || fail "no keys"
wait_trace "f_gentabx form_load" || fail "the table did not open"
sleep 1
open_menu
"$helper" keys - Escape || fail "no keys"
still_open "the table after Esc on its menu" "Deleting record"

# 4. The end.
terminate_program
INNER

e2e_agenda_road
echo "ok"
