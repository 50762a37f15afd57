#!/bin/bash
# The real program (under Xvfb) ends on Ctrl+Q while another program holds
# the write lock of its database, a file of a few hundred long items whose
# name holds blanks, quotes and pattern letters:
#  1. another program takes the file's write lock (a transaction under way);
#  2. Ctrl+Q: within a bounded time the program says once, in plain words,
#     that the database is in use by another program and what could not be
#     saved; OK, and the program ends with 0;
#  3. the same with the end asked by the system (SIGTERM, as at a logout):
#     nobody is there to answer, so the trace says it and the program ends
#     with 0 without a message;
#  4. afterwards the file passes the integrity check and holds every item and
#     the remembered place of the main window it held before.
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin_traced "$@"

db="$HOME/data/it's \"our\" [notes] *? 2026.zuk"
"$helper" make-store "$db"
"$helper" add-items "$db" 300 2000
e2e_set_params "$db" - show_toolbar Y lock_interval 0 mind_mgt N show_tips_on_startup N \
  mdiform_left 1500 mdiform_top 750 mdiform_width 12000 mdiform_height 9000
items="$("$helper" query "$db" "select count(*) from repos")"

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; trace="$4"; world="$5"
title="Bruvo ("
start_traced_program "$db" "$title"
wait_trace "start_or_restart finished" || fail "the start did not finish"
sleep 1

# 1. Another program holds the write lock.
e2e_other_program_locks "$db"

# 2. Ctrl+Q: one plain message, then the end.
"$helper" keys "$title" Control+q || fail "no keys"
"$helper" wait-title "Veltrano Zedozada" 20 || fail "no message about the locked database"
sleep 0.5
"$helper" keys "Veltrano Zedozada" Return || fail "no keys"
ended || fail "the program did not end after the message"
status=0; wait $pid || status=$?
e2e_let_go
[ $status -eq 0 ] || fail "the program ended with $status"
echo "program ended"

# 3. The system asks for the end while the lock is held.
start_traced_program "$db" "$title"
sleep 1
e2e_other_program_locks "$db"
kill -TERM $pid
for _ in $(seq 150); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "the program did not end on SIGTERM"
status=0; wait $pid || status=$?
e2e_let_go
[ $status -eq 0 ] || fail "the program ended with $status on SIGTERM"
echo "program ended on SIGTERM"
INNER

e2e_traced_road "the end" 150 "$program" "$helper" "$db" "$trace" "$world"
said="$(tr -d '\r' < "$trace" | grep -c "is in use by another program: the window positions and preferences" || true)"
[ "$said" -eq 2 ] || { echo "FAILED: the lock was told $said times in two ends"; tr -d '\r' < "$trace" | tail -20; exit 1; }
if tr -d '\r' < "$trace" | grep -q "Error 3008"; then echo "FAILED: a bare error number was shown"; exit 1; fi
tr -d '\r' < "$trace" | grep -qF "Database 'it's \"our\" [notes] *? 2026.zuk' is in use" || { echo "FAILED: the message does not name the file"; exit 1; }
[ "$("$helper" integrity "$db")" = "ok" ] || { echo "FAILED: the file is damaged"; exit 1; }
[ "$("$helper" query "$db" "select count(*) from repos")" = "$items" ] || { echo "FAILED: items were lost"; exit 1; }
[ "$("$helper" get-param "$db" - mdiform_left)" = "1500" ] || { echo "FAILED: the stored place changed"; exit 1; }
echo "ok"
