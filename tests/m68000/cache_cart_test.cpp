// End to end: the cpu_sort cartridge, loaded through the cartridge loader
// into the real memory map, run frame by frame through the block cache.
#include "cartridge/cartridge.h"
#include "machine/machine.h"
#include "base/report.h"
#include "m68000/cpu68k.h"
#include "m68000/cpu68k_internal.h"
#include "frontend/cartridge_file.h"
#include "machine/scheduler.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace {
// Combines two bytes as a big-endian 16-bit value, the 68000's byte order, which is how the ROM
// image and work RAM hold their data.
uint32_t be16(const uint8_t* p) { return (uint32_t(p[0]) << 8) | p[1]; }
uint32_t be32(const uint8_t* p) { return (be16(p) << 16) | be16(p + 2); }

TEST(CpuSortCart, SortsAndChecksumsInWorkRam) {
    const char* path = VELMORA_BINARY_DIR "/carts/cpu_sort.bin";
    std::ifstream f(path, std::ios::binary);
    ASSERT_TRUE(f) << "missing " << path;
    std::vector<uint8_t> rom((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // The 64 words sit just before the ROM end named in the header.
    ASSERT_GE(rom.size(), 0x200u);
    // The long at 0x1A4 is the last ROM address, so adding one gives the end offset; the 64 words
    // (128 bytes) read next end exactly there.
    const uint32_t rom_end = be32(&rom[0x1A4]) + 1;
    ASSERT_LE(rom_end, rom.size());
    std::vector<int16_t> words;
    for (uint32_t a = rom_end - 128; a < rom_end; a += 2) words.push_back(static_cast<int16_t>(be16(&rom[a])));
    std::vector<int16_t> sorted = words;
    std::sort(sorted.begin(), sorted.end());
    // The expected checksums: sum adds each sorted word sign-extended to 32 bits; mix XORs in the
    // word and then rotates left by 3 within 16 bits, e.g. 0x8001 becomes 0x000C.
    uint32_t sum = 0;
    uint16_t mix = 0;
    for (int16_t w : sorted) {
        sum += static_cast<uint32_t>(static_cast<int32_t>(w));
        mix ^= static_cast<uint16_t>(w);
        mix = static_cast<uint16_t>((mix << 3) | (mix >> 13));
    }

    fatal_error_clear();
    ASSERT_TRUE(machine_init_modules());
    ASSERT_EQ(cartridge_load(path), nullptr);
    ASSERT_NE(cpu68k_ram, nullptr);
    int frames = 0;
    // Stops on the done marker 0x600D at work-RAM offset 0x106, on a fatal error, or after 10
    // frames, so a hung cartridge cannot loop forever.
    while (be16(cpu68k_ram + 0x106) != 0x600D && frames < 10 && !fatal_error_raised()) {
        scheduler_run_frame();
        ++frames;
    }
    EXPECT_FALSE(fatal_error_raised());
    EXPECT_EQ(be16(cpu68k_ram + 0x106), 0x600Du);
    EXPECT_EQ(frames, 1);
    // The cartridge leaves the sorted words at the start of work RAM, the sum as a long at 0x100
    // and the mix at 0x104.
    for (int k = 0; k < 64; ++k) EXPECT_EQ(static_cast<int16_t>(be16(cpu68k_ram + 2 * k)), sorted[k]) << k;
    EXPECT_EQ(be32(cpu68k_ram + 0x100), sum);
    EXPECT_EQ(be16(cpu68k_ram + 0x104), mix);
    EXPECT_EQ(cpu68k_ram[0x108], 2);   // two TRAPs taken and returned from
    // A7 must end at 0xFFFE00, and the high byte of SR must be 0x27: supervisor mode with
    // interrupt mask 7.
    EXPECT_EQ(cpu68k_regs_state.regs[15], 0x00FFFE00u);
    EXPECT_EQ(cpu68k_regs_state.sr & 0xFF00, 0x2700u);
    // Walks every bucket chain; more than 10 blocks shows the code ran through the block cache.
    int blocks = 0;
    for (cpu68k_block* b : cpu68k_buckets)
        for (; b; b = b->next) ++blocks;
    EXPECT_GT(blocks, 10);
    cartridge_unload();
}
}  // namespace
