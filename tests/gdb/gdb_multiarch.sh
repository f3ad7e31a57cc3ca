#!/usr/bin/env bash
# Debian's gdb-multiarch debugs the smoke cartridge through velmora-run's
# GDB server, by the labels of the cartridge's ELF: a breakpoint at the
# vertical interrupt's handler, continue, a register and memory read, a
# step, a watchpoint on the frame counter, and detach, after which the run
# finishes its frames. A second server on the same port is refused clearly.
#   gdb_multiarch.sh VELMORA-RUN CART (CART.bin and CART.elf)
set -u
runner=$1 cart=$2
command -v gdb-multiarch >/dev/null || { echo "SKIP: gdb-multiarch is not installed (scripts/setup installs it)"; exit 77; }
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; rm -rf "$work"' EXIT

# A port the system has free now; taken by someone else meanwhile, the next one.
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
for _ in 1 2 3; do
  port=$(free_port)
  "$runner" --gdb "$port" --frames 30 "$cart.bin" >"$work/run.out" 2>"$work/run.err" &
  pid=$!
  for _ in $(seq 200); do
    grep -q "waiting for GDB" "$work/run.err" && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.05
  done
  grep -q "waiting for GDB" "$work/run.err" && break
  wait $pid; pid=""
done
[ -n "$pid" ] || { echo "FAIL: velmora-run did not start listening: $(cat "$work/run.err")"; exit 1; }

# The same port again: refused with the reason.
"$runner" --gdb "$port" --frames 1 "$cart.bin" >/dev/null 2>"$work/second.err"
second=$?
grep -q "port $port is in use" "$work/second.err" && [ $second -ne 0 ] ||
  { echo "FAIL: a second server on port $port: status $second, said: $(cat "$work/second.err")"; exit 1; }

cat >"$work/script.gdb" <<GDB
set architecture m68k
set confirm off
set pagination off
target remote 127.0.0.1:$port
printf "START pc=%#x\n", \$pc
break vint_handler
continue
printf "BREAK pc=%#x d0=%#x ps=%#x\n", \$pc, \$d0, \$ps
printf "COUNT %d\n", *(int *) 0xff0000
stepi
printf "STEP pc=%#x\n", \$pc
printf "COUNT %d\n", *(int *) 0xff0000
delete
watch *(int *) 0xff0000
continue
printf "WATCH pc=%#x count=%d\n", \$pc, *(int *) 0xff0000
delete
detach
GDB
timeout 120 gdb-multiarch -nx -batch -x "$work/script.gdb" "$cart.elf" >"$work/gdb.out" 2>&1
gdb_status=$?
wait $pid; run_status=$?; pid=""
cat "$work/gdb.out"

status=0
expect() {   # expect REGEX WHAT
  grep -Eq "$1" "$work/gdb.out" || { echo "FAIL: $2"; status=1; }
}
vint=$(m68k-linux-gnu-nm "$cart.elf" 2>/dev/null | awk '$3 == "vint_handler" {print "0x" substr($1, match($1, /[1-9a-f]/))}')
[ -n "$vint" ] || vint=0x21c
expect "^START pc=0x200$" "held before the first instruction, at the reset vector's start"
expect "^BREAK pc=$vint d0=0x[0-9a-f]+ ps=0x2[0-9a-f]{3}$" "stopped at vint_handler ($vint) in supervisor mode"
grep -q "^BREAK pc=$vint d0=0x0 " "$work/gdb.out" && { echo "FAIL: d0 should have counted the loop"; status=1; }
expect "^STEP pc=$(printf '%#x' $((vint + 6)))$" "one instruction stepped (addq.l #1, WORK_RAM is six bytes)"
[ "$(grep '^COUNT' "$work/gdb.out" | tr '\n' ' ')" = "COUNT 0 COUNT 1 " ] || { echo "FAIL: the frame counter before and after the step"; status=1; }
expect "atchpoint 2: \*\(int \*\) 0xff0000" "the watchpoint was set"
expect "^WATCH pc=$(printf '%#x' $((vint + 6))) count=2$" "the watchpoint stopped after the next increment"
expect "Inferior 1 \(Remote target\) detached" "detached"
[ $gdb_status -eq 0 ] || { echo "FAIL: gdb-multiarch status $gdb_status"; status=1; }
[ $run_status -eq 0 ] && grep -q "^frames=30 " "$work/run.out" ||
  { echo "FAIL: velmora-run after detach: status $run_status, $(cat "$work/run.out" "$work/run.err")"; status=1; }
exit $status
