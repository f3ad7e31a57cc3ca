// The unprefixed opcode table: every opcode, each routine generated from the
// opcode's bit fields (x = bits 6-7, y = bits 3-5, z = bits 0-2).
#include <utility>
#include "z80/z80_ops.h"

namespace z80ops {
namespace {

// HALT: pc stays after the opcode and the chip runs NOPs until an interrupt;
// those are counted here in one step, as many as the budget lets run.
void op_halt(z80_live& z) {
    // The halted mark is set before the idle NOPs are counted, so the core can see the chip is
    // waiting once the slice ends.
    z.halted = 1;
    charge(z, 4);
    // With 10 T-states left after HALT's own 4, z80_halt_idle runs 10/4+1 = 3 NOPs, leaves
    // remaining at -2 and adds 3 fetches to m1, so R moves on as if each NOP had been fetched.
    z80_halt_idle(z);
}

void op_jr(z80_live& z) {
    int8_t d = static_cast<int8_t>(z80_imm8(z));
    z.pc = static_cast<uint16_t>(z.pc + d);
    z.wz = z.pc;
    charge(z, 12);
    // A displacement of -2 lands back on the JR opcode itself. Example: 30 T-states left gives
    // 30/12+1 = 3 more rounds, remaining ends at -6 and m1 grows by 3, the same as three separate
    // fetches. A spent budget skips this, so at least the first jump is always charged.
    if (d == -2 && z.remaining >= 0) {
        // A jump to itself: the further rounds the budget lets run, at once.
        int32_t rounds = z.remaining / 12 + 1;
        z.remaining = static_cast<int32_t>(z.remaining - 12LL * rounds);
        z.m1 += static_cast<uint32_t>(rounds);
    }
}

template <int CC> void op_jr_cc(z80_live& z) {
    int8_t d = static_cast<int8_t>(z80_imm8(z));
    // The displacement byte is read in both cases, so an untaken jump still leaves pc past its
    // operand; only the taken jump sets MEMPTR.
    if (cond<CC>(z)) {
        z.pc = static_cast<uint16_t>(z.pc + d);
        z.wz = z.pc;
        charge(z, 12);
    } else {
        charge(z, 7);
    }
}

void op_djnz(z80_live& z) {
    int8_t d = static_cast<int8_t>(z80_imm8(z));
    // Taking 0x100 from the pair decrements B alone and wraps within 16 bits: BC 0x00C5 becomes
    // 0xFFC5, so B = 0 loops 256 times and C never changes.
    z.bc = static_cast<uint16_t>(z.bc - 0x100);
    if (z.bc >> 8) {
        z.pc = static_cast<uint16_t>(z.pc + d);
        z.wz = z.pc;
        charge(z, 13);
    } else {
        charge(z, 8);
    }
}

void op_ex_af(z80_live& z) {
    std::swap(z.af, z.af_alt);
    charge(z, 4);
}
void op_exx(z80_live& z) {
    std::swap(z.bc, z.bc_alt);
    std::swap(z.de, z.de_alt);
    std::swap(z.hl, z.hl_alt);
    charge(z, 4);
}
void op_ex_de_hl(z80_live& z) {
    std::swap(z.de, z.hl);
    charge(z, 4);
}

// LD (BC),A / LD A,(BC) / LD (DE),A / LD A,(DE) / LD (nn),A / LD A,(nn).
// MEMPTR: the address + 1 after a load; after a store its low byte and A.
template <int Y> void op_ld_ind_a(z80_live& z) {
    // Y: even stores A, odd loads it; 0-1 use BC, 2-3 DE, 6-7 an immediate address. base_routine
    // sends Y 4 and 5 to the HL forms instead.
    uint16_t a;
    if constexpr (Y == 0 || Y == 1) a = z.bc;
    else if constexpr (Y == 2 || Y == 3) a = z.de;
    else a = z80_imm16(z);
    if constexpr (Y & 1) {
        z.a = z80_rd(z, a);
        z.wz = static_cast<uint16_t>(a + 1);
    } else {
        z80_wr(z, a, z.a);
        // Example: storing A = 0x3C at 0x12FF gives MEMPTR 0x3C00; the low byte wraps without
        // carrying into A.
        z.wz = static_cast<uint16_t>(((a + 1) & 0xFF) | (z.a << 8));
    }
    // The (nn) forms cost 13 because of the two extra operand bytes.
    charge(z, Y >= 6 ? 13 : 7);
}

// RLCA, RRCA, RLA, RRA, DAA, CPL, SCF, CCF.
template <int Y> void op_acc(z80_live& z) {
    uint8_t a = z.a;
    constexpr uint8_t keep_szp = FS | FZ | FPV;
    if constexpr (Y == 0) {
        z.a = static_cast<uint8_t>((a << 1) | (a >> 7));
        setf(z, (z.f & keep_szp) | (z.a & F53) | (a >> 7));
    } else if constexpr (Y == 1) {
        z.a = static_cast<uint8_t>((a >> 1) | (a << 7));
        setf(z, (z.f & keep_szp) | (z.a & F53) | (a & 1));
    } else if constexpr (Y == 2) {
        z.a = static_cast<uint8_t>((a << 1) | (z.f & FC));
        setf(z, (z.f & keep_szp) | (z.a & F53) | (a >> 7));
    } else if constexpr (Y == 3) {
        z.a = static_cast<uint8_t>((a >> 1) | ((z.f & FC) << 7));
        setf(z, (z.f & keep_szp) | (z.a & F53) | (a & 1));
    } else if constexpr (Y == 4) {
        // DAA: one correction from the nibbles and H, C; N chooses its sign.
        uint32_t diff = 0, c = z.f & FC;
        // Example: after ADD 0x15+0x27, A = 0x3C with N and H clear; the low nibble 0xC is above
        // 9, so diff = 6, A becomes 0x42 and H is set; 0x3C is not above 0x99, so the carry stays
        // clear.
        if ((z.f & FH) || (a & 0x0F) > 9) diff = 6;
        if (c || a > 0x99) { diff |= 0x60; c = FC; }
        uint32_t h;
        if (z.f & FN) {
            z.a = static_cast<uint8_t>(a - diff);
            h = ((z.f & FH) && (a & 0x0F) < 6) ? FH : 0;
        } else {
            z.a = static_cast<uint8_t>(a + diff);
            h = (a & 0x0F) > 9 ? FH : 0;
        }
        setf(z, (z.f & FN) | z80_flags.sz53p[z.a] | h | c);
    } else if constexpr (Y == 5) {
        z.a = static_cast<uint8_t>(~a);
        setf(z, (z.f & (FS | FZ | FPV | FC)) | FH | FN | (z.a & F53));
    } else {
        // SCF, CCF: bits 5 and 3 from A, OR'd with F when the previous
        // instruction left the flags alone (the chip's Q latch).
        uint8_t x = static_cast<uint8_t>(z.q_at == z.m1 - 1 ? a : (a | z.f));
        if constexpr (Y == 6) {
            setf(z, (z.f & keep_szp) | (x & F53) | FC);
        } else {
            uint8_t c = z.f & FC;
            // CCF moves the old carry into H and inverts the carry.
            setf(z, (z.f & keep_szp) | (x & F53) | (c ? FH : 0) | (c ^ FC));
        }
    }
    charge(z, 4);
}

// Returns and calls use the image-only stack path; PUSH and POP search the range lists instead.
template <int CC> void op_ret_cc(z80_live& z) {
    if (cond<CC>(z)) {
        z.pc = z.wz = z80_pop_image(z);
        charge(z, 11);
    } else {
        charge(z, 5);
    }
}
// MEMPTR takes the target and the cost is 10 whether or not the jump is taken.
template <int CC> void op_jp_cc(z80_live& z) {
    z.wz = z80_imm16(z);
    if (cond<CC>(z)) z.pc = z.wz;
    charge(z, 10);
}
// pc already points past the operand, so the pushed return address is the next instruction.
template <int CC> void op_call_cc(z80_live& z) {
    z.wz = z80_imm16(z);
    if (cond<CC>(z)) {
        z80_push_image(z, z.pc);
        z.pc = z.wz;
        charge(z, 17);
    } else {
        charge(z, 10);
    }
}
void op_ret(z80_live& z) {
    z.pc = z.wz = z80_pop_image(z);
    charge(z, 10);
}
void op_jp(z80_live& z) {
    z.pc = z.wz = z80_imm16(z);
    charge(z, 10);
}
void op_call(z80_live& z) {
    z.wz = z80_imm16(z);
    z80_push_image(z, z.pc);
    z.pc = z.wz;
    charge(z, 17);
}
template <int Y> void op_rst(z80_live& z) {
    z80_push_image(z, z.pc);
    // Y*8 yields the restart addresses 0x00 to 0x38, for example Y = 5 gives 0x28.
    z.pc = z.wz = Y * 8;
    charge(z, 11);
}
template <int K> void op_alu_n(z80_live& z) {
    alu<K>(z, z80_imm8(z));
    charge(z, 7);
}
// The port's high byte is A, as the chip drives it.
void op_out_n_a(z80_live& z) {
    uint8_t n = z80_imm8(z);
    z80_out(z, static_cast<uint16_t>((z.a << 8) | n), z.a);
    // Example: A = 0x12 and n = 0xFF use port 0x12FF; the low byte of MEMPTR wraps, so MEMPTR
    // becomes 0x1200.
    z.wz = static_cast<uint16_t>(((n + 1) & 0xFF) | (z.a << 8));
    charge(z, 11);
}
void op_in_a_n(z80_live& z) {
    uint16_t port = static_cast<uint16_t>((z.a << 8) | z80_imm8(z));
    // Unlike OUT, MEMPTR is the whole port plus one, so port 0x12FF gives 0x1300.
    z.wz = static_cast<uint16_t>(port + 1);
    z.a = z80_in(z, port);
    charge(z, 11);
}
void op_di(z80_live& z) {
    z.iff = 0;
    charge(z, 4);
}
void op_ei(z80_live& z) {
    // Both interrupt flip-flops are set. The 4 T-states are handed to z80_hold_interrupts rather
    // than charged here.
    z.iff = 3;
    z80_hold_interrupts(z, 4);
}
void op_nop(z80_live& z) { charge(z, 4); }

// Prefixes: dispatch on the next byte, itself an opcode fetch.
void op_prefix_cb(z80_live& z) {
    // The prefixed byte counts as its own fetch, so R and the q_at and p_at comparisons see two
    // fetches. The routine it dispatches charges the whole cost, prefix included.
    ++z.m1;
    z80_table_cb[z80_imm8(z)](z);
}
void op_prefix_ed(z80_live& z) {
    ++z.m1;
    z80_table_ed[z80_imm8(z)](z);
}
void op_prefix_dd(z80_live& z) {
    ++z.m1;
    z80_table_dd[z80_imm8(z)](z);
}
void op_prefix_fd(z80_live& z) {
    ++z.m1;
    z80_table_fd[z80_imm8(z)](z);
}

template <int OP> constexpr z80_routine base_routine() {
    // zf stands in for the z field because z already names the register set.
    constexpr int x = OP >> 6, y = (OP >> 3) & 7, zf = OP & 7, p = y >> 1, q = y & 1;
    // 0x76 is tested first because otherwise its bits would decode as LD (HL),(HL).
    if constexpr (OP == 0x76) return op_halt;
    else if constexpr (x == 1) return ld_r_r<0, y, zf>;
    else if constexpr (x == 2) return alu_r<0, y, zf>;
    else if constexpr (x == 0) {
        if constexpr (zf == 0) {
            if constexpr (y == 0) return op_nop;
            else if constexpr (y == 1) return op_ex_af;
            else if constexpr (y == 2) return op_djnz;
            else if constexpr (y == 3) return op_jr;
            else return op_jr_cc<y - 4>;
        } else if constexpr (zf == 1) {
            if constexpr (q == 0) return ld_rr_nn<0, p>;
            else return add_hl_rr<0, p>;
        } else if constexpr (zf == 2) {
            // Y 4 and 5 are LD (nn),HL and LD HL,(nn); the rest go to op_ld_ind_a.
            if constexpr (y == 4) return ld_nn_hl<0>;
            else if constexpr (y == 5) return ld_hl_nn<0>;
            else return op_ld_ind_a<y>;
        } else if constexpr (zf == 3) return incdec_rr<0, p, q == 1>;
        else if constexpr (zf == 4) return incdec_r<0, y, false>;
        else if constexpr (zf == 5) return incdec_r<0, y, true>;
        else if constexpr (zf == 6) return ld_r_n<0, y>;
        else return op_acc<y>;
    } else {
        if constexpr (zf == 0) return op_ret_cc<y>;
        else if constexpr (zf == 1) {
            if constexpr (q == 0) return pop_qq<0, p>;
            else if constexpr (p == 0) return op_ret;
            else if constexpr (p == 1) return op_exx;
            else if constexpr (p == 2) return jp_hl<0>;
            else return ld_sp_hl<0>;
        } else if constexpr (zf == 2) return op_jp_cc<y>;
        else if constexpr (zf == 3) {
            if constexpr (y == 0) return op_jp;
            else if constexpr (y == 1) return op_prefix_cb;
            else if constexpr (y == 2) return op_out_n_a;
            else if constexpr (y == 3) return op_in_a_n;
            else if constexpr (y == 4) return ex_sp_hl<0>;
            else if constexpr (y == 5) return op_ex_de_hl;
            else if constexpr (y == 6) return op_di;
            else return op_ei;
        } else if constexpr (zf == 4) return op_call_cc<y>;
        else if constexpr (zf == 5) {
            if constexpr (q == 0) return push_qq<0, p>;
            else if constexpr (p == 0) return op_call;
            else if constexpr (p == 1) return op_prefix_dd;
            else if constexpr (p == 2) return op_prefix_ed;
            else return op_prefix_fd;
        } else if constexpr (zf == 6) return op_alu_n<y>;
        else return op_rst<y>;
    }
}

// The index pack expands to one base_routine call per opcode 0-255, all picked at compile time.
template <std::size_t... I> constexpr std::array<z80_routine, 256> make_base(std::index_sequence<I...>) {
    return {base_routine<static_cast<int>(I)>()...};
}

}  // namespace
}  // namespace z80ops

// constinit requires this table to be built at compile time, so dispatch from other translation
// units never sees it uninitialised.
constinit const std::array<z80_routine, 256> z80_table_base = z80ops::make_base(std::make_index_sequence<256>{});
