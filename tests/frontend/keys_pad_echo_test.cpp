// A key script drives a whole run: the pad echo cartridge keeps what it reads
// from pad 1 in work RAM, so the frames it ran show the keys it was given.
#include "machine/machine.h"
#include "frontend/frontend.h"
#include "frontend/keys.h"
#include "m68000/cpu68k.h"
#include "io/io.h"
#include "platform/platform.h"
#include <gtest/gtest.h>
#include <fstream>
#include <string>

namespace {

struct echo_case {
    const char* script;
    int64_t frames;
    uint8_t select_high;   // read with bit 6 of the latch set
    uint8_t select_low;
};

const echo_case kCases[] = {
    {"", 3, 0x7F, 0x33},
    // Messages are taken one per frame: Right at frame 0, Enter at frame 1;
    // S is polled, so it counts from frame 0.
    {"0 right down\n0 enter down\n0 s down\n", 4, 0x67, 0x13},
    {"0 up down\n1 kp8 up\n2 a down\n", 5, 0x7F, 0x23},
    {"0 left down\n0 kp4 down\n4 kp4 up\n", 8, 0x7F, 0x33},
    {"0 d down\n0 down down\n6 d up\n", 6, 0x5D, 0x31},
};

TEST(KeyScriptEcho, ThePadReadsWhatTheScriptPressed) {
    const std::string cart = std::string(VELMORA_BINARY_DIR) + "/carts/pad_echo.bin";
    if (!std::ifstream(cart)) GTEST_SKIP() << "cartridge not built: " << cart;
    for (const echo_case& c : kCases) {
        SCOPED_TRACE(c.script);
        pad_state[0] = pad_record{};
        for (int k = 1; k < PK_COUNT; ++k) plat_headless_set_key(k, false);   // as a fresh process has them
        key_script keys;
        std::string error;
        ASSERT_TRUE(key_script_parse(c.script, &keys, &error)) << error;
        run_options options;
        options.frame_limit = c.frames;
        options.keys = &keys;
        ASSERT_EQ(velmora_main(cart.c_str(), options), 0);
        ASSERT_EQ(velmora_frames_run(), static_cast<uint64_t>(c.frames));
        ASSERT_NE(cpu68k_ram, nullptr);
        EXPECT_EQ(cpu68k_ram[0], c.select_high);
        EXPECT_EQ(cpu68k_ram[1], c.select_low);
        EXPECT_EQ(cpu68k_ram[2], 0xA0);
    }
    pad_state[0] = pad_record{};
    for (int k = 1; k < PK_COUNT; ++k) plat_headless_set_key(k, false);
}

}  // namespace
