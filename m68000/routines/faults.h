// Address errors in the instruction routines: where a word or long access
// to an odd address stands in its instruction decides what the 68000 has
// done by then (clocks spent, how far the program counter was advanced,
// which register updates were made) and so the group-0 frame it stacks.
// fault_at holds those rules, per kind of access, as the chip's
// single-instruction vectors show them (forms they do not reach, such as
// pushes to an odd stack, follow the nearest rule); faulted tests an operand
// and raises the exception, and the routine then returns at once.
#pragma once
#include <cstdint>
#include "m68000/cpu68k.h"
#include "m68000/definitions.h"
#include "m68000/routines/operands.h"

namespace cpu68k_ops {

// The kinds of access that can fault, in the terms of the rules below.
enum class access_kind {
    read,         // the instruction's first memory access (a read, also of read-modify-write)
    second_read,  // the destination read after a memory source (CMPM, ADDX, SUBX)
    write,        // MOVE's destination write
    movem,        // MOVEM's first transfer
    jump,         // the first fetch at a jump, branch or return target
    push,         // a write to the stack (JSR, BSR, PEA, LINK)
    pop,          // a read from the stack (RTS, RTR, RTE, UNLK)
};

struct fault_site {
    uint32_t pc;        // stacked program counter: offset from the instruction's address
    uint32_t clocks;    // clocks of the instruction before the faulting access
    uint32_t ir_at;     // 0: the opcode is the stacked IR; else the word at this offset
    int32_t kept;       // bytes of the operand's (An)+ / -(An) step made by then (kWhole: all)
    uint32_t address;   // added to the operand's address for the one reported
};
constexpr int32_t kWhole = -1;

// Clocks to form an address (or fetch an immediate) before the access.
constexpr uint32_t calc_clocks(uint32_t t) {
    switch (t) {
    case OP_ADEC: return 2;
    case OP_ADIS: case OP_ABSW: case OP_PDIS: return 4;
    case OP_AIDX: case OP_PIDX: return 6;
    case OP_ABSL: return 8;
    case OP_IMMB: case OP_IMMW: return 4;
    case OP_IMML: return 8;
    default: return 0;
    }
}
constexpr uint32_t read_clocks(uint32_t t, uint32_t z) { return is_memory(t) ? (z == 3 ? 8 : 4) : 0; }
constexpr uint32_t ext_bytes(uint32_t t) { return 2 * cpu68k_table::ext_words(t); }

// How far the program counter has gone at the first access of a memory
// operand: the extension words of absolute addresses are counted, those of
// displacements are not; -(An) on a word has advanced one more.
constexpr uint32_t first_pc(uint32_t t, uint32_t z) {
    switch (t) {
    case OP_ADEC: return z == 3 ? 2 : 4;
    case OP_ABSW: return 4;
    case OP_ABSL: return 6;
    default: return 2;
    }
}

// MOVEM and the memory forms of ADDX, SUBX and CMPM follow their own
// sequences; a long through -(An) there is read low word first.
template <cpu68k_shape S>
constexpr bool paired_memory_operands() {
    return (S.mnemonic == M_ADDX || S.mnemonic == M_SUBX || S.mnemonic == M_CMP) && is_memory(S.src_type) &&
           is_memory(S.dst_type) && S.src_type != OP_IMMB;
}

template <cpu68k_shape S, bool DST, access_kind K>
constexpr fault_site fault_at() {
    constexpr uint32_t t = DST ? S.dst_type : S.src_type;
    constexpr uint32_t z = S.size;
    constexpr bool low_first = paired_memory_operands<S>() && t == OP_ADEC && z == 3;
    if constexpr (K == access_kind::read && paired_memory_operands<S>()) {
        // The source of ADDX, SUBX (-(An)) and CMPM ((An)+): a long is
        // neither decreased nor fully increased yet.
        return {4, calc_clocks(t), 0, z == 3 ? (t == OP_AINC ? 2 : 0) : kWhole, low_first ? 2u : 0u};
    } else if constexpr (K == access_kind::read) {
        // A non-memory source before the operand (an immediate) was fetched first.
        constexpr uint32_t before_pc = DST ? ext_bytes(S.src_type) : 0;
        constexpr uint32_t before_clocks = DST ? calc_clocks(S.src_type) : 0;
        constexpr bool kept = t == OP_ADEC || (t == OP_AINC && z != 3);
        return {first_pc(t, z) + before_pc, calc_clocks(t) + before_clocks, 0, kept ? kWhole : 0, 0};
    } else if constexpr (K == access_kind::second_read) {
        // CMPM's (Ax)+ is stepped only once its read is made; ADDX's and
        // SUBX's -(Ax) on a byte or word before it.
        constexpr bool stepped = z != 3 && t != OP_AINC;
        return {4, calc_clocks(S.src_type) + read_clocks(S.src_type, z), 0, stepped ? kWhole : 0, low_first ? 2u : 0u};
    } else if constexpr (K == access_kind::write) {
        constexpr uint32_t s = S.src_type;
        constexpr uint32_t dst_calc = t == OP_ADEC ? 4 : t == OP_AINC ? 0 : calc_clocks(t);
        // A long to -(An) is written low word first.
        constexpr uint32_t pc = 4 + ext_bytes(s);
        return {pc, calc_clocks(s) + read_clocks(s, z) + dst_calc, (t == OP_ADEC && z == 2) ? pc - 2 : 0,
                (t == OP_ADEC && z == 2) ? kWhole : 0, (t == OP_ADEC && z == 3) ? 2u : 0u};
    } else if constexpr (K == access_kind::movem) {
        return {6 + ext_bytes(t), 4 + (t == OP_ADEC ? 0 : calc_clocks(t)), 0, 0, (t == OP_ADEC && z == 3) ? 2u : 0u};
    } else if constexpr (K == access_kind::jump) {
        constexpr uint32_t m = S.mnemonic;
        if constexpr (m == M_RTS) return {2, 8, 0, 0, 0};
        else if constexpr (m == M_RTR || m == M_RTE) return {2, 12, 0, 0, 0};
        else if constexpr (m == M_Bcc) return {2, 2, 0, 0, 0};
        else if constexpr (m == M_DBcc || m == M_DBRA) return {4, 2, 0, 0, 0};
        else if constexpr (m == M_BSR) return {0, 10, 0, 0, 0};   // stacks the target itself
        else {
            // An absolute long target reads its second word (4 clocks) before the jump.
            constexpr uint32_t c = t == OP_AIND ? 0 : (t == OP_AIDX || t == OP_PIDX) ? 6 : t == OP_ABSL ? 4 : 2;
            constexpr uint32_t pc = (m == M_JSR && t != OP_AIND) ? 2 + ext_bytes(t) : 2;
            return {pc, c, 0, 0, 0};
        }
    } else if constexpr (K == access_kind::pop) {
        return {S.mnemonic == M_UNLK ? 4u : 2u, 0, 0, 0, 0};
    } else {
        // Pushes follow the instruction's words and a first internal step.
        return {2 * S.words, 2, 0, 0, 0};
    }
}

// The access as the frame reports it: read or write, program space (for
// PC-relative operands and instruction fetches) or data.
template <cpu68k_shape S, bool DST, access_kind K>
constexpr uint32_t access_bits() {
    constexpr uint32_t t = DST ? S.dst_type : S.src_type;
    const bool program = t == OP_PDIS || t == OP_PIDX || K == access_kind::jump;
    const bool write = K == access_kind::write || K == access_kind::push ||
                       (K == access_kind::movem && S.mnemonic == M_MOVEMRM);
    return (write ? 0u : uint32_t(CPU68K_ACCESS_READ)) | (program ? uint32_t(CPU68K_ACCESS_PROGRAM) : 0u);
}

template <cpu68k_shape S, bool DST, access_kind K>
[[gnu::cold, gnu::noinline]] void raise_address_error(const cpu68k_insn* insn, uint32_t address) {
    constexpr fault_site f = fault_at<S, DST, K>();
    const uint32_t pc = cpu68k_live_regs.pc;
    const uint16_t ir = f.ir_at ? static_cast<uint16_t>(mem68k_fetch_word(pc + f.ir_at)) : insn->opcode;
    const bool target_stacked = K == access_kind::jump && S.mnemonic == M_BSR;
    cpu68k_address_error(address + f.address, access_bits<S, DST, K>(), ir, target_stacked ? address : pc + f.pc,
                         f.clocks);
}

// Tests an operand's address; an odd one raises the address error (after
// taking back what the chip had not made yet of the register update).
template <cpu68k_shape S, bool DST, access_kind K, typename E>
CPU68K_INLINE bool faulted(const cpu68k_insn* insn, const E& e) {
    if constexpr (!E::can_fault) {
        return false;
    } else {
        if (!(e.loc & 1)) [[likely]] return false;
        constexpr int32_t kept = fault_at<S, DST, K>().kept;
        if constexpr (kept != kWhole) e.undo(static_cast<uint32_t>(kept));
        raise_address_error<S, DST, K>(insn, e.loc);
        return true;
    }
}

// The same for an address that is not an operand (jump targets, stack).
template <cpu68k_shape S, access_kind K>
CPU68K_INLINE bool faulted_at(const cpu68k_insn* insn, uint32_t address) {
    if (!(address & 1)) [[likely]] return false;
    raise_address_error<S, false, K>(insn, address);
    return true;
}

// Rows whose decoded operands include an address the routine does not test
// unless the decoder finds it odd: absolute and PC-relative word or long
// operands, jump targets of those forms, and branch targets.
constexpr bool tests_known_address(const cpu68k_shape& s) {
    const uint32_t m = s.mnemonic;
    if (m == M_Bcc || m == M_BSR || m == M_DBcc || m == M_DBRA) return true;
    if (!is_known_address(s.src_type) && !is_known_address(s.dst_type)) return false;
    if (m == M_JMP || m == M_JSR) return true;
    if (m == M_LEA || m == M_PEA || m == M_MOVEPMR || m == M_MOVEPRM) return false;
    return s.size != 1 || m == M_MOVETSR;
}

}  // namespace cpu68k_ops
