// Test fixture for the instruction routines: a flat 16 MB memory in every
// page of mem68k_map (the real map is saved and put back) that also logs
// each access, a vector table whose handlers are easy to recognise, and a
// helper that runs one instruction through the decoder and the routine of
// the chosen variant.
#pragma once
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>
#include "machine/machine.h"
#include "m68000/cpu68k.h"
#include "m68000/cpu68k_internal.h"
#include "memory/mem68k.h"

namespace routines_fixture {

inline constexpr uint32_t kBytes = 0x1000000;
inline uint8_t* bytes() {
    static std::unique_ptr<uint8_t[]> mem(new uint8_t[kBytes + 16]());
    return mem.get();
}

// One bus access as the routines made it: 'r' or 'w', address, size in bytes.
struct bus_access {
    char kind;
    uint32_t address;
    int size;
    bool operator==(const bus_access&) const = default;
};
inline std::vector<bus_access>& accesses() {
    static std::vector<bus_access> log;
    return log;
}

inline uint32_t peek(uint32_t a, int size) {
    uint32_t v = 0;
    for (int i = 0; i < size; ++i) v = (v << 8) | bytes()[(a + i) & 0xFFFFFF];
    return v;
}
inline void poke(uint32_t a, int size, uint32_t v) {
    for (int i = size - 1; i >= 0; --i, v >>= 8) bytes()[(a + i) & 0xFFFFFF] = static_cast<uint8_t>(v);
}

inline uint8_t* code(uint32_t a) { return bytes() + (a & 0xFFFFFF); }
template <int N>
uint32_t fetch(uint32_t a) {
    accesses().push_back({'r', a, N});
    return peek(a, N);
}
template <int N>
void store(uint32_t a, uint32_t v) {
    accesses().push_back({'w', a, N});
    poke(a, N, v);
}

// Handler of vector v: a recognisable address in the flat memory.
inline constexpr uint32_t handler(int v) { return 0x40000 + 0x10 * uint32_t(v); }

inline constexpr uint32_t kPc = 0x1000;       // where each instruction runs
inline constexpr uint32_t kSsp = 0x8000;      // supervisor stack
inline constexpr uint32_t kUsp = 0x9000;      // user stack

// Register indices.
enum : int { D0, D1, D2, D3, D4, D5, D6, D7, A0, A1, A2, A3, A4, A5, A6, A7 };

class routines_test : public ::testing::Test {
protected:
    mem68k_tables saved_map;
    uint32_t exception_clocks = 0;   // what the last run's exception charged (0: none)
    uint32_t clocks = 0;             // the last run's whole time, as the block loop charges it

    void SetUp() override {
        std::memcpy(&saved_map, &mem68k_map, sizeof saved_map);
        std::memset(bytes(), 0, kBytes + 16);
        mem68k_install(mem68k_region{0, 4096, code, fetch<1>, fetch<2>, fetch<4>, store<1>, store<2>, store<4>});
        ASSERT_EQ(cpu68k_init(), 0);
        for (int v = 0; v < 64; ++v) poke(4 * v, 4, handler(v));
        std::memset(&cpu68k_regs_state, 0, sizeof cpu68k_regs_state);
        cpu68k_regs_state.regs[A7] = kSsp;
        cpu68k_regs_state.sp_other = kUsp;
        cpu68k_live_regs.regs = cpu68k_regs_state.regs;
        cpu68k_live_regs.pc = kPc;
        cpu68k_live_regs.sr = 0x2700;
        accesses().clear();
    }
    void TearDown() override { std::memcpy(&mem68k_map, &saved_map, sizeof saved_map); }

    uint32_t& reg(int n) { return cpu68k_regs_state.regs[n]; }
    uint32_t& sr() { return cpu68k_live_regs.sr; }
    uint32_t& pc() { return cpu68k_live_regs.pc; }

    // Places the instruction at the live pc, decodes it and runs the routine
    // with (cc) or without condition codes, or the one the decoder chose (an
    // odd known address, an undefined opcode). The access log then holds
    // only the routine's own accesses.
    void run(std::initializer_list<uint16_t> words, bool cc = true) {
        uint32_t a = pc();
        for (uint16_t w : words) { poke(a, 2, w); a += 2; }
        uint16_t opcode = *words.begin();
        cpu68k_insn insn{};
        cpu68k_prepare(pc(), &insn);
        cpu68k_routine routine = insn.routine ? insn.routine : cpu68k_routines[opcode][cc ? 1 : 0];
        ASSERT_NE(routine, nullptr);
        accesses().clear();
        cpu68k_cut_clocks = 0;
        cpu68k_block_cut = false;
        const uint32_t before = cpu68k_clocks;
        routine(&insn);
        exception_clocks = cpu68k_block_cut ? cpu68k_cut_clocks : 0;
        clocks = exception_clocks ? exception_clocks : insn.clocks + (cpu68k_clocks - before);
        cpu68k_cut_clocks = 0;
        cpu68k_block_cut = false;
    }
};

}  // namespace routines_fixture
