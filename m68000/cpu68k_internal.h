// Pieces of the 68000 module shared between its own files and its tests:
// the table check behind cpu68k_init, the block cache, the one-instruction
// step, and the signal by which an exception stops the rest of a block.
#pragma once
#include "m68000/cpu68k.h"
#include "m68000/routine_table.h"
#include <cstddef>
#include <cstdint>

// One cached block: the straight run of decoded instructions from pc up to
// and including the first that may change the flow of control, followed by
// an entry whose routine is null.
struct cpu68k_block {
    cpu68k_block* next;      // next block of the same bucket
    uint32_t pc;             // 24-bit start address
    uint32_t clocks;         // sum of the definitions' clocks
    uint32_t capacity;       // instruction slots, terminator not counted
    uint32_t count;          // instructions decoded
    cpu68k_insn insns[];     // count instructions, then the terminator
};

constexpr uint32_t kCpu68kBuckets = 16384;
extern cpu68k_block* cpu68k_buckets[kCpu68kBuckets];
inline uint32_t cpu68k_bucket_of(uint32_t address) { return (address >> 1) & 0x3FFF; }

cpu68k_block* cpu68k_compile(uint32_t address);
// Frees every cached block and empties the buckets.
void cpu68k_flush_blocks();


// Decodes the instruction at address into insn: operands, length, the
// definition's clocks and, where the choice does not depend on flags, the
// routine: the variant that tests an odd address the decoder found, or for
// an opcode the 68000 does not define the one that raises the
// illegal-instruction exception. Otherwise routine is left null for the
// caller to pick by flags. Returns the definition, or null when undefined.
const cpu68k_def* cpu68k_prepare(uint32_t address, cpu68k_insn* insn);

// Runs the one instruction at the live pc with flags, as the work-RAM
// interpreter does, and charges its clocks. True if the instruction may
// change the flow of control (or raised an exception).
bool cpu68k_step();

// The routine of an opcode the 68000 does not define.
void cpu68k_undefined(cpu68k_insn* insn);

// The routine pairs and odd-address variants of the table in use (by row),
// null when it was built without routines.
extern const cpu68k_routine_pair* cpu68k_row_pairs;

// Number of opcodes the map covers (54592 with the built-in table) and of rows.
extern int cpu68k_instruction_count;
extern int cpu68k_routine_count;

// The work of cpu68k_init on any table: expands rows (with their routine
// pairs, or none) into the opcode map and routine table, checking each row.
// 0 on success, 1 at the first faulty row.
int cpu68k_build_tables(const cpu68k_def* rows, std::size_t count, const cpu68k_routine_pair* pairs);
