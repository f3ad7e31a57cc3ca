#!/usr/bin/env bash
# Battery RAM and save states as a user meets them through velmora-run: the
# boot counter counts across runs, the RAM's file survives a kill, states
# replay the exact frames, and bad states and unwritable folders are
# reported without loss. Never touches the user's own folders.
set -u
run=$1; carts=$2
fail() { echo "FAIL: $*"; exit 1; }
tmp=$(mktemp -d); trap 'chmod -R u+w "$tmp"; rm -rf "$tmp"' EXIT
export XDG_DATA_HOME=$tmp/xdg HOME=$tmp/home
boots=$carts/sram_boots.bin
count() { python3 -c 'import sys; b=open(sys.argv[1],"rb").read(); print(b[4]*256+b[5] if b[:4]==b"BOOT" else -1)' "$1"; }

# Three boots show 1, 2, 3; the count is in the file and on the screen.
for n in 1 2 3; do
  mkdir -p "$tmp/d$n"
  "$run" --frames 20 --sram-dir "$tmp/srm" --dump "$tmp/d$n" --screenshot "$tmp/s$n.png" "$boots" >/dev/null 2>"$tmp/err" ||
    fail "boot $n: $(cat "$tmp/err")"
  [ "$(count "$tmp/srm/sram_boots.srm")" = $n ] || fail "boot $n: file holds $(count "$tmp/srm/sram_boots.srm")"
  shown=$(od -An -tu1 -N2 "$tmp/d$n/wram.bin" | awk '{print $1*256+$2}')
  [ "$shown" = $n ] || fail "boot $n: the game shows $shown"
  grep -q "Save RAM written" "$tmp/err" || fail "boot $n: no message"
done
cmp -s "$tmp/s1.png" "$tmp/s2.png" && fail "boots 1 and 2 look the same"
cmp -s "$tmp/s2.png" "$tmp/s3.png" && fail "boots 2 and 3 look the same"

# Without --sram-dir: the data folder, from XDG_DATA_HOME or else HOME.
"$run" --frames 5 "$boots" >/dev/null 2>&1 || fail "XDG run"
[ "$(count "$XDG_DATA_HOME/velmora/saves/sram_boots.srm")" = 1 ] || fail "not in \$XDG_DATA_HOME/velmora/saves"
XDG_DATA_HOME= "$run" --frames 5 "$boots" >/dev/null 2>&1 || fail "HOME run"
[ "$(count "$HOME/.local/share/velmora/saves/sram_boots.srm")" = 1 ] || fail "not in ~/.local/share/velmora/saves"

# A kill once the game's last write reached the file: the file holds that write.
"$run" --frames 1000000000 --sram-dir "$tmp/kill" "$boots" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 1200); do
  [ -s "$tmp/kill/sram_boots.srm" ] && [ "$(count "$tmp/kill/sram_boots.srm")" = 1 ] && break
  sleep 0.05
done
kill -0 $pid 2>/dev/null || fail "the long run ended by itself"
kill -KILL $pid; wait $pid 2>/dev/null
[ "$(count "$tmp/kill/sram_boots.srm")" = 1 ] || fail "after a kill the file holds $(count "$tmp/kill/sram_boots.srm")"
ls "$tmp/kill" | grep -v '^sram_boots.srm$' && fail "files left beside the save"

