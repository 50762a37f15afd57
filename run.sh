#!/bin/bash
# Installs what is missing, builds, and starts the program.
# Extra arguments go to the program (a database path, optionally "|map name").
set -euo pipefail
cd "$(dirname "$0")"
source tools/deps.sh
zedozada_install_deps
zedozada_build build -DZEDOZADA_BUILD_TESTS=OFF -DZEDOZADA_BUILD_BENCH=OFF
# The first run opens the empty starter database that the program makes in
# "~/Veltrano Data"; later runs open the database used last.
if [ $# -eq 0 ]; then
  conf="${XDG_CONFIG_HOME:-$HOME/.config}/zedozada/zedozada.conf"
  if ! grep -qi '^last_db_file=.' "$conf" 2>/dev/null; then
    set -- "$HOME/Veltrano Data/Veltrano.zuk"
  fi
fi
exec ./build/app/zedozada "$@"
