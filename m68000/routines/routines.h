// Instruction routines: one template, specialised per definition shape and
// per variant (CC = computes the condition codes in shape.flags_set). Each
// mnemonic goes to its family's routine: movement.h, arithmetic.h,
// shift_bit_bcd.h and control.h, over operands.h and flags.h.
#pragma once
#include "m68000/cpu68k.h"
#include "m68000/routines/movement.h"
#include "m68000/routines/arithmetic.h"
#include "m68000/routines/shift_bit_bcd.h"
#include "m68000/routines/control.h"

// Each pair of a shape S and CC is its own instantiation, and the if-constexpr chain below leaves
// one routine call in its body, so choosing the routine costs nothing at run time. CC is passed on
// unchanged to whichever routine is picked. Related mnemonics share one routine told apart by a
// third template argument: false or true for pairs such as ADD and SUB, MULU and MULS, NEG and
// NEGX, DBcc and DBRA; logic_op for AND, OR and EOR; bit_op for the four bit operations. All eight
// shift and rotate mnemonics reach op_shift, which reads its kind from S.mnemonic itself.
template <cpu68k_shape S, bool CC>
void cpu68k_run(cpu68k_insn* insn) {
    using namespace cpu68k_ops;
    // m is a compile-time constant, so every test below is an if constexpr. Branches not taken are
    // discarded and never instantiated, so a routine only has to compile for shapes that carry its
    // own mnemonic; a shape with M_SWAP, for example, instantiates op_swap<S, CC> alone. A new
    // mnemonic needs a branch here. Without one, the final else is reached, and its static_assert
    // stops the build for that instantiation only: its condition is false for any m, yet it
    // depends on m, so it is not checked for every use of the template.
    constexpr uint32_t m = S.mnemonic;
    // Data movement.
    if constexpr (m == M_MOVE) op_move<S, CC>(insn);
    else if constexpr (m == M_MOVEA) op_movea<S, CC>(insn);
    else if constexpr (m == M_MOVEMRM) op_movem_to_memory<S, CC>(insn);
    else if constexpr (m == M_MOVEMMR) op_movem_to_registers<S, CC>(insn);
    else if constexpr (m == M_MOVEPMR) op_movep_to_register<S, CC>(insn);
    else if constexpr (m == M_MOVEPRM) op_movep_to_memory<S, CC>(insn);
    else if constexpr (m == M_LEA) op_lea<S, CC>(insn);
    else if constexpr (m == M_PEA) op_pea<S, CC>(insn);
    else if constexpr (m == M_EXG) op_exg<S, CC>(insn);
    else if constexpr (m == M_SWAP) op_swap<S, CC>(insn);
    else if constexpr (m == M_EXT) op_ext<S, CC>(insn);
    else if constexpr (m == M_CLR) op_clr<S, CC>(insn);
    else if constexpr (m == M_LINK) op_link<S, CC>(insn);
    else if constexpr (m == M_UNLK) op_unlk<S, CC>(insn);
    // Arithmetic and logic.
    else if constexpr (m == M_ADD) op_add_sub<S, CC, false>(insn);
    else if constexpr (m == M_SUB) op_add_sub<S, CC, true>(insn);
    else if constexpr (m == M_ADDA) op_adda_suba<S, CC, false>(insn);
    else if constexpr (m == M_SUBA) op_adda_suba<S, CC, true>(insn);
    else if constexpr (m == M_ADDX) op_addx_subx<S, CC, false>(insn);
    else if constexpr (m == M_SUBX) op_addx_subx<S, CC, true>(insn);
    else if constexpr (m == M_NEG) op_neg<S, CC, false>(insn);
    else if constexpr (m == M_NEGX) op_neg<S, CC, true>(insn);
    else if constexpr (m == M_CMP) op_cmp<S, CC>(insn);
    else if constexpr (m == M_CMPA) op_cmpa<S, CC>(insn);
    else if constexpr (m == M_MULU) op_mul<S, CC, false>(insn);
    else if constexpr (m == M_MULS) op_mul<S, CC, true>(insn);
    else if constexpr (m == M_DIVU) op_div<S, CC, false>(insn);
    else if constexpr (m == M_DIVS) op_div<S, CC, true>(insn);
    else if constexpr (m == M_AND) op_logic<S, CC, logic_op::and_>(insn);
    else if constexpr (m == M_OR) op_logic<S, CC, logic_op::or_>(insn);
    else if constexpr (m == M_EOR) op_logic<S, CC, logic_op::eor>(insn);
    else if constexpr (m == M_NOT) op_not<S, CC>(insn);
    else if constexpr (m == M_TST) op_tst<S, CC>(insn);
    else if constexpr (m == M_TAS) op_tas<S, CC>(insn);
    // Shifts, rotates, single bits, decimal.
    else if constexpr (m == M_ASL || m == M_ASR || m == M_LSL || m == M_LSR || m == M_ROL ||
                       m == M_ROR || m == M_ROXL || m == M_ROXR)
        op_shift<S, CC>(insn);
    else if constexpr (m == M_BTST) op_bit<S, CC, bit_op::test>(insn);
    else if constexpr (m == M_BCHG) op_bit<S, CC, bit_op::change>(insn);
    else if constexpr (m == M_BCLR) op_bit<S, CC, bit_op::clear>(insn);
    else if constexpr (m == M_BSET) op_bit<S, CC, bit_op::set>(insn);
    else if constexpr (m == M_ABCD) op_abcd_sbcd<S, CC, false>(insn);
    else if constexpr (m == M_SBCD) op_abcd_sbcd<S, CC, true>(insn);
    else if constexpr (m == M_NBCD) op_nbcd<S, CC>(insn);
    // Program control, status register, system.
    else if constexpr (m == M_Bcc) op_bcc<S, CC>(insn);
    else if constexpr (m == M_BSR) op_bsr<S, CC>(insn);
    else if constexpr (m == M_DBcc) op_dbcc<S, CC, false>(insn);
    else if constexpr (m == M_DBRA) op_dbcc<S, CC, true>(insn);
    else if constexpr (m == M_Scc) op_scc<S, CC>(insn);
    else if constexpr (m == M_NOP) op_nop<S, CC>(insn);
    else if constexpr (m == M_JMP) op_jmp<S, CC>(insn);
    else if constexpr (m == M_JSR) op_jsr<S, CC>(insn);
    else if constexpr (m == M_RTS) op_rts<S, CC>(insn);
    else if constexpr (m == M_RTR) op_rtr<S, CC>(insn);
    else if constexpr (m == M_RTE) op_rte<S, CC>(insn);
    else if constexpr (m == M_TRAP) op_trap<S, CC>(insn);
    else if constexpr (m == M_TRAPV) op_trapv<S, CC>(insn);
    else if constexpr (m == M_CHK) op_chk<S, CC>(insn);
    else if constexpr (m == M_LINE10) op_line<S, CC, 10>(insn);
    else if constexpr (m == M_LINE15) op_line<S, CC, 11>(insn);
    else if constexpr (m == M_ILLEGAL) op_illegal<S, CC>(insn);
    else if constexpr (m == M_RESET) op_reset<S, CC>(insn);
    else if constexpr (m == M_STOP) op_stop<S, CC>(insn);
    else if constexpr (m == M_MOVEFSR) op_move_from_sr<S, CC>(insn);
    else if constexpr (m == M_MOVETSR) op_move_to_sr<S, CC>(insn);
    else if constexpr (m == M_ANDSR) op_logic_sr<S, CC, logic_op::and_>(insn);
    else if constexpr (m == M_ORSR) op_logic_sr<S, CC, logic_op::or_>(insn);
    else if constexpr (m == M_EORSR) op_logic_sr<S, CC, logic_op::eor>(insn);
    else if constexpr (m == M_MOVETUSP) op_move_to_usp<S, CC>(insn);
    else if constexpr (m == M_MOVEFUSP) op_move_from_usp<S, CC>(insn);
    else static_assert(m == M_COUNT && m != M_COUNT, "no routine for this mnemonic");
}
