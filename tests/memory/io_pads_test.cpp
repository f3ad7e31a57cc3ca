// The I/O page: version register, pad reads over TH and button
// combinations, control registers, the expansion port, serial registers,
// word accesses and the refusals.
#include "machine/machine.h"
#include "mem68k_fixture.h"
#include "io/io.h"

namespace {

class IoTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        for (int n = 0; n < kIoPorts; ++n) {
            saved_[n] = pad_state[n];
            pad_state[n] = pad_record{};
        }
    }
    void TearDown() override {
        for (int n = 0; n < kIoPorts; ++n) pad_state[n] = saved_[n];
        MapTest::TearDown();
    }
    pad_record saved_[kIoPorts];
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

// With TH (bit 6) an output, as a game sets it for a three-button pad.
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
    {0x00, LEFT | RIGHT | B | C, 0x33},   // not shown with TH low
    {0x40, A | START, 0x7F},              // not shown with TH high
    {0xBF, 0, 0xB3},                      // bit 7 reads back as written; input bits 0-5 are the pad's
    {0xFF, A | B | C | UP | DOWN | LEFT | RIGHT | START, 0xC0},
    {0x00, A | B | C | UP | DOWN | LEFT | RIGHT | START, 0x00},
};

TEST_F(IoTest, PadReadsFollowTh) {
    mem68k_store_byte(0xA10009, 0x40);
    mem68k_store_byte(0xA1000B, 0x40);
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

// Output bits read back as written, input bits as the pins are; TH left an
// input floats high, so the pad shows C, B and the directions.
TEST_F(IoTest, DataRegistersFollowTheirControlRegisters) {
    hold(pad_state[0], A | C | UP);
    EXPECT_EQ(mem68k_fetch_byte(0xA10003), 0x5Eu);   // after reset: all inputs
    mem68k_store_byte(0xA10003, 0x00);
    EXPECT_EQ(mem68k_fetch_byte(0xA10003), 0x5Eu);   // TH is not driven yet
    mem68k_store_byte(0xA10009, 0x40);
    EXPECT_EQ(mem68k_fetch_byte(0xA10003), 0x22u);
    mem68k_store_byte(0xA10009, 0x4F);               // the direction bits as outputs too
    mem68k_store_byte(0xA10003, 0x45);
    EXPECT_EQ(mem68k_fetch_byte(0xA10003), 0x55u);   // C (0) from the pad, the rest as written
}

TEST_F(IoTest, ButtonsAreSampledAtTheRead) {
    mem68k_store_byte(0xA10009, 0x40);
    mem68k_store_byte(0xA10003, 0x40);
    EXPECT_EQ(mem68k_fetch_byte(0xA10003), 0x7Fu);
    pad_state[0].c = 1;
    EXPECT_EQ(mem68k_fetch_byte(0xA10003), 0x5Fu);
    pad_state[0].c = 0;
    EXPECT_EQ(mem68k_fetch_byte(0xA10003), 0x7Fu);
}

// Even addresses mirror the odd ones; a word read shows the byte twice.
TEST_F(IoTest, VersionRegisterAndWordReads) {
    EXPECT_EQ(mem68k_fetch_byte(0xA10001), 0xA0u);
    EXPECT_EQ(mem68k_fetch_byte(0xA10000), 0xA0u);
    EXPECT_EQ(mem68k_fetch_word(0xA10000), 0xA0A0u);
    EXPECT_EQ(mem68k_fetch_long(0xA10000), 0xA0A07F7Fu);   // then port 1's data, nothing held
    hold(pad_state[0], A | UP);
    mem68k_store_byte(0xA10009, 0x40);
    mem68k_store_byte(0xA10003, 0x00);
    EXPECT_EQ(mem68k_fetch_word(0xA10002), 0x2222u);
    EXPECT_TRUE(take_log().empty());
}

TEST_F(IoTest, ControlRegistersReadBackAsWritten) {
    const uint32_t control[] = {0xA10009, 0xA1000B, 0xA1000D};
    uint8_t v = 0x40;
    for (uint32_t a : control) {
        mem68k_store_byte(a, v);
        EXPECT_EQ(mem68k_fetch_byte(a), v);
        v = static_cast<uint8_t>(v + 0x45);
    }
    mem68k_store_byte(0xA1000B, 0x1C0);   // only the low byte is the value
    EXPECT_EQ(mem68k_fetch_byte(0xA1000B), 0xC0u);
    EXPECT_EQ(mem68k_fetch_byte(0xA10009), 0x40u);
    EXPECT_TRUE(take_log().empty());
    io_reset();
    for (uint32_t a : control) EXPECT_EQ(mem68k_fetch_byte(a), 0u);
}

// Nothing is connected to the expansion port: its inputs read 1s.
TEST_F(IoTest, ExpansionPortReadsPulledUp) {
    EXPECT_EQ(mem68k_fetch_byte(0xA10007), 0x7Fu);
    mem68k_store_byte(0xA1000D, 0x03);
    mem68k_store_byte(0xA10007, 0x80);
    EXPECT_EQ(mem68k_fetch_byte(0xA10007), 0xFCu);
    EXPECT_TRUE(take_log().empty());
}

TEST_F(IoTest, SerialRegistersAreIgnoredSilently) {
    for (uint32_t o = 0x0D + 2; o <= 0x1F; o += 2) mem68k_store_byte(0xA10000 + o, 0xFF);
    for (uint32_t o = 0x0F; o <= 0x1F; o += 2) EXPECT_EQ(mem68k_fetch_byte(0xA10000 + o), 0u);
    EXPECT_TRUE(take_log().empty());
    EXPECT_EQ(pad_state[0].data_latch, 0);
}

// The chip is on the low byte lane: word stores write their low byte.
TEST_F(IoTest, WordStoresWriteTheLowByte) {
    mem68k_store_word(0xA10008, 0x1240);
    mem68k_store_word(0xA10002, 0x0040);
    EXPECT_EQ(pad_state[0].control, 0x40);
    EXPECT_EQ(pad_state[0].data_latch, 0x40);
    mem68k_store_long(0xA1000A, 0x00400043);
    EXPECT_EQ(pad_state[1].control, 0x40);
    EXPECT_EQ(pad_state[2].control, 0x43);
    mem68k_store_byte(0xA10000, 0x55);   // the version register ignores writes
    EXPECT_EQ(mem68k_fetch_byte(0xA10001), 0xA0u);
    EXPECT_TRUE(take_log().empty());
}

TEST_F(IoTest, RefusalsPastTheRegisters) {
    EXPECT_EQ(mem68k_fetch_byte(0xA10020), 0u);
    EXPECT_EQ(mem68k_fetch_byte(0xA10FFF), 0u);
    EXPECT_EQ(mem68k_fetch_word(0xA10020), 0u);
    EXPECT_EQ(mem68k_fetch_long(0xA1001E), 0u);   // two word fetches, the second refused
    EXPECT_EQ(mem68k_fetch_long(0xA10020), 0u);
    mem68k_store_long(0xA10020, 0);
    mem68k_store_byte(0xA10021, 0);
    EXPECT_EQ(take_log(), (std::vector<logged>{
                              {1, "00000ABC [IO] Invalid memory fetch (byte) 0x20"},
                              {1, "00000ABC [IO] Invalid memory fetch (byte) 0xFFF"},
                              {1, "00000ABC [IO] Invalid memory fetch (word) 0x20"},
                              {1, "00000ABC [IO] Invalid memory fetch (word) 0x20"},
                              {1, "00000ABC [IO] Invalid memory fetch (long) 0xA10020"},
                              {1, "00000ABC [IO] Invalid memory store (long) 0x20"},
                              {1, "00000ABC [IO] Invalid memory store (byte) 0x21"},
                          }));
}

}  // namespace
