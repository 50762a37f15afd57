#!/bin/bash
# "Rename database" from the general menu, with the real program under Xvfb
# (the xcb platform, as users run it), driven by mouse and keyboard:
#  1. start on a database given on the command line; the main window shows;
#  2. a right click on the background opens the general menu; "Rename
#     database" is chosen with the keyboard; the new name is typed into the
#     question; the program goes on, the main window shows the renamed
#     database; "Quit the program" ends it with 0;
#  3. a start without a command line opens the renamed file without any
#     question; SIGTERM ends it with 0;
#  4. the old name is gone and the renamed file passes the integrity check
#     with its item.
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin "$@"
mkdir -p "$HOME/data"

first="$HOME/data/first.zuk"
renamed="$HOME/data/renamed.zuk"
"$helper" make-store "$first"
e2e_set_params "$first" - show_toolbar Y lock_interval 0 show_tips_on_startup N

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; first="$3"
"$program" "$first" > "$OUT" 2>&1 &
pid=$!

# 1. The first database.
"$helper" wait-title "Bruvo (first) " 30 || fail "no main window on the first database"
sleep 1

# 2. The general menu by a right click; Help, Quit, Lock, Change database,
#    Change database password, Rename database.
"$helper" click "Bruvo (first) " 300 300 3 || fail "no click"
"$helper" keys - Down Down Down Down Down Down Return || fail "no keys"
"$helper" wait-title "Renaming the current database" 30 || fail "no question for the new name"
"$helper" type "Renaming the current database" "renamed.zuk" || fail "could not type the new name"
shown="$("$helper" wait-title "Bruvo (renamed) " 30)" || fail "no main window on the renamed database"
echo "renamed: $shown"
sleep 1
kill -0 $pid 2>/dev/null || fail "the program ended after the rename"
"$helper" click "Bruvo (renamed) " 300 300 3 || fail "no click"
"$helper" keys - Down Down Return || fail "no keys"
ended || fail "the program did not end"
wait $pid || fail "the program did not end with 0"

# 3. The next start opens the renamed file.
"$program" >> "$OUT" 2>&1 &
pid=$!
shown="$("$helper" wait-title "Bruvo (renamed) " 30)" || fail "the next start did not open the renamed database"
echo "next start: $shown"
sleep 1
terminate_program
INNER

e2e_road "the road" 150 "$program" "$helper" "$first"
[ ! -e "$first" ] || { echo "FAILED: the old name is still there"; exit 1; }
"$helper" integrity "$renamed" | grep -qx ok || { echo "FAILED: renamed database"; exit 1; }
"$helper" query "$renamed" "select item_title from repos" | grep -qx "first item" || { echo "FAILED: the item is gone"; exit 1; }
echo "ok"
