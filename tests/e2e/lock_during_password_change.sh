#!/bin/bash
# The auto-lock of the real program (under Xvfb) comes while the user is
# changing the database password, on a user's collection of about 10,000
# items:
#  1. start on the unprotected file with an auto-lock interval of half a
#     minute (the notice of items past due, then the calendar, come first);
#     "Change database password" gives it the password it's "our" pw (asked
#     twice); the message says it is set;
#  2. "Change database password" again: the current password, then a new one;
#     the question to repeat the new one stays open past the interval;
#  3. the lock asks for the password: the one the database has, not the new
#     one only typed once, unlocks; the repeat question is there again;
#  4. the repeat is answered, the change is done and said;
#  5. "Rename database" asks for the new name; the lock comes while it waits;
#     three wrong passwords end the program with 0;
#  6. the file, under its own name, passes the integrity check with the new
#     password, and the old password no longer opens it.
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin_traced "$@"

db="$HOME/data/locked pw [1].zuk"
"$helper" make-store "$db"
"$helper" user-collection "$db" Agenda 10000
e2e_set_params "$db" - show_toolbar Y lock_interval 30 mind_mgt N show_tips_on_startup N

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; trace="$4"
title="Bruvo (locked pw [1]) "
first='it'"'"'s "our" pw'
new='new one 2'
start_traced_program "$db" "$title"
# The collection has items past due: their notice, then the calendar, which
# Esc closes.
e2e_past_due_notice

change_password() {
  "$helper" click "$title" 300 300 3 || fail "no click"
  "$helper" keys - Down Down Down Down Down Return || fail "no keys"
}

# 1. A password for the unprotected file.
change_password
"$helper" type "Enter new password" "$first" || fail "no question for the new password"
sleep 1
"$helper" type "Repeat new password" "$first" || fail "no question to repeat it"
e2e_answer "Veltrano Zedozada" Return
sleep 1

# 2. Another one; the repeat waits past the auto-lock interval.
change_password
"$helper" type "Enter current password" "$first" || fail "no question for the current password"
sleep 1
"$helper" type "Enter new password" "$new" || fail "no question for the new password"
"$helper" wait-title "Repeat new password" 20 || fail "no question to repeat it"

# 3. The lock, within the interval and some seconds.
"$helper" wait-title "Bruvo - Enter the database password" 60 || fail "no lock"
sleep 1
"$helper" type "Bruvo - Enter the database password" "$first" || fail "could not type at the lock"
sleep 2
if "$helper" wait-title "Bruvo - Enter the database password" 1 >/dev/null 2>&1; then
  fail "the lock did not take the password the database has"
fi

# 4. The repeat question is back.
"$helper" type "Repeat new password" "$new" || fail "the repeat question did not come back"
e2e_answer "Veltrano Zedozada" Return
sleep 1

# 5. "Rename database" waits for a name past the interval; three wrong
#    passwords at the lock end the program.
"$helper" click "$title" 300 300 3 || fail "no click"
"$helper" keys - Down Down Down Down Down Down Return || fail "no keys"
"$helper" wait-title "Renaming the current database" 20 || fail "no question for the new name"
"$helper" wait-title "Bruvo - Enter the database password" 60 || fail "no lock"
for wrong in "$first" "New one 2" "new one"; do
  sleep 1
  "$helper" type "Bruvo - Enter the database password" "$wrong" || fail "could not type at the lock"
  e2e_answer "Veltrano Zedozada" Return
done
ended || fail "the third wrong password did not end the program"
exit_with_program
INNER

e2e_road "the road" 300 "$program" "$helper" "$db" "$trace"
"$helper" integrity "$db" "new one 2" | grep -qx ok || { echo "FAILED: the new password does not open the file"; exit 1; }
if "$helper" integrity "$db" "it's \"our\" pw" >/dev/null 2>&1; then echo "FAILED: the old password still opens it"; exit 1; fi
[ "$(ls "$HOME/data" | grep -c '\.zuk$')" -eq 1 ] || { echo "FAILED: the database was renamed"; ls "$HOME/data"; exit 1; }
echo ok
