// Pieces of the 68000 module shared between its own files and its tests:
// the table check behind cpu68k_init, the block cache and the signal by
// which an exception stops the rest of a block.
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

// Set by cpu68k_exception; the run loop stops the block after the
// instruction that raised it, then clears it.
extern bool cpu68k_exception_raised;

// Number of opcodes the map covers (54592 with the built-in table) and of rows.
extern int cpu68k_instruction_count;
extern int cpu68k_routine_count;

// The work of cpu68k_init on any table: expands rows (with their routine
// pairs, or none) into the opcode map and routine table, checking each row.
// 0 on success, 1 at the first faulty row.
int cpu68k_build_tables(const cpu68k_def* rows, std::size_t count, const cpu68k_routine_pair* pairs);
