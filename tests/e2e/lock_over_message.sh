#!/bin/bash
# The auto-lock while a message waits for its answer, in the real program
# under Xvfb, on a protected database with an auto-lock interval of 30 s:
#  1. the password opens the file; the general menu's Help > "Customer
#     service and technical support" shows its message, left unanswered;
#  2. the auto-lock comes; the user takes 20 s to type the password at the
#     keyboard: the program is unlocked, the message is back;
#  3. without input, no lock comes within the next 20 s: the idle count
#     started again at 0 at the unlock. It comes once the interval has
#     passed;
#  4. the program ends on SIGTERM with 0 and the file passes its check.
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin "$@"
mkdir -p "$HOME/data"

db="$HOME/data/lock's [message].zuk"
password="pw 'm'"
"$helper" make-store "$db" "$password"
e2e_set_params "$db" "$password" show_toolbar Y lock_interval 30 mind_mgt N show_tips_on_startup N \
  sound_path_startup none sound_path_expirations none

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; password="$4"
title="Bruvo ("
lock="Bruvo - Enter the database password"
message="Customer service and technical support"
"$program" "$db" >> "$OUT" 2>&1 &
pid=$!
"$helper" type "$lock" "$password" || fail "no password window"
"$helper" wait-title "$title" 30 || fail "no main window"
sleep 1

# 1. The message, left unanswered.
"$helper" click "$title" 15 300 3 || fail "no click"
"$helper" keys - Down Right Down Down Down Down Return || fail "no keys"
"$helper" wait-title "$message" 20 || fail "no message"

# 2. The auto-lock, and the unlock 20 s later.
"$helper" wait-title "$lock" 60 || fail "no lock"
sleep 20
"$helper" type "$lock" "$password" || fail "no password typed"
"$helper" wait-gone "$lock" 20 || fail "the lock window stayed"
"$helper" wait-title "$message" 20 || fail "the message did not come back"
echo "unlocked"

# 3. No lock before the interval has passed again; then it comes.
if "$helper" wait-title "$lock" 20 > /dev/null 2>&1; then
  fail "locked again without input less than 30 s after the unlock"
fi
"$helper" wait-title "$lock" 60 || fail "no lock after the interval"
echo "locked again after the interval"

# 4. The end.
terminate_program
INNER

e2e_road "the lock over a message" 300 "$program" "$helper" "$db" "$password"
[ "$("$helper" integrity "$db" "$password")" = "ok" ] || { echo "FAILED: the file is damaged"; exit 1; }
echo "ok"
