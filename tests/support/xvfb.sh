# Sourced by the real-window tests: start_xvfb WxHxDEPTH starts Xvfb on a
# display it picks itself (-displayfd: no clash with other tests or servers
# running at the same time), waits until it answers, exports DISPLAY and
# leaves the server's process id in $xvfb for the caller's exit trap.
# -noreset: by default the server resets when its last client leaves, and a
# program started while it resets finds no display (one program ending just
# before the next starts is what these tests do).
start_xvfb() {
  local number
  number=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp -noreset 3>"$number" >/dev/null 2>&1 &
  xvfb=$!
  # Generous limits: on a loaded machine the server can take many seconds.
  for _ in $(seq 1200); do [ -s "$number" ] && break; sleep 0.05; done
  export DISPLAY=:$(head -n 1 "$number")
  rm -f "$number"
  for _ in $(seq 1200); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.05; done
}

# window_picture ID FILE: what the screen shows of window ID, as a PNG.
# The whole screen is captured and cut to the window: capturing the window
# itself makes import grab the server and wait for an event, which can stall
# both it and the program drawing into the window until import times out.
window_picture() {
  local geometry
  geometry=$(xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
      /^  Width:/ {w = $NF} /^  Height:/ {h = $NF} END {printf "%dx%d+%d+%d", w, h, x, y}')
  timeout 20 import -window root "$2.screen.png" 2>/dev/null &&
    convert "$2.screen.png" -crop "$geometry" +repage "$2"
  local status=$?
  rm -f "$2.screen.png"
  return $status
}

# message_box PID [SECONDS]: waits while PID runs (a minute, or SECONDS, at
# most) for a message box and prints its id: the newest (topmost, so last
# listed) window captioned "Velmora" that is neither a 640 x 448 main window
# nor the 640 x 439 splash.
message_box() {
  local id
  for _ in $(seq $(( ${2:-60} * 20 ))); do
    id=$(xwininfo -root -children 2>/dev/null | awk '/"Velmora"/ && $0 !~ /640x448|640x439/ {last = $1} END {print last}')
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$1" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}
