#!/bin/bash
# Tag maps in the real program under Xvfb (the xcb platform, as users run it),
# opened from the general menu by mouse and keyboard:
#  1. start, with the trace on, on a database whose only item is "first item"
#     in "Agenda: Work";
#  2. a right click on the background opens the general menu; "Open top map
#     (ALT+0)" is chosen with the keyboard: the top map opens;
#  3. the general menu again: "Open tag map for collection..." and its first
#     collection, Agenda: the collection map opens with its category Work;
#  4. Enter in the collection map opens its current tag: the category map
#     "Agenda: Work"; a screenshot of it is kept as an artifact;
#  5. INS adds "second item" after the current tag, F2 renames it to
#     "renamed item", a mouse drag moves "first item" (the grey tag: the
#     current one is highlighted) onto the tag below it, END and DEL
#     (answered Yes) delete the last tag, "first item", and CTRL+UP goes back
#     to the parent map "Agenda";
#  6. the program ends on SIGTERM with 0, closing the maps the normal way:
#     each stored its place under its map name, the trace shows the maps
#     loaded, and the category holds only "renamed item".
# Arguments: program, helper, screenshot file.
set -euo pipefail
shot="$3"
source "$(dirname "$0")/common.sh"
e2e_begin_traced "$@"

db="$HOME/data/maps.zuk"
"$helper" make-store "$db"
# The categories of Agenda open as tag maps (cat01_open_as_table non-zero).
e2e_set_params "$db" - show_toolbar Y lock_interval 0 mind_mgt N cat01_open_as_table -1 show_tips_on_startup N

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; shot="$4"
title="Bruvo (maps) "
# The trace is on: start-up says so first.
start_traced_program "$db" "$title"
sleep 1

# The general menu pops up at the left edge of the background, where no map
# stands (maps open near the middle of the main window).
menu() { "$helper" click "$title" 15 300 3 || fail "no click"; }

# 2. Help, Quit, Lock, Change database, Change password, Rename, Save as,
#    Export, Import, Synchronize, Open table..., Open tag map..., Open top map.
menu
"$helper" keys - Down Down Down Down Down Down Down Down Down Down Down Down Down Return || fail "no keys"
sleep 1

# 3. Open tag map for collection... > Agenda.
menu
"$helper" keys - Down Down Down Down Down Down Down Down Down Down Down Down Right Return || fail "no keys"
sleep 1

# 4. The collection map has the keyboard: Enter opens its category.
"$helper" keys - Return || fail "no keys"
sleep 1
"$helper" screenshot "$title" "$shot" || fail "no screenshot"
echo "screenshot: $shot"

# 5. Editing the category map from the keyboard.
"$helper" keys - Insert || fail "no keys"
"$helper" type "Adding item to map" "second item" || fail "no insert prompt"
sleep 1
"$helper" keys - F2 || fail "no keys"
"$helper" keys "Change item title" Control+a || fail "no rename prompt"
"$helper" type "Change item title" "renamed item" || fail "no rename prompt"
sleep 1
box="$("$helper" find-color "$title" 192 192 192)" || fail "no grey tag to move"
set -- $box
x=$(( $1 + $3 / 2 )); y=$(( $2 + $4 / 2 ))
"$helper" drag "$title" $x $y $x $(( y + $4 + 1 )) || fail "no drag"
sleep 1
"$helper" keys - End Delete || fail "no keys"
# The question "Do you really want to remove item ..." has No as its default.
"$helper" keys "Veltrano Zedozada" Tab Return || fail "no delete question"
sleep 1
"$helper" keys - Control+Up || fail "no keys"
sleep 1

# 6. The end.
terminate_program
INNER

e2e_road "the road" 150 "$program" "$helper" "$db" "$shot"
[ -s "$shot" ] || { echo "FAILED: no screenshot"; exit 1; }
for map in "Top map" "Agenda" "Agenda: Work"; do
  grep -q "f_tagmap form_load vl_colcat=$map\$" <(tr -d '\r' < "$trace") || { echo "FAILED: the map \"$map\" did not load"; cat "$trace"; exit 1; }
done
# The collection map loaded twice: from the menu and back from its category.
[ "$(tr -d '\r' < "$trace" | grep -c "f_tagmap form_load vl_colcat=Agenda\$")" -ge 2 ] || { echo "FAILED: no way back to the parent map"; cat "$trace"; exit 1; }
items="$("$helper" query "$db" "select item_title from repos where collection='Agenda' and cat='Work' order by seq")"
[ "$items" = "renamed item" ] || { echo "FAILED: the category holds: $items"; exit 1; }
"$helper" integrity "$db" | grep -qx ok || { echo "FAILED: the database fails the integrity check"; exit 1; }
echo "ok"
