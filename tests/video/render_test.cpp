// The line renderer on small fixtures: VRAM, VSRAM and the per-line
// registers are written directly, one line is drawn, and frame_buffer bytes
// are checked.
#include "machine/machine.h"
#include "vdp_fixture.h"
#include "frontend/frontend.h"
#include "video/vdp.h"
#include <cstring>

namespace {

constexpr uint32_t kPlaneA = 0xC000, kPlaneB = 0xE000, kWindow = 0xB000, kHscroll = 0xFC00, kSprites = 0xF800;

class RenderTest : public VdpTest {
protected:
    void SetUp() override {
        VdpTest::SetUp();
        whole_frame_render = 0;
        std::memset(frame_buffer, 0xEE, sizeof frame_buffer);
        set(1, 0x44);   // display on
        set(2, kPlaneA / 1024);
        set(3, kWindow / 1024);
        set(4, kPlaneB / 8192);
        set(5, kSprites / 512);
        set(12, 0x81);  // 40 cells
        set(13, kHscroll / 1024);
        set(16, 0x01);  // 64 x 32 cells
        set(7, 0x3F);   // background: palette 3 colour 15
        // The sprite table starts with an off-screen entry that ends the list.
        sprite(0, -200, 0, 1, 1, 0, 0);
    }
    // A line register, as the latch of event 1 would leave it.
    static void set(int index, int value) {
        vdp_state.line_regs[index] = static_cast<uint8_t>(value);
        vdp_state.vdp_regs[index] = static_cast<uint8_t>(value);
    }
    static void put_word(uint32_t a, uint32_t w) {
        vdp_vram_store(a, static_cast<uint8_t>(w >> 8));   // through the store: the sprite cache follows
        vdp_vram_store(a + 1, static_cast<uint8_t>(w));
    }
    // Pattern `index` of `rows` rows, every pixel of row r given by colour(r, x).
    template <typename F>
    static void pattern(uint32_t index, F colour, int rows = 8) {
        uint32_t base = index * 4u * rows;
        for (int r = 0; r < rows; ++r)
            for (int x = 0; x < 8; x += 2)
                vdp_state.vram[(base + 4 * r + x / 2) & 0xFFFF] =
                    static_cast<uint8_t>((colour(r, x) << 4) | colour(r, x + 1));
    }
    static void solid(uint32_t index, int colour) {
        pattern(index, [colour](int, int) { return colour; });
    }
    static void cell(uint32_t base, int width, int col, int row, uint32_t entry) {
        put_word(base + (row * width + col) * 2, entry);
    }
    static void fill_plane(uint32_t base, int width, int height, uint32_t entry) {
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c) cell(base, width, c, r, entry);
    }
    static void sprite(int i, int x, int y, int w, int h, uint32_t name, int link) {
        uint32_t e = kSprites + i * 8;
        put_word(e, static_cast<uint32_t>(y + 128));
        vdp_vram_store(e + 2, static_cast<uint8_t>(((w - 1) << 2) | (h - 1)));
        vdp_vram_store(e + 3, static_cast<uint8_t>(link));
        put_word(e + 4, name);
        put_word(e + 6, static_cast<uint32_t>(x + 128));
    }
    static const uint8_t* row(int line) { return frame_buffer + line * kFrameWidth; }
    // Index of the first byte of the row equal to value, or -1.
    static int find(int line, uint8_t value) {
        for (int x = 0; x < kFrameWidth; ++x)
            if (row(line)[x] == value) return x;
        return -1;
    }
    static int count(int line, uint8_t value) {
        int n = 0;
        for (int x = 0; x < kFrameWidth; ++x) n += row(line)[x] == value;
        return n;
    }
};

TEST_F(RenderTest, DisplayOffIsBackgroundAcrossTheRow) {
    solid(1, 5);
    fill_plane(kPlaneA, 64, 32, 0x0001);
    for (int mode : {0x81, 0x00}) {
        set(12, mode);
        set(1, 0x04);
        vdp_render_line(10);
        EXPECT_EQ(count(10, 0x3F), 320) << mode;
        set(1, 0x44);
        vdp_render_line(10);
        EXPECT_EQ(count(10, 0x05), mode ? 320 : 256) << mode;
        EXPECT_EQ(count(10, 0x3F), mode ? 0 : 64) << mode;
    }
}

