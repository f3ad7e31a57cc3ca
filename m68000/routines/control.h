// Program control, status register and system routines: Bcc, BSR, DBcc,
// DBRA, Scc (and SF, a NOP row), JMP, JSR, RTS, RTR, RTE, TRAP, TRAPV, CHK,
// ILLEGAL, line 1010 and 1111, RESET, STOP, NOP, MOVE to and from SR and CCR,
// ANDI, ORI and EORI to SR and CCR, MOVE to and from USP.
#pragma once
#include "m68000/routines/flags.h"
#include "machine/machine.h"

namespace cpu68k_ops {

// Supervisor-only instructions in user mode raise vector 8 with the next
// instruction's address and do nothing else.
template <cpu68k_shape S>
CPU68K_INLINE bool privilege_violation() {
    if (supervisor()) return false;
    cpu68k_exception(8, next_pc<S>());
    return true;
}

// Bcc (BRA is condition T): the decoded target when the condition holds.
template <cpu68k_shape S, bool CC>
void op_bcc(cpu68k_insn* insn) {
    if (condition_holds<S.condition>(cpu68k_live_regs.sr)) cpu68k_live_regs.pc = insn->src;
    else step_pc<S>();
}

// BSR: push the next instruction's address, jump.
template <cpu68k_shape S, bool CC>
void op_bsr(cpu68k_insn* insn) {
    push_long(next_pc<S>());
    cpu68k_live_regs.pc = insn->src;
}

// DBcc and DBRA: fall through when the condition holds; otherwise decrement
// the low word of Dn and branch unless it was 0.
template <cpu68k_shape S, bool CC, bool ALWAYS_DECREMENT>
void op_dbcc(cpu68k_insn* insn) {
    if constexpr (!ALWAYS_DECREMENT) {
        if (condition_holds<S.condition>(cpu68k_live_regs.sr)) {
            step_pc<S>();
            return;
        }
    }
    uint32_t& d = dreg(field<S.dst_pos>(insn->opcode));
    uint32_t count = d & 0xFFFF;
    d = (d & 0xFFFF0000) | ((count - 1) & 0xFFFF);
    if (count != 0) cpu68k_live_regs.pc = insn->src;
    else step_pc<S>();
}

// Scc: 0xFF or 0x00 to the byte operand, written without a read.
template <cpu68k_shape S, bool CC>
void op_scc(cpu68k_insn* insn) {
    uint32_t v = condition_holds<S.condition>(cpu68k_live_regs.sr) ? 0xFF : 0x00;
    src_ea<S, 1>(insn->opcode, insn->src).write(v);
    step_pc<S>();
}

// NOP, and SF, whose forms are NOP rows with a byte operand: writes 0x00.
template <cpu68k_shape S, bool CC>
void op_nop(cpu68k_insn* insn) {
    if constexpr (S.src_type != OP_NONE) src_ea<S, 1>(insn->opcode, insn->src).write(0);
    step_pc<S>();
}

template <cpu68k_shape S, bool CC>
void op_jmp(cpu68k_insn* insn) {
    cpu68k_live_regs.pc = src_ea<S, 3>(insn->opcode, insn->src).address();
}

// JSR: the address is formed before the push, so JSR (A7) uses the old A7.
template <cpu68k_shape S, bool CC>
void op_jsr(cpu68k_insn* insn) {
    uint32_t target = src_ea<S, 3>(insn->opcode, insn->src).address();
    push_long(next_pc<S>());
    cpu68k_live_regs.pc = target;
}

template <cpu68k_shape S, bool CC>
void op_rts(cpu68k_insn*) {
    cpu68k_live_regs.pc = pop_long();
}

// RTR: the stacked word's low byte replaces all eight low bits of sr.
template <cpu68k_shape S, bool CC>
void op_rtr(cpu68k_insn*) {
    uint32_t ccr = mem68k_fetch_word(sp());
    cpu68k_live_regs.pc = mem68k_fetch_long(sp() + 2);
    sp() += 6;
    set_ccr(ccr);
}

// RTE: status word and return address off the supervisor stack; entering
// user mode swaps the stack pointers.
template <cpu68k_shape S, bool CC>
void op_rte(cpu68k_insn*) {
    if (privilege_violation<S>()) return;
    uint32_t sr = mem68k_fetch_word(sp());
    cpu68k_live_regs.pc = mem68k_fetch_long(sp() + 2);
    sp() += 6;
    set_sr(sr);
}

template <cpu68k_shape S, bool CC>
void op_trap(cpu68k_insn* insn) {
    cpu68k_exception(32 + int(insn->src & 15), next_pc<S>());
}

template <cpu68k_shape S, bool CC>
void op_trapv(cpu68k_insn*) {
    if (cpu68k_live_regs.sr & SR_V) cpu68k_exception(7, next_pc<S>());
    else step_pc<S>();
}

// CHK: traps (vector 6) on a negative bound with N set, or when the low word
// of Dn, taken unsigned, exceeds the bound, with N clear.
template <cpu68k_shape S, bool CC>
void op_chk(cpu68k_insn* insn) {
    int32_t bound = int16_t(src_ea<S, 2>(insn->opcode, insn->src).read());
    uint32_t value = dreg(field<S.dst_pos>(insn->opcode)) & 0xFFFF;
    if (bound < 0) {
        if constexpr (CC) flags_store<S.flags_set & CC_N>(SR_N);
        cpu68k_exception(6, next_pc<S>());
        return;
    }
    if (value > uint32_t(bound)) {
        if constexpr (CC) flags_store<S.flags_set & CC_N>(0);
        cpu68k_exception(6, next_pc<S>());
        return;
    }
    step_pc<S>();
}

// Line 1010 and line 1111 opcodes trap with their own address.
template <cpu68k_shape S, bool CC, int VECTOR>
void op_line(cpu68k_insn*) {
    cpu68k_exception(VECTOR, cpu68k_live_regs.pc);
}

// ILLEGAL and RESET end the program: the quit request is posted and the
// frame runs on past the instruction. RESET is supervisor-only, like every
// row marked privileged.
template <cpu68k_shape S, bool CC>
void op_quit(cpu68k_insn*) {
    if constexpr (S.mnemonic == M_RESET) {
        if (privilege_violation<S>()) return;
    }
    machine_request_quit();
    step_pc<S>();
}

// STOP: the first one (in supervisor mode with S set in its word) loads sr
// and ends the program; later ones only step over.
template <cpu68k_shape S, bool CC>
void op_stop(cpu68k_insn* insn) {
    if (cpu68k_regs_state.stop == 0) {
        if (!supervisor() || !(insn->src & SR_S)) {
            cpu68k_exception(8, next_pc<S>());
            return;
        }
        set_sr(insn->src);
        cpu68k_regs_state.stop = 1;
        machine_request_quit();
    }
    step_pc<S>();
}

// MOVE from SR: the 16-bit sr to a data register's low word or memory.
template <cpu68k_shape S, bool CC>
void op_move_from_sr(cpu68k_insn* insn) {
    src_ea<S, 2>(insn->opcode, insn->src).write(cpu68k_live_regs.sr & 0xFFFF);
    step_pc<S>();
}

// MOVE to CCR (byte operand, the byte itself for memory) and MOVE to SR
// (word, supervisor only).
template <cpu68k_shape S, bool CC>
void op_move_to_sr(cpu68k_insn* insn) {
    if constexpr (S.size == 1) {
        set_ccr(src_ea<S, 1>(insn->opcode, insn->src).read());
    } else {
        if (privilege_violation<S>()) return;
        set_sr(src_ea<S, 2>(insn->opcode, insn->src).read());
    }
    step_pc<S>();
}

// ANDI, ORI, EORI to CCR (byte, the whole low byte of sr) and to SR (word,
// supervisor only, all 16 bits).
template <cpu68k_shape S, bool CC, logic_op OP>
void op_logic_sr(cpu68k_insn* insn) {
    uint32_t s = insn->src;
    if constexpr (S.size == 1) {
        s &= 0xFF;
        uint32_t ccr = cpu68k_live_regs.sr & 0xFF;
        set_ccr(OP == logic_op::and_ ? ccr & s : OP == logic_op::or_ ? ccr | s : ccr ^ s);
    } else {
        if (privilege_violation<S>()) return;
        uint32_t sr = cpu68k_live_regs.sr & 0xFFFF;
        set_sr(OP == logic_op::and_ ? sr & s : OP == logic_op::or_ ? sr | s : sr ^ s);
    }
    step_pc<S>();
}

// The address register of MOVE to and from USP, in whichever slot holds it.
template <cpu68k_shape S>
CPU68K_INLINE uint32_t& usp_areg(uint16_t opcode) {
    if constexpr (S.src_type == OP_AREG) return areg(field<S.src_pos>(opcode));
    else return areg(field<S.dst_pos>(opcode));
}

// In supervisor mode sp_other holds the user stack pointer.
template <cpu68k_shape S, bool CC>
void op_move_to_usp(cpu68k_insn* insn) {
    if (privilege_violation<S>()) return;
    cpu68k_regs_state.sp_other = usp_areg<S>(insn->opcode);
    step_pc<S>();
}

template <cpu68k_shape S, bool CC>
void op_move_from_usp(cpu68k_insn* insn) {
    if (privilege_violation<S>()) return;
    usp_areg<S>(insn->opcode) = cpu68k_regs_state.sp_other;
    step_pc<S>();
}

}  // namespace cpu68k_ops
