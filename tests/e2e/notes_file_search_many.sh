#!/bin/bash
# The file search in the real program under Xvfb over a home folder of
# 150,000 files, some with names that are not UTF-8:
#  1. start on a new database; ALT+F3 opens the file search, whose start
#     folder is the home folder;
#  2. Enter in the empty search string lists every file and folder below it;
#  3. the search ends (the program goes idle) within 60 seconds, having used
#     less than 20 seconds of processor time (it took minutes when the list
#     was refilled whole every tenth of a second), and the program is still
#     running; it ends on SIGTERM with 0.
# Arguments: program, helper.
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin "$@"
mkdir -p "$HOME/data"
db="$HOME/data/files.zuk"
"$helper" make-store "$db"
e2e_set_params "$db" - show_toolbar Y lock_interval 0 mind_mgt N show_tips_on_startup N
python3 - "$HOME/docs" <<'PY'
import os, sys
top = sys.argv[1].encode()
for d in range(150):
    folder = os.path.join(top, b"dir%03d" % d)
    os.makedirs(folder)
    for f in range(1000):
        open(os.path.join(folder, b"file %d_%d [x] 50%%.txt" % (d, f)), "w").close()
os.makedirs(os.path.join(top, b"bad\xff\xfe dir"))
open(os.path.join(top, b"bad\xff\xfe dir", b"caf\xe9.txt"), "w").close()
PY

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"
title="Bruvo (files) "
e2e_start_program "$db"
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
ticks=$(getconf CLK_TCK)

"$helper" keys "$title" Alt+F3 || fail "no keys"
sleep 2
before=$(cpu)
"$helper" keys - Return || fail "no keys"
sleep 1
idle=0
for _ in $(seq 120); do
  a=$(cpu); sleep 0.5; b=$(cpu)
  kill -0 $pid 2>/dev/null || fail "the program ended during the search"
  if [ "$a" = "$b" ]; then idle=1; break; fi
done
used=$(( ($(cpu) - before) / ticks ))
echo "file search over 150,000 files: $used s of processor time"
[ $idle = 1 ] || fail "the search was still running after a minute"
[ $used -lt 20 ] || fail "the search used $used s of processor time"
terminate_program
INNER
e2e_xvfb 150 "$program" "$helper" "$db"
