#!/bin/bash
# A logout (SIGTERM) while the real program (under Xvfb) is locked and the pad
# holds text that was never saved, on a protected user's collection of a few
# thousand items whose file name holds a quote and brackets:
#  1. the password opens the file; the general menu's "Pad" opens the pad and
#     a line is typed;
#  2. the auto-lock comes after half a minute and asks for the password;
#  3. SIGTERM, as at a logout: nobody is there to answer, the program ends
#     with 0 within a bounded time;
#  4. the pad row holds the typed line and the file passes the integrity
#     check with its password.
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin "$@"
mkdir -p "$HOME/data"

db="$HOME/data/logout's [lock].zuk"
password="pw 'x'"
"$helper" make-store "$db" "$password"
"$helper" user-collection "$db" Agenda 3000 "$password"
e2e_set_params "$db" "$password" show_toolbar Y lock_interval 30 mind_mgt N show_tips_on_startup N \
  sound_path_startup none sound_path_expirations none

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; password="$4"
title="Bruvo ("
"$program" "$db" >> "$OUT" 2>&1 &
pid=$!
"$helper" type "Bruvo - Enter the database password" "$password" || fail "no password window"
"$helper" wait-title "$title" 30 || fail "no main window"
sleep 2
# A notice of the items due, when there is one, and the calendar it opens.
if "$helper" wait-title "Veltrano Zedozada Information Manager" 3 >/dev/null 2>&1; then
  "$helper" keys "Veltrano Zedozada Information Manager" Return
  sleep 2
  "$helper" keys "$title" Escape || fail "no keys"
  sleep 1
fi

# 1. The pad and a line typed into it.
e2e_general_menu 27
sleep 2
"$helper" type "$title" "typed before the logout" || fail "no typing"
sleep 0.5

# 2. The auto-lock after half a minute without input.
"$helper" wait-title "Bruvo - Enter the database password" 60 || fail "no lock"
sleep 1

# 3. The logout.
kill -TERM $pid
ended || fail "the program did not end at the logout"
exit_with_program
INNER

e2e_road "the logout while locked" 200 "$program" "$helper" "$db" "$password"
e2e_check_pad "$db" "typed before the logout" "$password"
echo "ok"
