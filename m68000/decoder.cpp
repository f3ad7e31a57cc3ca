// The decoder: one 68000 instruction in host memory into a cpu68k_insn, with
// every operand value that does not depend on registers resolved once.
#include "m68000/cpu68k.h"

namespace {
// Reads a big-endian 16-bit word, as the 68000 stores it.
inline uint32_t word_at(const uint8_t* p) { return (uint32_t(p[0]) << 8) | p[1]; }
inline uint32_t sext16(uint32_t w) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(w))); }
inline uint32_t sext8(uint32_t b) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(b))); }

// Reads the operand of one slot; cursor/address walk the extension words.
uint32_t operand(uint32_t type, uint32_t pos, uint32_t opcode, const uint8_t*& cursor, uint32_t& ext_addr,
                 uint16_t& words, bool& stored) {
    // Every type below stores its value except the default ones (register forms, implied, none),
    // which clear stored so the caller leaves that slot untouched.
    stored = true;
    // Advances cursor, ext_addr and the word count together, so a PC-relative base always names
    // the extension word being read.
    auto take = [&]() {
        uint32_t w = word_at(cursor);
        cursor += 2;
        ext_addr += 2;
        ++words;
        return w;
    };
    switch (type) {
    case OP_ADIS: case OP_ABSW: return sext16(take());
    case OP_AIDX: {
        uint32_t ext = take();
        // Keeps the extension word's high byte in bits 24-31 and the sign-extended displacement in
        // bits 0-23: 0x10FE gives 0x10FFFFFE.
        return ((ext & 0xFF00) << 16) | (sext8(ext & 0xFF) & 0xFFFFFF);
    }
    case OP_ABSL: case OP_IMML: {
        uint32_t hi = take();
        return (hi << 16) | take();
    }
    case OP_PDIS: {
        // The base is the extension word's own address, taken before reading it: at 0x1000 with
        // word 0x0010, ext_addr is 0x1002 and the result 0x1012.
        uint32_t at = ext_addr;
        return at + sext16(take());
    }
    case OP_PIDX: {
        uint32_t at = ext_addr;
        uint32_t ext = take();
        return ((ext & 0xFF00) << 16) | ((at + sext8(ext & 0xFF)) & 0xFFFFFF);
    }
    case OP_IMMB: return take() & 0xFF;
    case OP_IMMW: return take();
    case OP_FIELD3: return (opcode >> pos) & 7;
    case OP_FIELD4: return (opcode >> pos) & 15;
    case OP_FIELD8: return (opcode >> pos) & 255;
    case OP_SFIELD8: return sext8((opcode >> pos) & 255);
    default: stored = false; return 0;
    }
}
}  // namespace

void cpu68k_decode(uint32_t address, const uint8_t* bytes, const cpu68k_def* def, cpu68k_insn* out) {
    // Set before the null test, so an undefined opcode counts as one word.
    out->words = 1;
    out->opcode = static_cast<uint16_t>(word_at(bytes));
    if (!def) return;
    out->flags_used = static_cast<uint8_t>(def->flags_used);
    out->flags_set = static_cast<uint8_t>(def->flags_set);

    if (def->mnemonic == M_Bcc || def->mnemonic == M_BSR) {
        uint32_t disp = sext8(out->opcode & 0xFF);
        // A zero byte displacement means a word displacement follows: at 0x1000, 0x6000 0xFFFE
        // targets 0x1000.
        if (disp == 0) {
            disp = sext16(word_at(bytes + 2));
            out->words = 2;
        }
        out->src = address + 2 + disp;
        return;
    }
    if (def->mnemonic == M_DBcc || def->mnemonic == M_DBRA) {
        // The Dn destination is not stored in dst here.
        out->src = address + 2 + sext16(word_at(bytes + 2));
        out->words = 2;
        return;
    }
    const uint8_t* cursor = bytes + 2;
    uint32_t ext_addr = address + 2;
    bool stored = false;
    // The source is read first so its extension words precede the destination's.
    uint32_t v = operand(def->src_type, def->field_pos & 15, out->opcode, cursor, ext_addr, out->words, stored);
    if (stored) out->src = v;
    v = operand(def->dst_type, (def->field_pos >> 4) & 15, out->opcode, cursor, ext_addr, out->words, stored);
    if (stored) out->dst = v;
}
