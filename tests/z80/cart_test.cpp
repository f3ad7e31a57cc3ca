#include "machine/machine.h"
// The whole machine with the z80_bank cartridge: the 68000 loads a Z80
#include "machine/machine.h"
// program and lets it run; the Z80 writes through the bank window into work
#include "machine/machine.h"
// RAM, counts its frame interrupts there, and plays a 440 Hz FM tone.
#include "machine/machine.h"
#include <gtest/gtest.h>
#include "machine/machine.h"
#include <cstdint>
#include "machine/machine.h"
#include <cstdio>
#include "machine/machine.h"
#include <cstdlib>
#include "machine/machine.h"
#include <cstring>
#include "machine/machine.h"
#include <fstream>
#include "machine/machine.h"
#include <iterator>
#include "machine/machine.h"
#include <string>
#include "machine/machine.h"
#include <vector>
#include "machine/machine.h"

#include "machine/machine.h"
namespace {
#include "machine/machine.h"

#include "machine/machine.h"
std::vector<uint8_t> read_file(const std::string& path) {
#include "machine/machine.h"
    std::ifstream f(path, std::ios::binary);
#include "machine/machine.h"
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
#include "machine/machine.h"
}
#include "machine/machine.h"

#include "machine/machine.h"
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
#include "machine/machine.h"

#include "machine/machine.h"
// The left channel of a 16-bit stereo WAV file.
#include "machine/machine.h"
std::vector<int16_t> wav_left(const std::vector<uint8_t>& wav) {
#include "machine/machine.h"
    std::vector<int16_t> left;
#include "machine/machine.h"
    size_t at = 12;
#include "machine/machine.h"
    while (at + 8 <= wav.size()) {
#include "machine/machine.h"
        uint32_t size = le32(&wav[at + 4]);
#include "machine/machine.h"
        if (std::memcmp(&wav[at], "data", 4) == 0) {
#include "machine/machine.h"
            size_t end = std::min(wav.size(), at + 8 + size);
#include "machine/machine.h"
            for (size_t i = at + 8; i + 4 <= end; i += 4)
#include "machine/machine.h"
                left.push_back(static_cast<int16_t>(wav[i] | (wav[i + 1] << 8)));
#include "machine/machine.h"
            break;
#include "machine/machine.h"
        }
#include "machine/machine.h"
        at += 8 + size + (size & 1);
#include "machine/machine.h"
    }
#include "machine/machine.h"
    return left;
#include "machine/machine.h"
}
#include "machine/machine.h"

#include "machine/machine.h"
TEST(Z80Cartridge, BankWindowInterruptsAndFmTone) {
#include "machine/machine.h"
    std::string bin = VELMORA_BINARY_DIR;
#include "machine/machine.h"
    std::string cart = bin + "/carts/z80_bank.bin";
#include "machine/machine.h"
    if (!std::ifstream(cart).good()) GTEST_SKIP() << "cartridge not built: " << cart;
#include "machine/machine.h"
    std::string dir = bin + "/z80/cart_run";
#include "machine/machine.h"
    std::string cmd = "mkdir -p " + dir + " && " + bin + "/velmora-run --frames 120 --dump " + dir + " --wav " + dir +
#include "machine/machine.h"
                      "/fm.wav " + cart + " > /dev/null 2>&1";
#include "machine/machine.h"
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
#include "machine/machine.h"

#include "machine/machine.h"
    std::vector<uint8_t> wram = read_file(dir + "/wram.bin");
#include "machine/machine.h"
    ASSERT_GE(wram.size(), 0x8108u);
#include "machine/machine.h"
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&wram[0x8100]), 4), "Z80!");
#include "machine/machine.h"
    EXPECT_EQ((wram[0x8104] << 8) | wram[0x8105], 5050);
#include "machine/machine.h"
    int interrupts = (wram[0x8106] << 8) | wram[0x8107];
#include "machine/machine.h"
    EXPECT_GE(interrupts, 118);     // one per frame once the program has started
#include "machine/machine.h"
    EXPECT_LE(interrupts, 120);
#include "machine/machine.h"

#include "machine/machine.h"
    // The last second of the FM stream: a tone near 440 Hz (zero crossings).
#include "machine/machine.h"
    std::vector<int16_t> left = wav_left(read_file(dir + "/fm.wav"));
#include "machine/machine.h"
    ASSERT_GE(left.size(), 48000u);   // the stream runs at 48000 Hz
#include "machine/machine.h"
    std::vector<int16_t> last(left.end() - 48000, left.end());
#include "machine/machine.h"
    int crossings = 0, peak = 0;
#include "machine/machine.h"
    for (size_t i = 1; i < last.size(); ++i) {
#include "machine/machine.h"
        if ((last[i - 1] < 0) != (last[i] < 0)) ++crossings;
#include "machine/machine.h"
        peak = std::max(peak, std::abs(static_cast<int>(last[i])));
#include "machine/machine.h"
    }
#include "machine/machine.h"
    EXPECT_GT(peak, 4000);
#include "machine/machine.h"
    EXPECT_NEAR(crossings / 2.0, 440.0, 10.0);
#include "machine/machine.h"
}
#include "machine/machine.h"

#include "machine/machine.h"
}  // namespace
