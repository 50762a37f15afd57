#!/bin/bash
# The table view in the real program under Xvfb (the xcb platform, as users
# run it), driven by mouse and keyboard:
#  1. start, with the trace on, on a database whose only item is "first item"
#     in "Agenda: Work";
#  2. the general menu opens the collection map of Agenda ("Open tag map for
#     collection..."), and Enter opens its category map "Agenda: Work";
#  3. the general menu's "Open table for collection..." opens the table of
#     Agenda; then its hot key CTRL+A opens it again;
#  4. F3 asks for a search text: "first" filters the grid;
#  5. Insert starts a new item; its title "second item" and Enter save it;
#  6. F2 edits it; " edited" and Enter save the change; Esc closes the table
#     and a screenshot of the main window with the tag map, refreshed with the
#     saved item, is kept as an artifact;
#  7. the table again: a text typed into a grid cell is stored, the last row
#     dragged (Shift) onto the row above takes its place, and Enter runs its
#     web address through the desktop's opener (a recording stand-in);
#  8. the program ends on SIGTERM with 0. The database holds the items in
#     "Agenda: Work", and the trace shows the category map and both tables
#     loaded and the new item saved while the map was open (the screenshot
#     shows its tag).
# Arguments: program, helper, screenshot file.
set -euo pipefail
shot="$3"
source "$(dirname "$0")/common.sh"
e2e_begin_traced "$@"

db="$HOME/data/table.zuk"
"$helper" make-store "$db"
e2e_set_params "$db" - show_toolbar Y lock_interval 0 mind_mgt N cat01_open_as_table -1 show_tips_on_startup N

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; shot="$4"
title="Bruvo (table) "
start_traced_program "$db" "$title"
sleep 1
menu() { "$helper" click "$title" 15 300 3 || fail "no click"; }

# 2. Open tag map for collection... > Agenda, then its category.
menu
"$helper" keys - Down Down Down Down Down Down Down Down Down Down Down Down Right Return || fail "no keys"
sleep 1
"$helper" keys - Return || fail "no keys"
sleep 1

# 3. Open table for collection... > Agenda; then the hot key CTRL+A.
menu
"$helper" keys - Down Down Down Down Down Down Down Down Down Down Down Right Return || fail "no keys"
sleep 1
"$helper" keys "$title" Control+a || fail "no hot key"
sleep 1

# 4. Find: "first".
"$helper" keys "$title" F3 || fail "no F3"
"$helper" wait-title "Find records" 20 || fail "no search question"
"$helper" type "Find records" "first" || fail "could not type the search"
sleep 1

# 5. A new item.
"$helper" keys "$title" Insert || fail "no Insert"
sleep 1
"$helper" type "$title" "second item" || fail "could not type the title"
sleep 1

# 6. Edit it.
"$helper" keys "$title" F2 || fail "no F2"
sleep 1
"$helper" type "$title" " edited" || fail "could not type the change"
sleep 1
# Esc closes the table: the category map behind it shows the saved item.
"$helper" keys "$title" Escape || fail "no Esc"
sleep 1
"$helper" screenshot "$title" "$shot" || fail "no screenshot"
echo "screenshot: $shot"

# 7. In the grid: a web page is added meanwhile (last in its category); the
# hot key opens the table again; typing into the current title cell (the
# typed text replaces it) and Ctrl+Enter store the change without running; Ctrl+End goes to the web page, a Shift drag
# puts it onto the row above; Enter runs its address through the desktop's
# opener (a recording stand-in on the PATH).
"$helper" query "$db" "insert into repos (collection, cat, item_title, item_content, seq) values ('Agenda', 'Work', 'web page', 'https://example.org/e2e-table', '999')" \
  || fail "could not add the web page"
"$helper" keys "$title" Control+a || fail "no hot key"
sleep 2
"$helper" keys "$title" r e n a m e d Control+Return || fail "could not type into the cell"
sleep 1
"$helper" keys "$title" Control+End || fail "no Ctrl+End"
sleep 1
row="$("$helper" find-color "$title" 48 140 198)" || fail "no current row found"
set -- $row
x=$(( $1 + $3 / 2 )); y=$(( $2 + $4 / 2 )); up=$(( $2 + $4 / 2 - $4 ))
E2E_DRAG_WITH_SHIFT=1 "$helper" drag "$title" $x $y $x $up || fail "no drag"
sleep 1
"$helper" keys "$title" Return || fail "no Enter"
sleep 2
"$helper" keys "$title" Escape || fail "no Esc"
sleep 1

# 8. The end.
terminate_program
INNER

# The desktop's opener: a stand-in that writes down what it was given.
mkdir -p "$world/bin"
cat > "$world/bin/xdg-open" <<OPENER
#!/bin/bash
echo "\$*" >> "$world/opened.txt"
OPENER
chmod +x "$world/bin/xdg-open"
export PATH="$world/bin:$PATH"

e2e_road "the road" 150 "$program" "$helper" "$db" "$shot"
[ -s "$shot" ] || { echo "FAILED: no screenshot"; exit 1; }
trace="$(tr -d '\r' < "$XDG_DATA_HOME/zedozada/trace.txt")"
expect() { grep -q -- "$1" <<< "$trace" || { echo "FAILED: $2"; echo "$trace"; exit 1; }; }
expect 'f_tagmap form_load vl_colcat=Agenda: Work$' "the category map did not load"
[ "$(grep -c 'f_gentabx form_load slot=1$' <<< "$trace")" -eq 3 ] || { echo "FAILED: the table did not open three times (menu, hot key, hot key)"; echo "$trace"; exit 1; }
expect 'f_gentabx saved item_nr=2$' "the new item was not saved"
rows="$("$helper" query "$db" "select collection, cat, item_title from repos where item_nr <= 2 order by item_nr")"
echo "$rows"
# The text typed into the grid replaced the current cell of the first row.
grep -q "renamed" <<< "$rows" || { echo "FAILED: the text typed into a grid cell was not stored"; exit 1; }
grep -q "^Agenda|.*|second item edited$" <<< "$rows" || { echo "FAILED: the items are not as typed"; exit 1; }
order="$("$helper" query "$db" "select item_title from repos order by seq, item_title")"
echo "$order"
[ "$(sed -n 2p <<< "$order")" = "web page" ] || { echo "FAILED: the dragged row is not before its target"; exit 1; }
grep -qx "https://example.org/e2e-table" "$world/opened.txt" 2>/dev/null || { echo "FAILED: the web address did not reach the desktop's opener"; cat "$world/opened.txt" 2>/dev/null; exit 1; }
"$helper" integrity "$db" | grep -qx ok || { echo "FAILED: the database fails the integrity check"; exit 1; }
echo "ok"
