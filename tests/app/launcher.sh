#!/bin/bash
# The launcher and the windowed program it loads: the launcher does not load
# Qt's widgets (the compaction begins before they are loaded), and no
# variable of the program lives in both files (the module's copy would be
# constructed over the launcher's, which already holds the compaction's
# state; see app/program.h).
set -euo pipefail
launcher=$1
module=$2
needed=$(readelf -d "$launcher" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p')
for lib in libQt6Gui libQt6Widgets libX11 libxcb; do
  if grep -q "^$lib" <<<"$needed"; then
    echo "the launcher loads $lib before the compaction begins:"; echo "$needed"; exit 1
  fi
done
# Data defined in both, leaving out the linker's own markers and the
# variables the engine's loader keeps single (inline variables, "u").
data() { nm -D --defined-only "$1" | awk '$2 ~ /^[BDGS]$/ && $3 !~ /^(__bss_start|_edata|_end)$/ {print $3}' | sort -u; }
both=$(comm -12 <(data "$launcher") <(data "$module"))
if [ -n "$both" ]; then
  echo "variables defined in both the launcher and the module:"; c++filt <<<"$both"; exit 1
fi
# Without its module beside it the launcher says so, and ends.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$launcher" "$work/zedozada"
status=0
HOME="$work" XDG_CONFIG_HOME="$work" "$work/zedozada" >"$work/out" 2>&1 || status=$?
if [ "$status" -ne 1 ] || ! grep -q "the program cannot be loaded from $work/" "$work/out"; then
  echo "a launcher without its module: exit $status"; cat "$work/out"; exit 1
fi
echo "launcher and module: separate as they must be"
