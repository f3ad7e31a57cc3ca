#!/usr/bin/env bash
# Start-up time as a player sees it: from launching velmora under Xvfb (no
# sound device) to the first game frame, which is when the main window's
# title first shows a frame rate. Three runs with splash = no, three with
# the splash.
#   bench/startup_time.sh VELMORA [IMAGE] [RUNS]
set -u
velmora=$1; image=${2:-}; runs=${3:-3}
command -v Xvfb >/dev/null && command -v xwininfo >/dev/null || { echo "SKIP: Xvfb or xwininfo missing"; exit 77; }
. "$(dirname "$0")/../tests/support/xvfb.sh"
start_xvfb 1280x1024x24
tmp=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; kill $xvfb 2>/dev/null; rm -rf "$tmp"' EXIT

for splash in no yes; do
  printf '[window]\nsplash = %s\n' "$splash" > "$tmp/velmora.ini"
  times=()
  for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    SDL_AUDIODRIVER=no_such_driver "$velmora" --config "$tmp/velmora.ini" $image 2>/dev/null &
    pid=$!
    end=""
    for _ in $(seq 3000); do
      if xwininfo -root -children 2>/dev/null | grep -q '"Velmora \.13b - [0-9]* FPS'; then end=$(date +%s%N); break; fi
      sleep 0.005
    done
    kill $pid 2>/dev/null; wait $pid 2>/dev/null; pid=""
    [ -n "$end" ] || { echo "FAIL: no first frame within the limit (splash = $splash)"; exit 1; }
    times+=("$(( (end - start) / 1000000 ))")
  done
  echo "splash=$splash first frame ms: ${times[*]}"
done
