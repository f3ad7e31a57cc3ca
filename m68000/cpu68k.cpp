// The 68000's state and its instruction tables: the register file, the live
// registers, and cpu68k_init, which expands the built-in definitions into
// the opcode map and the per-opcode routine pairs, checking every row.
#include "m68000/cpu68k.h"
#include "base/machine_state.h"
#include "base/report.h"
#include "m68000/cpu68k_internal.h"
#include "m68000/definitions.h"
#include <cstring>

cpu68k_live cpu68k_live_regs;

// A null entry is an opcode no row defines, which cpu68k_prepare turns into an illegal-instruction
// entry; other entries point into the rows given to cpu68k_build_tables, so those rows must
// outlive the map.
const cpu68k_def* cpu68k_opcode_map[65536];
// Column 0 computes no flags and column 1 computes them: the block compiler picks by whether any
// flag it sets is live, while cpu68k_step always takes column 1.
cpu68k_routine cpu68k_routines[65536][2];
uint8_t cpu68k_lowbit[256];
int cpu68k_instruction_count;
int cpu68k_routine_count;

namespace {
// Width of an operand type's opcode field (0: none).
int field_width(uint32_t type) {
    if (type <= OP_AIDX || type == OP_FIELD3) return 3;
    if (type == OP_FIELD4) return 4;
    if (type == OP_FIELD8 || type == OP_SFIELD8) return 8;
    if (type == OP_FIELD12) return 12;
    return 0;
}

// The built-in rows' routine pairs, gathered from the chunks in row order.
cpu68k_routine_pair builtin_pairs[cpu68k_table::kRows];

void gather_builtin_pairs() {
    const cpu68k_routine_chunk* chunks[kRoutineChunks] = {
        &cpu68k_routine_chunk_0, &cpu68k_routine_chunk_1, &cpu68k_routine_chunk_2, &cpu68k_routine_chunk_3,
        &cpu68k_routine_chunk_4, &cpu68k_routine_chunk_5, &cpu68k_routine_chunk_6, &cpu68k_routine_chunk_7};
    // Row i comes from chunk i / kRoutineChunkRows, at entry i % kRoutineChunkRows, so the chunks
    // must hold the rows in table order.
    for (std::size_t i = 0; i < cpu68k_table::kRows; ++i)
        builtin_pairs[i] = (*chunks[i / kRoutineChunkRows])[i % kRoutineChunkRows];
}
}  // namespace

// Returns 0 once every row checks out, or 1 at the first bad row, leaving the tables filled only
// up to that row.
int cpu68k_build_tables(const cpu68k_def* rows, std::size_t count, const cpu68k_routine_pair* pairs) {
    std::memset(cpu68k_opcode_map, 0, sizeof cpu68k_opcode_map);
    std::memset(cpu68k_routines, 0, sizeof cpu68k_routines);
    std::memset(&cpu68k_regs_state, 0, sizeof cpu68k_regs_state);
    cpu68k_instruction_count = 0;
    cpu68k_row_pairs = pairs;

    for (std::size_t i = 0; i < count; ++i) {
        const cpu68k_def& d = rows[i];
        const int row = static_cast<int>(i);
        if (d.src_type > OP_NONE || d.dst_type > OP_NONE) {
            log_message(1, "CPU definition #%d incorrect", row);
            return 1;
        }
        const int src_width = field_width(d.src_type), dst_width = field_width(d.dst_type);
        const int src_pos = d.src_type == OP_FIELD12 ? 0 : static_cast<int>(d.field_pos & 15);
        const int dst_pos = static_cast<int>((d.field_pos >> 4) & 15);
        // The mask and the two fields must split all 16 bits exactly. For example, mask 0xF1F8
        // with a 3-bit field at 9 and one at 0 gives 0xF1F8 ^ 0x0E00 ^ 0x0007 = 0xFFFF; an overlap
        // clears a bit and fails.
        uint32_t m = d.mask;
        m ^= ((1u << dst_width) - 1) << dst_pos;
        m ^= ((1u << src_width) - 1) << src_pos;
        if (m != 0xFFFF) {
            log_message(1, "CPU definition #%d incorrect (0x%x)", row, m);
            return 1;
        }
        // With nonzero_field set, only these three source types leave field value 0 unmapped, free
        // for another row.
        const bool skip_zero =
            d.nonzero_field && (d.src_type == OP_FIELD3 || d.src_type == OP_FIELD4 || d.src_type == OP_FIELD8);
        for (uint32_t s = 0; s < (1u << src_width); ++s) {
            if (skip_zero && s == 0) continue;
            for (uint32_t x = 0; x < (1u << dst_width); ++x) {
                const uint32_t op = ((s << src_pos) | d.match | (x << dst_pos)) & 0xFFFF;
                // Any opcode that two rows claim stops the build, so no row can shadow another.
                if (cpu68k_opcode_map[op]) {
                    log_message(1, "CPU definition #%d conflicts (0x%x)", row, op);
                    return 1;
                }
                cpu68k_opcode_map[op] = &d;
                // Without pairs only the opcode map is built, and every routine stays null.
                if (pairs) {
                    cpu68k_routines[op][0] = pairs[i].plain;
                    cpu68k_routines[op][1] = pairs[i].flags;
                }
                ++cpu68k_instruction_count;
            }
        }
    }

    int covered = 0;
    for (const cpu68k_def* d : cpu68k_opcode_map) covered += d != nullptr;
    if (covered != cpu68k_instruction_count) {
        log_message(1, "Instruction count not verified (%d/%d)\n", cpu68k_instruction_count, 65536);
        return 1;
    }
    cpu68k_routine_count = static_cast<int>(count);

    // Index of the lowest set bit, or 8 for zero: for 0x28 the loop sets 5 then 3, ending at 3.
    for (int b = 0; b < 256; ++b) {
        int low = 8;
        for (int k = 7; k >= 0; --k)
            if (b & (1 << k)) low = k;
        cpu68k_lowbit[b] = static_cast<uint8_t>(low);
    }
    log_message(3, "CPU: %d instructions supported by %d routines", cpu68k_instruction_count, cpu68k_routine_count);
    return 0;
}

int cpu68k_init() {
    gather_builtin_pairs();
    return cpu68k_build_tables(cpu68k_definitions.data(), cpu68k_definitions.size(), builtin_pairs);
}
