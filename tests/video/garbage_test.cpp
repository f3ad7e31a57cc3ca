// Random traffic on the VDP's ports (registers, commands, data, transfers
// from a small image and from work RAM, fills, copies) and random VRAM,
// followed by both renderers and the frame copy. Run under the sanitizer
// build, any access outside a buffer fails the test; the checks below hold
// in either build.
#include "machine/machine.h"
#include "vdp_fixture.h"
#include "cartridge/cartridge.h"
#include "frontend/frontend.h"
#include "m68000/cpu68k.h"
#include "memory/mem68k.h"
#include "present/present.h"
#include "machine/map.h"
#include "video/vdp.h"
#include <array>
#include <cstring>
#include <random>

namespace {

class GarbageTest : public VdpTest {
protected:
    void SetUp() override {
        mem68k_init();
        saved_image = cartridge_image;
        saved_size = cartridge_size;
        cartridge_image = image.data();
        cartridge_size = 0x1000;   // followed by the 16 zero bytes of the loader
        cpu68k_reset();
        VdpTest::SetUp();
        log_set_capture(nullptr, 0);   // random traffic: thousands of messages nobody reads
        whole_frame_render = 0;
    }
    void TearDown() override {
        cartridge_image = saved_image;
        cartridge_size = saved_size;
        VdpTest::TearDown();
    }
    std::array<uint8_t, 0x1010> image{};
    uint8_t* saved_image = nullptr;
    uint32_t saved_size = 0;
};

void random_port_access(std::mt19937& rng) {
    uint32_t offset = rng() % 0x20;
    if (rng() % 8 == 0) offset = rng() % 0x1000;
    uint32_t a = 0xC00000 + offset;
    uint32_t v = rng();
    switch (rng() % 10) {
    case 0: vdp_fetch_byte(a); break;
    case 1: vdp_fetch_word(a); break;
    case 2: vdp_fetch_long(a); break;
    case 3: vdp_store_byte(a, v); break;
    case 4: vdp_store_long(a, v); break;
    case 5: vdp_write_ctrl(static_cast<uint16_t>(0x8000 | (v & 0x1FFF))); break;   // a register write
    case 6: vdp_write_ctrl(static_cast<uint16_t>(v)); break;
    case 7: vdp_write_data_word(static_cast<uint16_t>(v)); break;
    default: vdp_store_word(a, v); break;
    }
}

bool operators_exclusive(const uint8_t* fb, size_t size) {
    for (size_t i = 0; i < size; ++i)
        if ((fb[i] & 0xC0) == 0xC0) return false;
    return true;
}

TEST_F(GarbageTest, RandomTrafficStaysInsideTheBuffers) {
    std::memset(frame_buffer, 0, sizeof frame_buffer);   // other tests leave marker bytes in rows not redrawn here
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        std::mt19937 rng(seed);
        for (size_t i = 0; i < 0x1000; ++i) image[i] = static_cast<uint8_t>(rng());
        for (int i = 0; i < 0x10000; ++i) cpu68k_ram[i] = static_cast<uint8_t>(rng());
        for (int step = 0; step < 3000; ++step) random_port_access(rng);
        // Transfers with random registers of every kind.
        for (int t = 0; t < 60; ++t) {
            for (int r : {15, 19, 20, 21, 22, 23}) vdp_state.vdp_regs[r] = static_cast<uint8_t>(rng());
            if (rng() % 2) vdp_state.vdp_regs[23] = static_cast<uint8_t>((rng() % 2 ? 0x7F : 0) | (rng() & 0x80));
            static const uint32_t codes[] = {33, 35, 37, 48, 1, 3, 5, 0, 4, 8};
            uint32_t code = codes[rng() % 10];
            uint16_t address = static_cast<uint16_t>(rng());
            vdp_write_ctrl(static_cast<uint16_t>(((code & 3) << 14) | (address & 0x3FFF)));
            vdp_write_ctrl(static_cast<uint16_t>(((code & 0x3C) << 2) | (address >> 14)));
            vdp_write_data_word(static_cast<uint16_t>(rng()));
            vdp_read_data();
        }
        for (uint8_t& b : vdp_state.vram) b = static_cast<uint8_t>(rng());
        for (int r = 0; r < 25; ++r) vdp_state.vdp_regs[r] = static_cast<uint8_t>(rng());
        vdp_state.vdp_regs[1] |= 0x40;
        for (int pass = 0; pass < 2; ++pass) {
            vdp_state.vdp_regs[12] = static_cast<uint8_t>(pass ? (vdp_state.vdp_regs[12] | 6) : (vdp_state.vdp_regs[12] & ~2));
            vdp_latch_line_regs();
            for (int line = 0; line < 224; ++line) vdp_render_line(line);
            EXPECT_TRUE(operators_exclusive(frame_buffer, sizeof frame_buffer)) << seed;
            vdp_render_frame(frame_buffer, kFrameWidth);
            EXPECT_TRUE(operators_exclusive(frame_buffer, sizeof frame_buffer)) << seed;
        }
        display_bits = 32;
        convert_palette(1);
        for (uint8_t d : vdp_state.cram_dirty) EXPECT_EQ(d, 0);
    }
}

TEST_F(GarbageTest, SpriteLinkLoopsEndInBothRenderers) {
    std::mt19937 rng(99);
    for (uint8_t& b : vdp_state.vram) b = static_cast<uint8_t>(rng());
    vdp_state.vdp_regs[1] = 0x44;
    vdp_state.vdp_regs[5] = 0x7F;   // the table runs off the end of VRAM
    for (int i = 0; i < 128; ++i) vdp_state.vram[(0xFE00 + i * 8 + 3) & 0xFFFF] = static_cast<uint8_t>(i % 2 + 1);   // 0, 1, 2, 1, 2 ...
    vdp_latch_line_regs();
    log_capture sprites{3};
    for (int line = 0; line < 224; ++line) vdp_render_line(line);
    vdp_render_frame(frame_buffer, kFrameWidth);
    EXPECT_EQ(count_log(3, "[VDP] Maximum of 80 sprites exceeded"), 2);   // once per priority pass
}

}  // namespace
