#!/bin/bash
# A storm over a large collection in the real program under Xvfb:
#  1. a database whose Agenda holds 100,000 items with long contents (a few
#     kilobytes each, on the engine's overflow pages);
#  2. the general menu's "Open random map for collection...", Agenda: the
#     message about the 100 tags, then the storm;
#  3. the storm shows within a few seconds and the program holds little more
#     memory than before it opened: only the rows of the tags shown are read;
#  4. the program ends on SIGTERM with 0.
# Arguments: program, helper.
set -euo pipefail
program="$1"
helper="$2"
source "$(dirname "$0")/common.sh"
e2e_traced_world

db="$HOME/data/many.zuk"
"$helper" make-store "$db"
"$helper" user-collection "$db" Agenda 100000
"$helper" query "$db" "update repos set date_expiry = null, date_remind = null" > /dev/null
e2e_set_params "$db" - show_toolbar Y lock_interval 0 mind_mgt Y show_tips_on_startup N

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; trace="$4"
title="Bruvo (many) "
start_traced_program "$db" "$title"
sleep 2
before="$(awk '/VmRSS/ {print $2}' /proc/$pid/status)"

# 2. "Open random map for collection...", its first collection, Agenda.
"$helper" click "$title" 15 300 3 || fail "no click"
"$helper" keys - $(printf 'Down %.0s' $(seq 13)) Right Return || fail "no keys"
start=$(date +%s%N)
"$helper" wait-title "Veltrano Zedozada" 20 || fail "no message about the tags"
"$helper" keys "Veltrano Zedozada" Return || fail "no keys"
wait_trace "f_storm form_load Agenda tags=100\$" || fail "no storm of 100 tags"
took=$((($(date +%s%N) - start) / 1000000))
echo "the storm took ${took} ms"

# 3. Quick, and small.
after="$(awk '/VmRSS/ {print $2}' /proc/$pid/status)"
echo "memory: ${before} kB before, ${after} kB with the storm"
[ "$took" -lt 2500 ] || fail "the storm took ${took} ms to show"
[ "$after" -lt $((before + 60000)) ] || fail "the storm took the program from ${before} kB to ${after} kB"
terminate_program
INNER

status=0
e2e_xvfb 240 "$program" "$helper" "$db" "$trace" || status=$?
[ $status -eq 0 ] || { echo "FAILED: the road (status $status)"; exit 1; }
"$helper" integrity "$db" | grep -qx ok || { echo "FAILED: the database fails the integrity check"; exit 1; }
echo "ok"
