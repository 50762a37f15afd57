#!/bin/bash
# Two programs started on one database, in the real program under Xvfb with a
# window manager (openbox; skipped where it is not installed):
#  1. the database is held by another connection when the second program
#     starts: its question that the database is already open comes up;
#  2. the first program then opens the database and shows its main window,
#     over the whole screen: the question is still the window the user sees
#     in the middle of the screen, and Escape (Cancel) ends the second
#     program;
#  3. the first program ends on SIGTERM with 0.
# Arguments: program, helper.
set -euo pipefail
command -v openbox > /dev/null || { echo "openbox is not installed: skipped"; exit 77; }
source "$(dirname "$0")/common.sh"
e2e_begin "$@"
mkdir -p "$HOME/data"
db="$HOME/data/both's [one].zuk"
"$helper" make-store "$db"
"$helper" add-items "$db" 3000 2000
e2e_set_params "$db" - show_toolbar Y lock_interval 0 mind_mgt N show_tips_on_startup N date_last_cleanup 2999/01/01 \
  sound_path_startup none sound_path_expirations none

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"
question="Veltrano Zedozada Information Manager"
e2e_window_manager
trap 'kill $wm 2>/dev/null' EXIT

# 1. Held elsewhere: the second program asks.
"$helper" hold-lock "$db" 4 > /dev/null &
holder=$!
sleep 0.5
"$program" "$db" >> "$OUT" 2>&1 &
second=$!
"$helper" wait-title "$question" 30 || { pid=$second; fail "no question from the second program"; }
wait $holder

# 2. The first program opens the file; its main window covers the screen.
"$program" "$db" >> "$OUT" 2>&1 &
pid=$!
"$helper" wait-title "Bruvo (both's [one]) " 30 || fail "no main window of the first program"
sleep 2
seen="$("$helper" top-title 640 480)" || fail "nothing seen in the middle of the screen"
[ "$seen" = "$question" ] || { kill -9 $second; fail "the question is behind '$seen'"; }
"$helper" keys "$question" Escape || fail "no keys"
for _ in $(seq 100); do kill -0 $second 2>/dev/null || break; sleep 0.1; done
kill -0 $second 2>/dev/null && { kill -9 $second; fail "Cancel did not end the second program"; }

# 3. The end.
terminate_program
INNER

e2e_xvfb 120 "$program" "$helper" "$db" || { echo "FAILED: in-use question in front"; exit 1; }
