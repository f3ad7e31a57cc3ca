// The CPU test cartridges run headless through velmora-run: the last shown
// picture must equal the reviewed reference beside the cartridge's source
// (carts/NAME/golden.png; VELMORA_UPDATE_GOLDEN=1 rewrites them instead),
// and the results each cartridge keeps in work RAM must be the console's.
#include "tests/support/golden.h"
#include "platform/png_io.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string out_dir() {
    std::string dir = std::string(VELMORA_BINARY_DIR) + "/test_out/cpu";
    std::filesystem::create_directories(dir);
    return dir;
}

// Runs the cartridge for `frames`; the screenshot is out_dir()/NAME.png and
// the dump out_dir()/NAME/. Returns work RAM.
std::vector<uint8_t> run_cart(const std::string& name, int frames) {
    const std::string dir = out_dir();
    std::filesystem::create_directories(dir + "/" + name);
    const std::string cmd = std::string(VELMORA_BINARY_DIR) + "/velmora-run --frames " + std::to_string(frames) +
                            " --screenshot " + dir + "/" + name + ".png --dump " + dir + "/" + name + " " +
                            VELMORA_BINARY_DIR + "/carts/" + name + ".bin > " + dir + "/" + name + ".log 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream f(dir + "/" + name + "/wram.bin", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

uint32_t word_at(const std::vector<uint8_t>& m, size_t at) { return uint32_t(m.at(at)) << 8 | m.at(at + 1); }
uint32_t long_at(const std::vector<uint8_t>& m, size_t at) { return word_at(m, at) << 16 | word_at(m, at + 2); }

void expect_reviewed_picture(const std::string& name) {
    ::expect_reviewed_picture(out_dir() + "/" + name + ".png",
                              std::string(VELMORA_SOURCE_DIR) + "/carts/" + name + "/golden.png");
}

// A stack at 0 and at 0xFF0000, each copy of work RAM, TAS.
TEST(CpuCarts, WorkRamAsTheConsoleMapsIt) {
    const std::vector<uint8_t> ram = run_cart("cpu_memory", 20);
    ASSERT_EQ(ram.size(), 0x10000u);
    EXPECT_EQ(long_at(ram, 0x00), 0u);   // stack at 0: SP and return address as the console's
    EXPECT_EQ(long_at(ram, 0x04), 0u);   // stack at 0xFF0000
    EXPECT_EQ(word_at(ram, 0x08), 0x600Du);
    for (uint32_t k = 0; k < 32; ++k) EXPECT_EQ(word_at(ram, 0x0A + 2 * k), 0xE0 + k) << k;
    // TAS leaves each byte as it was and sets N and Z from it.
    const uint8_t tas[] = {0x12, 0x00, 0x00, 0x04, 0x80, 0x08};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(ram[0x4A + k], tas[k]) << k;
    expect_reviewed_picture("cpu_memory");
}

// STOP #0x2300 wakes on each vertical interrupt, once a frame, and the
// picture moves with it.
TEST(CpuCarts, StopWaitsForEachVerticalInterrupt) {
    const std::vector<uint8_t> early = run_cart("cpu_stop", 30);
    const std::vector<uint8_t> ram = run_cart("cpu_stop", 60);
    ASSERT_EQ(ram.size(), 0x10000u);
    const uint32_t vints = long_at(ram, 0), wakes = long_at(ram, 4);
    EXPECT_EQ(wakes, vints);
    EXPECT_EQ(long_at(ram, 0) - long_at(early, 0), 30u);   // 60 a second
    EXPECT_GE(vints, 50u);
    EXPECT_EQ(word_at(ram, 8), 0xE0u);   // woken on the vertical blank's line
    expect_reviewed_picture("cpu_stop");
}

// Address errors, invalid instructions and a privilege violation, caught by
// the cartridge's own handlers.
TEST(CpuCarts, ExceptionsReachTheirHandlers) {
    const std::vector<uint8_t> ram = run_cart("cpu_exceptions", 20);
    ASSERT_EQ(ram.size(), 0x10000u);
    EXPECT_EQ(word_at(ram, 0x1A), 0x600Du);              // ran to the end
    EXPECT_EQ(long_at(ram, 0x16), 0x44AB8u);             // vectors 4, 4, 10, 11, 8 in turn
    EXPECT_EQ(word_at(ram, 0x00), 0x4ED6u);              // last frame: the jump's access word
    EXPECT_EQ(word_at(ram, 0x06), 0x4ED2u);              // and its instruction register
    expect_reviewed_picture("cpu_exceptions");
}

// Two address-error details: CMPM's second operand faulting leaves (Ax)+ unstepped, whatever the size; a jump to
// an odd absolute long address reads the address's second word first, 2 clocks a jump more than the short form.
TEST(CpuCarts, AddressErrorDetails) {
    const std::vector<uint8_t> ram = run_cart("cpu_fault_rules", 30);
    ASSERT_EQ(ram.size(), 0x10000u);
    ASSERT_EQ(word_at(ram, 0x10), 0x600Du);   // ran to the end
    EXPECT_EQ(long_at(ram, 0x12), 0xFF0102u);  // CMPM.W: A0 stepped
    EXPECT_EQ(long_at(ram, 0x16), 0xFF0201u);  // A1 not
    EXPECT_EQ(long_at(ram, 0x1A), 0xFF0104u);  // CMPM.L
    EXPECT_EQ(long_at(ram, 0x1E), 0xFF0201u);
    // 1024 x 2 clocks = 2048 68000 clocks, 4.2 lines of 488.6.
    const int lines = static_cast<int>(word_at(ram, 0x0C) >> 8) - static_cast<int>(word_at(ram, 0x0E) >> 8);
    EXPECT_GE(lines, 3);
    EXPECT_LE(lines, 5);
}

}  // namespace
