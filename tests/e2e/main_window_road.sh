#!/bin/bash
# The main window's road, with the real program under Xvfb (the xcb
# platform, as users run it), driven by mouse and keyboard:
#  1. start on a database given on the command line; the main window shows
#     with its toolbar (a screenshot is kept as an artifact);
#  2. a right click on the background opens the general menu; "Change
#     database " is chosen with the keyboard; the file dialog takes the path of
#     a second, protected database; its password is typed; the main window
#     shows the second database;
#  3. "Lock the program" hides the main window and asks for the password;
#     the password unlocks it and the main window is back;
#  4. "Quit the program" ends it with 0; both databases pass the integrity
#     check, the main window's place was stored, and the password was written
#     nowhere.
# Arguments: program, helper, screenshot file.
set -euo pipefail
shot="$3"
source "$(dirname "$0")/common.sh"
e2e_begin "$@"
mkdir -p "$HOME/data"

first="$HOME/data/first.zuk"
second="$HOME/data/second.zuk"
password="road2026"
"$helper" make-store "$first"
"$helper" make-store "$second" "$password"
e2e_set_params "$first" - show_toolbar Y back_color 8421440 lock_interval 0
e2e_set_params "$second" "$password" show_toolbar Y back_color 8421440 lock_interval 0

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; first="$3"; second="$4"; password="$5"; shot="$6"
"$program" "$first" > "$OUT" 2>&1 &
pid=$!

# 1. The first database.
"$helper" wait-title "Bruvo (first) " 30 || fail "no main window on the first database"
sleep 1
"$helper" screenshot "Bruvo (first) " "$shot" || fail "no screenshot"
echo "screenshot: $shot"

# 2. The general menu by a right click; Help, Quit, Lock, Change database.
"$helper" click "Bruvo (first) " 800 600 3 || fail "no click"
"$helper" keys - Down Down Down Down Return || fail "no keys"
"$helper" wait-title "Select database file" 30 || fail "no file dialog"
"$helper" type "Select database file" "$second" || fail "could not type the path"
"$helper" wait-title "Bruvo - Enter the database password" 30 || fail "no password window for the second database"
"$helper" type "Bruvo - Enter the database password" "$password" || fail "could not type the password"
shown="$("$helper" wait-title "Bruvo (second) " 30)" || fail "no main window on the second database"
echo "switched: $shown"
sleep 1

# 3. Lock and unlock.
"$helper" click "Bruvo (second) " 800 600 3 || fail "no click"
"$helper" keys - Down Down Down Return || fail "no keys"
"$helper" wait-gone "Bruvo (second) " 20 || fail "the main window stayed shown while locked"
"$helper" wait-title "Bruvo - Enter the database password" 30 || fail "no password window for the lock"
"$helper" type "Bruvo - Enter the database password" "$password" || fail "could not type the password"
"$helper" wait-title "Bruvo (second) " 30 || fail "the main window did not come back after the unlock"
echo "locked and unlocked"
sleep 1

# 4. Quit.
"$helper" click "Bruvo (second) " 800 600 3 || fail "no click"
"$helper" keys - Down Down Return || fail "no keys"
ended || fail "the program did not end"
exit_with_program
INNER

e2e_road "the road" 150 "$program" "$helper" "$first" "$second" "$password" "$shot"
[ -s "$shot" ] || { echo "FAILED: no screenshot"; exit 1; }
"$helper" integrity "$first" | grep -qx ok || { echo "FAILED: first database"; exit 1; }
"$helper" integrity "$second" "$password" | grep -qx ok || { echo "FAILED: second database"; exit 1; }
"$helper" get-param "$second" "$password" mdiform_width | grep -Eq '^[0-9]+$' || { echo "FAILED: the place was not stored"; exit 1; }
if grep -rq "$password" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$world/out.txt" 2>/dev/null; then
  echo "FAILED: the password was written somewhere"; exit 1
fi
echo "ok"
