#!/bin/bash
# A storm over a large collection in the real program under Xvfb:
#  1. a database whose Agenda holds 100,000 items with long contents (a few
#     kilobytes each, on the engine's overflow pages);
#  2. the general menu's "Open random map for collection...", Agenda: the
#     message about the 100 tags, then the storm;
#  3. only the rows of the tags shown are read: the program reads less than a
#     tenth of the database's bytes to show the storm, and holds little more
#     memory than before it opened;
#  4. the program ends on SIGTERM with 0.
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin_traced "$@"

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
read_before="$(awk '/^rchar:/ {print $2}' "/proc/$pid/io")"
"$helper" keys - $(printf 'Down %.0s' $(seq 13)) Right Return || fail "no keys"
"$helper" wait-title "Veltrano Zedozada" 20 || fail "no message about the tags"
"$helper" keys "Veltrano Zedozada" Return || fail "no keys"
wait_trace "f_storm form_load Agenda tags=100\$" || fail "no storm of 100 tags"
read=$(($(awk '/^rchar:/ {print $2}' "/proc/$pid/io") - read_before))

# 3. Few bytes read, little memory taken (neither depends on how busy the
# machine is): reading every row of the collection read the whole file.
size="$(stat -c %s "$db")"
after="$(awk '/VmRSS/ {print $2}' /proc/$pid/status)"
echo "read: $read bytes of a file of $size; memory: ${before} kB before, ${after} kB with the storm"
[ "$read" -lt $((size / 10)) ] || fail "the storm read $read bytes of a file of $size"
[ "$after" -lt $((before + 60000)) ] || fail "the storm took the program from ${before} kB to ${after} kB"
terminate_program
INNER

e2e_road "the road" 240 "$program" "$helper" "$db" "$trace"
"$helper" integrity "$db" | grep -qx ok || { echo "FAILED: the database fails the integrity check"; exit 1; }
echo "ok"
