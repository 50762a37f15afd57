#!/bin/bash
# The end asked by the system (SIGTERM: a logout, a shutdown) while windows
# hold pending edits, one of them refused by its checks, in the real program
# under Xvfb; twice, each time on a new start:
#  1. the pad gets a line, the calendar (CTRL+F3) starts a new item with the
#     title "calone", and the table of Agenda (CTRL+A) starts a new item
#     whose title is a blank alone (refused as empty);
#  2. the same with the calendar's new item titled with a blank alone and the
#     table's new item titled "tabtwo";
# each time SIGTERM ends the program with 0 within moments, and nobody
# answers a question: the refused edit is dropped (the trace says which
# question was not asked), the others are stored. Afterwards the file holds
# "calone" due today, "tabtwo", the pad's line, no item without a title,
# and passes its check.
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin_traced "$@"

db="$HOME/data/end's [system].zuk"
"$helper" make-store "$db"
now="$(date '+%Y-%m-%d %H:%M:00')"
today="$(date '+%Y-%m-%d')"
"$helper" query "$db" "insert into repos (collection, cat, item_title, date_expiry, date_notified) values ('Agenda', 'Work', 'e2e meeting', '$today 23:59:00', '$now')" > /dev/null
e2e_set_params "$db" - show_toolbar Y lock_interval 0 mind_mgt N show_tips_on_startup N sound_path_expirations none \
  sound_path_startup none date_last_cleanup "$today 00:00:00"

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; trace="$4"
title="Bruvo (end's [system]) "

# one_run calendar-title-keys table-title-keys pad-line: starts the program,
# makes the pending edits (a title given as "-" is a blank alone), then
# asks for the end as the system does.
one_run() {
  local calendar="$1" table="$2" pad="$3"
  : > "$trace"
  start_traced_program "$db" "$title"
  sleep 1
  if [ -n "$pad" ]; then
    e2e_general_menu 27
    sleep 2
    "$helper" type "$title" "$pad" || fail "no typing"
    sleep 0.5
  fi
  e2e_calendar_new_item
  if [ "$calendar" = "-" ]; then "$helper" keys - space || fail "no keys"
  else "$helper" keys - $calendar || fail "no keys"; fi
  sleep 0.5
  # The table of Agenda (its hot key).
  "$helper" keys "$title" Control+a || fail "no hot key"
  wait_trace "f_gentabx form_load" || fail "the table did not open"
  sleep 1
  "$helper" keys "$title" Insert || fail "no Insert"
  sleep 0.5
  if [ "$table" = "-" ]; then "$helper" keys - space || fail "no keys"
  else "$helper" keys - $table || fail "no keys"; fi
  sleep 0.5
  kill -TERM $pid
  ended || fail "the program did not end at the system's request"
  wait $pid || fail "the program ended with $?"
  tr -d '\r' < "$trace" | grep "Not asked at the end asked by the system" || true
  echo "ended"
}

one_run "c a l o n e" "-" "typed before the end"
grep -q "Not asked at the end asked by the system: .*should not be empty" <(tr -d '\r' < "$trace") ||
  fail "the table's refusal of its edit is not in the trace"
one_run "-" "t a b t w o" ""
INNER

e2e_traced_road "the ends" 300 "$program" "$helper" "$db" "$trace"
expiry="$("$helper" item-expiry "$db" - "calone")"
[ "${expiry%% *}" = "$today" ] || { echo "FAILED: the calendar's item was not stored: \"$expiry\""; exit 1; }
[ "$("$helper" query "$db" "select count(*) from repos where item_title = 'tabtwo' and collection = 'Agenda'")" = 1 ] ||
  { echo "FAILED: the table's item was not stored"; exit 1; }
[ "$("$helper" query "$db" "select count(*) from repos where item_title = '' or item_title is null")" = 0 ] ||
  { echo "FAILED: an item without a title was stored"; exit 1; }
e2e_check_pad "$db" "typed before the end"
echo "ok"
