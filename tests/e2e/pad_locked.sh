#!/bin/bash
# The pad in the real program under Xvfb while another program holds the
# write lock of its database, a file whose name holds a quote and brackets:
#  1. the general menu's "Pad" opens the pad and a line is typed;
#  2. another program takes the file's write lock;
#  3. Esc asks to save; Yes: once the wait for the lock is over the error is
#     said, and the pad stays open with its text (nothing is lost);
#  4. the other program lets go; Esc asks again; Yes saves and closes;
#  5. the program ends on SIGTERM with 0; the pad row holds the typed line
#     and the file passes the integrity check.
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin "$@"
mkdir -p "$HOME/data"

db="$HOME/data/pad's [lock].zuk"
"$helper" make-store "$db"
e2e_set_params "$db" - show_toolbar Y lock_interval 0 mind_mgt N show_tips_on_startup N

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; world="$4"
title="Bruvo ("
e2e_start_program "$db"

# 1. The pad: the 27th entry of the general menu.
e2e_general_menu 27
sleep 1
"$helper" type "$title" "kept while locked" || fail "no typing"
sleep 0.5

# 2. Another program holds the write lock.
e2e_other_program_locks "$db"

# 3. Esc, Yes: the error, and the pad stays.
"$helper" keys - Escape || fail "no keys"
e2e_answer "Bruvo - Pad" Return
e2e_answer "Veltrano Zedozada" Return
sleep 0.5
e2e_let_go

# 4. Esc again: the question comes again, since the text was not saved.
"$helper" keys - Escape || fail "no keys"
"$helper" wait-title "Bruvo - Pad" 10 || fail "the pad closed without saving its text"
sleep 0.5
"$helper" keys "Bruvo - Pad" Return || fail "no keys"
sleep 1

# 5. The end.
terminate_program
INNER

e2e_road "the pad road" 120 "$program" "$helper" "$db" "$world"
e2e_check_pad "$db" "kept while locked"
echo "ok"
