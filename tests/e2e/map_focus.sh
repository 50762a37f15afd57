#!/bin/bash
# The map a window was opened from takes the focus back when that window
# closes, in the real program under Xvfb:
#  1. start, with the trace on, on a user's Agenda of about 200 items; the
#     notice of the due items and the calendar it opens are closed;
#  2. the general menu opens the collection map of Agenda; Enter opens the
#     maps of "***", "Bills & taxes" and "Doctor's "visits"" from it, TAB
#     going back to the collection map after each: four maps are open;
#  3. TAB twice makes "Agenda: ***" active; SPACE opens its table, Esc closes
#     it: "Agenda: ***" is activated again, and no other map;
#  4. F10 opens its current tag in the editor, Esc closes it: the same;
#  5. the program ends on SIGTERM with 0; the database passes its check.
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin_traced "$@"

db="$HOME/data/agenda.zuk"
"$helper" make-store "$db"
"$helper" user-collection "$db" Agenda 200
e2e_set_params "$db" - show_toolbar Y lock_interval 0 mind_mgt N cat01_open_as_table -1 show_tips_on_startup N

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; trace="$4"
title="Bruvo (agenda) "
# The maps activated so far, one a line.
activations() { tr -d '\r' < "$trace" | grep -o 'f_tagmap form_activate .*' | sed 's/^f_tagmap form_activate //' || true; }
# After a window opened from "Agenda: ***" closed: the maps activated since
# the mark ($1 lines) are that one map.
back_on_stars() {
  local since
  since="$(activations | tail -n +$(($1 + 1)) | sort -u)"
  [ "$since" = "Agenda: ***" ] || fail "$2 closed, these maps were activated: ${since:-none}"
}

start_traced_program "$db" "$title"
# 1. The items due: their notice, then the calendar.
e2e_past_due_notice

# 2. Open tag map for collection... > Agenda, then three of its maps.
e2e_open_collection_map Agenda
"$helper" keys - Home Return || fail "no keys"
wait_trace "vl_colcat=Agenda: \*\*\*$" || fail "no map of \"***\""
sleep 1
"$helper" keys - Tab Home Down Return || fail "no keys"
wait_trace "vl_colcat=Agenda: Bills & taxes$" || fail "no map of \"Bills & taxes\""
sleep 1
"$helper" keys - Tab Home Down Down Return || fail "no keys"
wait_trace "vl_colcat=Agenda: Doctor's \"visits\"$" || fail "no map of \"Doctor's \"visits\"\""
sleep 1

# 3. "Agenda: ***" and its table.
"$helper" keys - Tab Tab || fail "no keys"
sleep 1
[ "$(activations | tail -n 1)" = "Agenda: ***" ] || fail "TAB TAB activated $(activations | tail -n 1)"
"$helper" keys - space || fail "no keys"
wait_trace "f_gentabx form_load" || fail "SPACE opened no table"
sleep 1
mark="$(activations | wc -l)"
"$helper" keys - Escape || fail "no keys"
sleep 2
back_on_stars "$mark" "the table"

# 4. Its current tag in the editor.
"$helper" keys - F10 || fail "no keys"
sleep 2
mark="$(activations | wc -l)"
"$helper" keys - Escape || fail "no keys"
sleep 2
back_on_stars "$mark" "the editor"

# 5. The end.
terminate_program
INNER

status=0
e2e_xvfb 150 "$program" "$helper" "$db" "$trace" || status=$?
[ $status -eq 0 ] || { echo "FAILED: the road (status $status)"; tr -d '\r' < "$trace" | grep -E 'form_activate|form_load' || true; exit 1; }
"$helper" integrity "$db" | grep -qx ok || { echo "FAILED: the database fails the integrity check"; exit 1; }
echo "ok"
