// Two interrupts close together, as a program meets them: the 68000 latches
// the level it sees rise inside an instruction and takes that level after
// the next one, and the VDP's acknowledge clears whatever it drives then.
#include "machine/machine.h"
#include "base/machine_state.h"
#include "cartridge/cartridge.h"
#include "m68000/cpu68k.h"
#include "video/vdp.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>

namespace {

void put_word(uint8_t* at, uint16_t w) {
    at[0] = static_cast<uint8_t>(w >> 8);
    at[1] = static_cast<uint8_t>(w);
}

// Unmasks, writes two VDP register words back to back and loops; the
// level-6 and level-4 handlers count themselves in work RAM.
void load(uint16_t first, uint16_t second) {
    constexpr uint32_t kSize = 0x1000;
    auto* file = static_cast<uint8_t*>(std::calloc(kSize + 16, 1));
    ASSERT_NE(file, nullptr);
    const uint16_t vectors[] = {0x00FF, 0xFE00, 0x0000, 0x0200};
    for (int k = 0; k < 4; ++k) put_word(file + 2 * k, vectors[k]);
    put_word(file + 0x70 + 2, 0x0320);   // level 4
    put_word(file + 0x78 + 2, 0x0300);   // level 6
    std::memcpy(file + 0x100, "SEGA MEGA DRIVE ", 16);
    const uint16_t main[] = {
        0x46FC, 0x2000,                           // move.w #$2000, sr
        0x33FC, first, 0x00C0, 0x0004,            // move.w #first, $C00004
        0x33FC, second, 0x00C0, 0x0004,           // move.w #second, $C00004
        0x60FE,                                   // bra.s *
    };
    for (size_t k = 0; k < std::size(main); ++k) put_word(file + 0x200 + 2 * k, main[k]);
    const uint16_t vint[] = {0x5279, 0x00FF, 0x0000, 0x4E73};   // addq.w #1, $FF0000; rte
    const uint16_t hint[] = {0x5279, 0x00FF, 0x0002, 0x4E73};   // addq.w #1, $FF0002; rte
    for (int k = 0; k < 4; ++k) {
        put_word(file + 0x300 + 2 * k, vint[k]);
        put_word(file + 0x320 + 2 * k, hint[k]);
    }
    ASSERT_EQ(machine_insert_cartridge(file, kSize), nullptr);
}

TEST(InterruptOrder, LatchedLevelAndAcknowledge) {
    ASSERT_TRUE(machine_init_modules());
    struct order_case {
        const char* what;
        uint16_t first, second;
        int vint, hint;             // latches before
        int vint_runs, hint_runs;   // handlers run
        int vint_after;
    };
    const order_case cases[] = {
        // Level 6 latched, then withdrawn: taken anyway, and with nothing
        // driven the acknowledge leaves F set.
        {"V-int enabled, then disabled", 0x8164, 0x8144, 1, 0, 1, 0, 1},
        // Level 4 latched, level 6 raised by the next instruction: the
        // level-4 handler runs, the acknowledge clears the V-int, and the
        // H-int still pending runs the level-4 handler again.
        {"H-int enabled, then V-int", 0x8014, 0x8164, 1, 1, 0, 2, 0},
        {"V-int enabled, then H-int", 0x8164, 0x8014, 1, 1, 1, 1, 0},
        {"V-int enabled twice", 0x8164, 0x8164, 1, 0, 1, 0, 0},
    };
    for (const order_case& c : cases) {
        load(c.first, c.second);
        vdp_state.vdp_regs[0] = 0x04;
        vdp_state.vdp_regs[1] = 0x04;
        vdp_state.vint_pending = c.vint;
        vdp_state.hint_pending = c.hint;
        vdp_update_interrupts();
        cpu68k_run(cpu68k_clocks + 400);
        const uint8_t* ram = cpu68k_ram;
        EXPECT_EQ((ram[0] << 8) | ram[1], c.vint_runs) << c.what;
        EXPECT_EQ((ram[2] << 8) | ram[3], c.hint_runs) << c.what;
        EXPECT_EQ(vdp_state.vint_pending, c.vint_after) << c.what;
        EXPECT_EQ(machine.cpu68k.ipl_latched, 0u) << c.what;
    }
    cartridge_unload();
}

}  // namespace