TEST_F(RenderTest, PlanePixelsPalettesAndFlips) {
    pattern(1, [](int r, int x) { return r == 3 ? x + 1 : 0; });   // row 3: colours 1..8
    cell(kPlaneA, 64, 0, 0, 0x0001 | (2 << 13));                  // palette 2
    cell(kPlaneA, 64, 1, 0, 0x0001 | 0x0800);                      // horizontal flip
    cell(kPlaneA, 64, 2, 0, 0x0001 | 0x1000);                      // vertical flip: row 3 at line 4
    vdp_render_line(3);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(row(3)[x], 0x20 | (x + 1)) << x;
    for (int x = 0; x < 8; ++x) EXPECT_EQ(row(3)[8 + x], 8 - x) << x;
    EXPECT_EQ(row(3)[16], 0x3F);   // colour 0 is transparent
    vdp_render_line(4);
    EXPECT_EQ(row(4)[16], 1);
    EXPECT_EQ(row(4)[0], 0x3F);
}

TEST_F(RenderTest, LayerOrderFollowsPriority) {
    solid(1, 1);
    solid(2, 2);
    solid(3, 3);
    fill_plane(kPlaneB, 64, 32, 0x8001);   // plane B high priority
    fill_plane(kPlaneA, 64, 32, 0x0002);   // plane A low priority
    sprite(0, 0, 0, 1, 1, 0x0003, 0);      // sprite low priority at x 0
    vdp_render_line(0);
    EXPECT_EQ(row(0)[0], 1);
    EXPECT_EQ(row(0)[100], 1);
    fill_plane(kPlaneB, 64, 32, 0x0001);
    vdp_render_line(0);
    EXPECT_EQ(row(0)[0], 3);    // sprite over both low planes
    EXPECT_EQ(row(0)[100], 2);  // plane A over plane B
}

TEST_F(RenderTest, HorizontalScrollModes) {
    solid(1, 1);
    solid(2, 2);
    fill_plane(kPlaneA, 64, 32, 0x0002);
    for (int r = 0; r < 32; ++r) cell(kPlaneA, 64, 0, r, 0x0001);   // column 0 marked
    for (int line = 0; line < 224; ++line) put_word(kHscroll + line * 4, static_cast<uint32_t>(line + 1));
    struct scroll_case {
        int mode;
        int expected_x;
    };
    const scroll_case cases[] = {{0, 1}, {2, 9}, {3, 14}, {1, 0}};
    for (const scroll_case& c : cases) {
        set(11, c.mode);
        log_capture::clear();
        vdp_render_line(13);
        EXPECT_EQ(find(13, 1), c.expected_x) << "mode " << c.mode;
        EXPECT_EQ(count_log(2, "prohibited HSCR/LSCR"), c.mode == 1 ? 2 : 0) << "mode " << c.mode;
    }
}

TEST_F(RenderTest, FineScrollSplitsTheEdgeCells) {
    pattern(1, [](int, int x) { return x + 1; });
    fill_plane(kPlaneA, 64, 32, 0x0001);
    put_word(kHscroll, 3);   // plane moves right by 3
    vdp_render_line(0);
    // Screen x 0-2 show pixels 5-7 of the last plane column, then whole cells.
    EXPECT_EQ(row(0)[0], 6);
    EXPECT_EQ(row(0)[2], 8);
    EXPECT_EQ(row(0)[3], 1);
    EXPECT_EQ(row(0)[319], 5);   // the last cell keeps its first five pixels
}

TEST_F(RenderTest, VerticalScrollWholeAndPerColumnPair) {
    for (int r = 0; r < 8; ++r) solid(1 + r, 1 + r);
    for (int r = 0; r < 32; ++r)
        for (int c = 0; c < 64; ++c) cell(kPlaneA, 64, c, r, static_cast<uint32_t>(1 + (r % 8)));
    vdp_state.vsram[1] = 8;   // plane A scrolled up by one cell row
    vdp_render_line(0);
    EXPECT_EQ(row(0)[0], 2);
    EXPECT_EQ(row(0)[300], 2);
    set(11, 4);                // per 2-cell column
    vdp_state.vsram[5] = 16;   // word 2: column pair 1
    vdp_render_line(0);
    // Word 2 is taken by the loop's cells k = 2 and 3, screen cells 3 and 4.
    EXPECT_EQ(row(0)[8 * 2], 2);
    EXPECT_EQ(row(0)[8 * 3], 3);
    EXPECT_EQ(row(0)[8 * 4 + 7], 3);
    EXPECT_EQ(row(0)[8 * 5], 1);   // word 4 is 0
}

