// The device rows of the 68000 map, reached through the page tables: the FM
// chip's ports, the Z80 bank register, the Z80 bus request and reset lines,
// and the VDP row.
#include "machine/machine.h"
#include "mem68k_fixture.h"
#include "sound/ym2612.h"
#include "video/vdp.h"
#include "z80/cpuz80.h"

namespace {

class DeviceRowTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        if (ym2612_chip_count() == 0) {
            ASSERT_EQ(ym2612_init(3, 7670442, 22050), 0);
        }
        ym2612_reset(0);
        cpuz80_reset();
        take_log();
    }
    void TearDown() override {
        cpuz80_reset();
        MapTest::TearDown();
    }
};

// Offset 0 latches a register address for the first part, offset 2 for the second, and offset 1
// writes data to the register latched at offset 0: selecting 0x27 and then writing 0x40 is what
// sets the mode to 0x40.
TEST_F(DeviceRowTest, FmPortsTakeBytesAtOffsetsZeroToThree) {
    fm_chip* chip = ym2612_chip(0);
    ASSERT_NE(chip, nullptr);
    mem68k_store_byte(0xA04000, 0x2B);
    EXPECT_EQ(chip->address0, 0x2B);
    mem68k_store_byte(0xA04002, 0x30);
    EXPECT_EQ(chip->address1, 0x30);
    mem68k_store_byte(0xA04000, 0x27);
    mem68k_store_byte(0xA04001, 0x40);
    EXPECT_EQ(chip->mode, 0x40);
    // A byte fetch from offset 0 answers whatever the chip's own read of port 0 gives, so this
    // compares against that rather than against a fixed value.
    EXPECT_EQ(mem68k_fetch_byte(0xA04000), static_cast<uint32_t>(ym2612_read(0, 0)));
    EXPECT_TRUE(take_log().empty());

    // Each of the next six accesses is refused and logged once, with its offset from 0xA04000.
    // Offset 4, just past the four ports, and offset 0xFFF log as YAM accesses, while the word and
    // long accesses log as memory accesses.
    mem68k_store_word(0xA04000, 0x2A00);
    EXPECT_EQ(chip->address0, 0x27);   // a word store writes nothing
    mem68k_store_long(0xA04002, 0);
    mem68k_store_byte(0xA04004, 0x2B);
    EXPECT_EQ(mem68k_fetch_byte(0xA04FFF), 0u);
    EXPECT_EQ(mem68k_fetch_word(0xA04000), 0u);
    EXPECT_EQ(mem68k_fetch_long(0xA04000), 0u);
    EXPECT_EQ(take_log(), (std::vector<logged>{
                              {1, "00000ABC [YAM] Invalid memory store (word) 0x0"},
                              {1, "00000ABC [YAM] Invalid memory store (long) 0x2"},
                              {1, "00000ABC [YAM] Invalid YAM store (byte) 0x4"},
                              {1, "00000ABC [YAM] Invalid YAM fetch (byte) 0xFFF"},
                              {1, "00000ABC [YAM] Invalid memory fetch (word) 0x0"},
                              {1, "00000ABC [YAM] Invalid memory fetch (long) 0x0"},
                          }));
}

// Each write shifts one bit into the top of the bank: bit 8 of a word, bit 0 of a byte at the even
// address. The bank moves down one place, so the first 1 gives 0x800000 and the next 0 gives
// 0x400000.
TEST_F(DeviceRowTest, BankRegisterTakesTheByteAtTheEvenAddress) {
    mem68k_store_word(0xA06000, 0x0100);
    EXPECT_EQ(z80_bank, 0x800000u);
    mem68k_store_word(0xA06000, 0x00FF);   // bit 8 clear: a 0 goes in
    EXPECT_EQ(z80_bank, 0x400000u);
    // Shifting 0x400000 right gives 0x200000, and the 1 enters as 0x800000, which makes 0xA00000.
    mem68k_store_byte(0xA06000, 0x01);
    EXPECT_EQ(z80_bank, 0xA00000u);
    EXPECT_TRUE(take_log().empty());
    // A byte at the odd address, a long and any fetch are refused and leave the bank as it was.
    // The fetch alone logs the full address rather than an offset.
    mem68k_store_byte(0xA06001, 0x01);
    mem68k_store_long(0xA06000, 0x01000000);
    EXPECT_EQ(mem68k_fetch_byte(0xA06000), 0u);
    EXPECT_EQ(z80_bank, 0xA00000u);
    EXPECT_EQ(take_log(), (std::vector<logged>{
                              {1, "00000ABC [BANK] Invalid memory store (byte) 0x1"},
                              {1, "00000ABC [BANK] Invalid memory store (long) 0x0"},
                              {1, "00000ABC [BANK] Invalid memory fetch (byte) 0xA06000"},
                          }));
}

