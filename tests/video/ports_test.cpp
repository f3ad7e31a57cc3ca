// The VDP's port protocol, data port, transfers and port page.
#include "machine/machine.h"
#include "machine/scheduler.h"
#include "vdp_fixture.h"
#include "cartridge/cartridge.h"
#include "m68000/cpu68k.h"
#include "memory/mem68k.h"
#include "machine/map.h"
#include <array>
#include <cstring>

namespace {

TEST_F(VdpTest, RegisterWriteOrSecondWord) {
    vdp_write_ctrl(0x8F02);
    EXPECT_EQ(vdp_state.vdp_regs[15], 2);
    vdp_write_ctrl(0x4000);
    EXPECT_EQ(vdp_state.ctrl_pending, 1);
    vdp_write_ctrl(0x8F02);   // taken as the second word, not a register write
    EXPECT_EQ(vdp_state.ctrl_pending, 0);
    EXPECT_EQ(vdp_state.type, 1u);
    EXPECT_EQ(vdp_state.address, 0x8000);
    EXPECT_EQ(vdp_state.vdp_regs[15], 2);
    vdp_write_ctrl(0x8F04);   // nothing pending: a register write again
    EXPECT_EQ(vdp_state.vdp_regs[15], 4);
}

TEST_F(VdpTest, RegisterWriteLeavesCommandAlone) {
    command(VDP_VRAM_WRITE, 0x1234);
    reg(1, 0x64);
    EXPECT_EQ(vdp_state.type, 1u);
    EXPECT_EQ(vdp_state.address, 0x1234);
    EXPECT_EQ(vdp_state.vdp_regs[1], 0x64);
}

struct command_case {
    uint16_t first, second;
    uint32_t type;
    uint16_t address;
};
TEST_F(VdpTest, CommandWordsGiveTypeAndAddress) {
    const command_case cases[] = {
        {0x4000, 0x0000, 1, 0x0000}, {0xC000, 0x0000, 3, 0x0000}, {0x4000, 0x0010, 5, 0x0000},
        {0x0000, 0x0020, 8, 0x0000}, {0x0000, 0x0000, 0, 0x0000}, {0x0000, 0x0010, 4, 0x0000},
        {0x7FFF, 0x0003, 1, 0xFFFF}, {0xC07E, 0x0000, 3, 0x007E}, {0x4002, 0x0001, 1, 0x4002},
    };
    for (const command_case& c : cases) {
        vdp_write_ctrl(c.first);
        vdp_write_ctrl(c.second);
        EXPECT_EQ(vdp_state.type, c.type) << std::hex << c.first << " " << c.second;
        EXPECT_EQ(vdp_state.address, c.address) << std::hex << c.first << " " << c.second;
    }
    EXPECT_EQ(count_log(1, "type"), 0);
}

TEST_F(VdpTest, UnknownTypeIsLoggedAndKept) {
    vdp_write_ctrl(0x4010);
    vdp_write_ctrl(0x0040);   // type 0x10 | 1 = 17
    EXPECT_EQ(vdp_state.type, 17u);
    EXPECT_EQ(vdp_state.address, 0x0010);
    EXPECT_EQ(count_log(1, "[VDP] type 17 to address 10"), 1);
}

TEST_F(VdpTest, RegisterIndexAbove24IsRefused) {
    for (int index = 25; index < 32; ++index) {
        log_capture::clear();
        vdp_write_ctrl(static_cast<uint16_t>(0x8000 | (index << 8) | 0x55));
        EXPECT_EQ(count_log(1, "[VDP] Invalid register (" + std::to_string(index) + ")"), 1);
    }
    for (int i = 0; i < 25; ++i) EXPECT_EQ(vdp_state.vdp_regs[i], 0) << i;
    vdp_write_ctrl(0x98AB);
    EXPECT_EQ(vdp_state.vdp_regs[24], 0xAB);
}

TEST_F(VdpTest, ControlWritesAreTracedAtLevel6) {
    vdp_write_ctrl(0x8F02);
    EXPECT_EQ(count_log(6, "[VDP] vdp ctrl write of 8F02"), 1);
}

TEST_F(VdpTest, VramWordAtOddAddressSwapsBytes) {
    reg(15, 2);
    command(VDP_VRAM_WRITE, 0x0101);
    vdp_write_data_word(0x1234);
    EXPECT_EQ(vdp_state.vram[0x100], 0x34);
    EXPECT_EQ(vdp_state.vram[0x101], 0x12);
    EXPECT_EQ(vdp_state.address, 0x0103);
}

TEST_F(VdpTest, AddressWrapsAtTheTopOfVram) {
    reg(15, 4);
    command(VDP_VRAM_WRITE, 0xFFFE);
    vdp_write_data_word(0xBEEF);
    EXPECT_EQ(vdp_state.address, 0x0002);
    EXPECT_EQ(vram_word(0xFFFE), 0xBEEFu);
}

TEST_F(VdpTest, CramAndVsramBounds) {
    reg(15, 2);
    command(VDP_CRAM_WRITE, 0x7F);
    vdp_write_data_word(0x0EEE);
    EXPECT_EQ(vdp_state.cram[0x7E], 0x0E);
    EXPECT_EQ(vdp_state.cram[0x7F], 0xEE);
    EXPECT_EQ(vdp_state.address, 0x81);
    vdp_state.cram_dirty[63] = 0;
    command(VDP_CRAM_WRITE, 0x80);
    vdp_write_data_word(0x0222);
    EXPECT_EQ(count_log(1, "[VDP] CRAM address (00000080) out of bounds"), 1);
    EXPECT_EQ(vdp_state.address, 0x80);

    command(VDP_VSRAM_WRITE, 0x9F);
    vdp_write_data_word(0x0123);
    EXPECT_EQ(vdp_state.vsram[0x9E], 0x01);
    EXPECT_EQ(vdp_state.vsram[0x9F], 0x23);
    command(VDP_VSRAM_WRITE, 0xA0);
    vdp_write_data_word(0x0123);
    EXPECT_EQ(count_log(1, "[VDP] VSRAM address (000000A0) out of bounds"), 1);
    command(VDP_VSRAM_WRITE, 0xA0);
    vdp_write_data_byte(0x44);
    EXPECT_EQ(count_log(1, "[VDP] VSRAM address (000000A0) out of bounds"), 2);
}

TEST_F(VdpTest, CramWriteSetsTheDirtyFlag) {
    std::memset(vdp_state.cram_dirty, 0, sizeof vdp_state.cram_dirty);
    command(VDP_CRAM_WRITE, 0x22);
    vdp_write_data_word(0x0E00);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(vdp_state.cram_dirty[i], i == 0x11 ? 1 : 0) << i;
}

TEST_F(VdpTest, ByteWritesLandAtTheExactAddress) {
    reg(15, 1);
    command(VDP_VRAM_WRITE, 0x0201);
    vdp_write_data_byte(0x5A);
    vdp_write_data_byte(0xA5);
    EXPECT_EQ(vdp_state.vram[0x201], 0x5A);
    EXPECT_EQ(vdp_state.vram[0x202], 0xA5);
    EXPECT_EQ(count_log(2, "*** CHECK STOREDATA_BYTE OPERATION"), 2);
    command(VDP_CRAM_WRITE, 0x05);
    vdp_write_data_byte(0x0C);
    EXPECT_EQ(vdp_state.cram[5], 0x0C);
    command(VDP_VRAM_READ, 0);
    vdp_write_data_byte(1);
    EXPECT_EQ(count_log(1, "[VDP] Byte store to 00000000 of type 0"), 1);
}

TEST_F(VdpTest, DataReadsFollowTheCommand) {
    reg(15, 2);
    command(VDP_VRAM_WRITE, 0x0400);
    vdp_write_data_word(0x1122);
    vdp_write_data_word(0x3344);
    command(VDP_VRAM_READ, 0x0401);   // an odd address reads the word at the even one
    EXPECT_EQ(vdp_read_data(), 0x1122);
    EXPECT_EQ(vdp_read_data(), 0x3344);
    command(VDP_CRAM_READ, 0x02);
    EXPECT_EQ(vdp_read_data(), 0x0222);   // the grey ramp of the reset
    command(VDP_VSRAM_WRITE, 0x10);
    vdp_write_data_word(0x0155);
    command(VDP_VSRAM_READ, 0x10);
    EXPECT_EQ(vdp_read_data(), 0x0155);
    command(VDP_CRAM_READ, 0x80);
    EXPECT_EQ(vdp_read_data(), 0);
    EXPECT_EQ(count_log(1, "[VDP] Address (00000080) out of bounds (00000080)"), 1);
    command(VDP_VRAM_WRITE, 0x0400);
    uint16_t before = vdp_state.address;
    EXPECT_EQ(vdp_read_data(), 0);
    EXPECT_EQ(vdp_state.address, before);
    EXPECT_EQ(count_log(1, "[VDP] Fetch in invalid mode 1"), 1);
}

TEST_F(VdpTest, DataWriteCompletesAPendingCommand) {
    vdp_write_ctrl(0x4020);   // first word only: VRAM write at 0x0020
    vdp_write_data_word(0x7777);
    EXPECT_EQ(count_log(1, "[VDP] Unterminated ctrl setting"), 1);
    EXPECT_EQ(count_log(6, "[VDP] vdp ctrl write of 0000"), 1);
    EXPECT_EQ(vdp_state.ctrl_pending, 0);
    EXPECT_EQ(vdp_state.type, 1u);
    EXPECT_EQ(vram_word(0x0020), 0x7777u);
}

TEST_F(VdpTest, ResetState) {
    reg(1, 0x64);
    command(VDP_VRAM_WRITE, 0x0123);
    vdp_state.vint_pending = vdp_state.collision = vdp_state.odd_frame = 1;
    vdp_state.hint_pending = vdp_state.sprite_overflow = vdp_state.ctrl_pending = 1;
    vdp_state.dma_end = vdp_state.port_free = 5000;
    vdp_state.vram[100] = 1;
    vdp_state.hint_counter = 7;
    frame_timing_reset();   // the machine resets the frame timing with the VDP
    vdp_reset();
    EXPECT_EQ(vdp_state.vdp_regs[1], 0);
    EXPECT_EQ(vdp_state.vram[100], 0);
    EXPECT_EQ(vdp_state.vint_pending + vdp_state.collision + vdp_state.odd_frame + vdp_state.hint_pending +
                  vdp_state.sprite_overflow + vdp_state.ctrl_pending,
              0);
    EXPECT_EQ(vdp_read_status() & 0x0302, 0x0200);   // FIFO empty, no DMA
    EXPECT_EQ(vdp_state.hint_counter, 7);   // left alone
    EXPECT_EQ(vdp_state.address, 0x0123);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(vdp_state.cram_dirty[i], 1);
        uint16_t word = static_cast<uint16_t>((vdp_state.cram[2 * i] << 8) | vdp_state.cram[2 * i + 1]);
        EXPECT_EQ(word, ((i & 7) << 9) | ((i & 7) << 5) | ((i & 7) << 1)) << i;
    }
    EXPECT_EQ(count_log(3, "VDP: totlines = 262 (NTSC)"), 1);
}