# States: N frames and save, then load and M frames, equal N+M straight.
for cart in "" "$carts/vdp_sprites.bin" "$carts/fm_tone.bin"; do
  mkdir -p "$tmp/straight" "$tmp/resumed"
  "$run" --frames 150 --sram-dir "$tmp/srm" --dump "$tmp/straight" --screenshot "$tmp/straight.png" $cart >/dev/null 2>&1 ||
    fail "straight run of ${cart:-the demo}"
  "$run" --frames 90 --sram-dir "$tmp/srm" --save-state "$tmp/at90.state" $cart >/dev/null 2>&1 || fail "save of ${cart:-the demo}"
  "$run" --frames 60 --sram-dir "$tmp/srm" --load-state "$tmp/at90.state" --dump "$tmp/resumed" \
    --screenshot "$tmp/resumed.png" $cart >/dev/null 2>"$tmp/err" || fail "load of ${cart:-the demo}: $(cat "$tmp/err")"
  for f in vram.bin cram.bin vsram.bin wram.bin zram.bin registers.txt; do
    cmp -s "$tmp/straight/$f" "$tmp/resumed/$f" || fail "${cart:-the demo}: $f differs after the state"
  done
  cmp -s "$tmp/straight.png" "$tmp/resumed.png" || fail "${cart:-the demo}: the picture differs after the state"
done

# A state of another cartridge, or a truncated one: refused with the reason, the run goes on from power-on.
"$run" --frames 10 --sram-dir "$tmp/srm" --load-state "$tmp/at90.state" "$carts/vdp_sprites.bin" >/dev/null 2>"$tmp/err"
[ $? -eq 1 ] && grep -q "not loaded: made with another cartridge" "$tmp/err" || fail "other cartridge: $(cat "$tmp/err")"
head -c 1000 "$tmp/at90.state" > "$tmp/cut.state"
"$run" --frames 10 --load-state "$tmp/cut.state" "$carts/fm_tone.bin" >/dev/null 2>"$tmp/err"
[ $? -eq 1 ] && grep -q "damaged (cut short)" "$tmp/err" || fail "truncated state: $(cat "$tmp/err")"
"$run" --frames 10 --save-state "$tmp/at90.state/x.state" "$carts/fm_tone.bin" >/dev/null 2>"$tmp/err"
[ $? -eq 1 ] && grep -q "State not saved" "$tmp/err" || fail "unwritable state: $(cat "$tmp/err")"
# A folder that is not there is not made: the run fails naming it. A system
# folder that takes no files is named as such.
while IFS='|' read -r target said; do
  "$run" --frames 10 --save-state "$target" "$carts/fm_tone.bin" >/dev/null 2>"$tmp/err"
  [ $? -eq 1 ] && grep -qxF "velmora: State not saved: $said" "$tmp/err" || fail "$target: $(cat "$tmp/err")"
done <<EOF
$tmp/missing/deeper/x.state|$tmp/missing/deeper: no such folder
$tmp/at90.state/x.state|$tmp/at90.state: not a folder
/proc/velmora-test.state|/proc: no new file can be made there
EOF
[ ! -e "$tmp/missing" ] || fail "the missing folder was made"

# A read-only save folder: the old file stays as it was, the failure is said.
# Root writes anywhere, so the run is made as nobody when the test runs as root.
mkdir -p "$tmp/ro"; python3 -c 'import sys; sys.stdout.buffer.write(b"BOOT\x00\x05" + bytes(8186))' > "$tmp/ro/sram_boots.srm"
cp "$boots" "$tmp/boots.bin"; cp "$run" "$tmp/velmora-run"
chmod 555 "$tmp/ro"; chmod 755 "$tmp"; chmod 644 "$tmp/boots.bin"; chmod 755 "$tmp/velmora-run"
as=()
if [ "$(id -u)" = 0 ]; then as=(setpriv --reuid=65534 --regid=65534 --clear-groups --); fi
"${as[@]}" env HOME=/nonexistent XDG_DATA_HOME=/nonexistent "$tmp/velmora-run" --frames 10 --sram-dir "$tmp/ro" "$tmp/boots.bin" >/dev/null 2>"$tmp/err"
status=$?
[ $status -eq 1 ] && grep -q "Save RAM not written" "$tmp/err" || fail "read-only folder: status $status $(cat "$tmp/err")"
[ "$(count "$tmp/ro/sram_boots.srm")" = 5 ] || fail "read-only folder: the old file changed"
[ "$(ls "$tmp/ro")" = sram_boots.srm ] || fail "read-only folder: files left: $(ls "$tmp/ro")"
echo ok
