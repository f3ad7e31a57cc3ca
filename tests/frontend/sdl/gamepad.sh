#!/usr/bin/env bash
# Runs the virtual-controller test in a real X display (Xvfb).
#   gamepad.sh TEST_BINARY
set -u
command -v Xvfb >/dev/null && command -v xwininfo >/dev/null || { echo "SKIP: Xvfb missing"; exit 77; }
display=:$(( 500 + RANDOM % 400 ))
Xvfb "$display" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
tmp=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null; rm -rf "$tmp"' EXIT
export DISPLAY=$display XDG_CONFIG_HOME=$tmp SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"   # SDL's libraries keep buffers to the end
for _ in $(seq 100); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
"$1"
