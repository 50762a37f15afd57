#!/bin/bash
# Enter in a collection map of a user's Agenda, in the real program under Xvfb:
#  1. start, with the trace on, on an Agenda of about 200 items whose
#     categories hold quotes, * ? [ ], "&" and points ("Dr. Smith",
#     "Work. Q1" beside "Work"), long contents, past and future dates and
#     references; its categories open as tag maps. The notice of the due
#     items and the calendar it opens are closed;
#  2. the general menu opens the collection map of Agenda;
#  3. END and Enter on "Work. Q1": no map name can carry that category (it
#     would name the item "Q1" of the map "Agenda: Work"), so its items open
#     in the table, filtered on the category as SPACE filters it; a
#     screenshot of it is kept as an artifact. Esc closes the table;
#  4. Enter on "Work" opens its map of about 150 tags; Esc closes it;
#  5. HOME, twice DOWN and Enter open the map of Doctor's "visits", which
#     finds its own rows (it writes no placeholder row); Esc closes it;
#  6. DOWN once more and Enter on "Dr. Smith" open the table again;
#  7. the program ends on SIGTERM with 0. The trace shows the collection map,
#     "Agenda: Work" and "Agenda: Doctor's "visits"" loaded once each and the
#     table twice, and no other map; the database holds the rows it held.
# Arguments: program, helper, screenshot file.
set -euo pipefail
shot="$3"
source "$(dirname "$0")/common.sh"
e2e_begin_traced "$@"

db="$HOME/data/agenda.zuk"
"$helper" make-store "$db"
"$helper" user-collection "$db" Agenda 200
e2e_set_params "$db" - show_toolbar Y lock_interval 0 mind_mgt N cat01_open_as_table -1 show_tips_on_startup N
rows_before="$("$helper" query "$db" "select count(*) from repos")"

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; shot="$4"; trace="$5"
title="Bruvo (agenda) "
start_traced_program "$db" "$title"
# 1. The items due: their notice, then the calendar.
e2e_past_due_notice

# 2. Open tag map for collection... > Agenda.
e2e_open_collection_map Agenda

# 3. The last category, "Work. Q1".
"$helper" keys - End Return || fail "no keys"
wait_trace "f_gentabx form_load" || fail "Enter on \"Work. Q1\" opened no table"
sleep 1
"$helper" screenshot "$title" "$shot" || fail "no screenshot"
echo "screenshot: $shot"
"$helper" keys - Escape || fail "no keys"
sleep 1

# 4. "Work", above it.
"$helper" keys - Up Return || fail "no keys"
wait_trace "vl_colcat=Agenda: Work$" || fail "Enter on \"Work\" opened no map"
sleep 1
"$helper" keys - Escape || fail "no keys"
sleep 1

# 5. Doctor's "visits": ***, Bills & taxes, Doctor's "visits".
"$helper" keys - Home Down Down Return || fail "no keys"
wait_trace "vl_colcat=Agenda: Doctor's \"visits\"$" || fail "Enter on Doctor's \"visits\" opened no map"
sleep 1
"$helper" keys - Escape || fail "no keys"
sleep 1

# 6. "Dr. Smith", below it.
"$helper" keys - Home Down Down Down Return || fail "no keys"
sleep 2

# 7. The end.
terminate_program
INNER

e2e_road "the road" 150 "$program" "$helper" "$db" "$shot" "$trace"
[ -s "$shot" ] || { echo "FAILED: no screenshot"; exit 1; }
maps="$(tr -d '\r' < "$trace" | grep -o 'f_tagmap form_load vl_colcat=.*' | sed 's/^f_tagmap form_load vl_colcat=//')"
[ "$maps" = "$(printf 'Agenda\nAgenda: Work\nAgenda: Doctor'"'"'s "visits"')" ] || { echo "FAILED: the maps loaded were:"; echo "$maps"; exit 1; }
tables="$(tr -d '\r' < "$trace" | grep -c 'f_gentabx form_load slot=1$' || true)"
[ "$tables" = 2 ] || { echo "FAILED: the table of Agenda loaded $tables times, not twice"; cat "$trace"; exit 1; }
rows_after="$("$helper" query "$db" "select count(*) from repos")"
[ "$rows_after" = "$rows_before" ] || { echo "FAILED: $rows_before rows before, $rows_after after"; "$helper" query "$db" "select cat, item_title from repos where item_title='-'"; exit 1; }
"$helper" integrity "$db" | grep -qx ok || { echo "FAILED: the database fails the integrity check"; exit 1; }
echo "ok"
