#!/bin/bash
# Changing database while an edit of the calendar is pending, in the real
# program under Xvfb:
#  1. the calendar is open (CTRL+F3) on a database with an item of today;
#     Insert starts a new item and its title is typed, not saved;
#  2. the toolbar's menu button, then "Change database": the calendar asks
#     whether to save the record; Escape (Cancel) keeps the calendar and its
#     edit, and no file dialog comes;
#  3. F12 saves the new item; the program ends on SIGTERM with 0, the item is
#     stored for today and the database passes its check.
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin_traced "$@"

db="$HOME/data/cal.zuk"
"$helper" make-store "$db"
now="$(date '+%Y-%m-%d %H:%M:00')"
today="$(date '+%Y-%m-%d')"
"$helper" query "$db" "insert into repos (collection, cat, item_title, date_expiry, date_notified) values ('Agenda', 'Work', 'e2e meeting', '$today 23:59:00', '$now')" > /dev/null
e2e_set_params "$db" - show_toolbar Y lock_interval 0 mind_mgt N show_tips_on_startup N sound_path_expirations none \
  date_last_cleanup "$today 00:00:00"

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; trace="$4"
title="Bruvo (cal) "
start_traced_program "$db" "$title"
sleep 1

# 1. The calendar, a new item with its title typed.
e2e_calendar_new_item
"$helper" keys - x y z || fail "no keys"
sleep 0.5

# 2. "Change database" from the toolbar's menu button; Cancel at the question.
"$helper" click "$title" 590 14 1 || fail "no click"
sleep 1
"$helper" keys - Down Down Down Down Return || fail "no keys"
"$helper" wait-title "Saving changes" 20 || fail "no question about the pending edit"
"$helper" keys "Saving changes" Escape || fail "no keys"
"$helper" wait-gone "Saving changes" 10 || fail "the question stayed"
if "$helper" wait-title "Select database file" 3 > /dev/null 2>&1; then fail "the database was changed after Cancel"; fi

# 3. The edit is still there: F12 saves it.
"$helper" keys "$title" F12 || fail "no keys"
sleep 1
terminate_program
INNER

e2e_traced_road "the run" 150 "$program" "$helper" "$db" "$trace"
expiry="$("$helper" item-expiry "$db" - "xyz")"
[ "${expiry%% *}" = "$today" ] || { echo "FAILED: the pending item was not kept: \"$expiry\""; exit 1; }
"$helper" integrity "$db" | grep -qx ok || { echo "FAILED: the database fails the integrity check"; exit 1; }
echo "ok"
