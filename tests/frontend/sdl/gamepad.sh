#!/usr/bin/env bash
# Runs a test program on the SDL backend (the virtual controllers, SDL's
# window events) in a real X display (Xvfb), with scratch settings and data
# folders.
#   gamepad.sh TEST_BINARY
set -u
command -v Xvfb >/dev/null && command -v xwininfo >/dev/null || { echo "SKIP: Xvfb missing"; exit 77; }
. "$(dirname "$0")/../../support/xvfb.sh"
start_xvfb 800x600x24
tmp=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null; rm -rf "$tmp"' EXIT
export XDG_CONFIG_HOME=$tmp XDG_DATA_HOME=$tmp SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"   # SDL's libraries keep buffers to the end
"$1"
