// The I/O page: version register, pad reads over the select bit and button
// combinations, control and serial registers, and the refusals.
#include "machine/machine.h"
#include "mem68k_fixture.h"
#include "memory/io.h"

namespace {

class IoTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        saved_[0] = pad_state[0];
        saved_[1] = pad_state[1];
        pad_state[0] = pad_record{};
        pad_state[1] = pad_record{};
    }
    void TearDown() override {
        pad_state[0] = saved_[0];
        pad_state[1] = saved_[1];
        MapTest::TearDown();
    }
    pad_record saved_[2];
};

enum button : unsigned { A = 1, B = 2, C = 4, UP = 8, DOWN = 16, LEFT = 32, RIGHT = 64, START = 128 };

void hold(pad_record& p, unsigned buttons) {
    p.a = !!(buttons & A); p.b = !!(buttons & B); p.c = !!(buttons & C);
    p.up = !!(buttons & UP); p.down = !!(buttons & DOWN);
    p.left = !!(buttons & LEFT); p.right = !!(buttons & RIGHT);
    p.start = !!(buttons & START);
}

struct pad_case {
    uint8_t latch;
    unsigned held;
    uint8_t expected;
};

const pad_case kPadCases[] = {
    {0x00, 0, 0x33},
    {0x40, 0, 0x7F},
    {0x00, A, 0x23},
    {0x00, START, 0x13},
    {0x40, C, 0x5F},
    {0x40, UP | LEFT, 0x7A},
    {0x40, B, 0x6F},
    {0x40, RIGHT | DOWN, 0x75},
    {0x00, UP | DOWN, 0x30},
    {0x00, LEFT | RIGHT | B | C, 0x33},   // not shown with the select bit clear
    {0x40, A | START, 0x7F},              // not shown with the select bit set
    {0xBF, 0, 0x33},                      // only bit 6 of the latch counts
    {0xFF, A | B | C | UP | DOWN | LEFT | RIGHT | START, 0x40},
    {0x00, A | B | C | UP | DOWN | LEFT | RIGHT | START, 0x00},
};

TEST_F(IoTest, PadReadsFollowTheSelectBit) {
    for (const pad_case& c : kPadCases) {
        SCOPED_TRACE(testing::Message() << "latch " << int(c.latch) << " held " << c.held);
        mem68k_store_byte(0xA10003, c.latch);
        hold(pad_state[0], c.held);
        EXPECT_EQ(mem68k_fetch_byte(0xA10003), c.expected);
        // Pad 2 reads the same way from its own latch and buttons.
        mem68k_store_byte(0xA10005, c.latch);
        hold(pad_state[1], c.held);
        EXPECT_EQ(mem68k_fetch_byte(0xA10005), c.expected);
        hold(pad_state[1], 0);
    }
    EXPECT_TRUE(take_log().empty());
}

TEST_F(IoTest, ReadsAfterStartShowNothingPressed) {
    EXPECT_EQ(mem68k_fetch_byte(0xA10003), 0x33u);
    EXPECT_EQ(mem68k_fetch_byte(0xA10005), 0x33u);
}

TEST_F(IoTest, ButtonsAreSampledAtTheRead) {
    mem68k_store_byte(0xA10003, 0x40);
    EXPECT_EQ(mem68k_fetch_byte(0xA10003), 0x7Fu);
    pad_state[0].c = 1;
    EXPECT_EQ(mem68k_fetch_byte(0xA10003), 0x5Fu);
    pad_state[0].c = 0;
    EXPECT_EQ(mem68k_fetch_byte(0xA10003), 0x7Fu);
}

TEST_F(IoTest, VersionRegister) {
    EXPECT_EQ(mem68k_fetch_byte(0xA10001), 0xA0u);
    EXPECT_EQ(mem68k_fetch_word(0xA10000), 0x00A0u);
    EXPECT_EQ(mem68k_fetch_word(0xA10001), 0x00A0u);
    EXPECT_EQ(mem68k_fetch_long(0xA10000), 0x00A00000u);
    EXPECT_TRUE(take_log().empty());
}