// ---- transfers -----------------------------------------------------------

// A fake image of 0x400 bytes (plus the 16 zero bytes the loader guarantees)
// holding byte i at offset i.
class VdpDmaTest : public VdpTest {
protected:
    void SetUp() override {
        VdpTest::SetUp();
        saved_image = cartridge_image;
        saved_size = cartridge_size;
        for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i < 0x400 ? i * 7 : 0);
        cartridge_image = image.data();
        cartridge_size = 0x400;
    }
    void TearDown() override {
        cartridge_image = saved_image;
        cartridge_size = saved_size;
        VdpTest::TearDown();
    }
    static void length(uint32_t words) {
        reg(19, words & 0xFF);
        reg(20, (words >> 8) & 0xFF);
    }
    static void source(uint32_t byte_address) {
        uint32_t w = byte_address >> 1;
        reg(21, w & 0xFF);
        reg(22, (w >> 8) & 0xFF);
        reg(23, (w >> 16) & 0xFF);
    }
    std::array<uint8_t, 0x410> image{};
    uint8_t* saved_image = nullptr;
    uint32_t saved_size = 0;
};

TEST_F(VdpDmaTest, CartridgeToVram) {
    reg(15, 2);
    length(4);
    source(0x100);
    command(VDP_VRAM_DMA, 0x2000);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(vdp_state.vram[0x2000 + i], image[0x100 + i]) << i;
    EXPECT_EQ(vdp_state.vram[0x2008], 0);
    EXPECT_EQ(vdp_state.address, 0x2008);
    EXPECT_EQ(vdp_state.vdp_regs[19], 4);   // registers untouched
    // The command stays a VRAM transfer: the next data write is a fill.
    reg(15, 1);
    length(2);
    vdp_write_data_word(0x1199);
    EXPECT_EQ(vdp_state.vram[0x2008], 0x11);
    EXPECT_EQ(vdp_state.vram[0x2009], 0x99);
}

