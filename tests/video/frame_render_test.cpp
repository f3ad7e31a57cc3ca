// The whole-frame renderer against small fixtures, and where it must
// differ from the line renderer.
#include "machine/machine.h"
#include "vdp_fixture.h"
#include "frontend/frontend.h"
#include "video/vdp.h"
#include <cstring>

namespace {

constexpr uint32_t kPlaneA = 0xC000, kPlaneB = 0xE000, kHscroll = 0xFC00, kSprites = 0xF800;

class FrameRenderTest : public VdpTest {
protected:
    void SetUp() override {
        VdpTest::SetUp();
        // Untouched pixels keep 0xEE, so a test can tell rows a renderer never wrote from backdrop
        // pixels.
        std::memset(frame_buffer, 0xEE, sizeof frame_buffer);
        // Base addresses go in as the registers' units: 0xC000 / 1024 = 0x30, 0xE000 / 8192 = 7,
        // 0xF800 / 512 = 0x7C, 0xFC00 / 1024 = 0x3F. Register 7 picks colour 0x3F for the
        // backdrop.
        regs({{1, 0x44}, {2, kPlaneA / 1024}, {4, kPlaneB / 8192}, {5, kSprites / 512}, {12, 0x81},
              {13, kHscroll / 1024}, {16, 0x01}, {7, 0x3F}});
        // Link 0 makes sprite 0 the whole list until a test rewrites entry 0 or links past it.
        sprite(0, -200, 0, 1, 1, 0, 0);
    }
    // Both the register copy and the per-line copy are set, so both renderers see the same values
    // without a latch step.
    static void regs(std::initializer_list<std::pair<int, int>> values) {
        for (auto [index, value] : values) {
            vdp_state.vdp_regs[index] = static_cast<uint8_t>(value);
            vdp_state.line_regs[index] = static_cast<uint8_t>(value);
        }
    }
    static void put_word(uint32_t a, uint32_t w) {
        vdp_vram_store(a, static_cast<uint8_t>(w >> 8));   // through the store: the sprite cache follows
        vdp_vram_store(a + 1, static_cast<uint8_t>(w));
    }
    // Both nibbles of each of the tile's 32 bytes get the colour: colour 2 gives 0x22, so all 64
    // pixels use index 2.
    static void solid(uint32_t index, int colour) {
        std::memset(vdp_state.vram + index * 32, colour * 0x11, 32);
    }
    // Writes one 8-byte entry: Y word, size byte, link byte, name word, then X plus 128. A 4 by 4
    // cell sprite has size byte (3 << 2) | 3 = 0x0F.
    static void sprite(int i, int x, uint32_t yword, int w, int h, uint32_t name, int link) {
        uint32_t e = kSprites + i * 8;
        put_word(e, yword);
        vdp_vram_store(e + 2, static_cast<uint8_t>(((w - 1) << 2) | (h - 1)));
        vdp_vram_store(e + 3, static_cast<uint8_t>(link));
        put_word(e + 4, name);
        put_word(e + 6, static_cast<uint32_t>(x + 128));
    }
    static uint8_t at(int x, int y) { return frame_buffer[y * kFrameWidth + x]; }
};

TEST_F(FrameRenderTest, BackgroundRowsFollowRegister1Bit3) {
    // Bit 3 clear: 224 rows are drawn and row 224 keeps the fill byte. With bit 3 set, 240 rows
    // are drawn.
    regs({{1, 0x04}});
    vdp_render_frame(frame_buffer, kFrameWidth);
    EXPECT_EQ(at(319, 223), 0x3F);
    EXPECT_EQ(at(0, 224), 0xEE);
    regs({{1, 0x0C}});
    vdp_render_frame(frame_buffer, kFrameWidth);
    EXPECT_EQ(at(319, 239), 0x3F);
}

TEST_F(FrameRenderTest, AgreesWithTheLineRendererOnPlanes) {
    solid(1, 1);
    solid(2, 2);
    for (int r = 0; r < 32; ++r)
        for (int c = 0; c < 64; ++c) {
            // Plane A has a high-priority tile 1 on every third diagonal. Plane B has tile 2 with
            // palette 1 in every cell.
            put_word(kPlaneA + (r * 64 + c) * 2, ((r + c) % 3 == 0) ? 0x8001 : 0);
            put_word(kPlaneB + (r * 64 + c) * 2, 0x2002);
        }
    put_word(kHscroll, 5);
    put_word(kHscroll + 2, 0x3FD);
    vdp_state.vsram[1] = 3;
    vdp_render_frame(frame_buffer, kFrameWidth);
    // The line renderer draws into the same buffer, so the whole-frame picture is copied first.
    std::vector<uint8_t> whole(frame_buffer, frame_buffer + 224 * kFrameWidth);
    for (int line = 0; line < 224; ++line) vdp_render_line(line);
    // Away from the edge columns, where the whole-frame renderer's cells
    // spill into the neighbouring rows, the two pictures are the same.
    int differing = 0;
    for (int y = 0; y < 224; ++y)
        for (int x = 8; x < 312; ++x) differing += whole[y * kFrameWidth + x] != at(x, y);
    EXPECT_EQ(differing, 0);
}

TEST_F(FrameRenderTest, SpriteVerticalPositionHasTenBits) {
    solid(10, 1);
    sprite(0, 50, 0x2AC, 1, 1, 0x000A, 0);
    vdp_render_frame(frame_buffer, kFrameWidth);   // y = 0x2AC - 128 = 556: not drawn
    for (int y = 0; y < 224; ++y) ASSERT_NE(at(50, y), 0x01) << y;
    vdp_render_line(44);                           // the line renderer: y = 0xAC - 128 = 44
    EXPECT_EQ(at(50, 44), 0x01);
}

TEST_F(FrameRenderTest, ProhibitedScrollModeScrollsLikeMode0) {
    solid(1, 1);
    for (int r = 0; r < 32; ++r) put_word(kPlaneA + r * 128, 0x0001);   // column 0
    put_word(kHscroll, 3);
    // Register 11 = 1 selects the prohibited scroll mode. The frame renderer applies the first
    // word (3 pixels), so column 0's tile lands at x 3.
    regs({{11, 1}});
    vdp_render_frame(frame_buffer, kFrameWidth);
    EXPECT_EQ(at(3, 100), 0x01);
    // 2 × 2 × 41 × 29 = 4756 messages: one per cell of a 41 by 29 grid.
    EXPECT_EQ(count_log(2, "prohibited HSCR/LSCR"), 2 * 2 * 41 * 29);   // both planes, both passes
    vdp_render_line(100);
    EXPECT_EQ(at(0, 100), 0x01);   // the line renderer scrolls by 0
}

TEST_F(FrameRenderTest, SpriteOperatorsWithoutShadowHighlightMode) {
    solid(10, 15);
    solid(1, 4);
    for (int c = 0; c < 64; ++c) put_word(kPlaneB + c * 2, 0x0001);
    // Palette 3 colour 15 (index 0x3F) acts as a shadow operator here, even though register 12 =
    // 0x81 leaves shadow/highlight off. The plane's 0x04 becomes 0x84.
    sprite(0, 16, 128, 1, 1, 0x600A, 0);   // palette 3, colour 15
    vdp_render_frame(frame_buffer, kFrameWidth);
    EXPECT_EQ(at(16, 0), 0x84);            // shadowed plane B pixel
    vdp_render_line(0);
    EXPECT_EQ(at(16, 0), 0x3F);            // the line renderer draws colour 15 plainly
}

TEST_F(FrameRenderTest, SpritesLaterInTheListAreUnder) {
    solid(10, 1);
    solid(11, 2);
    // Sprite 0 covers x 20 to 27 and sprite 1 covers x 24 to 31. Where they overlap, at x 24 to
    // 27, sprite 0 shows; x 28 shows sprite 1's colour 2.
    sprite(0, 20, 128, 1, 1, 0x000A, 1);
    sprite(1, 24, 128, 1, 1, 0x000B, 0);
    vdp_render_frame(frame_buffer, kFrameWidth);
    EXPECT_EQ(at(27, 0), 0x01);
    EXPECT_EQ(at(28, 0), 0x02);
}

TEST_F(FrameRenderTest, CellsPastTheBufferAreDropped) {
    solid(10, 1);
    regs({{1, 0x4C}});
    // Register 1 0x4C selects 240 rows. Each 32-pixel sprite starts 7 pixels before the top-left
    // corner or runs past the bottom-right one, yet the visible corner pixels are still drawn.
    sprite(0, -7, 128 - 7, 4, 4, 0x000A, 1);   // reaches before the buffer's first byte
    sprite(1, 312, 128 + 236, 4, 4, 0x000A, 0);  // and past its last row
    vdp_render_frame(frame_buffer, kFrameWidth);
    EXPECT_EQ(at(0, 0), 0x01);
    EXPECT_EQ(at(319, 239), 0x01);
}

}  // namespace