TEST_F(IoTest, WordReadsOfThePadsAreZero) {
    hold(pad_state[0], A | UP);
    mem68k_store_byte(0xA10003, 0x40);
    for (uint32_t a = 0xA10002; a <= 0xA10007; ++a) EXPECT_EQ(mem68k_fetch_word(a), 0u) << a;
    EXPECT_TRUE(take_log().empty());
}

TEST_F(IoTest, ControlRegistersAcceptOnlyTheSelectOutput) {
    mem68k_store_byte(0xA10009, 0x40);
    mem68k_store_byte(0xA1000B, 0x40);
    EXPECT_TRUE(take_log().empty());
    EXPECT_EQ(mem68k_fetch_byte(0xA10009), 0u);
    EXPECT_EQ(mem68k_fetch_byte(0xA1000B), 0u);
    EXPECT_TRUE(take_log().empty());
    mem68k_store_byte(0xA10009, 0x00);
    mem68k_store_byte(0xA1000B, 0x1C0);   // only the low byte is the value
    EXPECT_EQ(take_log(), (std::vector<logged>{{1, "00000ABC [IO] Invalid controller 1 setting (0x0)"},
                                               {1, "00000ABC [IO] Invalid controller 2 setting (0xC0)"}}));
}

TEST_F(IoTest, SerialRegistersAreIgnoredSilently) {
    for (uint32_t o = 0x0D; o <= 0x1F; o += 2) mem68k_store_byte(0xA10000 + o, 0xFF);
    EXPECT_TRUE(take_log().empty());
    EXPECT_EQ(pad_state[0].data_latch, 0);
}

TEST_F(IoTest, WordStoresSetNoLatch) {
    mem68k_store_word(0xA10002, 0x4040);
    mem68k_store_long(0xA10008, 0x00400040);
    mem68k_store_word(0xA1000E, 0);
    mem68k_store_byte(0xA10002, 0x40);
    EXPECT_EQ(pad_state[0].data_latch, 0);
    EXPECT_EQ(take_log(), (std::vector<logged>{
                              {1, "00000ABC [IO] Word store to DATA 0x2"},
                              {1, "00000ABC [IO] Word store to CTRL 0x8"},
                              {1, "00000ABC [IO] Word store to CTRL 0xA"},
                              {1, "00000ABC [IO] Invalid memory store (word) 0xE"},
                              {1, "00000ABC [IO] Invalid memory store (byte) 0x2"},
                          }));
}

TEST_F(IoTest, RefusalsNameTheOffsetOrTheFullAddress) {
    EXPECT_EQ(mem68k_fetch_byte(0xA10000), 0u);
    EXPECT_EQ(mem68k_fetch_byte(0xA10FFF), 0u);
    EXPECT_EQ(mem68k_fetch_word(0xA10008), 0u);
    EXPECT_EQ(mem68k_fetch_long(0xA1001C), 0u);   // two word fetches, both refused
    EXPECT_EQ(mem68k_fetch_long(0xA1001E), 0u);
    mem68k_store_long(0xA1001E, 0);
    mem68k_store_long(0xA1001C, 0);
    EXPECT_EQ(take_log(), (std::vector<logged>{
                              {1, "00000ABC [IO] Invalid memory fetch (byte) 0x0"},
                              {1, "00000ABC [IO] Invalid memory fetch (byte) 0xFFF"},
                              {1, "00000ABC [IO] Invalid memory fetch (word) 0x8"},
                              {1, "00000ABC [IO] Invalid memory fetch (word) 0x1C"},
                              {1, "00000ABC [IO] Invalid memory fetch (word) 0x1E"},
                              {1, "00000ABC [IO] Invalid memory fetch (long) 0xA1001E"},
                              {1, "00000ABC [IO] Invalid memory store (long) 0x1E"},
                              {1, "00000ABC [IO] Invalid memory store (word) 0x1C"},
                              {1, "00000ABC [IO] Invalid memory store (word) 0x1E"},
                          }));
}

}  // namespace