TEST_F(VdpDmaTest, SourceBlockOutsideTheImageIsRefused) {
    reg(15, 2);
    length(0x81);
    source(0x302);   // 0x302 + 0x102 > 0x400
    command(VDP_VRAM_DMA, 0x1000);
    EXPECT_EQ(count_log(1, "[VDP] (0) Block not within bounds (srcaddr=00000302, len=129)"), 1);
    EXPECT_EQ(vdp_state.vram[0x1000], 0);
    EXPECT_EQ(vdp_state.address, 0x1000);
    length(0x7F);
    command(VDP_VRAM_DMA, 0x1000);   // ends exactly at the image's end
    EXPECT_EQ(vdp_state.vram[0x10FD], image[0x3FF]);
}

TEST_F(VdpDmaTest, WorkRamSourceBounds) {
    mem68k_init();
    cpu68k_reset();
    ASSERT_NE(cpu68k_ram, nullptr);
    cpu68k_ram[0] = 0xAA;
    cpu68k_ram[0xFFFF] = 0x55;
    log_capture::clear();
    reg(15, 2);
    reg(21, 0x00);
    reg(22, 0x80);
    reg(23, 0x7F);   // 0xFF0000
    length(0x8001);
    command(VDP_VRAM_DMA, 0);
    EXPECT_EQ(count_log(1, "[VDP] (1) Block not within bounds (srcaddr=00000000, len=32769)"), 1);
    EXPECT_EQ(vdp_state.vram[0], 0);
    length(0x8000);
    command(VDP_VRAM_DMA, 0);
    EXPECT_EQ(vdp_state.vram[0], 0xAA);
    EXPECT_EQ(vdp_state.vram[0xFFFF], 0x55);
}

