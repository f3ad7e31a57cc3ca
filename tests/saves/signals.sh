#!/usr/bin/env bash
# SIGTERM, SIGINT and SIGHUP end the program cleanly whatever it is doing:
#  - velmora-run playing: status 0, its closing line printed, the battery RAM
#    file whole;
#  - velmora in a real X display, playing: status 0, the battery RAM written
#    at the end (before the first timed write), the settings file untouched;
#  - velmora with a message box up (the cartridge crashed when Start was
#    pressed): the RAM was written before the box, status 1 (a box reports a
#    failure).
# Each wait has a generous limit; the time from signal to exit is printed.
set -u
run=$1 velmora=$2 cart=$3 py=${4:-python3}
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "SKIP: Xvfb or xdotool missing"; exit 77; }
. "$(dirname "$0")/../support/xvfb.sh"
tmp=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill -9 $pid 2>/dev/null; [ -n "${xvfb:-}" ] && kill $xvfb 2>/dev/null; rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
now_ms() { date +%s%3N; }

whole() {  # whole FILE WHAT: 8 KB, one frame's version of the RAM
  [ -e "$1" ] || fail "$2: no battery RAM file"
  "$py" - "$1" "$2" <<'PY' || exit 1
import sys
data = open(sys.argv[1], 'rb').read()
if len(data) != 8192 or any(data[i] != (data[0] + i) & 0xFF for i in range(256)):
    sys.exit(f"FAIL ({sys.argv[2]}): the battery RAM file is not one whole version")
PY
}
# Waits up to a minute for the process to end; its status in $status.
wait_exit() {
  for _ in $(seq 1200); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
  kill -0 $pid 2>/dev/null && fail "$1: still running a minute after the signal"
  wait $pid; status=$?
  pid=""
}

for sig in TERM INT HUP; do
  dir=$tmp/run-$sig; mkdir -p "$dir"
  "$run" --frames 1000000000 --sram-dir "$dir" --sram-interval 20 "$cart" >"$dir/out" 2>/dev/null &
  pid=$!
  for _ in $(seq 1200); do [ -e "$dir/sram_churn.srm" ] && break; sleep 0.05; done
  [ -e "$dir/sram_churn.srm" ] || fail "velmora-run wrote no battery RAM"
  t0=$(now_ms); kill -$sig $pid; wait_exit "velmora-run SIG$sig"
  echo "velmora-run SIG$sig: ended in $(( $(now_ms) - t0 )) ms, status $status"
  [ $status -eq 0 ] || fail "velmora-run SIG$sig: status $status"
  grep -q "^frames=" "$dir/out" || fail "velmora-run SIG$sig: no closing line"
  whole "$dir/sram_churn.srm" "velmora-run SIG$sig"
done

start_xvfb 800x600x24
windows() { xwininfo -root -children 2>/dev/null | grep '"Velmora'; }
wait_window() {  # wait_window PATTERN: prints the first matching window's id
  for _ in $(seq 1200); do
    kill -0 $pid 2>/dev/null || return 1   # ended before showing it
    id=$(windows | grep -E "$1" | awk '{print $1}' | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}
# velmora DIR: a first run's folders under DIR, no splash, no sound device.
velmora() {
  export XDG_CONFIG_HOME=$1/config XDG_DATA_HOME=$1/data
  mkdir -p "$XDG_CONFIG_HOME/velmora"
  printf '[window]\nsplash = no\n' >"$XDG_CONFIG_HOME/velmora/velmora.ini"
  cp "$XDG_CONFIG_HOME/velmora/velmora.ini" "$1/settings.before"
  SDL_AUDIODRIVER=no_such_driver ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
    "$velmora" "$cart" 2>"$1/err" &
  pid=$!
}

for sig in TERM INT HUP; do
  dir=$tmp/play-$sig; mkdir -p "$dir"
  velmora "$dir"
  wait_window '"Velmora \.13b - [0-9]+ FPS' >/dev/null || fail "SIG$sig: no main window: $(windows) $(cat "$dir/err")"
  t0=$(now_ms); kill -$sig $pid; wait_exit "velmora playing, SIG$sig"
  echo "velmora playing, SIG$sig: ended in $(( $(now_ms) - t0 )) ms, status $status"
  [ $status -eq 0 ] || fail "velmora playing, SIG$sig: status $status: $(cat "$dir/err")"
  whole "$dir/data/velmora/saves/sram_churn.srm" "velmora playing, SIG$sig"
  cmp -s "$dir/settings.before" "$dir/config/velmora/velmora.ini" || fail "SIG$sig: the settings file changed"

  dir=$tmp/box-$sig; mkdir -p "$dir"
  velmora "$dir"
  win=$(wait_window '"Velmora \.13b - [0-9]+ FPS') || fail "SIG$sig: no main window: $(windows) $(cat "$dir/err")"
  xdotool windowfocus --sync "$win" 2>/dev/null
  xdotool keydown Return
  box=$(message_box $pid)
  xdotool keyup Return
  [ -n "$box" ] || fail "SIG$sig: no message box after Start: $(windows)"
  [ -e "$dir/data/velmora/saves/sram_churn.srm" ] ||
    fail "box up, SIG$sig: no battery RAM file before the box: $(xwininfo -root -children | grep Velmora) $(cat "$dir/err")"
  whole "$dir/data/velmora/saves/sram_churn.srm" "box up, SIG$sig (written before the box)"
  t0=$(now_ms); kill -$sig $pid; wait_exit "velmora with a box up, SIG$sig"
  echo "velmora with a box up, SIG$sig: ended in $(( $(now_ms) - t0 )) ms, status $status"
  [ $status -eq 1 ] || fail "box up, SIG$sig: status $status"
  grep -q "Invalid instruction" "$dir/err" || fail "box up, SIG$sig: not the crash's box: $(cat "$dir/err")"
  # The box (which may be a process of its own) went with the program.
  for _ in $(seq 1200); do
    xwininfo -root -children 2>/dev/null | grep -q "^ *$box " || break
    sleep 0.05
  done
  xwininfo -root -children 2>/dev/null | grep -q "^ *$box " && fail "box up, SIG$sig: the box outlived the program"
  cmp -s "$dir/settings.before" "$dir/config/velmora/velmora.ini" || fail "SIG$sig: the settings file changed"
done
echo "ok: every signal ended the program cleanly"
