#!/usr/bin/env python3
"""A small model of the Z80 instructions our CP/M exerciser (tests/z80/programs/
exerciser.z80) covers, written apart from the emulator's core, and the
exerciser's groups.

  z80_model.py check DIR      runs the model over every vector file of DIR whose
                              instruction it models; exits 1 on any difference
  z80_model.py groups FILE    writes the exerciser's group tables (assembly)
  z80_model.py expect         prints the exerciser's output as the model gives it

The exerciser runs each instruction of a group from states drawn from a 16-bit
LFSR and folds the registers and two memory bytes into a CRC-32 per group; the
expected CRCs come from running this model on the same states, so they rest on
the vector files through `check`, not on the emulator's output.
"""
import gzip
import json
import os
import sys

FS, FZ, F5, FH, F3, FPV, FN, FC = 0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01


class Unsupported(Exception):
    pass


def parity(v):
    return FPV if bin(v & 0xFF).count("1") % 2 == 0 else 0


def sz53(v):
    v &= 0xFF
    return (v & (FS | F5 | F3)) | (FZ if v == 0 else 0)


class Cpu:
    """Registers as a dict, memory as a dict (missing bytes read 0), ports read
    through `port_in`."""

    def __init__(self, regs, mem, port_in):
        self.r = dict(regs)
        self.mem = mem
        self.port_in = port_in
        self.port_writes = []
        self.q_prev = 0   # F if the previous instruction wrote the flags, else 0
        self.q = 0

    # ---- access helpers
    def rd(self, a):
        return self.mem.get(a & 0xFFFF, 0)

    def wr(self, a, v):
        self.mem[a & 0xFFFF] = v & 0xFF

    def fetch(self):
        v = self.rd(self.r["pc"])
        self.r["pc"] = (self.r["pc"] + 1) & 0xFFFF
        return v

    def setf(self, f):
        self.r["f"] = f & 0xFF
        self.q = self.r["f"]

    def get16(self, name):
        r = self.r
        if name in ("bc", "de", "hl"):
            return (r[name[0]] << 8) | r[name[1]]
        return r[name]

    def set16(self, name, v):
        v &= 0xFFFF
        if name in ("bc", "de", "hl"):
            self.r[name[0]], self.r[name[1]] = v >> 8, v & 0xFF
        else:
            self.r[name] = v

    # 8-bit register by index with an index prefix (4/5 become IXH/IXL).
    def get8(self, i, xy):
        if i in (4, 5) and xy:
            v = self.r[xy]
            return v >> 8 if i == 4 else v & 0xFF
        return self.r["bcdehl_a"[i]]

    def set8(self, i, v, xy):
        v &= 0xFF
        if i in (4, 5) and xy:
            old = self.r[xy]
            self.r[xy] = (v << 8) | (old & 0xFF) if i == 4 else (old & 0xFF00) | v
        else:
            self.r["bcdehl_a"[i]] = v

    # ---- operations
    def alu(self, k, v):
        a, f = self.r["a"], self.r["f"]
        if k in (0, 1):
            c = f & FC if k == 1 else 0
            res = a + v + c
            ov = FPV if ((a ^ ~v) & (a ^ res) & 0x80) else 0
            self.setf(sz53(res) | ((a ^ v ^ res) & FH) | ov | (FC if res > 0xFF else 0))
            self.r["a"] = res & 0xFF
        elif k in (2, 3, 7):
            c = f & FC if k == 3 else 0
            res = a - v - c
            ov = FPV if ((a ^ v) & (a ^ res) & 0x80) else 0
            flags = ((a ^ v ^ res) & FH) | ov | FN | (FC if res < 0 else 0)
            if k == 7:
                self.setf(flags | (sz53(res) & (FS | FZ)) | (v & (F5 | F3)))
            else:
                self.setf(flags | sz53(res))
                self.r["a"] = res & 0xFF
        else:
            res = [a & v, a ^ v, a | v][k - 4]
            self.r["a"] = res
            self.setf(sz53(res) | parity(res) | (FH if k == 4 else 0))

    def incdec(self, v, dec):
        res = (v + (-1 if dec else 1)) & 0xFF
        f = (self.r["f"] & FC) | sz53(res)
        if dec:
            f |= FN | (FH if res & 0x0F == 0x0F else 0) | (FPV if res == 0x7F else 0)
        else:
            f |= (FH if res & 0x0F == 0 else 0) | (FPV if res == 0x80 else 0)
        self.setf(f)
        return res

    def rot(self, k, v):
        c_in = self.r["f"] & FC
        if k == 0: c, res = v >> 7, (v << 1) | (v >> 7)
        elif k == 1: c, res = v & 1, (v >> 1) | ((v & 1) << 7)
        elif k == 2: c, res = v >> 7, (v << 1) | c_in
        elif k == 3: c, res = v & 1, (v >> 1) | (c_in << 7)
        elif k == 4: c, res = v >> 7, v << 1
        elif k == 5: c, res = v & 1, (v >> 1) | (v & 0x80)
        elif k == 6: c, res = v >> 7, (v << 1) | 1
        else: c, res = v & 1, v >> 1
        res &= 0xFF
        self.setf(sz53(res) | parity(res) | c)
        return res

    def bit(self, n, v, x):
        m = v & (1 << n)
        self.setf((self.r["f"] & FC) | FH | (x & (F5 | F3)) | (0 if m else FZ | FPV) | (m & 0x80))

    def add16(self, a, v):
        res = a + v
        self.r["wz"] = (a + 1) & 0xFFFF
        f = self.r["f"] & (FS | FZ | FPV)
        self.setf(f | ((res >> 8) & (F5 | F3)) | (((a ^ v ^ res) >> 8) & FH) | (FC if res > 0xFFFF else 0))
        return res & 0xFFFF

    def adcsbc16(self, v, sub):
        a, c = self.get16("hl"), self.r["f"] & FC
        res = a - v - c if sub else a + v + c
        if sub:
            ov = (a ^ v) & (a ^ res) & 0x8000
        else:
            ov = (a ^ ~v) & (a ^ res) & 0x8000
        self.r["wz"] = (a + 1) & 0xFFFF
        f = ((res >> 8) & (FS | F5 | F3)) | (FZ if res & 0xFFFF == 0 else 0) | (((a ^ v ^ res) >> 8) & FH)
        f |= (FPV if ov else 0) | (FN if sub else 0) | (FC if res < 0 or res > 0xFFFF else 0)
        self.setf(f)
        self.set16("hl", res)

    # ---- one instruction; returns nothing, raises Unsupported
    def step(self):
        self.q_prev, self.q = self.q, 0
        op = self.fetch()
        xy = None
        if op in (0xDD, 0xFD):
            xy = "ix" if op == 0xDD else "iy"
            op = self.fetch()
            if op in (0xDD, 0xFD, 0xED):
                raise Unsupported("prefix chain")
            if op == 0xCB:
                return self.step_xycb(xy)
        if op == 0xCB:
            return self.step_cb(self.fetch())
        if op == 0xED:
            return self.step_ed(self.fetch())
        self.step_base(op, xy)

    def addr_hl(self, xy):
        if not xy:
            return self.get16("hl")
        d = self.fetch()
        a = (self.r[xy] + (d - 256 if d > 127 else d)) & 0xFFFF
        self.r["wz"] = a
        return a

    def step_base(self, op, xy):
        x, y, z = op >> 6, (op >> 3) & 7, op & 7
        r = self.r
        if op == 0x00:
            return
        if op == 0x76:
            raise Unsupported("halt")
        if x == 1:
            if z == 6:
                self.set8(y, self.rd(self.addr_hl(xy)), None)
            elif y == 6:
                self.wr(self.addr_hl(xy), self.get8(z, None))
            else:
                self.set8(y, self.get8(z, xy), xy)
            return
        if x == 2:
            v = self.rd(self.addr_hl(xy)) if z == 6 else self.get8(z, xy)
            return self.alu(y, v)
        if x == 3 and z == 6:
            return self.alu(y, self.fetch())
        if x == 0 and z in (4, 5):
            if y == 6:
                a = self.addr_hl(xy)
                self.wr(a, self.incdec(self.rd(a), z == 5))
            else:
                self.set8(y, self.incdec(self.get8(y, xy), z == 5), xy)
            return
        if x == 0 and z == 6:
            if y == 6:
                a = self.addr_hl(xy)
                self.wr(a, self.fetch())
            else:
                self.set8(y, self.fetch(), xy)
            return
        if x == 0 and z == 1 and y & 1:
            dst = xy or "hl"
            src = ["bc", "de", dst, "sp"][y >> 1]
            self.set16(dst, self.add16(self.get16(dst), self.get16(src)))
            return
        if xy and op not in (0x37, 0x3F):
            raise Unsupported("index form")
        a, f = r["a"], r["f"]
        if op in (0x07, 0x0F, 0x17, 0x1F):
            c_in = f & FC
            if op == 0x07: c, res = a >> 7, (a << 1) | (a >> 7)
            elif op == 0x0F: c, res = a & 1, (a >> 1) | ((a & 1) << 7)
            elif op == 0x17: c, res = a >> 7, (a << 1) | c_in
            else: c, res = a & 1, (a >> 1) | (c_in << 7)
            r["a"] = res & 0xFF
            self.setf((f & (FS | FZ | FPV)) | (r["a"] & (F5 | F3)) | c)
        elif op == 0x27:
            diff, c = 0, f & FC
            if f & FH or (a & 0x0F) > 9:
                diff = 6
            if c or a > 0x99:
                diff |= 0x60
                c = FC
            if f & FN:
                res = (a - diff) & 0xFF
                h = FH if (f & FH) and (a & 0x0F) < 6 else 0
            else:
                res = (a + diff) & 0xFF
                h = FH if (a & 0x0F) > 9 else 0
            r["a"] = res
            self.setf((f & FN) | sz53(res) | parity(res) | h | c)
        elif op == 0x2F:
            r["a"] = a ^ 0xFF
            self.setf((f & (FS | FZ | FPV | FC)) | FH | FN | (r["a"] & (F5 | F3)))
        elif op in (0x37, 0x3F):
            x53 = ((self.q_prev ^ f) | a) & (F5 | F3)
            if op == 0x37:
                self.setf((f & (FS | FZ | FPV)) | x53 | FC)
            else:
                c = f & FC
                self.setf((f & (FS | FZ | FPV)) | x53 | (FH if c else 0) | (c ^ FC))
        elif op == 0x32:
            n = self.fetch() | (self.fetch() << 8)
            self.wr(n, a)
            r["wz"] = ((n + 1) & 0xFF) | (a << 8)
        elif op == 0x3A:
            n = self.fetch() | (self.fetch() << 8)
            r["a"] = self.rd(n)
            r["wz"] = (n + 1) & 0xFFFF
        elif op == 0xD3:
            n = self.fetch()
            self.port_writes.append(((a << 8) | n, a))
            r["wz"] = ((n + 1) & 0xFF) | (a << 8)
        elif op == 0xDB:
            port = (a << 8) | self.fetch()
            r["wz"] = (port + 1) & 0xFFFF
            r["a"] = self.port_in(port)
        elif op == 0x18:
            d = self.fetch()
            r["pc"] = (r["pc"] + (d - 256 if d > 127 else d)) & 0xFFFF
            r["wz"] = r["pc"]
        else:
            raise Unsupported("opcode %02X" % op)

    def step_cb(self, op):
        x, y, z = op >> 6, (op >> 3) & 7, op & 7
        if z == 6:
            a = self.get16("hl")
            v = self.rd(a)
            if x == 1:
                return self.bit(y, v, self.r["wz"] >> 8)
        else:
            v = self.get8(z, None)
            if x == 1:
                return self.bit(y, v, v)
        if x == 0: v = self.rot(y, v)
        elif x == 2: v &= ~(1 << y) & 0xFF
        else: v |= 1 << y
        if z == 6:
            self.wr(a, v)
        else:
            self.set8(z, v, None)

    def step_xycb(self, xy):
        d = self.fetch()
        op = self.fetch()
        a = (self.r[xy] + (d - 256 if d > 127 else d)) & 0xFFFF
        self.r["wz"] = a
        x, y, z = op >> 6, (op >> 3) & 7, op & 7
        v = self.rd(a)
        if x == 1:
            return self.bit(y, v, a >> 8)
        if x == 0: v = self.rot(y, v)
        elif x == 2: v &= ~(1 << y) & 0xFF
        else: v |= 1 << y
        self.wr(a, v)
        if z != 6:
            self.set8(z, v, None)

    def step_ed(self, op):
        x, y, z = op >> 6, (op >> 3) & 7, op & 7
        r = self.r
        if x == 1 and z == 0:
            v = self.port_in(self.get16("bc"))
            r["wz"] = (self.get16("bc") + 1) & 0xFFFF
            if y != 6:
                self.set8(y, v, None)
            self.setf((r["f"] & FC) | sz53(v) | parity(v))
        elif x == 1 and z == 1:
            self.port_writes.append((self.get16("bc"), 0 if y == 6 else self.get8(y, None)))
            r["wz"] = (self.get16("bc") + 1) & 0xFFFF
        elif x == 1 and z == 2:
            self.adcsbc16(self.get16(["bc", "de", "hl", "sp"][y >> 1]), not (y & 1))
        elif x == 1 and z == 4:
            v = r["a"]
            r["a"] = 0
            self.alu(2, v)
        elif x == 1 and op in (0x67, 0x6F):
            hl = self.get16("hl")
            v, a = self.rd(hl), r["a"]
            if op == 0x6F:
                self.wr(hl, (v << 4) | (a & 0x0F))
                r["a"] = (a & 0xF0) | (v >> 4)
            else:
                self.wr(hl, (a << 4) | (v >> 4))
                r["a"] = (a & 0xF0) | (v & 0x0F)
            r["wz"] = (hl + 1) & 0xFFFF
            self.setf((r["f"] & FC) | sz53(r["a"]) | parity(r["a"]))
        elif x == 2 and y >= 4 and z < 4 and y < 6:
            self.block(z, y == 5)
        elif op in (0x77, 0x7F):
            pass
        elif x == 1 or (x == 2 and y >= 4 and z < 4):
            raise Unsupported("ED %02X" % op)
        # every other ED opcode changes nothing

    def block(self, kind, dec):
        r = self.r
        step = -1 if dec else 1
        hl, bc = self.get16("hl"), self.get16("bc")
        if kind == 0:
            de = self.get16("de")
            v = self.rd(hl)
            self.wr(de, v)
            self.set16("hl", hl + step)
            self.set16("de", de + step)
            bc = (bc - 1) & 0xFFFF
            self.set16("bc", bc)
            n = v + r["a"]
            self.setf((r["f"] & (FS | FZ | FC)) | (FPV if bc else 0) | (n & F3) | ((n << 4) & F5))
        elif kind == 1:
            v = self.rd(hl)
            res = (r["a"] - v) & 0xFF
            h = (r["a"] ^ v ^ res) & FH
            n = res - (1 if h else 0)
            self.set16("hl", hl + step)
            bc = (bc - 1) & 0xFFFF
            self.set16("bc", bc)
            r["wz"] = (r["wz"] + step) & 0xFFFF
            self.setf((r["f"] & FC) | FN | (sz53(res) & (FS | FZ)) | h | (FPV if bc else 0) | (n & F3) | ((n << 4) & F5))
        else:
            if kind == 2:
                v = self.port_in(bc)
                r["wz"] = (bc + step) & 0xFFFF
                self.wr(hl, v)
                r["b"] = (r["b"] - 1) & 0xFF
                self.set16("hl", hl + step)
                k = v + ((r["c"] + step) & 0xFF)
            else:
                v = self.rd(hl)
                r["b"] = (r["b"] - 1) & 0xFF
                self.port_writes.append((self.get16("bc"), v))
                r["wz"] = (self.get16("bc") + step) & 0xFFFF
                self.set16("hl", hl + step)
                k = v + r["l"]
            b = r["b"]
            self.setf(sz53(b) | (FN if v & 0x80 else 0) | (FH | FC if k > 0xFF else 0) | parity((k & 7) ^ b))


