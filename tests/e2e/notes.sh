#!/bin/bash
# The editor, a sticky note and the tree view in the real program under Xvfb,
# driven by keyboard as a user would:
#  1. start on a database whose only item is "first item" in "Agenda: Work";
#  2. the general menu's "Tree view" opens the tree; the keys walk to
#     "first item" (Home, Right, Down, Right, Down) and Ins creates the
#     sibling "e2e item";
#  3. Down selects it and F10 opens it in the editor; a text is typed into its
#     content, F12 saves it and Esc closes the editor;
#  4. the tree's menu (context-menu key) turns it into a sticky note;
#  5. F3 in the tree finds it by title and F2 renames it;
#  6. F6 asks for a text ("work"), the map list shows "Agenda: Work" and
#     Tab to "Open item map" and Space open it as a tag map;
#  7. F4 opens the global search; "written" and Enter open the table of all
#     collections on the rows that hold it (second screenshot);
#  8. the general menu's "Pad" opens the pad; a text is typed and F12 saves it;
#  9. the program ends on SIGTERM with 0; the database holds the renamed
#     item with its content and its sticky-note mark, the note's place, the
#     map filter, the global search's place (it closed after searching) and
#     the pad's text with the line end of its typed Return as CR LF.
# Arguments: program, helper, screenshot file.
set -euo pipefail
shot="$3"
source "$(dirname "$0")/common.sh"
e2e_begin "$@"
mkdir -p "$HOME/data" "$XDG_DATA_HOME/zedozada"

db="$HOME/data/notes.zuk"
"$helper" make-store "$db"
e2e_set_params "$db" - show_toolbar Y lock_interval 0 mind_mgt N show_tips_on_startup N

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; shot="$4"
title="Bruvo (notes) "
e2e_start_program "$db"

# 2. The general menu at the left edge of the background: with the mind
#    management functions off, "Tree view" is its 25th entry.
e2e_general_menu 25
sleep 1
# Agenda, its categories, Work, its items, first item.
"$helper" keys - Home Right Down Right Down || fail "no keys"
sleep 1
"$helper" keys - Insert || fail "no keys"
"$helper" wait-title "Creating new sibling" 10 || fail "no question for the sibling's name"
"$helper" keys "Creating new sibling" Control+a || fail "no keys"
"$helper" type "Creating new sibling" "e2e item" || fail "no typing"
sleep 1

# 3. The new item in the editor: type, save, close.
"$helper" keys - Down F10 || fail "no keys"
sleep 1
"$helper" type "$title" "written in the editor" || fail "no typing"
"$helper" keys - F12 || fail "no keys"
sleep 1
"$helper" keys - Escape || fail "no keys"
sleep 1

# 4. The tree's menu: "Sticky note of current item" is its first shown entry.
"$helper" keys - Menu || fail "no keys"
sleep 1
"$helper" keys - Down Return || fail "no keys"
sleep 1
"$helper" screenshot "$title" "$shot" || fail "no screenshot"

# 5. Back in the tree (the note is closed): find and rename.
"$helper" keys - Escape || fail "no keys"
sleep 1
"$helper" keys - F3 || fail "no keys"
"$helper" wait-title "Find tree item" 10 || fail "no search question"
"$helper" type "Find tree item" "e2e" || fail "no typing"
sleep 1
"$helper" keys - F2 || fail "no keys"
"$helper" wait-title "Renaming element" 10 || fail "no rename question"
"$helper" keys "Renaming element" Control+a || fail "no keys"
"$helper" type "Renaming element" "renamed e2e item" || fail "no typing"
sleep 1

# 6. F6: the map list on "work", then its first entry as a tag map.
"$helper" keys - Escape || fail "no keys"
sleep 1
"$helper" keys - F6 || fail "no keys"
"$helper" wait-title "Find map by string in title" 10 || fail "no question for the map filter"
"$helper" keys "Find map by string in title" Control+a || fail "no keys"
"$helper" type "Find map by string in title" "work" || fail "no typing"
sleep 2
"$helper" keys - Tab Tab Tab space || fail "no keys"
sleep 2

# 7. F4: the global search hands "written" to the table of all collections.
"$helper" keys - F4 || fail "no keys"
sleep 1
"$helper" type "$title" "written" || fail "no typing"
sleep 2
"$helper" screenshot "$title" "${shot%.png}_search.png" || fail "no screenshot"

# 8. The pad: the 27th entry of the general menu.
e2e_general_menu 27
sleep 1
"$helper" type "$title" "kept in the pad" || fail "no typing"
"$helper" keys - F12 || fail "no keys"
sleep 1

# 9. The end.
terminate_program
INNER

e2e_road "the road" 170 "$program" "$helper" "$db" "$shot"
rows="$("$helper" query "$db" "select item_title || '|' || cat || '|' || mark from repos where item_content like 'written in the editor*'")"
echo "$rows"
[ "$rows" = "renamed e2e item|Work|Sticky_Note" ] || {
  echo "FAILED: the item is not as the road left it"
  "$helper" query "$db" "select item_nr, collection, cat, item_title, mark, item_content from repos"
  exit 1
}
nr="$("$helper" query "$db" "select item_nr from repos where item_title='renamed e2e item'")"
[ "$("$helper" get-param "$db" - last_topic_filter)" = "work" ] || { echo "FAILED: F6 did not ask for the map filter"; exit 1; }
"$helper" get-param "$db" - f_global_find_top | grep -q . ||
  { echo "FAILED: the global search did not run and close"; exit 1; }
e2e_check_pad "$db" "kept in the pad"
"$helper" query "$db" "select value from map_params where colcat='$nr' and param='#sticky_note_width'" | grep -q . ||
  { echo "FAILED: the note did not keep its place"; exit 1; }
"$helper" integrity "$db" | grep -qx ok || { echo "FAILED: the database fails the integrity check"; exit 1; }
echo "ok"