TEST_F(VdpDmaTest, CramTransferBoundsAndDirtyFlags) {
    reg(15, 2);
    source(0);
    length(65);
    command(VDP_CRAM_DMA, 0);
    EXPECT_EQ(count_log(1, "[VDP] CRAM dst goes out of bounds (dstaddr=00000000, len=65, inc=2)"), 1);
    EXPECT_EQ(vdp_state.cram[2], 0x02);   // unchanged grey ramp
    std::memset(vdp_state.cram_dirty, 0, sizeof vdp_state.cram_dirty);
    length(64);
    command(VDP_CRAM_DMA, 0);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(vdp_state.cram_dirty[i], 1) << i;
    for (int i = 0; i < 128; ++i) EXPECT_EQ(vdp_state.cram[i], image[i]) << i;
}

TEST_F(VdpDmaTest, StraddlingLastPairStaysInside) {
    // Increment 0 at 0x80 passes the check (0x80 + 0 <= 0x80); nothing may
    // land past the end of CRAM or VSRAM.
    reg(15, 0);
    source(0x10);
    length(3);
    command(VDP_CRAM_DMA, 0x7F);
    EXPECT_EQ(vdp_state.cram[0x7F], image[0x14]);
    command(VDP_CRAM_DMA, 0x80);
    command(VDP_VSRAM_DMA, 0x9F);
    EXPECT_EQ(vdp_state.vsram[0x9F], image[0x14]);
    command(VDP_VSRAM_DMA, 0xA0);
}

TEST_F(VdpDmaTest, VsramTransferBounds) {
    reg(15, 2);
    source(0x20);
    length(0x51);
    command(VDP_VSRAM_DMA, 0);
    EXPECT_EQ(count_log(1, "[VDP] VSRAM dst goes out of bounds (dstaddr=00000000, len=81, inc=2)"), 1);
    length(0x50);
    command(VDP_VSRAM_DMA, 0);
    EXPECT_EQ(vdp_state.vsram[0x9F], image[0x20 + 0x9F]);
}