# ---- The vector check ---------------------------------------------------------------

REGS8 = ["a", "f", "b", "c", "d", "e", "h", "l", "i"]
REGS16 = ["pc", "sp", "ix", "iy", "wz", "af_", "bc_", "de_", "hl_"]


def check(directory):
    checked = skipped = failed = 0
    files = 0
    for name in sorted(os.listdir(directory)):
        if not name.endswith(".json.gz"):
            continue
        with gzip.open(os.path.join(directory, name), "rt") as fh:
            cases = json.load(fh)
        modelled = False
        for case in cases:
            ini, fin = case["initial"], case["final"]
            regs = {k: ini[k] for k in REGS8 + REGS16}
            mem = {a: v for a, v in ini["ram"]}
            reads = [p for p in case.get("ports", []) if p[2] == "r"]

            def port_in(port, reads=reads):
                if not reads or reads[0][0] != port:
                    raise Unsupported("port read")
                return reads.pop(0)[1]

            cpu = Cpu(regs, mem, port_in)
            cpu.q = ini["q"]
            try:
                cpu.step()
            except Unsupported:
                skipped += 1
                continue
            modelled = True
            checked += 1
            want_mem = dict(mem)
            want_mem.update({a: v for a, v in ini["ram"]})
            want_mem.update({a: v for a, v in fin["ram"]})
            diffs = [k for k in REGS8 + REGS16 if cpu.r[k] != fin[k]]
            if cpu.q != fin["q"]:
                diffs.append("q")
            got_mem = {a: v for a, v in cpu.mem.items() if v != 0 or a in want_mem}
            if any(got_mem.get(a, 0) != want_mem.get(a, 0) for a in set(got_mem) | set(want_mem)):
                diffs.append("memory")
            writes = [(p[0], p[1]) for p in case.get("ports", []) if p[2] == "w"]
            if cpu.port_writes != writes:
                diffs.append("port writes")
            if diffs:
                failed += 1
                if failed <= 10:
                    print("%s: %s differs in %s" % (name, case["name"], ", ".join(diffs)))
        files += modelled
    print("model: %d cases in %d vector files agree, %d differ; %d cases not modelled" %
          (checked - failed, files, failed, skipped))
    return 1 if failed or checked == 0 else 0


