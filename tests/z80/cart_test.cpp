// The whole machine with our Z80 cartridges. z80_bank: the 68000 loads a Z80
// program and lets it run; the Z80 writes through the bank window into work
// RAM, counts its frame interrupts there, and plays a 440 Hz FM tone.
// z80_undoc: the Z80 runs undocumented instructions and the 68000 shows their
// results, read back from the screenshot.
#include "machine/machine.h"
#include <gtest/gtest.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "platform/png_io.h"

namespace {

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

// The left channel of a 16-bit stereo WAV file.
std::vector<int16_t> wav_left(const std::vector<uint8_t>& wav) {
    std::vector<int16_t> left;
    size_t at = 12;
    while (at + 8 <= wav.size()) {
        uint32_t size = le32(&wav[at + 4]);
        if (std::memcmp(&wav[at], "data", 4) == 0) {
            size_t end = std::min(wav.size(), at + 8 + size);
            for (size_t i = at + 8; i + 4 <= end; i += 4)
                left.push_back(static_cast<int16_t>(wav[i] | (wav[i + 1] << 8)));
            break;
        }
        at += 8 + size + (size & 1);
    }
    return left;
}

TEST(Z80Cartridge, BankWindowInterruptsAndFmTone) {
    std::string bin = VELMORA_BINARY_DIR;
    std::string cart = bin + "/carts/z80_bank.bin";
    if (!std::ifstream(cart).good()) GTEST_SKIP() << "cartridge not built: " << cart;
    std::string dir = bin + "/z80/cart_run";
    std::string cmd = "mkdir -p " + dir + " && " + bin + "/velmora-run --frames 120 --dump " + dir + " --wav " + dir +
                      "/fm.wav " + cart + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

    std::vector<uint8_t> wram = read_file(dir + "/wram.bin");
    ASSERT_GE(wram.size(), 0x8108u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&wram[0x8100]), 4), "Z80!");
    EXPECT_EQ((wram[0x8104] << 8) | wram[0x8105], 5050);
    int interrupts = (wram[0x8106] << 8) | wram[0x8107];
    EXPECT_GE(interrupts, 118);     // one per frame once the program has started
    EXPECT_LE(interrupts, 120);

    // The last second of the FM stream: a tone near 440 Hz (zero crossings).
    std::vector<int16_t> left = wav_left(read_file(dir + "/fm.wav"));
    ASSERT_GE(left.size(), 48000u);   // the stream runs at 48000 Hz
    std::vector<int16_t> last(left.end() - 48000, left.end());
    int crossings = 0, peak = 0;
    for (size_t i = 1; i < last.size(); ++i) {
        if ((last[i - 1] < 0) != (last[i] < 0)) ++crossings;
        peak = std::max(peak, std::abs(static_cast<int>(last[i])));
    }
    EXPECT_GT(peak, 4000);
    EXPECT_NEAR(crossings / 2.0, 440.0, 10.0);
}

// What the chip gives for driver.z80's instructions (see its header).
const uint8_t kUndocResults[16] = {0x77, 0x5A, 0x34, 0xC3, 0xC3, 0x03, 0x05, 0x81,
                                   0xAD, 0x2D, 0xAD, 0xAB, 0xAB, 0x00, 0x00, 0xA5};

TEST(Z80Cartridge, UndocumentedInstructionResultsOnScreen) {
    std::string bin = VELMORA_BINARY_DIR;
    std::string cart = bin + "/carts/z80_undoc.bin";
    if (!std::ifstream(cart).good()) GTEST_SKIP() << "cartridge not built: " << cart;
    std::string dir = bin + "/z80/undoc_run";
    std::string cmd = "mkdir -p " + dir + " && " + bin + "/velmora-run --frames 30 --dump " + dir + " --screenshot " +
                      dir + "/shot.png " + cart + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

    std::vector<uint8_t> zram = read_file(dir + "/zram.bin");
    ASSERT_GE(zram.size(), 0x1010u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(zram[0x1000 + i], kUndocResults[i]) << "Z80 RAM 0x" << std::hex << 0x1000 + i;

    // Row 3 + i shows byte i; cell 5 + j its bit 7 - j: green when set, dark red when clear.
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(plat_png_read((dir + "/shot.png").c_str(), &px, &w, &h));
    ASSERT_GE(w, 13 * 8);
    ASSERT_GE(h, 19 * 8);
    for (int i = 0; i < 16; ++i) {
        int shown = 0;
        for (int j = 0; j < 8; ++j) {
            uint32_t p = px[static_cast<size_t>(((3 + i) * 8 + 4) * w + (5 + j) * 8 + 4)];
            int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF;
            ASSERT_TRUE((g > 0x80 && r < 0x40) || (r > 0x40 && g < 0x40)) << "row " << i << " cell " << j << std::hex << " " << p;
            shown = (shown << 1) | (g > r ? 1 : 0);
        }
        EXPECT_EQ(shown, kUndocResults[i]) << "row " << i;
    }
}

}  // namespace
