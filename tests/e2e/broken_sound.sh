#!/bin/bash
# A broken sound never freezes the real program (under Xvfb): the program
# folder holds a 4-byte expired.wav and the database a reminder that fell due
# a minute ago.
#  1. start with the trace on: the notice of the due item is shown and OK
#     closes it;
#  2. the program still answers: the calendar opens after the notice, the
#     start sound (applause.wav) follows and the start goes on; the trace
#     names the broken sound as skipped, not the start sound;
#  3. the program ends on SIGTERM with 0 (a frozen one would not).
# Arguments: program, helper.
set -euo pipefail
program="$1"
helper="$2"
source "$(dirname "$0")/common.sh"
e2e_world
mkdir -p "$HOME/data" "$XDG_DATA_HOME/zedozada"
touch "$XDG_DATA_HOME/zedozada/trace.flg"
printf 'RIFF' > "$XDG_DATA_HOME/zedozada/expired.wav"
trace="$XDG_DATA_HOME/zedozada/trace.txt"
# No sound device is touched.
export PULSE_SERVER="unix:$world/no-sound-server"

db="$HOME/data/sound.zuk"
"$helper" make-store "$db"
due="$(date -d '1 minute ago' '+%Y-%m-%d %H:%M:00')"
"$helper" query "$db" "insert into repos (collection, cat, item_title, item_id, date_expiry) values ('Agenda', 'Work', 'e2e due', '', '$due')" > /dev/null
e2e_set_params "$db" - show_toolbar Y lock_interval 0 mind_mgt N show_tips_on_startup N

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; trace="$4"
title="Bruvo (sound) "
start_traced_program "$db" "$title"

# 1. The notice, and OK.
"$helper" wait-title "Veltrano Zedozada" 30 || fail "no notice of the due item"
"$helper" keys "Veltrano Zedozada" Return || fail "no keys"
"$helper" wait-gone "Veltrano Zedozada" 10 || fail "OK did not close the notice"

# 2. The program answers.
wait_trace "Check_expired_items calling Open_calendar" || fail "the calendar did not open after the notice"
wait_trace "start_or_restart finished" || fail "the start did not go on after the notice"
wait_trace "calendar form_load end" || fail "the calendar did not open"
sleep 1
"$helper" keys "$title" Control+F3 || fail "no keys"
sleep 1
kill -0 $pid 2>/dev/null || fail "the program ended"

# 3. The end.
terminate_program
INNER

status=0
e2e_xvfb 150 "$program" "$helper" "$db" "$trace" || status=$?
[ $status -eq 0 ] || { echo "FAILED: the road (status $status)"; tr -d '\r' < "$trace" | tail -20; exit 1; }
tr -d '\r' < "$trace" | grep -q "sound skipped.*expired.wav" || { echo "FAILED: the broken sound is not named in the trace"; exit 1; }
if tr -d '\r' < "$trace" | grep -q "sound skipped.*applause.wav"; then echo "FAILED: the start sound was skipped too"; exit 1; fi
echo "ok"
