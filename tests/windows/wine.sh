#!/usr/bin/env bash
# Runs a 64-bit Windows program under 64-bit Wine in the build's own prefix:
#   wine.sh PREFIX PROGRAM.exe [ARGS...]
# The prefix is made on first use. Wine's own diagnostics are silenced;
# VELMORA_WINEDEBUG overrides that. Exits 77 (skipped) when Wine is missing.
set -u
prefix=$1; shift
wine64=""
for w in /usr/lib/wine/wine64 "$(command -v wine64 2>/dev/null)"; do
  [ -n "$w" ] && [ -x "$w" ] && { wine64=$w; break; }
done
[ -n "$wine64" ] || { echo "wine64 not found (apt-get install wine64): skipped"; exit 77; }
export WINEPREFIX=$prefix WINEARCH=win64
export WINEDEBUG=${VELMORA_WINEDEBUG:--all}
# No Mono or Gecko installers: nothing here needs them.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}mscoree,mshtml=
exec "$wine64" "$@"
