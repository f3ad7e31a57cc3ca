#!/usr/bin/env bash
# velmora-run as a player meets the extras: cheat codes change what the cheat
# target cartridge shows (a Game Genie ROM patch, an Action Replay RAM write,
# both, the cartridge's cheats file), a bad code is refused by name; the
# volume and mute keys scale the captured stream against a run without them.
#   extras_runs.sh VELMORA_RUN CARTS_DIR
set -u
run=$1
carts=$2
command -v convert >/dev/null || { echo "SKIP: ImageMagick missing"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_DATA_HOME=$tmp/data
fail=0
bad() { echo "FAIL: $*"; fail=1; }

# The backdrop's colour in the last frame, as "R,G,B".
colour() {  # colour ARGS...
  "$run" --frames 10 --screenshot "$tmp/shot.png" "$@" "$carts/cheat_colour.bin" >/dev/null 2>"$tmp/err" || return 1
  convert "$tmp/shot.png" -crop 1x1+160+100 -depth 8 txt:- | sed -n 's/^0,0: (\([0-9]*,[0-9]*,[0-9]*\).*/\1/p'
}

# code(s) | colour: red unless patched; AABT-A6AA puts blue (0E00) at 000300
# in place of red; FF0002:00E0 ORs green in from work RAM every frame.
while IFS='|' read -r codes want; do
  args=()
  for c in $codes; do args+=(--cheat "$c"); done
  got=$(colour "${args[@]}") || { bad "'$codes' did not run: $(cat "$tmp/err")"; continue; }
  [ "$got" = "$want" ] || bad "cheats '$codes': backdrop $got, wanted $want"
done <<'CASES'
|255,0,0
AABT-A6AA|0,0,255
aabta6aa|0,0,255
FF0002:00E0|255,255,0
FF000200E0|255,255,0
FF0003:E0|255,255,0
AABT-A6AA FF0002:00E0|0,255,255
000300:0EE0|0,255,255
CASES

# Bad codes: status 2, the code named.
for code in AABT-A6AX ZZZZ-ZZZZ A10000:0001 hello; do
  "$run" --frames 1 --cheat "$code" "$carts/cheat_colour.bin" >/dev/null 2>"$tmp/err"
  status=$?
  [ $status -eq 2 ] || bad "--cheat $code: status $status, wanted 2"
  grep -qF -- "--cheat $code: not a cheat code" "$tmp/err" || bad "--cheat $code: $(cat "$tmp/err")"
done

# The cartridge's cheats file: a comment, a good code with its description,
# a bad line reported with file and line; the good code applies.
mkdir -p "$XDG_DATA_HOME/velmora/cheats"
file=$XDG_DATA_HOME/velmora/cheats/cheat_colour.cht
printf '# the backdrop\nAABT-A6AA blue backdrop\n\nNOT-A-CODE oops\n' >"$file"
got=$(colour) || bad "the run with a cheats file failed: $(cat "$tmp/err")"
[ "$got" = "0,0,255" ] || bad "the cheats file's code: backdrop $got, wanted 0,0,255"
grep -qF "$file:4: NOT-A-CODE: not a cheat code" "$tmp/err" || bad "the bad line is not reported: $(cat "$tmp/err")"
rm "$file"

# Volume: five presses of [ (50 %), then \ (muted), then \ again (50 %).
# The stream is the reference's samples scaled, to the rounding.
"$run" --frames 120 --wav "$tmp/ref.wav" "$carts/psg_tone.bin" >/dev/null || bad "the reference run failed"
{
  for f in 30 32 34 36 38; do echo "$f lbracket down"; echo "$f lbracket up"; done
  echo "60 backslash down"; echo "60 backslash up"
  echo "90 backslash down"; echo "90 backslash up"
} >"$tmp/keys"
"$run" --frames 120 --keys "$tmp/keys" --wav "$tmp/vol.wav" "$carts/psg_tone.bin" >/dev/null || bad "the volume run failed"
python3 - "$tmp/ref.wav" "$tmp/vol.wav" <<'PY' || fail=1
import array, sys, wave
def samples(path):
    w = wave.open(path)
    a = array.array('h')
    a.frombytes(w.readframes(w.getnframes()))
    return a, w.getframerate()
ref, rate = samples(sys.argv[1])
vol, _ = samples(sys.argv[2])
per_frame = 2 * rate // 60   # values (both channels) of a frame, near enough for windows well inside
ok = len(ref) == len(vol)
def window(first, last, gain):
    global ok
    a, b = first * per_frame, last * per_frame
    worst = max(abs(vol[i] - round(ref[i] * gain)) for i in range(a, b))
    loud = max(abs(v) for v in ref[a:b])
    if worst > 1 or loud < 1000:
        print(f"FAIL: frames {first}-{last} at gain {gain}: off by up to {worst} (reference peak {loud})")
        ok = False
window(2, 28, 1.0)     # before the first press
window(42, 58, 0.5)    # five steps down
window(64, 88, 0.0)    # muted
window(94, 118, 0.5)   # unmuted at the level it had
sys.exit(0 if ok else 1)
PY

[ $fail -eq 0 ] && echo "ok: cheats applied and refused, volume and mute in the stream"
exit $fail
