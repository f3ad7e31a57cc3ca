#!/usr/bin/env bash
# bench/peers.sh ROM...
#   Velmora's whole player frame (velmora-run --bench: picture converted, sound
#   stream resampled to 48 kHz) against BlastEm and Mednafen, each unthrottled
#   and pinned to the same core, runs interleaved (velmora, blastem, mednafen,
#   velmora, ...), medians. Prints one line per cartridge:
#     rom=NAME velmora=FPS blastem=FPS mednafen=FPS ratio=R
#   where R is Velmora's median over the faster peer's.
# The peers run through ../shared/peers/bench_peer.sh (relative to the
# project root); without it the script stops with a message.
# Environment:
#   VELMORA_RUN=build/release/velmora-run   the program measured
#   FRAMES=3000   frames per run        RUNS=3   runs per emulator
#   CPU=1         the core all three are pinned to
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
peers_dir=$root/../shared/peers
run=${VELMORA_RUN:-$root/build/release/velmora-run}
frames=${FRAMES:-3000}
runs=${RUNS:-3}
cpu=${CPU:-1}
[ $# -ge 1 ] || { echo "usage: $0 ROM..." >&2; exit 64; }
[ -x "$peers_dir/bench_peer.sh" ] || { echo "peers.sh: $peers_dir/bench_peer.sh not found" >&2; exit 69; }
[ -x "$run" ] || { echo "peers.sh: $run not built" >&2; exit 69; }

# The median of the numbers on stdin (lower middle for an even count).
median() { sort -g | sed -n "$(((runs + 1) / 2))p"; }
field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }   # field NAME: the value of NAME= on each line

for rom in "$@"; do
  [ -f "$rom" ] || { echo "peers.sh: no such ROM: $rom" >&2; exit 66; }
  v="" b="" m=""
  for ((i = 1; i <= runs; i++)); do
    line=$(taskset -c "$cpu" "$run" --bench --frames "$frames" "$rom" | tail -n 1)
    v+="$(field fps <<<"$line")"$'\n'
    peer=$(PEER_CPUS=$cpu RUNS=1 "$peers_dir/bench_peer.sh" "$rom" "$frames")
    b+="$(grep '^peer=blastem ' <<<"$peer" | field fps)"$'\n'
    m+="$(grep '^peer=mednafen ' <<<"$peer" | field fps)"$'\n'
    echo "run $i $(basename "$rom"): velmora ${line##*fps=} | $(tr '\n' ' ' <<<"$peer")" >&2
  done
  vm=$(printf '%s' "$v" | median)
  bm=$(printf '%s' "$b" | median)
  mm=$(printf '%s' "$m" | median)
  awk -v r="$(basename "$rom")" -v v="$vm" -v b="$bm" -v m="$mm" 'BEGIN {
    best = (b > m) ? b : m
    printf "rom=%s velmora=%.0f blastem=%.0f mednafen=%.0f ratio=%.2f\n", r, v, b, m, (best > 0) ? v / best : 0 }'
done
