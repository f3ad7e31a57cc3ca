#!/usr/bin/env python3
"""A hostile client on velmora-run's GDB server: random bytes, packets with
bad checksums, overlong packets, half packets and floods, over the real
socket. The server must stay up, answer every frame well-formed, still
debug afterwards (reads and a detach), and the run must end normally.
    hostile_client.py VELMORA-RUN CART.bin"""
import random
import socket
import subprocess
import sys
import time

runner, cart = sys.argv[1], sys.argv[2]


def frame(body):
    return b"$" + body + b"#%02x" % (sum(body) & 0xFF)


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def start():
    for _ in range(3):
        port = free_port()
        proc = subprocess.Popen([runner, "--gdb", str(port), "--frames", "20", cart],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and proc.poll() is None:
            try:
                return proc, socket.create_connection(("127.0.0.1", port), timeout=30)
            except ConnectionRefusedError:
                time.sleep(0.05)
        proc.kill()
        proc.wait()
    sys.exit("FAIL: velmora-run never listened")


class Reader:
    """Collects the server's bytes and checks every frame in them."""

    def __init__(self, sock):
        self.sock = sock
        self.buf = b""
        self.frames = []

    def pump(self, until_frames=None, timeout=30):
        deadline = time.monotonic() + timeout
        self.sock.settimeout(0.2)
        while True:
            try:
                data = self.sock.recv(65536)
                if not data:
                    sys.exit("FAIL: the server closed the connection")
                self.buf += data
            except socket.timeout:
                if until_frames is None:
                    break
            self.parse()
            if until_frames is not None and len(self.frames) >= until_frames:
                break
            if time.monotonic() > deadline:
                sys.exit("FAIL: no reply from the server (frames so far: %d)" % len(self.frames))

    def parse(self):
        while self.buf:
            c = self.buf[:1]
            if c in (b"+", b"-"):
                self.buf = self.buf[1:]
                continue
            if c != b"$":
                sys.exit("FAIL: a byte outside any frame: %r" % self.buf[:40])
            end = self.buf.find(b"#")
            if end < 0 or len(self.buf) < end + 3:
                return
            body = self.buf[1:end]
            if int(self.buf[end + 1:end + 3], 16) != sum(body) & 0xFF:
                sys.exit("FAIL: a reply with a wrong checksum: %r" % self.buf[:end + 3])
            self.frames.append(body)
            self.buf = self.buf[end + 3:]


proc, sock = start()
reader = Reader(sock)
rng = random.Random(30)
seeds = [b"g", b"m0,10", b"mff0000,4", b"p11", b"Z0,21c,2", b"z0,21c,2", b"s", b"?", b"qSupported",
         b"qXfer:features:read:target.xml:0,400", b"vCont?", b"Mff0100,2:abcd"]
for round in range(400):
    kind = rng.randrange(5)
    if kind == 0:
        chunk = bytes(rng.randrange(256) for _ in range(rng.randrange(200)))
    elif kind == 1:
        body = rng.choice(seeds)
        chunk = b"$" + body + b"#%02x" % ((sum(body) + 1) & 0xFF)   # a bad checksum
    elif kind == 2:
        chunk = frame(b"m" + b"0" * rng.randrange(4000, 70000) + b",4")   # overlong
    elif kind == 3:
        chunk = frame(rng.choice(seeds))[:rng.randrange(1, 8)]   # cut short, the next one follows
    else:
        chunk = b"".join(frame(rng.choice(seeds)) for _ in range(rng.randrange(1, 50)))   # a flood
    sock.sendall(chunk)
    if round % 20 == 0:
        reader.pump()
    if proc.poll() is not None:
        sys.exit("FAIL: velmora-run ended during the stream (status %d)" % proc.returncode)
reader.pump()

# Still a debugger's server: a fresh packet after a clean boundary is answered.
sock.sendall(b"#00" * 2 + b"\x03")   # ends any half-read packet; stops the machine if it ran
reader.pump()
answered = len(reader.frames)
reader.frames.clear()
sock.sendall(frame(b"m218,2"))
reader.pump(until_frames=1)
if reader.frames[-1] != b"5280":
    sys.exit("FAIL: m218,2 answered %r after the stream" % reader.frames[-1])
sock.sendall(frame(b"D"))
reader.pump(until_frames=2)
sock.close()
try:
    out, err = proc.communicate(timeout=60)
except subprocess.TimeoutExpired:
    proc.kill()
    sys.exit("FAIL: velmora-run did not finish after the detach")
if proc.returncode != 0 or b"frames=20 " not in out:
    sys.exit("FAIL: velmora-run status %d: %s %s" % (proc.returncode, out, err))
print("the server answered %d well-formed frames to the stream, then read memory, detached and ran on" % answered)
