#!/bin/bash
# The real program under Xvfb with a damaged tips file (lang.db of zero bytes)
# and a damaged help contents page (help/index.html holding another program's
# bytes) in its program folder: the program starts, says once that the tips
# file cannot be read, shows the main window and ends normally; both files are
# left as they were (never replaced by the start's copying of resources).
set -euo pipefail
source "$(dirname "$0")/common.sh"
e2e_begin "$@"

prog="$XDG_DATA_HOME/zedozada"
mkdir -p "$prog/help"
: > "$prog/lang.db"
printf '\x89PNG\r\n\x1a\n\0\0\0\rIHDR not a help page' > "$prog/help/index.html"
cp "$prog/help/index.html" "$world/index.before"

e2e_inner_script <<'INNER'
program="$1"; helper="$2"; db="$3"
"$program" "$db" >> "$OUT" 2>&1 &
pid=$!
"$helper" wait-title "Veltrano Zedozada" 30 || fail "no message about the tips file"
"$helper" keys "Veltrano Zedozada" Return || fail "no keys"
"$helper" wait-title "Bruvo (Veltrano) " 30 || fail "no main window"
sleep 1
if "$helper" wait-title "Veltrano Zedozada" 2 >/dev/null; then fail "a second message"; fi
terminate_program
INNER

e2e_xvfb 90 "$program" "$helper" "$HOME/Veltrano Data/Veltrano.zuk" || { echo "FAILED: start with damaged texts"; exit 1; }
[ -f "$prog/lang.db" ] && [ ! -s "$prog/lang.db" ] || { echo "the damaged tips file was replaced"; exit 1; }
cmp -s "$prog/help/index.html" "$world/index.before" || { echo "the damaged help page was replaced"; exit 1; }
[ -f "$prog/help/topic-2.html" ] || { echo "the missing help pages were not copied"; exit 1; }
echo "ok"
