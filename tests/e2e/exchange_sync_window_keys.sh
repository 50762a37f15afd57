#!/bin/bash
# Esc on the synchronisation window, in the real program under Xvfb, with
# one item that differs between the local and the foreign database
# (overwriting allowed both ways), the window opened from the general menu
# ("Synchronize local database with foreign database"):
#  1. Esc, as the window opened, closes it (and it stores its place);
#  2. opened again, space on "Synchronize": on the first question, Esc
#     answers that question only (Cancel: the run ends); OK to
#     "Synchronization terminated." and the window is still there;
#  3. Esc then closes it;
#  4. the program ends on SIGTERM with 0; neither file changed and both pass
#     the integrity check.
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin_traced "$@"
e2e_meeting_twins
for db in "$a" "$b"; do
  e2e_set_params "$db" - show_toolbar Y lock_interval 0 mind_mgt N show_tips_on_startup N date_last_cleanup 2999/01/01
done
e2e_set_params "$a" - sync_foreign_database "$b" sync_import 0 sync_export 0 sync_overwrite_local 1 sync_overwrite_foreign 1

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"; trace="$4"
title="Bruvo ($(basename "$db" .zuk)) "
question="Synchronizing local and foreign databases"
loads() { grep -c "f_sync form_load end" <(tr -d '\r' < "$trace") || true; }
unloads() { grep -c "f_sync form_unload" <(tr -d '\r' < "$trace") || true; }
# Opens the window from the general menu and waits until it is up.
open_window() {
  local before
  before="$(loads)"
  e2e_general_menu 10
  for _ in $(seq 200); do [ "$(loads)" -gt "$before" ] && break; sleep 0.1; done
  [ "$(loads)" -gt "$before" ] || fail "the synchronisation window did not open"
  sleep 1
}
# Waits up to 10 s until the window has closed the given number of times.
closed() {
  for _ in $(seq 100); do [ "$(unloads)" -ge "$1" ] && return 0; sleep 0.1; done
  return 1
}
start_traced_program "$db" "$title"

# 1. Esc as the window opened.
open_window
"$helper" keys - Escape || fail "no keys"
closed 1 || fail "Esc did not close the synchronisation window"
[ -n "$("$helper" get-param "$db" - f_sync_top)" ] || fail "the window closed without storing its place"

# 2. Esc on a question of a run answers that question only.
open_window
"$helper" keys - space || fail "no keys"
"$helper" wait-title "$question" 20 || fail "no question"
sleep 1
"$helper" keys - Escape || fail "no keys"
"$helper" wait-gone "$question" 10 || fail "Esc did not answer the question"
e2e_answer "Veltrano Zedozada" Return
"$helper" wait-gone "Veltrano Zedozada" 10 || fail "the end of the run stayed"
sleep 2
[ "$(unloads)" -eq 1 ] || fail "Esc on the question closed the synchronisation window too"

# 3. Esc once the run is over closes the window.
"$helper" keys - Escape || fail "no keys"
closed 2 || fail "Esc after the run did not close the synchronisation window"
terminate_program
INNER

e2e_traced_road "the run" 200 "$program" "$helper" "$a" "$trace"
e2e_meeting_twins_kept
echo "ok"
