#!/usr/bin/env bash
# Run-ahead and rewind through velmora-run, as a key script drives them.
#   run-ahead: the pad lag cartridge answers A three frames after the frame
#   that read it; with --run-ahead N the answer shows N frames sooner, and the
#   machine after the run is the one without run-ahead.
#   rewind: 600 frames with input, Backspace held for 300 passes, and the
#   machine is the one after 300 frames; the same input again brings back
#   frame 600's picture and machine. A history cut short by its depth goes
#   back to its oldest frame and stops there.
set -u
run=$(realpath "$1"); cart=$(realpath "$2")
fail() { echo "FAIL: $*"; exit 1; }
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
cd "$tmp"

colour() { convert "$1" -format '%[pixel:p{10,10}]' info:; }

# --frames F shows pass F - 1's frame; A goes down at the start of pass 100.
echo "100 a down" > lag.keys
"$run" --frames 100 --keys lag.keys --screenshot before.png "$cart" >/dev/null 2>&1 || fail "run before the key"
before=$(colour before.png)
for n in 0 1 2; do
  lag=""
  for k in 0 1 2 3 4 5; do
    "$run" --frames $((101 + k)) --run-ahead $n --keys lag.keys --screenshot shot.png "$cart" >/dev/null 2>"err" ||
      fail "--run-ahead $n, $((101 + k)) frames: $(cat err)"
    if [ "$(colour shot.png)" != "$before" ]; then lag=$k; break; fi
  done
  [ -n "$lag" ] || fail "--run-ahead $n: the picture never answered A"
  echo "run-ahead $n: the picture answers $lag frames after the key"
  eval "lag$n=$lag"
  "$run" --frames 200 --run-ahead $n --keys lag.keys --save-state ahead$n.state "$cart" >/dev/null 2>&1 ||
    fail "--run-ahead $n: state"
done
[ "$lag0" -eq 3 ] || fail "without run-ahead the cartridge answers after $lag0 frames, not 3"
[ "$lag1" -eq $((lag0 - 1)) ] && [ "$lag2" -eq $((lag0 - 2)) ] || fail "run-ahead lags $lag0 $lag1 $lag2"
cmp -s ahead0.state ahead1.state && cmp -s ahead0.state ahead2.state ||
  fail "the machine after a run with run-ahead differs from the one without"
"$run" --run-ahead 5 "$cart" >/dev/null 2>&1; [ $? -eq 2 ] || fail "--run-ahead 5 accepted"

# Input over 600 frames, none of it held at frames 300 or 600.
input() {  # input OFFSET: the events of frames 0-599 from FROM on, moved by OFFSET
  local from=$1 offset=$2
  while read -r frame key state; do
    [ "$frame" -ge "$from" ] && echo "$((frame + offset)) $key $state"
  done <<'KEYS'
40 a down
75 a down
80 a up
150 right down
151 a down
190 right up
240 a up
330 a down
331 enter down
360 enter up
420 a up
500 a down
505 a up
570 right down
590 right up
KEYS
}
input 0 0 > forward.keys
{ input 0 0; echo "600 backspace down"; echo "900 backspace up"; input 300 600; } > rewind.keys
"$run" --frames 300 --keys forward.keys --save-state at300.state "$cart" >/dev/null 2>err || fail "300 frames: $(cat err)"
"$run" --frames 600 --keys forward.keys --save-state at600.state --screenshot at600.png "$cart" >/dev/null 2>&1 ||
  fail "600 frames"
"$run" --rewind yes --frames 900 --keys rewind.keys --save-state back.state "$cart" >/dev/null 2>"err" || fail "rewind: $(cat err)"
cmp -s at300.state back.state || fail "600 frames rewound by 300 are not the machine after 300 frames"
"$run" --rewind yes --frames 1200 --keys rewind.keys --save-state again.state --screenshot again.png "$cart" >/dev/null 2>&1 ||
  fail "forward again"
cmp -s at600.state again.state || fail "the same input after rewinding does not bring back frame 600's machine"
cmp -s at600.png again.png || fail "the same input after rewinding does not bring back frame 600's picture"

# One second of history (60 records: the frames after 541 to 600): 100
# passes back reach the machine after 541 frames and stay there.
{ input 0 0; echo "600 backspace down"; } > short.keys
"$run" --frames 541 --keys forward.keys --save-state at541.state "$cart" >/dev/null 2>&1 || fail "541 frames"
"$run" --rewind yes --frames 700 --rewind-seconds 1 --keys short.keys --save-state oldest.state "$cart" >/dev/null 2>"err" ||
  fail "short history: $(cat err)"
cmp -s at541.state oldest.state || fail "a history of one second does not stop at its oldest frame"
"$run" --frames 700 --rewind no --keys short.keys --save-state off.state "$cart" >/dev/null 2>&1 || fail "--rewind no"
cmp -s off.state oldest.state && fail "with --rewind no, Backspace still rewinds"

# Sound while rewinding (the built-in demo plays music): frames 600-900
# rewinding play frames 300-600 backwards, and neither end of the rewind
# jumps further than the music itself does.
printf '600 backspace down\n900 backspace up\n' > sound.keys
"$run" --rewind yes --frames 1000 --keys sound.keys --wav rewind.wav >/dev/null 2>&1 || fail "rewind with --wav"
python3 - rewind.wav <<'PY' || fail "the sound while rewinding"
import math, struct, sys, wave
w = wave.open(sys.argv[1]); rate = w.getframerate(); raw = w.readframes(w.getnframes())
left = [struct.unpack_from('<h', raw, 4 * i)[0] for i in range(len(raw) // 4)]
fps = 53693175 / (3420 * 262)
at = lambda frame: int(round(frame * rate / fps))
forward, back = left[at(300):at(600)], left[at(600):at(900)]
n = min(len(forward), len(back))
x, y = forward[::-1][:n], back[:n]
mx, my = sum(x) / n, sum(y) / n
r = sum((p - mx) * (q - my) for p, q in zip(x, y)) / math.sqrt(
    sum((p - mx) ** 2 for p in x) * sum((q - my) ** 2 for q in y))
jumps = sorted(abs(left[i + 1] - left[i]) for i in range(len(left) - 1))
usual = jumps[int(len(jumps) * 0.999)]
ends = [max(abs(left[i + 1] - left[i]) for i in range(at(f) - 800, at(f) + 800)) for f in (600, 900)]
print(f"rewinding sound against the forward sound backwards: r={r:.3f}; jumps at the ends {ends}, music's {usual}")
sys.exit(0 if r > 0.9 and max(ends) <= usual else 1)
PY
echo "ok"
