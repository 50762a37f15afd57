#!/bin/bash
# A first opening of a file whose dated items were never told (an imported or
# synchronised collection), in the real program under Xvfb:
#  1. a user's collection of 20,000 items whose expiry dates spread over the
#     past and the coming months, none told yet (about half are due);
#  2. the program starts on it: the notice of the newly due items comes within
#     a minute of the main window (the program does not freeze on them);
#  3. after the notice the calendar opens, every due item is marked as told
#     on disk, and the file passes its check.
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin_traced "$@"

db="$HOME/data/many.zuk"
"$helper" make-store "$db"
"$helper" user-collection "$db" Agenda 20000
e2e_set_params "$db" - show_toolbar Y lock_interval 0 mind_mgt N show_tips_on_startup N \
  date_last_cleanup "$(date "+%Y-%m-%d 00:00:00")"
due="$("$helper" query "$db" "select count(*) from repos where date_expiry <= datetime('now', 'localtime') or date_remind <= datetime('now', 'localtime')")"
[ "$due" -gt 8000 ] || { echo "FAILED: only $due due items made"; exit 1; }

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; trace="$4"
title="Bruvo (many) "
start_traced_program "$db" "$title"
start=$(date +%s)
# The notice has the application's title, as the trace message had.
"$helper" wait-title "Veltrano Zedozada" 60 || fail "no notice of the due items within a minute"
echo "the notice came after $(( $(date +%s) - start )) s"
"$helper" keys "Veltrano Zedozada" Return || fail "no keys"
wait_trace "Check_expired_items calling Open_calendar" || fail "the due check did not open the calendar"
wait_trace "calendar form_load end" || fail "the calendar did not open"
terminate_program
INNER

e2e_traced_road "the run" 200 "$program" "$helper" "$db" "$trace"
untold="$("$helper" query "$db" "select count(*) from repos where date_notified is null and (date_expiry <= datetime('now', 'localtime', '-5 minutes') or date_remind <= datetime('now', 'localtime', '-5 minutes'))")"
[ "$untold" = "0" ] || { echo "FAILED: $untold due items were not marked as told"; exit 1; }
"$helper" integrity "$db" | grep -qx ok || { echo "FAILED: the database fails the integrity check"; exit 1; }
echo "ok"
