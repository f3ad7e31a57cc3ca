#!/usr/bin/env bash
# Runs a Windows program under Wine in the build's own prefix:
#   wine.sh PREFIX PROGRAM.exe [ARGS...]
# The prefix is made on first use. Wine's own diagnostics are silenced;
# VELMORA_WINEDEBUG overrides that. Exits 77 (skipped) when Wine is missing.
set -u
prefix=$1; shift
command -v wine >/dev/null || { echo "wine not found: skipped"; exit 77; }
export WINEPREFIX=$prefix
export WINEDEBUG=${VELMORA_WINEDEBUG:--all}
# No Mono or Gecko installers: nothing here needs them.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}mscoree,mshtml=
exec wine "$@"
