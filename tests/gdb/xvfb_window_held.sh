#!/usr/bin/env bash
# velmora --gdb in a real X display: the window comes up and answers the
# keyboard while the machine waits for GDB (Escape ends the program), and a
# client that lets the machine go and stops it with Ctrl-C gets its stop
# replies while the window stays live.
#   xvfb_window_held.sh VELMORA CART.bin
set -u
velmora=$1; cart=$2
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "SKIP: Xvfb or xdotool missing"; exit 77; }
. "$(dirname "$0")/../support/xvfb.sh"
start_xvfb 800x600x24
tmp=$(mktemp -d)
export XDG_CONFIG_HOME=$tmp
pid=""; client=""
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; [ -n "$client" ] && kill $client 2>/dev/null; kill $xvfb 2>/dev/null; rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
# The main window once the splash (640 x 439) has gone: the main loop runs.
main_window() {
  for _ in $(seq 400); do
    list=$(xwininfo -root -children 2>/dev/null | grep '"Velmora')
    id=$(echo "$list" | grep 640x448 | awk '{print $1}' | head -1)
    [ -n "$id" ] && ! echo "$list" | grep -q 640x439 && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}
escape_ends() {   # escape_ends WINDOW WHAT: Escape, then the program ends with status 0
  xdotool windowfocus --sync "$1" 2>/dev/null; xdotool key Escape
  for _ in $(seq 200); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
  kill -0 $pid 2>/dev/null && fail "$2: still running after Escape"
  wait $pid; status=$?; pid=""
  [ $status -eq 0 ] || fail "$2: status $status: $(cat "$tmp/err")"
}

# No debugger at all: the machine waits, the window answers.
# No sound device; SDL's desktop connection leaves allocations the sanitizer
# build would report (as in the other window tests).
export SDL_AUDIODRIVER=no_such_driver ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
port=$(free_port)
"$velmora" --gdb "$port" "$cart" 2>"$tmp/err" &
pid=$!
win=$(main_window) || fail "no main window while waiting for GDB: $(cat "$tmp/err")"
grep -q "waiting for GDB on 127.0.0.1:$port" "$tmp/err" || fail "no word of the port: $(cat "$tmp/err")"
escape_ends "$win" "waiting for GDB"

# A client: '?', continue, Ctrl-C; its replies land in a file.
port=$(free_port)
"$velmora" --gdb "$port" "$cart" 2>"$tmp/err" &
pid=$!
win=$(main_window) || fail "no main window: $(cat "$tmp/err")"
python3 - "$port" "$tmp/replies" <<'PY' &
import os, socket, sys, time
def frame(b): return b"$" + b + b"#%02x" % (sum(b) & 0xFF)
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=60)
out = open(sys.argv[2], "w")
def reply():
    buf = b""
    while not (b"#" in buf and len(buf) >= buf.index(b"#") + 3):
        buf += s.recv(4096)
    body = buf[buf.index(b"$") + 1:buf.index(b"#")]
    out.write(body.decode() + "\n"); out.flush()
s.sendall(frame(b"?")); reply()
s.sendall(frame(b"mff0000,4")); reply()
s.sendall(frame(b"c"))
out.write("running\n"); out.flush()
# Ctrl-C once the test has seen frames run.
while not os.path.exists(sys.argv[2] + ".go"):
    time.sleep(0.05)
s.sendall(b"\x03"); reply()
s.recv(1)   # holds the connection until the program ends
PY
client=$!
for _ in $(seq 200); do grep -q '^running$' "$tmp/replies" 2>/dev/null && break; sleep 0.05; done
grep -q '^running$' "$tmp/replies" || fail "the client got no replies: $(cat "$tmp/replies" 2>/dev/null)"
# The frames the machine now runs reach the window: its title shows a rate.
for _ in $(seq 200); do
  xwininfo -id "$win" 2>/dev/null | grep -Eq '"Velmora .* [1-9][0-9]* FPS( - [^"]*)?"' && break; sleep 0.05
done
xwininfo -id "$win" | grep -Eq '"Velmora .* [1-9][0-9]* FPS( - [^"]*)?"' || fail "no frames ran after continue: $(xwininfo -id "$win" | head -2)"
echo stop >"$tmp/replies.go"
for _ in $(seq 200); do [ "$(wc -l <"$tmp/replies")" -ge 4 ] && break; sleep 0.05; done
sed -n 1p "$tmp/replies" | grep -Eq '^[ST]05' || fail "'?' answered $(sed -n 1p "$tmp/replies")"
sed -n 2p "$tmp/replies" | grep -Eq '^[0-9a-f]{8}$' || fail "memory read answered $(sed -n 2p "$tmp/replies")"
sed -n 4p "$tmp/replies" | grep -q '^T02$' || fail "Ctrl-C answered $(sed -n 4p "$tmp/replies")"
escape_ends "$win" "held after Ctrl-C"
wait $client; client=""
echo "ok: the window answered while the machine waited and while GDB held it"