TEST_F(DeviceRowTest, BusRequestStopsAndReleaseStarts) {
    EXPECT_EQ(mem68k_fetch_word(0xA11100), 0x0100u);   // power-on: not requested
    // Releases the Z80 from reset first, which is why the first logged line is the un-reset.
    mem68k_store_word(0xA11200, 0x0100);
    mem68k_store_word(0xA11100, 0x0101);               // bit 8 requests
    EXPECT_EQ(mem68k_fetch_word(0xA11100), 0u);
    EXPECT_EQ(mem68k_fetch_byte(0xA11100), 0u);
    mem68k_store_word(0xA11100, 0x00FF);
    EXPECT_EQ(mem68k_fetch_word(0xA11100), 0x0100u);
    EXPECT_EQ(mem68k_fetch_byte(0xA11100), 1u);
    // A byte store at the even address carries the word's bit 8 in its bit 0, so 0x01 requests the
    // bus and 0x00 releases it.
    mem68k_store_byte(0xA11100, 0x01);
    EXPECT_EQ(z80_running, 0u);
    mem68k_store_byte(0xA11100, 0x00);
    EXPECT_EQ(z80_running, 1u);
    EXPECT_EQ(take_log(), (std::vector<logged>{{5, "00000ABC Z80 un-reset"},
                                               {5, "00000ABC Z80 stopped"},
                                               {5, "00000ABC Z80 started"},
                                               {5, "00000ABC Z80 stopped"},
                                               {5, "00000ABC Z80 started"}}));
}

TEST_F(DeviceRowTest, ResetLineHoldsTheZ80AndResetsTheFmChip) {
    fm_chip* chip = ym2612_chip(0);
    ASSERT_NE(chip, nullptr);
    // Puts 0x40 in the mode first, so that the 0 read after the reset line drops shows the FM chip
    // was reset along with the Z80.
    mem68k_store_byte(0xA04000, 0x27);
    mem68k_store_byte(0xA04001, 0x40);
    mem68k_store_byte(0xA11200, 0x00);
    EXPECT_EQ(z80_reset_held, 1u);
    EXPECT_EQ(chip->mode, 0);
    mem68k_store_byte(0xA11200, 0x01);
    EXPECT_EQ(z80_reset_held, 0u);
    // Word stores drive the line from bit 8, the same bit as the byte at the even address.
    mem68k_store_word(0xA11200, 0x0000);
    EXPECT_EQ(z80_reset_held, 1u);
    mem68k_store_word(0xA11200, 0x0100);
    EXPECT_EQ(z80_reset_held, 0u);
    EXPECT_EQ(take_log(), (std::vector<logged>{{5, "00000ABC Z80 reset"},
                                               {5, "00000ABC Z80 un-reset"},
                                               {5, "00000ABC Z80 reset"},
                                               {5, "00000ABC Z80 un-reset"}}));
}

TEST_F(DeviceRowTest, ControlPageRefusals) {
    // These odd-address byte stores and the word store at 0xA11000 are dropped without any
    // message. Only the refusals below are logged.
    for (uint32_t a : {0xA11000u, 0xA11001u, 0xA11101u, 0xA11201u}) mem68k_store_byte(a, 0xFF);
    mem68k_store_word(0xA11000, 0xFFFF);
    EXPECT_TRUE(take_log().empty());
    EXPECT_EQ(mem68k_fetch_byte(0xA11101), 0u);
    EXPECT_EQ(mem68k_fetch_long(0xA11100), 0u);
    mem68k_store_byte(0xA11300, 1);
    mem68k_store_word(0xA11102, 1);
    mem68k_store_long(0xA11100, 0x01000100);
    // The refused long to the bus-request address does not request the bus.
    EXPECT_EQ(z80_running, 1u);
    EXPECT_EQ(take_log(), (std::vector<logged>{
                              {1, "00000ABC [CTRL] Invalid memory fetch (byte) 0x101"},
                              {1, "00000ABC [CTRL] Invalid memory fetch (long) 0x100"},
                              {1, "00000ABC [CTRL] Invalid memory store (byte) 0x300"},
                              {1, "00000ABC [CTRL] Invalid memory store (word) 0x102"},
                              {1, "00000ABC [CTRL] Invalid memory store (long) 0x100"},
                          }));
}

