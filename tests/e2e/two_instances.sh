#!/bin/bash
# Two instances of the real program under Xvfb (the xcb platform, as users
# run it), each on its own database, in a home, program folder and temporary
# folder whose names hold blanks, quotes and pattern letters:
#  1. both start; each has its own private temporary folder, where files are
#     put as the exports and the viewer put them; the program folder's "tmp"
#     folder is there, empty;
#  2. the second instance ends the normal way (SIGTERM): its own folder goes,
#     the first instance's files all stay;
#  3. the first instance dies (SIGKILL); the second starts and ends again:
#     the folder the dead instance left is gone, and so is "tmp".
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin "$@"
odd="$world/it's \"my\" [1] *? files"
export XDG_DATA_HOME="$odd/data"
mkdir -p "$XDG_DATA_HOME" "$odd/tmp" "$HOME/data"
for name in one two; do
  "$helper" make-store "$HOME/data/$name.zuk"
  e2e_set_params "$HOME/data/$name.zuk" - lock_interval 0 show_tips_on_startup N
done

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; data="$3"
export TMPDIR="$4"  # here only: xvfb-run makes its own files in TMPDIR
private="$TMPDIR/zedozada-$(id -u)"
shared="$XDG_DATA_HOME/zedozada/tmp"

# Starts an instance on a database and waits for its main window; sets $pid.
start() {
  "$program" "$data/$1.zuk" >> "$OUT" 2>&1 &
  pid=$!
  "$helper" wait-title "Bruvo ($1) " 30 || fail "no main window for $1"
}
# The one run folder of process $1 in folder $2.
run_folder() {
  local found=("$2/run-$1-"*)
  [ ${#found[@]} -eq 1 ] && [ -d "${found[0]}" ] || return 1
  printf '%s' "${found[0]}"
}

# 1. Two instances.
start one; first=$pid
start two; second=$pid
first_private="$(run_folder $first "$private")" || fail "no private folder of the first instance"
second_private="$(run_folder $second "$private")" || fail "no private folder of the second instance"
[ -d "$shared" ] && [ -z "$(ls -A "$shared")" ] || fail "the tmp folder is missing or not empty"
mkdir "$first_private/temp"
kept=("$first_private/TMP.ab12Cd.txt" "$first_private/temp/tmp_pic-Q1w2E3 'one'.jpg")
for f in "${kept[@]}"; do echo "filtered items" > "$f"; done
echo "export" > "$second_private/TMP.zz99Yx.txt"

# 2. The second ends: the first instance's files stay.
pid=$second
kill -TERM $second; wait $second || fail "the second instance did not end with 0"
for f in "${kept[@]}"; do [ -f "$f" ] || fail "the end of the other instance removed $f"; done
[ ! -e "$second_private" ] || fail "the second instance left its own folder"

# 3. The first dies; the next start and end clean up after it.
kill -KILL $first; wait $first || true
start two
e2e_end_on_sigterm "the second instance did not end with 0 again"
[ ! -e "$first_private" ] || fail "the dead instance's private folder stayed"
[ ! -e "$shared" ] || fail "the tmp folder stayed after the end"
echo "ok"
INNER

e2e_xvfb 150 "$program" "$helper" "$HOME/data" "$odd/tmp" || { echo "FAILED: two instances"; exit 1; }
