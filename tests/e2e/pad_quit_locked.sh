#!/bin/bash
# Quitting the real program under Xvfb while another program holds the write
# lock of its database and the pad holds unsaved text:
#  1. the general menu's "Pad" opens the pad and a line is typed;
#  2. another program takes the file's write lock;
#  3. Ctrl+Q: the pad asks once; Yes: the text cannot be written and that is
#     said, then what the end could not save; no second question comes, the
#     program stays with the pad and its text;
#  4. the other program lets go; Ctrl+Q asks again; Yes saves and the
#     program ends with 0; the pad row holds the typed line and the file
#     passes the integrity check.
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin "$@"
mkdir -p "$HOME/data"

db="$HOME/data/quit's [pad] *?.zuk"
"$helper" make-store "$db"
"$helper" user-collection "$db" Agenda 200
e2e_set_params "$db" - show_toolbar Y lock_interval 0 mind_mgt N show_tips_on_startup N

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; world="$4"
title="Bruvo ("
e2e_start_program "$db"
# The notice of the items due and the calendar it opens.
e2e_answer "Veltrano Zedozada Information Manager" Return
sleep 2
"$helper" keys "$title" Escape || fail "no keys"
sleep 1

# 1. The pad: the 27th entry of the general menu.
e2e_general_menu 27
sleep 1
"$helper" type "$title" "typed before quitting" || fail "no typing"
sleep 0.5

# 2. Another program holds the write lock.
e2e_other_program_locks "$db"

# 3. Ctrl+Q: one question, the error, what the end could not save; no more.
"$helper" keys "$title" Control+q || fail "no keys"
e2e_answer "Bruvo - Pad" Return
e2e_answer "Veltrano Zedozada" Return
e2e_answer "Veltrano Zedozada" Return
sleep 2
if "$helper" wait-title "Bruvo - Pad" 3 > /dev/null; then fail "the pad asked again"; fi
kill -0 $pid 2>/dev/null || fail "the program ended with the text unsaved"
e2e_let_go

# 4. Ctrl+Q again: the question, Yes, the end.
"$helper" keys "$title" Control+q || fail "no keys"
e2e_answer "Bruvo - Pad" Return
ended || fail "the program did not end"
exit_with_program
INNER

e2e_road "the quit with the pad" 150 "$program" "$helper" "$db" "$world"
e2e_check_pad "$db" "typed before quitting"
echo "ok"
