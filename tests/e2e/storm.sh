#!/bin/bash
# The storm window in the real program under Xvfb (the xcb platform, as users
# run it), opened from the general menu and driven by keyboard:
#  1. start, with the trace on, on a database whose only item is "first item"
#     in "Agenda: Work", with the mind-management entries shown;
#  2. a right click on the background opens the general menu; "Open random
#     map for collection..." and its first collection, Agenda: a storm of the
#     collection's items opens;
#  3. INS twice adds "storm one" and "storm two" to the map of the tag last
#     loaded, "Agenda: Work";
#  4. the storm's own menu (context-menu key) turns "Color change" and "Focus
#     mode" off; two screenshots a few seconds apart differ: the tags moved;
#  5. F8 shows the grid hint once, F8 again arranges the tags;
#  6. Esc pauses the storm, Esc again closes it: its place is stored;
#  7. the program ends on SIGTERM with 0.
# Arguments: program, helper, screenshot file.
set -euo pipefail
shot="$3"
source "$(dirname "$0")/common.sh"
e2e_begin_traced "$@"

db="$HOME/data/storm.zuk"
"$helper" make-store "$db"
e2e_set_params "$db" - show_toolbar Y lock_interval 0 mind_mgt Y show_tips_on_startup N

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; shot="$4"; world="$5"
title="Bruvo (storm) "
start_traced_program "$db" "$title"
sleep 1

# 2. Help, Quit, Lock, Change database, Change password, Rename, Save as,
#    Export, Import, Synchronize, Open table..., Open tag map..., Open random map...
"$helper" click "$title" 15 300 3 || fail "no click"
"$helper" keys - Down Down Down Down Down Down Down Down Down Down Down Down Down Right Return || fail "no keys"
sleep 2

# 3. Two new items.
for t in "storm one" "storm two"; do
  "$helper" keys - Insert || fail "no keys"
  "$helper" type "Adding item to" "$t" || fail "no insert prompt"
  sleep 1
done

# 4. Insert item, Arrange sorted, Arrange unsorted, Auto mode, Position
#    change, Color change; then Focus mode.
"$helper" keys - Menu Down Down Down Down Down Down Return || fail "no storm menu"
sleep 1
"$helper" keys - Menu Down Down Down Down Down Down Down Return || fail "no storm menu"
sleep 1
"$helper" screenshot "$title" "$world/a.png" || fail "no screenshot"
sleep 4
"$helper" screenshot "$title" "$shot" || fail "no screenshot"
cmp -s "$world/a.png" "$shot" && fail "nothing moved"

# 5. The grid: the hint first, then the arrangement.
"$helper" keys - F8 || fail "no keys"
"$helper" keys "Veltrano Zedozada" Return || fail "no grid hint"
sleep 1
"$helper" keys - F8 || fail "no keys"
sleep 2

# 6. Esc pauses, Esc closes.
"$helper" keys - Escape || fail "no keys"
sleep 1
"$helper" keys - Escape || fail "no keys"
sleep 2

terminate_program
INNER

e2e_road "the road" 150 "$program" "$helper" "$db" "$shot" "$world"
grep -q "f_storm form_load Agenda tags=1\$" <(tr -d '\r' < "$trace") || { echo "FAILED: the storm did not open"; cat "$trace"; exit 1; }
grep -q "f_storm form_unload Agenda tags=3\$" <(tr -d '\r' < "$trace") || { echo "FAILED: the storm did not close with its 3 tags"; cat "$trace"; exit 1; }
items="$("$helper" query "$db" "select item_title from repos where collection='Agenda' and cat='Work' order by item_nr")"
[ "$items" = "$(printf 'first item\nstorm one\nstorm two')" ] || { echo "FAILED: the category holds: $items"; exit 1; }
[ -n "$("$helper" get-param "$db" - "storm_Agenda: _width")" ] || { echo "FAILED: the storm's place was not stored"; exit 1; }
"$helper" integrity "$db" | grep -qx ok || { echo "FAILED: the database fails the integrity check"; exit 1; }
echo "ok"