TEST_F(RenderTest, WindowColumnsAndVerticalBand) {
    solid(1, 1);
    solid(2, 2);
    fill_plane(kPlaneA, 64, 32, 0x0001);
    for (int r = 0; r < 28; ++r)
        for (int c = 0; c < 40; ++c) cell(kWindow, 64, c, r, 0x0002);
    set(17, 2);   // window on the left, 2 two-cell units = 32 pixels
    vdp_render_line(20);
    EXPECT_EQ(row(20)[0], 2);
    EXPECT_EQ(row(20)[31], 2);
    EXPECT_EQ(row(20)[32], 1);
    set(17, 0x80 | 18);   // window from column 36 on the right
    vdp_render_line(20);
    EXPECT_EQ(row(20)[287], 1);
    EXPECT_EQ(row(20)[288], 2);
    // Vertical band of the first 4 cell rows: the window covers those lines
    // whole and plane A is absent there.
    set(17, 0);
    set(18, 4);
    for (int r = 0; r < 28; ++r) cell(kWindow, 64, 5, r, 0x0000);   // a transparent window cell
    vdp_render_line(31);
    EXPECT_EQ(row(31)[0], 2);
    EXPECT_EQ(row(31)[40], 0x3F);   // neither window nor plane A
    vdp_render_line(32);
    EXPECT_EQ(row(32)[40], 1);
    set(18, 0x80 | 4);              // band below cell row 4
    vdp_render_line(31);
    EXPECT_EQ(row(31)[40], 1);
    vdp_render_line(32);
    EXPECT_EQ(row(32)[40], 0x3F);
}

TEST_F(RenderTest, WindowNameTableIs32WideIn32CellMode) {
    solid(2, 2);
    solid(3, 3);
    set(12, 0x00);
    set(18, 0x80);   // every line in the band
    cell(kWindow, 32, 0, 1, 0x0002);
    cell(kWindow, 64, 0, 1, 0x0003);
    vdp_render_line(8);
    EXPECT_EQ(row(8)[0], 2);
}

TEST_F(RenderTest, SpriteCellsColumnByColumnWithFlips) {
    for (int k = 0; k < 4; ++k) solid(10 + k, 1 + k);
    // 2 x 2 cells: pattern 10 + column * 2 + row.
    sprite(0, 16, 8, 2, 2, 0x000A, 0);
    vdp_render_line(8);
    EXPECT_EQ(row(8)[16], 1);
    EXPECT_EQ(row(8)[24], 3);
    vdp_render_line(16);
    EXPECT_EQ(row(16)[16], 2);
    EXPECT_EQ(row(16)[24], 4);
    sprite(0, 16, 8, 2, 2, 0x000A | 0x1800, 0);   // both flips
    vdp_render_line(8);
    EXPECT_EQ(row(8)[16], 4);
    EXPECT_EQ(row(8)[24], 2);
}

TEST_F(RenderTest, SpriteClippingAtTheEdges) {
    pattern(10, [](int, int x) { return x + 1; });
    sprite(0, -3, 0, 1, 1, 0x000A, 1);
    sprite(1, 317, 0, 1, 1, 0x000A, 0);
    vdp_render_line(0);
    EXPECT_EQ(row(0)[0], 4);
    EXPECT_EQ(row(0)[4], 8);
    EXPECT_EQ(row(0)[5], 0x3F);
    EXPECT_EQ(row(0)[317], 1);
    EXPECT_EQ(row(0)[319], 3);
    // In 32-cell mode the right edge is at 256.
    set(12, 0x00);
    sprite(1, 253, 0, 1, 1, 0x000A, 0);
    vdp_render_line(0);
    EXPECT_EQ(row(0)[255], 3);
    EXPECT_EQ(row(0)[256], 0x3F);
}