# ---- The exerciser's groups ---------------------------------------------------------

MEMOP = 0xE900    # the two memory bytes every group sees, above the program
SLOT = 0xE800     # where the exerciser runs each instruction; MEMPTR starts here
R = (0xFFFF, 0)   # a random word


def fixed(v):
    return (0, v)


def pad(*code):
    code = [b for part in code for b in part]
    assert len(code) <= 6
    return [0] * (6 - len(code)) + code


def ix_halves_loads():
    ops = [0x44, 0x45, 0x4C, 0x4D, 0x54, 0x55, 0x5C, 0x5D, 0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x67,
           0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6F, 0x7C, 0x7D]
    out = []
    for p in (0xDD, 0xFD):
        out += [pad([p, op]) for op in ops] + [pad([p, 0x26, 0x5A]), pad([p, 0x2E, 0xA5])]
    return out


def ix_halves_alu():
    ops = [b + i for b in range(0x84, 0xC0, 8) for i in (0, 1)] + [0x24, 0x25, 0x2C, 0x2D]
    return [pad([p, op]) for p in (0xDD, 0xFD) for op in ops]


GROUPS = [
    # name, cases, seed, masks (AF BC DE HL IX IY MEM), instructions
    ("ld ixh/ixl/iyh/iyl", 24, 0x1234, [R, R, R, R, R, R, R], ix_halves_loads()),
    ("alu inc dec on ixh/ixl/iyh/iyl", 24, 0x2345, [R, R, R, R, R, R, R], ix_halves_alu()),
    ("sll", 48, 0x3456, [R, R, R, fixed(MEMOP), fixed(MEMOP - 5), fixed(MEMOP + 3), R],
     [pad([0xCB, op]) for op in range(0x30, 0x38)] + [pad([0xDD, 0xCB, 0x05, 0x36]), pad([0xFD, 0xCB, 0xFD, 0x36])]),
    ("dd cb d op, all 256", 6, 0x4567, [R, R, R, R, fixed(MEMOP - 5), R, R],
     [pad([0xDD, 0xCB, 0x05, op]) for op in range(256)]),
    ("fd cb d op, all 256", 6, 0x5678, [R, R, R, R, R, fixed(MEMOP + 3), R],
     [pad([0xFD, 0xCB, 0xFD, op]) for op in range(256)]),
    ("ed mirrors, in/out (c), ed no-ops", 32, 0x6789, [R, (0xFF7F, 0), R, R, R, R, R],
     [pad([0xED, op]) for op in (0x44, 0x4C, 0x54, 0x5C, 0x64, 0x6C, 0x74, 0x7C, 0x40, 0x48, 0x50, 0x58, 0x60,
                                 0x68, 0x70, 0x78, 0x71, 0x79, 0x00, 0x77, 0x7F, 0x80, 0xA4, 0xBF, 0xC0, 0xFF)]),
    ("daa cpl scf ccf and q", 256, 0x789A, [R, R, R, R, R, R, R],
     [pad([0x27]), pad([0x2F]), pad([0x37]), pad([0x3F]), pad([0xB7, 0x37]), pad([0x40, 0x3F]),
      pad([0xB7, 0x3F]), pad([0x40, 0x37]), pad([0xDD, 0x37]), pad([0xB8, 0xFD, 0x3F])]),
    ("alu, rotates, neg: bits 5 and 3", 48, 0x89AB, [R, R, R, R, R, R, R],
     [pad([op]) for op in (0x80, 0x88, 0x90, 0x98, 0xA0, 0xA8, 0xB0, 0xB8, 0x3C, 0x3D, 0x07, 0x0F, 0x17, 0x1F)] +
     [pad([op, 0x3B]) for op in (0xC6, 0xCE, 0xD6, 0xDE, 0xE6, 0xEE, 0xF6, 0xFE)] + [pad([0xED, 0x44])]),
    ("16-bit add adc sbc", 48, 0x9ABC, [R, R, R, R, R, R, R],
     [pad([0x09]), pad([0x19]), pad([0x29]), pad([0xED, 0x4A]), pad([0xED, 0x5A]), pad([0xED, 0x42]),
      pad([0xED, 0x52]), pad([0xDD, 0x09]), pad([0xDD, 0x29]), pad([0xFD, 0x19]), pad([0xFD, 0x29])]),
    ("bit n,r and bit n,(hl) after memptr", 32, 0xABCD, [R, R, R, fixed(MEMOP), R, R, R],
     [pad([0xCB, op]) for op in (0x40, 0x49, 0x52, 0x5B, 0x64, 0x6D, 0x7F, 0x78)] +
     [pad([0xCB, 0x46]), pad([0xDD, 0x09, 0xCB, 0x4E]), pad([0xDB, 0x20, 0xCB, 0x7E]),
      pad([0x32, 0x00, 0x80, 0xCB, 0x56]), pad([0xD3, 0x40, 0xCB, 0x5E]), pad([0x3A, 0x00, 0x28, 0xCB, 0x66]),
      pad([0xED, 0x6F, 0xCB, 0x6E]), pad([0x18, 0x00, 0xCB, 0x76])]),
    ("ldi cpi ini outi rld rrd", 48, 0xBCDE, [R, (0xFF7F, 0), fixed(MEMOP + 1), fixed(MEMOP), R, R, R],
     [pad([0xED, op]) for op in (0xA0, 0xA1, 0xA2, 0xA3, 0x6F, 0x67)]),
    ("ldd cpd ind outd", 48, 0xCDEF, [R, (0xFF7F, 0), fixed(MEMOP), fixed(MEMOP + 1), R, R, R],
     [pad([0xED, op]) for op in (0xA8, 0xA9, 0xAA, 0xAB)]),
]