TEST_F(VdpDmaTest, VramDestinationIsCutAtTheEnd) {
    reg(15, 2);
    source(0);
    length(4);
    command(VDP_VRAM_DMA, 0xFFFC);
    EXPECT_EQ(count_log(3, "[VDP] VRAM dst goes out of bounds so will be truncated (dstaddr=0000FFFC, len=4, inc=2)"),
              1);
    EXPECT_EQ(vdp_state.vram[0xFFFC], image[0]);
    EXPECT_EQ(vdp_state.vram[0xFFFF], image[3]);
    EXPECT_EQ(vdp_state.vram[0x0000], 0);   // not wrapped
    EXPECT_EQ(vdp_state.address, 0x0004);
    // A word at 0xFFFF keeps only its first byte.
    length(1);
    command(VDP_VRAM_DMA, 0xFFFF);
    EXPECT_EQ(vdp_state.vram[0xFFFF], image[0]);
    EXPECT_EQ(vdp_state.vram[0x0000], 0);
}

TEST_F(VdpDmaTest, LengthZeroTransfersNothing) {
    reg(15, 2);
    source(0x20);
    length(0);
    command(VDP_VRAM_DMA, 0x10);
    EXPECT_EQ(vdp_state.vram[0x10], 0);
    command(VDP_CRAM_DMA, 0x12);
    EXPECT_EQ(vdp_state.cram[0x12], 0x02);
    EXPECT_EQ(vdp_state.address, 0x12);
}

struct fill_case {
    int increment;
    uint16_t start;
    uint32_t length;                                  // register value
    std::vector<std::pair<uint16_t, uint8_t>> bytes;  // written
    std::vector<uint16_t> untouched;
    uint16_t address_after;
};

TEST_F(VdpTest, FillTable) {
    // The word is written as at the data port (swapped at an odd address),
    // then each further step puts its high byte 0xAB at the address XOR 1.
    const fill_case cases[] = {
        {1, 0x1000, 4, {{0x1000, 0xAB}, {0x1001, 0xCD}, {0x1002, 0xAB}, {0x1003, 0xAB}}, {0x0FFF, 0x1004}, 0x1004},
        {1, 0x1000, 1, {{0x1000, 0xAB}, {0x1001, 0xCD}}, {0x0FFF, 0x1002}, 0x1001},
        {1, 0x1001, 1, {{0x1000, 0xCD}, {0x1001, 0xAB}}, {0x0FFF, 0x1002}, 0x1002},
        {1, 0x1001, 4, {{0x1000, 0xCD}, {0x1001, 0xAB}, {0x1002, 0xAB}, {0x1003, 0xAB}, {0x1005, 0xAB}},
         {0x1004, 0x1006}, 0x1005},
        {2, 0x1000, 2, {{0x1000, 0xAB}, {0x1001, 0xCD}, {0x1003, 0xAB}}, {0x1002, 0x1004, 0x1005}, 0x1004},
        {2, 0x1001, 2, {{0x1000, 0xCD}, {0x1001, 0xAB}, {0x1002, 0xAB}}, {0x1003, 0x1004}, 0x1005},
        {2, 0xFFFF, 1, {{0xFFFE, 0xCD}, {0xFFFF, 0xAB}}, {0x0000}, 0x0001},
        {2, 0xFFFE, 2, {{0xFFFE, 0xAB}, {0xFFFF, 0xCD}, {0x0001, 0xAB}}, {0x0000, 0x0002}, 0x0002},
        {1, 0xFFFE, 4, {{0xFFFE, 0xAB}, {0xFFFF, 0xCD}, {0x0000, 0xAB}, {0x0001, 0xAB}}, {0xFFFD, 0x0002}, 0x0002},
        {4, 0x0100, 3, {{0x0100, 0xAB}, {0x0101, 0xCD}, {0x0105, 0xAB}, {0x0109, 0xAB}},
         {0x0102, 0x0104, 0x0108, 0x010A}, 0x010C},
        {0, 0x0100, 3, {{0x0100, 0xAB}, {0x0101, 0xAB}}, {0x0102, 0x00FF}, 0x0100},
        // Length 0 counts as 65,536 steps.
        {1, 0x2000, 0, {{0x2000, 0xAB}, {0x2001, 0xCD}, {0x0000, 0xAB}, {0x1FFF, 0xAB}, {0xFFFF, 0xAB}}, {}, 0x2000},
        {2, 0x1000, 0, {{0x1000, 0xAB}, {0x1001, 0xAB}, {0x1003, 0xAB}, {0x0FFF, 0xAB}}, {0x1002, 0x0FFE}, 0x1000},
    };
    for (const fill_case& c : cases) {
        std::memset(vdp_state.vram, 0, sizeof vdp_state.vram);
        reg(15, c.increment);
        reg(19, c.length & 0xFF);
        reg(20, c.length >> 8);
        reg(23, 0x80);
        command(VDP_VRAM_DMA, c.start);
        EXPECT_EQ(vdp_state.vram[c.start], 0) << "the fill waits for the data write";
        vdp_write_data_word(0xABCD);
        std::string label = "inc " + std::to_string(c.increment) + " start " + std::to_string(c.start) + " len " +
                            std::to_string(c.length);
        for (auto [at, value] : c.bytes) EXPECT_EQ(vdp_state.vram[at], value) << label << " at " << at;
        for (uint16_t at : c.untouched) EXPECT_EQ(vdp_state.vram[at], 0) << label << " at " << at;
        EXPECT_EQ(vdp_state.address, c.address_after) << label;
    }
}