TEST_F(RenderTest, MaskingSpriteAtXMinus128) {
    solid(10, 1);
    // First on the line: masks nothing.
    sprite(0, -128, 0, 1, 1, 0x000A, 1);
    sprite(1, 50, 0, 1, 1, 0x000A, 2);
    sprite(2, 60, 0, 1, 1, 0x000A, 0);
    vdp_render_line(1);
    EXPECT_EQ(count(1, 1), 16);
    // Third on the line: the first two are drawn, the rest not.
    sprite(0, 50, 0, 1, 1, 0x000A, 1);
    sprite(1, 60, 0, 1, 1, 0x000A, 2);
    sprite(2, -128, 0, 1, 1, 0x000A, 3);
    sprite(3, 70, 0, 1, 1, 0x000A, 0);
    vdp_render_line(1);
    EXPECT_EQ(count(1, 1), 16);
    EXPECT_EQ(row(1)[70], 0x3F);
    // After other mask sprites only, a mask is still first: nothing masked.
    sprite(0, -128, 0, 1, 1, 0x000A, 1);
    sprite(1, -128, 0, 1, 1, 0x000A, 2);
    sprite(2, 60, 0, 1, 1, 0x000A, 0);
    vdp_render_line(1);
    EXPECT_EQ(count(1, 1), 8);
    // A masking sprite not on this line masks nothing.
    sprite(0, -128, 100, 1, 1, 0x000A, 1);
    sprite(1, 50, 0, 1, 1, 0x000A, 0);
    vdp_render_line(2);
    EXPECT_EQ(count(2, 1), 8);
}

TEST_F(RenderTest, MaskFirstOnTheLineAfterALineOutOfPixels) {
    solid(10, 1);
    set(12, 0x00);   // 32 cells: 256 sprite pixels a line
    // Lines 0-7: nine 4-cell sprites need 288 pixels; lines 8-15: a mask
    // sprite first, then a sprite at x 100.
    for (int i = 0; i < 9; ++i) sprite(i, 20 * i, 0, 4, 1, 0x000A, i + 1);
    sprite(9, -128, 8, 1, 1, 0x000A, 10);
    sprite(10, 100, 8, 1, 1, 0x000A, 0);
    vdp_render_line(7);   // runs out of pixels
    vdp_render_line(8);
    EXPECT_EQ(count(8, 1), 0) << "the mask works after a line out of pixels";
    vdp_render_line(9);   // line 8 had pixels to spare
    EXPECT_EQ(count(9, 1), 8);
    // Line 0 follows the blanking, never a line out of pixels.
    vdp_render_line(7);
    sprite(0, -128, 0, 1, 1, 0x000A, 1);
    sprite(1, 100, 0, 1, 1, 0x000A, 0);
    vdp_render_line(0);
    EXPECT_EQ(row(0)[100], 1);
}

TEST_F(RenderTest, SpritesPerLineLimit) {
    solid(10, 1);
    for (int cells : {32, 40}) {
        set(12, cells == 40 ? 0x81 : 0x00);
        int limit = cells == 40 ? 20 : 16;
        for (int i = 0; i < 30; ++i) sprite(i, i * 8, 0, 1, 1, 0x000A, i + 1 < 30 ? i + 1 : 0);
        vdp_render_line(0);
        EXPECT_EQ(count(0, 1), limit * 8) << cells;
        EXPECT_EQ(row(0)[limit * 8], 0x3F) << cells;
    }
}

TEST_F(RenderTest, SpriteCellBudget) {
    solid(10, 1);
    solid(11, 2);
    solid(12, 3);
    set(12, 0x00);   // 32 cells
    // Ten 3-cell sprites take 30 cells; the eleventh keeps 2 columns, the twelfth none.
    for (int i = 0; i < 12; ++i) sprite(i, i < 10 ? 0 : 100, 0, 3, 1, 0x000A, i + 1 < 12 ? i + 1 : 0);
    sprite(11, 200, 0, 3, 1, 0x000A, 0);
    vdp_render_line(0);
    EXPECT_EQ(row(0)[100], 1);
    EXPECT_EQ(row(0)[108], 2);
    EXPECT_EQ(row(0)[116], 0x3F);
    EXPECT_EQ(row(0)[200], 0x3F);
}

TEST_F(RenderTest, SpriteListEndsWithTheTable) {
    solid(10, 1);
    sprite(0, 0, 50, 1, 1, 0x000A, 1);
    sprite(1, 0, 50, 1, 1, 0x000A, 1);   // links to itself
    vdp_render_line(0);                  // not on the line: the walk ends by its count
    EXPECT_EQ(count(0, 1), 0);
    // A link past the table's 64 entries (32 cells) or 80 (40 cells) ends the list.
    sprite(0, 0, 50, 1, 1, 0x000A, 70);
    sprite(70, 40, 0, 1, 1, 0x000A, 0);
    vdp_render_line(0);
    EXPECT_EQ(row(0)[40], 1);
    set(12, 0x00);
    vdp_render_line(0);
    EXPECT_EQ(row(0)[40], 0x3F);
}

