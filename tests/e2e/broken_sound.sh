#!/bin/bash
# A reminder's sound never holds the real program up (under Xvfb, with no
# sound device): the database holds a reminder that fell due a minute ago,
# and the program folder an expired.wav that is, in turn,
#  - broken (4 bytes): it is skipped, and the trace names it;
#  - a whole wave of 90 seconds: nobody can hear it, so the notice does not
#    wait for its end.
# For each:
#  1. start with the trace on: the notice of the due item is shown at once
#     and OK closes it;
#  2. the program still answers: the calendar opens after the notice, the
#     start sound (applause.wav) follows and the start goes on; the trace
#     names the broken sound as skipped, not the start sound;
#  3. the program ends on SIGTERM with 0 (a frozen one would not).
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin_traced "$@"
sound="$XDG_DATA_HOME/zedozada/expired.wav"

# The little-endian bytes of a number, n of them, as printf's escapes.
le() { local v=$1 n=$2 i; for ((i = 0; i < n; i++)); do printf '\\x%02x' $(((v >> (8 * i)) & 255)); done; }
# A whole wave of 90 s: 8 kHz, 8 bits, one channel.
long_wave() {
    local data=$((8000 * 90))
    printf "RIFF$(le $((36 + data)) 4)WAVEfmt $(le 16 4)$(le 1 2)$(le 1 2)$(le 8000 4)$(le 8000 4)$(le 1 2)$(le 8 2)data$(le $data 4)"
    head -c $data /dev/zero | tr '\0' '\200'
}

db="$HOME/data/sound.zuk"
"$helper" make-store "$db"
e2e_set_params "$db" - show_toolbar Y lock_interval 0 mind_mgt N show_tips_on_startup N

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; trace="$4"
title="Bruvo (sound) "
start_traced_program "$db" "$title"

# 1. The notice at once, and OK.
"$helper" wait-title "Veltrano Zedozada" 20 || fail "no notice of the due item"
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

for kind in broken long; do
    if [ $kind = broken ]; then printf 'RIFF' > "$sound"; else long_wave > "$sound"; fi
    rm -f "$trace"
    due="$(date -d '1 minute ago' '+%Y-%m-%d %H:%M:00')"
    "$helper" query "$db" "insert into repos (collection, cat, item_title, item_id, date_expiry) values ('Agenda', 'Work', 'e2e due $kind', '', '$due')" > /dev/null
    e2e_traced_road "the $kind sound" 100 "$program" "$helper" "$db" "$trace"
    if [ $kind = broken ]; then
        tr -d '\r' < "$trace" | grep -q "sound skipped.*expired.wav" || { echo "FAILED: the broken sound is not named in the trace"; exit 1; }
        if tr -d '\r' < "$trace" | grep -q "sound skipped.*applause.wav"; then echo "FAILED: the start sound was skipped too"; exit 1; fi
    fi
done
echo "ok"
