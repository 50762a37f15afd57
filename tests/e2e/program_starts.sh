#!/bin/bash
# The real program starts on a fresh home under Xvfb, sets up its program
# folder and the starter database, runs its start-up and exits cleanly.
set -euo pipefail
program="$1"
world="$(mktemp -d)"
trap 'rm -rf "$world"' EXIT
export HOME="$world/home" XDG_CONFIG_HOME="$world/config" XDG_DATA_HOME="$world/data"
unset ZEDOZADA_HOME QT_QPA_PLATFORM
mkdir -p "$HOME" "$XDG_DATA_HOME"
set +e
timeout 60 xvfb-run -a -s "-screen 0 1280x1024x24" "$program" > "$world/out.txt" 2>&1
status=$?
set -e
cat "$world/out.txt"
if [ $status -ne 0 ]; then echo "program exited with $status"; exit 1; fi
grep -q "start_or_restart" "$world/out.txt" || { echo "start-up did not reach the database start"; exit 1; }
[ -d "$XDG_DATA_HOME/zedozada/tmp" ] || { echo "no tmp folder in the program folder"; exit 1; }
[ -f "$XDG_DATA_HOME/zedozada/applause.wav" ] || { echo "resources were not copied"; exit 1; }
[ -f "$HOME/Veltrano Data/Veltrano.zuk" ] || { echo "no starter database"; exit 1; }
echo "ok"