TEST_F(RenderTest, LineSelectionReadsTheAttributeCache) {
    solid(10, 1);
    sprite(0, 40, 0, 1, 1, 0x000A, 0);
    // A copy of the table elsewhere with the sprite at y 50: moving the base
    // there does not reload y, size and link; x and name come from VRAM.
    const uint32_t other = 0xF000;
    const uint8_t entry[8] = {0, 128 + 50, 0, 0, 0, 0x0A, 0, 128 + 80};
    std::memcpy(vdp_state.vram + other, entry, 8);   // not through the store
    set(5, other / 512);
    vdp_render_line(0);
    EXPECT_EQ(row(0)[80], 1) << "y from the cache, x from the new table";
    vdp_render_line(50);
    EXPECT_EQ(count(50, 1), 0);
    // A write into the table at its new base updates the cache.
    command(1, other);
    vdp_write_data_word(128 + 50);
    vdp_render_line(50);
    EXPECT_EQ(row(50)[80], 1);
    // So does a fill over it.
    reg(15, 1);
    reg(19, 2);
    reg(20, 0);
    reg(23, 0x80);
    command(33, other);
    vdp_write_data_word(0x0000);
    vdp_render_line(0);
    vdp_render_line(50);
    EXPECT_EQ(count(0, 1), 0);   // y word 0: above the screen
    EXPECT_EQ(count(50, 1), 0);
}

TEST_F(RenderTest, CollisionOfAnyTwoSpritePixels) {
    solid(10, 1);
    sprite(0, 10, 0, 1, 1, 0x000A, 1);
    sprite(1, 14, 0, 1, 1, 0x000A, 0);
    vdp_render_line(0);
    EXPECT_EQ(vdp_state.collision, 1);
    vdp_state.collision = 0;
    sprite(1, 14, 0, 1, 1, 0x800A, 0);   // one low, one high
    vdp_render_line(0);
    EXPECT_EQ(vdp_state.collision, 1);
    vdp_state.collision = 0;
    sprite(1, 18, 0, 1, 1, 0x000A, 0);   // side by side
    vdp_render_line(0);
    EXPECT_EQ(vdp_state.collision, 0);
}

TEST_F(RenderTest, FirstSpriteInTheListWinsWhateverItsPriority) {
    solid(1, 1);
    solid(10, 2);
    solid(11, 3);
    fill_plane(kPlaneB, 64, 32, 0x8001);   // plane B high priority
    sprite(0, 0, 0, 1, 1, 0x000A, 1);      // low, first in the list
    sprite(1, 4, 0, 1, 1, 0x800B, 0);      // high, overlapping its right half
    vdp_render_line(0);
    EXPECT_EQ(row(0)[0], 1);    // the low sprite is under plane B
    EXPECT_EQ(row(0)[4], 1);    // ... and hides the high sprite there too
    EXPECT_EQ(row(0)[8], 3);    // the high sprite where it is alone
}

