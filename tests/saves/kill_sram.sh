#!/usr/bin/env bash
# Battery RAM through hard kills: velmora-run plays a cartridge that rewrites
# its RAM every frame, writing the file every 20 ms, and is killed with
# SIGKILL at a random moment, 50 times over one folder. After each kill the
# .srm must be a whole version of the RAM (8 KB whose first 256 odd-lane
# bytes count up from one frame's number), never torn or empty, and what a
# killed write left behind must not pile up (no .bak, at most one temporary).
set -u
run=$1 cart=$2 py=${3:-python3}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
srm=$dir/sram_churn.srm

check() {  # check WHEN: the file, if there, is a whole version
  [ -e "$srm" ] || return 0
  "$py" - "$srm" "$1" <<'PY' || exit 1
import sys
data = open(sys.argv[1], 'rb').read()
if len(data) != 8192:
    sys.exit(f"FAIL ({sys.argv[2]}): the file has {len(data)} bytes, not 8192")
bad = [i for i in range(256) if data[i] != (data[0] + i) & 0xFF]
if bad or any(data[256:]):
    sys.exit(f"FAIL ({sys.argv[2]}): the file mixes versions (first bad byte {bad[:1]})")
PY
  local others
  others=$(find "$dir" -mindepth 1 ! -name sram_churn.srm ! -name 'sram_churn.srm.tmp-*' | wc -l)
  [ "$others" -eq 0 ] || { echo "FAIL ($1): stray files: $(ls "$dir")"; exit 1; }
  local temps
  temps=$(find "$dir" -name 'sram_churn.srm.tmp-*' | wc -l)
  [ "$temps" -le 1 ] || { echo "FAIL ($1): $temps temporaries left: $(ls "$dir")"; exit 1; }
}

written=0
for n in $(seq 50); do
  "$run" --frames 1000000000 --sram-dir "$dir" --sram-interval 20 "$cart" 2>/dev/null &
  pid=$!
  # The first run waits for a first file, so the later kills meet one.
  if [ $n -eq 1 ]; then
    for _ in $(seq 600); do [ -e "$srm" ] && break; sleep 0.05; done
    [ -e "$srm" ] || { echo "FAIL: no battery RAM file written"; kill -9 $pid; exit 1; }
  fi
  sleep "0.$(printf '%03d' $((RANDOM % 1000)))"
  kill -9 $pid 2>/dev/null
  wait $pid 2>/dev/null
  check "kill $n"
  [ -e "$srm" ] && written=$((written + 1))
done
# A clean run afterwards tidies what the last kill left.
"$run" --frames 120 --sram-dir "$dir" --sram-interval 20 "$cart" 2>/dev/null || { echo "FAIL: clean run"; exit 1; }
check "clean run"
[ "$(ls "$dir")" = "sram_churn.srm" ] || { echo "FAIL: left after a clean run: $(ls "$dir")"; exit 1; }
echo "ok: 50 kills, the file whole after each ($written with a file)"