TEST_F(VdpTest, FillCountsBytesWritten) {
    // Increment 1, even start: length L writes L bytes.
    for (uint32_t len : {1u, 3u, 4u, 17u, 300u}) {
        std::memset(vdp_state.vram, 0, sizeof vdp_state.vram);
        reg(15, 1);
        reg(19, len & 0xFF);
        reg(20, len >> 8);
        reg(23, 0x80);
        command(VDP_VRAM_DMA, 0x4000);
        vdp_write_data_word(0xABCD);
        int written = 0;
        for (uint8_t b : vdp_state.vram) written += b != 0;
        EXPECT_EQ(written, static_cast<int>(len < 2 ? 2 : len)) << len;   // the first word is two bytes
    }
}

TEST_F(VdpTest, ByteFillDoublesTheByte) {
    reg(15, 2);
    reg(19, 2);
    reg(23, 0x80);
    command(VDP_VRAM_DMA, 0x300);
    vdp_write_data_byte(0x3C);
    EXPECT_EQ(vram_word(0x300), 0x3C3Cu);
    EXPECT_EQ(vram_word(0x302), 0x003Cu);   // the second step: one byte, at 0x302 XOR 1
    EXPECT_EQ(count_log(2, "-FILL-"), 1);
}

TEST_F(VdpTest, CopyStepsTheSourceByTheIncrement) {
    for (int i = 0; i < 16; ++i) vdp_state.vram[0x500 + i] = static_cast<uint8_t>(0x40 + i);
    reg(15, 2);
    reg(19, 4);
    reg(20, 0);
    reg(21, 0x00);
    reg(22, 0x05);
    command(VDP_VRAM_COPY, 0x800);
    EXPECT_EQ(vdp_state.vram[0x800], 0x40);
    EXPECT_EQ(vdp_state.vram[0x801], 0x42);
    EXPECT_EQ(vdp_state.vram[0x802], 0x44);
    EXPECT_EQ(vdp_state.vram[0x803], 0x46);
    EXPECT_EQ(vdp_state.vram[0x804], 0);
    EXPECT_EQ(vdp_state.address, 0x800);
    EXPECT_EQ(count_log(1, "VRAM copy is untested"), 1);
}

TEST_F(VdpTest, CopyStopsAtTheEndOfVram) {
    vdp_state.vram[0xFFFE] = 0x77;
    reg(15, 0x80);
    reg(19, 0xFF);
    reg(20, 0xFF);
    reg(21, 0xFE);
    reg(22, 0xFF);
    command(VDP_VRAM_COPY, 0xFFF0);
    EXPECT_EQ(vdp_state.vram[0xFFF0], 0x77);
    EXPECT_EQ(vdp_state.vram[0xFFF1], 0);
}

// ---- the port page -------------------------------------------------------

TEST_F(VdpTest, PortPageRoutesWordsAndLongs) {
    vdp_store_word(0xC00004, 0x8F02);
    EXPECT_EQ(vdp_state.vdp_regs[15], 2);
    vdp_store_long(0xC00004, 0x40000000);   // command: VRAM write at 0
    vdp_store_long(0xC00000, 0x11223344);
    EXPECT_EQ(vram_word(0), 0x1122u);
    EXPECT_EQ(vram_word(2), 0x3344u);
    vdp_store_word(0xC00006, 0x0000);       // the control port answers at 0x06 too
    vdp_store_word(0xC00006, 0x0000);       // command: VRAM read at 0
    EXPECT_EQ(vdp_state.type, 0u);
    EXPECT_EQ(vdp_fetch_long(0xC00000), 0x11223344u);
    vdp_store_byte(0xC00003, 0x99);         // a data byte at any of the four offsets
    EXPECT_EQ(count_log(1, "[VDP] Byte store to 00000004 of type 0"), 1);
}

