# Sourced by the real-window tests: start_xvfb WxHxDEPTH starts Xvfb on a
# display it picks itself (-displayfd: no clash with other tests or servers
# running at the same time), waits until it answers, exports DISPLAY and
# leaves the server's process id in $xvfb for the caller's exit trap.
start_xvfb() {
  local number
  number=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$number" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 200); do [ -s "$number" ] && break; sleep 0.05; done
  export DISPLAY=:$(head -n 1 "$number")
  rm -f "$number"
  for _ in $(seq 100); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.05; done
}