// Pages are 4 KB, so address 0xC00000 is page 0xC00. The VDP owns the whole of 0xC00 to 0xDFF,
// while the gaps between devices share page 0x400's unmapped routines.
TEST_F(DeviceRowTest, DeviceRowsSitOnTheirPagesOnly) {
    for (uint32_t page : {0xC00u, 0xC01u, 0xD00u, 0xDFFu}) {
        EXPECT_EQ(mem68k_map.fetch_word[page], vdp_fetch_word) << page;
        EXPECT_EQ(mem68k_map.store_long[page], vdp_store_long) << page;
    }
    EXPECT_EQ(mem68k_map.fetch_byte[0xA05], mem68k_map.fetch_byte[0x400]);
    EXPECT_EQ(mem68k_map.fetch_byte[0xA07], mem68k_map.fetch_byte[0x400]);
    EXPECT_EQ(mem68k_map.fetch_byte[0xA12], mem68k_map.fetch_byte[0x400]);
    EXPECT_EQ(mem68k_map.fetch_byte[0xBFF], mem68k_map.fetch_byte[0x400]);
    for (uint32_t page : {0xA04u, 0xA06u, 0xA11u, 0xC00u}) {
        EXPECT_NE(mem68k_map.fetch_byte[page], mem68k_map.fetch_byte[0x400]) << page;
        // Device pages keep the unmapped code pointer, so running code there is refused the same
        // way as running it from unmapped space.
        EXPECT_EQ(mem68k_map.code_ptr[page], mem68k_map.code_ptr[0x400]) << page;
    }
}

// The 68000 reaches Z80 RAM while the Z80 is stopped by a bus request or held
// in reset; while the Z80 runs, the write is lost (reads still answer).
TEST_F(DeviceRowTest, Z80RamWritesNeedTheZ80Stopped) {
    struct bus_case {
        uint16_t reset;    // to 0xA11200: 0 holds the Z80 in reset
        uint16_t request;  // to 0xA11100: 0x100 asks for the bus
        bool lands;
    };
    // Only the first case, with the Z80 out of reset and no bus request, leaves the Z80 running;
    // that is the one case where the writes are lost.
    const bus_case cases[] = {
        {0x0100, 0x0000, false},
        {0x0100, 0x0100, true},
        {0x0000, 0x0000, true},
        {0x0000, 0x0100, true},
    };
    for (const bus_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.reset) + " " + std::to_string(c.request));
        z80_ram[0x123] = 0x11;
        mem68k_store_word(0xA11200, c.reset);
        mem68k_store_word(0xA11100, c.request);
        take_log();
        mem68k_store_byte(0xA00123, 0x5A);
        // 0x2122 masked to 8 KB is 0x122. The Z80 bus keeps only the word's high byte, 0x66, so it
        // lands at the even address.
        mem68k_store_word(0xA02122, 0x6600);   // the mirror: the word's high byte at its even address
        EXPECT_EQ(z80_ram[0x122], c.lands ? 0x66 : 0x00);
        EXPECT_EQ(z80_ram[0x123], c.lands ? 0x5A : 0x11);
        EXPECT_EQ(mem68k_fetch_byte(0xA00123), z80_ram[0x123]);
        // Each lost store logs one message, which makes two per case.
        EXPECT_EQ(take_log().size(), c.lands ? 0u : 2u);
        // Clears the mirror byte and releases the bus so the next case starts from the same RAM
        // and an unrequested bus. Byte 0x123 is reset at the top of the loop.
        z80_ram[0x122] = 0;
        mem68k_store_word(0xA11100, 0x0000);
    }
}

}  // namespace