def lfsr(x):
    return (x >> 1) ^ (0xB400 if x & 1 else 0)


def crc32(crc, data):
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ (0xEDB88320 if crc & 1 else 0)
    return crc


def run_group(cases, seed, masks, slots):
    crc, x = 0xFFFFFFFF, seed
    for _ in range(cases):
        words = []
        for and_mask, or_mask in masks:
            x = lfsr(x)
            words.append((x & and_mask) | or_mask)
        af, bc, de, hl, ix, iy, mem = words
        for slot in slots:
            regs = {"a": af >> 8, "f": af & 0xFF, "b": bc >> 8, "c": bc & 0xFF, "d": de >> 8, "e": de & 0xFF,
                    "h": hl >> 8, "l": hl & 0xFF, "ix": ix, "iy": iy, "pc": SLOT, "sp": 0, "wz": SLOT, "i": 0}
            memory = {MEMOP: mem & 0xFF, MEMOP + 1: mem >> 8}
            for i, b in enumerate(slot):
                memory[SLOT + i] = b
            cpu = Cpu(regs, memory, lambda port: 0xFF)   # z80-cpm: no port answers
            while cpu.r["pc"] != SLOT + 6:
                cpu.step()
            r = cpu.r
            out = [r["f"], r["a"], r["c"], r["b"], r["e"], r["d"], r["l"], r["h"],
                   r["ix"] & 0xFF, r["ix"] >> 8, r["iy"] & 0xFF, r["iy"] >> 8, cpu.rd(MEMOP), cpu.rd(MEMOP + 1)]
            crc = crc32(crc, out)
    return crc ^ 0xFFFFFFFF