TEST_F(RenderTest, ShadowHighlight) {
    solid(1, 1);
    solid(10, 15);
    solid(11, 14);
    solid(12, 5);
    set(12, 0x89);
    fill_plane(kPlaneB, 64, 32, 0x0001);
    for (int c = 0; c < 4; ++c) cell(kPlaneA, 64, c, 0, 0x8001 | (1 << 13));   // high priority, palette 1
    cell(kPlaneA, 64, 6, 0, 0x8000);                 // high priority, transparent
    sprite(0, 0, 0, 1, 1, 0x800A | (3 << 13), 1);    // shadow operator over a priority-1 pixel
    sprite(1, 8, 0, 1, 1, 0x800B | (3 << 13), 2);    // highlight operator
    sprite(2, 40, 0, 1, 1, 0x800A | (3 << 13), 3);   // shadow over a shadowed pixel
    sprite(3, 64, 0, 1, 1, 0x000B | (3 << 13), 4);   // low highlight over a shadowed pixel
    sprite(4, 72, 0, 1, 1, 0x000B | (1 << 13), 5);   // low, palette 1 colour 14
    sprite(5, 80, 0, 1, 1, 0x000C, 6);               // low, colour 5
    sprite(6, 88, 0, 1, 1, 0x800C, 7);               // high, colour 5
    sprite(7, 96, 0, 1, 1, 0x000C, 8);               // low colour 5 over ...
    sprite(8, 96, 0, 1, 1, 0x800A | (3 << 13), 0);   // ... a later operator: hidden
    vdp_render_line(0);
    EXPECT_EQ(row(0)[0], 0x80 | 0x11);
    EXPECT_EQ(row(0)[8], 0x40 | 0x11);
    EXPECT_EQ(row(0)[16], 0x11);          // high-priority plane, normal
    EXPECT_EQ(row(0)[40], 0x80 | 0x01);   // low plane B, shadowed
    EXPECT_EQ(row(0)[48], 0x01);          // under a transparent high-priority tile: normal
    EXPECT_EQ(row(0)[64], 0x01);          // highlight lifts a shadowed pixel to normal
    EXPECT_EQ(row(0)[72], 0x1E);          // colour 14 is never shadowed
    EXPECT_EQ(row(0)[80], 0x80 | 0x05);   // a low sprite over low planes is shadowed
    EXPECT_EQ(row(0)[88], 0x05);          // a high sprite is normal
    EXPECT_EQ(row(0)[96], 0x80 | 0x05);
    EXPECT_EQ(row(0)[120], 0x81);
    // Without the mode bit the operators are plain colours.
    set(12, 0x81);
    vdp_render_line(0);
    EXPECT_EQ(row(0)[0], 0x3F);
    EXPECT_EQ(row(0)[8], 0x3E);
    EXPECT_EQ(row(0)[120], 0x01);
}

TEST_F(RenderTest, WindowReplacesPlaneAInItsColumns) {
    solid(1, 1);
    solid(2, 2);
    fill_plane(kPlaneA, 64, 32, 0x8001);   // plane A high priority
    set(17, 0x02);                         // window over cell columns 0-3
    for (int c = 0; c < 4; ++c) cell(kWindow, 64, c, 0, 0x0002);   // low priority
    cell(kWindow, 64, 3, 0, 0x0000);       // transparent: the plane B/background below
    vdp_render_line(0);
    EXPECT_EQ(row(0)[0], 2);
    EXPECT_EQ(row(0)[24], 0x3F);
    EXPECT_EQ(row(0)[32], 1);
}

TEST_F(RenderTest, DoubleResolutionField) {
    // 16-row patterns of 64 bytes: row r has colour (r % 15) + 1.
    pattern(1, [](int r, int) { return r % 15 + 1; }, 16);
    fill_plane(kPlaneA, 64, 32, 0x0001);
    set(12, 0x87);
    vdp_state.vdp_regs[12] = 0x87;
    vdp_render_line(3);   // field line 6, in row 6
    EXPECT_EQ(row(6)[0], 7);
    vdp_state.odd_frame = 1;
    vdp_render_line(3);   // field line 7
    EXPECT_EQ(row(7)[0], 8);
    EXPECT_EQ(row(6)[0], 7);   // the other field is kept
    vdp_render_line(223); // field line 447: pattern row 15 of name-table row 27
    EXPECT_EQ(row(447)[0], 1);
    EXPECT_EQ(row(448)[0], 0xEE);   // nothing beyond the line's own row
    // Double-resolution sprites: y = (word & 0x3FF) - 256, height doubled.
    pattern(20, [](int r, int) { return r < 8 ? 2 : 3; }, 16);
    sprite(0, 100, 7, 1, 1, 20, 0);
    put_word(kSprites, 256 + 7);
    vdp_render_line(10);   // field line 21: sprite row 14
    EXPECT_EQ(row(21)[100], 3);
}

TEST_F(RenderTest, DoubleResolutionIsChosenByTheLiveRegister) {
    pattern(1, [](int r, int) { return r % 15 + 1; }, 16);
    fill_plane(kPlaneA, 64, 32, 0x0001);
    set(12, 0x81);
    vdp_state.vdp_regs[12] = 0x87;   // live register: double resolution
    vdp_render_line(3);
    EXPECT_EQ(row(6)[0], 7);
}

TEST_F(RenderTest, NothingDrawnInWholeFrameMode) {
    whole_frame_render = 1;
    vdp_render_line(5);
    EXPECT_EQ(row(5)[0], 0xEE);
    whole_frame_render = 0;
}

}  // namespace
