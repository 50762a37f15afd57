#!/bin/bash
# Installs what is missing, builds, and starts the program.
# Extra arguments go to the program (a database path, optionally "|map name").
set -euo pipefail
cd "$(dirname "$0")"
source tools/deps.sh
zedozada_install_deps
zedozada_build build -DZEDOZADA_BUILD_TESTS=OFF -DZEDOZADA_BUILD_BENCH=OFF
exec ./build/app/zedozada "$@"