def expect():
    print("Velmora Z80 exerciser")
    for name, cases, seed, masks, slots in GROUPS:
        print("%s: %08X" % (name, run_group(cases, seed, masks, slots)))
    print("done")
    return 0


def groups_asm(path):
    lines = ["; Generated by tools/z80_model.py: the exerciser's groups.",
             "memop: equ 0x%04X" % MEMOP, "slot: equ 0x%04X" % SLOT, "groups:"]
    lines += ["        defw group%d" % i for i in range(len(GROUPS))] + ["        defw 0"]
    for i, (name, cases, seed, masks, slots) in enumerate(GROUPS):
        lines.append("group%d: defw name%d, %d, 0x%04X" % (i, i, cases, seed))
        lines.append("        defw " + ", ".join("0x%04X, 0x%04X" % m for m in masks))
        lines.append("        defw %d, slots%d" % (len(slots), i))
        lines.append('name%d:  defm "%s: $"' % (i, name))
        lines.append("slots%d:" % i)
        for s in slots:
            lines.append("        defb " + ", ".join("0x%02X" % b for b in s))
    with open(path, "w") as fh:
        fh.write("\n".join(lines) + "\n")
    return 0


def main(argv):
    if len(argv) == 3 and argv[1] == "check":
        return check(argv[2])
    if len(argv) == 3 and argv[1] == "groups":
        return groups_asm(argv[2])
    if len(argv) == 2 and argv[1] == "expect":
        return expect()
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
