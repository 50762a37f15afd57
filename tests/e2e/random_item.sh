#!/bin/bash
# Random item windows in the real program under Xvfb, opened from a tag map:
#  1. start, with the trace on and a change interval of 1 second, on a
#     database whose only item is "first item" in "Agenda: Work";
#  2. the general menu opens the tag map of Agenda; Enter opens "Agenda: Work";
#     INS adds "second item" and "third item";
#  3. the map's menu (context-menu key), "Random item view of this map", and
#     the answer 2 to "How many items do you want?": two windows open;
#  4. each window shows several items, not always the same one (the trace
#     lists every item shown, by window slot): the run waits until both have,
#     for up to a minute. Each change draws one of three items, so a window
#     may fairly show the same one a few times in a row (eight times once in
#     about 2,000 runs); over a minute of changes a fair draw never does;
#  5. the program ends on SIGTERM with 0.
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin_traced "$@"

db="$HOME/data/random.zuk"
"$helper" make-store "$db"
e2e_set_params "$db" - show_toolbar Y lock_interval 0 mind_mgt Y cat01_open_as_table -1 show_tips_on_startup N \
  change_interval 1

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; trace="$4"
title="Bruvo (random) "
start_traced_program "$db" "$title"
sleep 1

# 2. Open tag map for collection... > Agenda, then its category.
"$helper" click "$title" 15 300 3 || fail "no click"
"$helper" keys - Down Down Down Down Down Down Down Down Down Down Down Down Right Return || fail "no keys"
sleep 1
"$helper" keys - Return || fail "no keys"
sleep 1
for t in "second item" "third item"; do
  "$helper" keys - Insert || fail "no keys"
  "$helper" type "Adding item to map" "$t" || fail "no insert prompt"
  sleep 1
done

# 3. From the bottom of the map's menu: Operations on selected tag, Search in
#    this collection, Preferences, Refresh map, Random item view of selected
#    item, Random item view of this map.
"$helper" keys - Menu Up Up Up Up Up Up Return || fail "no map menu"
"$helper" type "Veltrano Zedozada" "2" || fail "no question how many"
varied() {
  local shown
  shown="$(tr -d '\r' < "$trace" | grep -o "f_random_item display slot=$1 item=[0-9]*" | sed 's/.*item=//')" || true
  [ "$(echo "$shown" | grep -c .)" -ge 3 ] && [ "$(echo "$shown" | sort -u | grep -c .)" -ge 2 ]
}
deadline=$((SECONDS + 60))
until { varied 1 && varied 2; } || [ $SECONDS -ge $deadline ]; do sleep 0.2; done

terminate_program
INNER

e2e_road "the road" 150 "$program" "$helper" "$db" "$trace"
for slot in 1 2; do
  shown="$(tr -d '\r' < "$trace" | grep -o "f_random_item display slot=$slot item=[0-9]*" | sed 's/.*item=//')" || true
  [ "$(echo "$shown" | grep -c .)" -ge 3 ] || { echo "FAILED: window $slot did not change"; cat "$trace"; exit 1; }
  [ "$(echo "$shown" | sort -u | grep -c .)" -ge 2 ] || { echo "FAILED: window $slot kept one item"; cat "$trace"; exit 1; }
done
"$helper" integrity "$db" | grep -qx ok || { echo "FAILED: the database fails the integrity check"; exit 1; }
echo "ok"
