#!/bin/bash
# Maps that open their child maps when they open, referring to each other, in
# the real program under Xvfb:
#  1. a user's collection (Agenda, about 300 items with dates past and future)
#     and, beside it, the maps Alpha (referring to itself and to Beta), Beta
#     (referring back to Alpha and naming the category Gamma) and Gamma
#     (referring to Beta, once as "> agenda:beta"), and a chain of 50 maps
#     Step 1 .. Step 50 each referring to the next, the last to the first; all
#     of them set to open their child maps;
#  2. the program starts with "Agenda: Alpha" on its command line: Alpha,
#     Beta and Gamma open, each loaded once, and the program answers;
#  3. "Agenda: Step 1" opened from the map list opens the 50 maps of the
#     chain, each loaded once;
#  4. the program ends on SIGTERM with 0; every map stored its place under its
#     own name and the database passes its check.
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin_traced "$@"

db="$HOME/data/loops.zuk"
"$helper" make-store "$db"
"$helper" user-collection "$db" Agenda 300
add() { "$helper" query "$db" "insert into repos (collection, cat, item_title, seq) values ('Agenda', '$1', '$2', '$3')"; }
add Alpha "> Agenda: Alpha" 001
add Alpha "> Agenda: Beta" 002
add Beta "> Agenda: Alpha" 001
add Beta "Gamma" 002
add Gamma "> Agenda: Beta" 001
add Gamma "> agenda:beta" 002
for i in $(seq 1 50); do add "Step $i" "> Agenda: Step $(( i % 50 + 1 ))" 001; done
for map in Alpha Beta Gamma $(seq -f "Step %g" 1 50 | tr ' ' '_'); do
  "$helper" query "$db" "insert into map_params (colcat, param, value) values ('Agenda: ${map//_/ }', '#open_child_topics', '-1')"
done
e2e_set_params "$db" - show_toolbar Y lock_interval 0 mind_mgt N cat01_open_as_table -1 show_tips_on_startup N

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; trace="$4"
title="Bruvo (loops) "
loads() { tr -d '\r' < "$trace" | grep -c "f_tagmap form_load vl_colcat=$1\$" || true; }

# 2. The loop opens from the command line.
start_traced_program "$db|Agenda: Alpha" "$title"
wait_trace "vl_colcat=Agenda: Gamma\$" || fail "the child maps did not open"
e2e_past_due_notice
for map in Alpha Beta Gamma; do
  [ "$(loads "Agenda: $map")" = 1 ] || fail "Agenda: $map loaded $(loads "Agenda: $map") times"
done

# 3. The chain, from the map list (F6 and the filter "step 1").
"$helper" keys - F6 || fail "no keys"
"$helper" wait-title "Find map by string in title" 10 || fail "no question for the map list"
"$helper" keys "Find map by string in title" Control+a || fail "no keys"
"$helper" type "Find map by string in title" "step 1" || fail "could not type the filter"
sleep 2
# The first entry, "Agenda: Step 1", is selected: "Open item map".
"$helper" keys - Tab Tab Tab space || fail "no keys"
wait_trace "vl_colcat=Agenda: Step 50\$" || fail "the chain did not open to its end"
sleep 2
for i in 1 2 25 49 50; do
  [ "$(loads "Agenda: Step $i")" = 1 ] || fail "Agenda: Step $i loaded $(loads "Agenda: Step $i") times"
done
[ "$(loads "Agenda: Alpha")" = 1 ] || fail "Alpha opened again"
terminate_program
INNER

e2e_road "the road" 180 "$program" "$helper" "$db" "$trace"
"$helper" integrity "$db" | grep -qx ok || { echo "FAILED: the database"; exit 1; }
places="$("$helper" query "$db" "select count(distinct colcat) from map_params where param='#top' and colcat like 'Agenda: *'")"
[ "$places" = 53 ] || { echo "FAILED: $places maps stored their place, not 53"; exit 1; }
echo "ok"
