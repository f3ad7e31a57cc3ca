#!/usr/bin/env bash
# Runs a 64-bit Windows program under 64-bit Wine:
#   wine.sh PREFIX PROGRAM.exe [ARGS...]
# With VELMORA_WINE_BASE set (a prefix made once by the tests' fixture) and
# PREFIX absent, PREFIX starts as a copy of it: each test gets a Wine of its
# own (its own server, desktop and display) without making a prefix anew.
# Wine's own diagnostics are silenced; VELMORA_WINEDEBUG overrides that.
# Exits 77 (skipped) when Wine is missing.
set -u
prefix=$1; shift
wine64=""
for w in /usr/lib/wine/wine64 "$(command -v wine64 2>/dev/null)"; do
  [ -n "$w" ] && [ -x "$w" ] && { wine64=$w; break; }
done
[ -n "$wine64" ] || { echo "wine64 not found (apt-get install wine64): skipped"; exit 77; }
base=${VELMORA_WINE_BASE:-}
if [ -n "$base" ] && [ "$base" != "$prefix" ] && [ ! -d "$prefix" ]; then
  [ -f "$base/system.reg" ] || { echo "no Wine prefix at $base"; exit 1; }
  # Files shared by hard links, the registry (rewritten by Wine) copied.
  cp -al "$base" "$prefix.tmp" && rm -f "$prefix.tmp"/*.reg && cp "$base"/*.reg "$prefix.tmp"/ &&
    mv "$prefix.tmp" "$prefix" || { echo "cannot copy the Wine prefix"; exit 1; }
fi
export WINEPREFIX=$prefix WINEARCH=win64
export WINEDEBUG=${VELMORA_WINEDEBUG:--all}
# No Mono or Gecko installers: nothing here needs them.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}mscoree,mshtml=
exec "$wine64" "$@"
