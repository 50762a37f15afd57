#!/bin/bash
# The calendar in the real program under Xvfb (the xcb platform, as users run
# it), driven from the keyboard:
#  1. start, with the trace on, on a database with "first item" in
#     "Agenda: Work" (no dates) and a weekly reminder "e2e due" that fell due
#     a minute ago: its notice is shown at the start, the calendar opens, and
#     the reminder advances to next week (the occurrence that fell due is kept
#     as the retired "^+7" row);
#  2. CTRL+F3 brings the calendar up again;
#  3. its popup menu (the context-menu key) picks a day: "Show next day free",
#     which is tomorrow;
#  4. Insert starts a new item on that day; its title is typed and Enter
#     saves it: tomorrow turns bold in the month view (the trace lists the bold
#     days) and the item is stored expiring tomorrow at 00:00; a screenshot
#     is kept as an artifact;
#  5. the program ends on SIGTERM with 0, and the database passes its check.
# Arguments: program, helper, screenshot file.
set -euo pipefail
shot="$3"
source "$(dirname "$0")/common.sh"
e2e_begin_traced "$@"
tomorrow="$(date -d tomorrow +%Y-%m-%d)"

db="$HOME/data/cal.zuk"
"$helper" make-store "$db"
due="$(date -d '1 minute ago' '+%Y-%m-%d %H:%M:00')"
next="$(date -d '1 minute ago 7 days' '+%Y-%m-%d %H:%M:00')"
"$helper" query "$db" "insert into repos (collection, cat, item_title, item_id, date_expiry) values ('Agenda', 'Work', 'e2e due', '+7', '$due')" > /dev/null
e2e_set_params "$db" - show_toolbar Y lock_interval 0 mind_mgt N show_tips_on_startup N

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; shot="$4"; trace="$5"
title="Bruvo (cal) "
start_traced_program "$db" "$title"

# 1. The notice of the due reminder, then the calendar.
"$helper" wait-title "Veltrano Zedozada" 30 || fail "no notice of the due item"
"$helper" keys "Veltrano Zedozada" Return || fail "no keys"
wait_trace "Check_expired_items calling Open_calendar" || fail "the due check did not open the calendar"
sleep 1

# 2. CTRL+F3.
"$helper" keys "$title" Control+F3 || fail "no keys"
wait_trace "calendar form_load end" || fail "the calendar did not open"
sleep 1

# 3. The popup menu: Run, Delete, Sticky note, the three "Set expiration date"
#    entries, Zoom, Hide..., Show next day occupied, Show previous day
#    occupied, Show next day free.
"$helper" keys - Menu || fail "no keys"
sleep 0.5
"$helper" keys - Down Down Down Down Down Down Down Down Down Down Down Return || fail "no keys"
sleep 1

# 4. A new item on that day.
"$helper" keys - Insert || fail "no keys"
sleep 0.5
"$helper" type "$title" "e2e item" || fail "no typing"
wait_trace "calendar bold days: .*$TOMORROW" || fail "the day did not turn bold"
sleep 0.5
"$helper" screenshot "$title" "$shot" || fail "no screenshot"
echo "screenshot: $shot"

# 5. The end.
terminate_program
INNER

export TOMORROW="$tomorrow"
e2e_traced_road "the road" 150 "$program" "$helper" "$db" "$shot" "$trace"
[ -s "$shot" ] || { echo "FAILED: no screenshot"; exit 1; }
rows="$("$helper" query "$db" "select item_id, date_expiry, date_notified is null from repos where item_title='e2e due' order by item_nr" | tr '\n' ';')"
[ "$rows" = "^+7|$due|0;+7|$next|1;" ] || { echo "FAILED: the reminder did not advance: $rows"; exit 1; }
expiry="$("$helper" item-expiry "$db" - "e2e item")"
[ "$expiry" = "$tomorrow 00:00:00" ] || { echo "FAILED: the item expires \"$expiry\", not tomorrow"; exit 1; }
"$helper" integrity "$db" | grep -qx ok || { echo "FAILED: the database fails the integrity check"; exit 1; }
echo "ok"