struct port_message {
    char kind;        // 'b' byte fetch, 'w' word fetch, 'l' long fetch, 'B', 'W', 'L' stores
    uint32_t offset;
    const char* text;
};

TEST_F(VdpTest, PortPageMessages) {
    const port_message cases[] = {
        {'b', 0x00, "[VDP] Byte fetch from data port 0x0"},
        {'b', 0x03, "[VDP] Byte fetch from data port 0x3"},
        {'b', 0x06, "[VDP] Byte fetch from control port 0x6"},
        {'b', 0x0A, "[VDP] Invalid memory fetch (byte) 0xA"},
        {'b', 0x10, "[VDP] Invalid memory fetch (byte) 0x10"},
        {'b', 0x11, "[VDP] PSG byte fetch."},
        {'b', 0x12, "[VDP] Invalid memory fetch (byte) 0x12"},
        {'w', 0x0C, "[VDP] Invalid memory fetch (word) 0xC"},
        {'w', 0x10, "[VDP] PSG/prohibited word fetch."},
        {'w', 0x11, "[VDP] PSG/prohibited word fetch."},
        {'w', 0xFFE, "[VDP] Invalid memory fetch (word) 0xFFE"},
        {'l', 0x02, "[VDP] Invalid memory fetch (word) 0x2"},
        {'l', 0x06, "[VDP] Invalid memory fetch (word) 0x6"},
        {'l', 0x08, "[VDP] Long fetch from hv/prohibited 0x8"},
        {'l', 0x09, "[VDP] Long fetch from hv/prohibited 0x9"},
        {'l', 0x10, "[VDP] Invalid memory fetch (word) 0x10"},
        {'B', 0x04, "[VDP] Byte store to control port 0x4"},
        {'B', 0x07, "[VDP] Byte store to control port 0x7"},
        {'B', 0x08, "[VDP] Byte store to hv counter 0x8"},
        {'B', 0x0F, "[VDP] Invalid memory store (byte) 0xF"},
        {'B', 0x10, "[VDP] Invalid memory store (byte) 0x10"},
        {'W', 0x09, "[VDP] Word store to hv counter 0x9"},
        {'W', 0x0A, "[VDP] Invalid memory store (word) 0xA"},
        {'W', 0x10, "[VDP] PSG/prohibited word store."},
        {'W', 0x11, "[VDP] PSG/prohibited word store."},
        {'L', 0x02, "[VDP] Invalid memory store (long) 0x2"},
        {'L', 0x06, "[VDP] Invalid memory store (long) 0x6"},
        {'L', 0x08, "[VDP] Long store to hv/prohibited 0x8"},
        {'L', 0x11, "[VDP] Invalid memory store (long) 0x11"},
    };
    for (const port_message& c : cases) {
        log_capture::clear();
        uint32_t a = 0xC00000 + c.offset;
        uint32_t got = 0;
        switch (c.kind) {
        case 'b': got = vdp_fetch_byte(a); break;
        case 'w': got = vdp_fetch_word(a); break;
        case 'l': got = vdp_fetch_long(a); break;
        case 'B': vdp_store_byte(a, 0xFF); break;
        case 'W': vdp_store_word(a, 0xFFFF); break;
        case 'L': vdp_store_long(a, 0xFFFFFFFF); break;
        }
        EXPECT_EQ(got, 0u) << c.text;
        EXPECT_EQ(count_log(1, c.text), 1) << c.kind << " " << c.text;
    }
    for (int i = 0; i < 25; ++i) EXPECT_EQ(vdp_state.vdp_regs[i], 0) << i;
}

TEST_F(VdpTest, LongFetchOfStatusReadsNothing) {
    vdp_state.vint_pending = 1;
    vdp_state.collision = 1;
    EXPECT_EQ(vdp_fetch_long(0xC00004), 0u);
    EXPECT_EQ(vdp_fetch_long(0xC00005), 0u);
    EXPECT_EQ(vdp_state.vint_pending, 1);
    EXPECT_EQ(vdp_state.collision, 1);
    EXPECT_TRUE(log_capture::empty());
}

}  // namespace
