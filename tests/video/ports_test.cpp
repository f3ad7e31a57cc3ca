// The VDP's port protocol, data port, transfers and port page.
#include "machine/machine.h"
#include "machine/scheduler.h"
#include "vdp_fixture.h"
#include "cartridge/cartridge.h"
#include "m68000/cpu68k.h"
#include "memory/mem68k.h"
#include "machine/map.h"
#include "sound/psg.h"
#include <string>
#include <utility>
#include <vector>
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

// A register write is a command's first word as well: its code bits (10)
// leave no target, so data written or read before the next command goes
// nowhere; the address stays.
TEST_F(VdpTest, RegisterWriteLeavesNoTarget) {
    reg(15, 0);
    command(VDP_VRAM_WRITE, 0x0100);
    vdp_write_data_word(0x0102);
    vdp_write_data_word(0x0304);
    reg(1, 0x64);
    EXPECT_EQ(vdp_state.type & 3, 2u);
    EXPECT_EQ(vdp_state.address, 0x0100);
    EXPECT_EQ(vdp_state.vdp_regs[1], 0x64);
    vdp_write_data_word(0x0506);
    EXPECT_EQ(vram_word(0x0100), 0x0304u);
    EXPECT_EQ(count_log(1, "[VDP] Word store to 00000100 of type 2"), 1);
    command(VDP_VRAM_READ, 0x0100);
    reg(15, 2);
    EXPECT_EQ(vdp_read_data(), 0);
    EXPECT_EQ(count_log(1, "[VDP] Fetch in invalid mode 2"), 1);
    command(VDP_VRAM_READ, 0x0100);
    EXPECT_EQ(vdp_read_data(), 0x0304);
}

struct command_case {
    uint16_t first, second;
    uint32_t type;
    uint16_t address;
    uint16_t address_high = 0;   // A16, for 128 KB mode
};
TEST_F(VdpTest, CommandWordsGiveTypeAndAddress) {
    const command_case cases[] = {
        {0x4000, 0x0000, 1, 0x0000}, {0xC000, 0x0000, 3, 0x0000}, {0x4000, 0x0010, 5, 0x0000},
        {0x0000, 0x0020, 8, 0x0000}, {0x0000, 0x0000, 0, 0x0000}, {0x0000, 0x0010, 4, 0x0000},
        {0x7FFF, 0x0003, 1, 0xFFFF}, {0xC07E, 0x0000, 3, 0x007E}, {0x4002, 0x0001, 1, 0x4002},
        {0x4100, 0x0004, 1, 0x0100, 1}, {0x7FFF, 0x0007, 1, 0xFFFF, 1}, {0x4100, 0x0000, 1, 0x0100, 0},
    };
    for (const command_case& c : cases) {
        vdp_write_ctrl(c.first);
        vdp_write_ctrl(c.second);
        EXPECT_EQ(vdp_state.type, c.type) << std::hex << c.first << " " << c.second;
        EXPECT_EQ(vdp_state.address, c.address) << std::hex << c.first << " " << c.second;
        EXPECT_EQ(vdp_state.address_high, c.address_high) << std::hex << c.first << " " << c.second;
    }
    EXPECT_EQ(count_log(1, "type"), 0);
}

// The first word takes effect at once (CD1-CD0, A13-A0), keeping the rest of
// the last command; the second sets CD5-CD2 and A16-A14. A data access or a
// status read between the two drops the second half: the next control word
// is a first word again (here a register write).
TEST_F(VdpTest, CommandHalves) {
    struct half_case {
        const char* between;
        uint32_t code;              // the command before
        uint32_t address;
        uint16_t first;             // a first word alone
        uint32_t type;              // then
        uint16_t address_after;
    };
    const half_case cases[] = {
        {"data write", VDP_VRAM_WRITE, 0xFFF0, 0x7FF4, VDP_VRAM_WRITE, 0xFFF4},
        {"data read", VDP_VSRAM_WRITE, 0x0000, 0x0002, VDP_VSRAM_READ, 0x0002},
        {"status read", VDP_VRAM_WRITE, 0x8000, 0xC020, 3, 0x8020},
        {"data write", VDP_CRAM_WRITE, 0x4000, 0x4010, VDP_VRAM_WRITE, 0x4010},
    };
    for (const half_case& c : cases) {
        SCOPED_TRACE(c.between);
        reg(15, 2);
        command(c.code, c.address);
        vdp_write_ctrl(c.first);
        EXPECT_EQ(vdp_state.ctrl_pending, 1);
        EXPECT_EQ(vdp_state.type, c.type);
        EXPECT_EQ(vdp_state.address, c.address_after);
        if (std::string(c.between) == "data write") {
            vdp_write_data_word(0x4142);
            EXPECT_EQ(vram_word(c.address_after), 0x4142u);
            EXPECT_EQ(vram_word(c.address & 0xFFFE), 0u);
        } else if (std::string(c.between) == "data read") {
            vdp_read_data();
        } else {
            vdp_read_status();
        }
        EXPECT_EQ(vdp_state.ctrl_pending, 0);
        vdp_write_ctrl(0x8F04);
        EXPECT_EQ(vdp_state.vdp_regs[15], 4);
    }
    EXPECT_EQ(count_log(1, "Unterminated"), 0);
}

// CD5 asks for a transfer; it is kept only while register 1 enables DMA.
TEST_F(VdpTest, TransferCodeNeedsDmaEnabled) {
    reg(23, 0x80);   // a fill: nothing runs before the data write
    for (const auto& [reg1, type] : {std::pair{0x04, 1u}, std::pair{0x14, 33u}, std::pair{0x74, 33u},
                                    std::pair{0x64, 1u}}) {
        reg(1, reg1);
        command(VDP_VRAM_DMA, 0x1000);
        EXPECT_EQ(vdp_state.type, type) << reg1;
    }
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

// CRAM and VSRAM take the address's bits 1-6: they wrap every 128 bytes.
// VSRAM keeps only its 40 words (0x00-0x4F): a write past them is lost and a
// read there answers 0. The address itself runs on through 16 bits.
TEST_F(VdpTest, CramAndVsramWrap) {
    struct wrap_case {
        uint32_t write, read;
        uint16_t address;
        int stored_at;   // byte offset in the memory, -1: nowhere
    };
    const wrap_case cases[] = {
        {VDP_CRAM_WRITE, VDP_CRAM_READ, 0x007F, 0x7E}, {VDP_CRAM_WRITE, VDP_CRAM_READ, 0x0080, 0x00},
        {VDP_CRAM_WRITE, VDP_CRAM_READ, 0xFFFE, 0x7E}, {VDP_CRAM_WRITE, VDP_CRAM_READ, 0x0143, 0x42},
        {VDP_VSRAM_WRITE, VDP_VSRAM_READ, 0x004E, 0x4E}, {VDP_VSRAM_WRITE, VDP_VSRAM_READ, 0x004F, 0x4E},
        {VDP_VSRAM_WRITE, VDP_VSRAM_READ, 0x0050, -1}, {VDP_VSRAM_WRITE, VDP_VSRAM_READ, 0x007E, -1},
        {VDP_VSRAM_WRITE, VDP_VSRAM_READ, 0x0080, 0x00}, {VDP_VSRAM_WRITE, VDP_VSRAM_READ, 0x009E, 0x1E},
        {VDP_VSRAM_WRITE, VDP_VSRAM_READ, 0xFFBD, 0x3C},
    };
    reg(15, 2);
    for (const wrap_case& c : cases) {
        const bool cram = c.write == VDP_CRAM_WRITE;
        SCOPED_TRACE(std::string(cram ? "CRAM " : "VSRAM ") + std::to_string(c.address));
        uint8_t* mem = cram ? vdp_state.cram : vdp_state.vsram;
        const size_t size = cram ? sizeof vdp_state.cram : sizeof vdp_state.vsram;
        std::memset(mem, 0, size);
        command(c.write, c.address);
        vdp_write_data_word(0x0ABC);
        EXPECT_EQ(vdp_state.address, static_cast<uint16_t>(c.address + 2));
        for (size_t i = 0; i < size; ++i) {
            int want = 0;
            if (c.stored_at >= 0 && static_cast<int>(i) == c.stored_at) want = 0x0A;
            if (c.stored_at >= 0 && static_cast<int>(i) == c.stored_at + 1) want = 0xBC;
            EXPECT_EQ(mem[i], want) << i;
        }
        command(c.read, c.address);
        EXPECT_EQ(vdp_read_data(), c.stored_at < 0 ? 0 : 0x0ABC);
    }
    EXPECT_EQ(count_log(1, "bounds"), 0);
}

TEST_F(VdpTest, CramWriteSetsTheDirtyFlag) {
    std::memset(vdp_state.cram_dirty, 0, sizeof vdp_state.cram_dirty);
    command(VDP_CRAM_WRITE, 0x22);
    vdp_write_data_word(0x0E00);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(vdp_state.cram_dirty[i], i == 0x11 ? 1 : 0) << i;
}

// The 68000 drives a byte on both halves of the bus: a data-port byte is
// written as the word of that byte twice, wherever in the data port it goes.
TEST_F(VdpTest, ByteDataWritesAreTheByteTwice) {
    struct byte_case {
        uint32_t code;
        uint16_t address;
        uint32_t port;    // 0xC00000-0xC00003
        uint8_t byte;
        const uint8_t* mem;
        uint32_t at;      // the word's even offset
    };
    const byte_case cases[] = {
        {VDP_VRAM_WRITE, 0x0200, 0xC00001, 0x5A, vdp_state.vram, 0x0200},
        {VDP_VRAM_WRITE, 0x0203, 0xC00000, 0xA5, vdp_state.vram, 0x0202},
        {VDP_CRAM_WRITE, 0x0005, 0xC00002, 0x0C, vdp_state.cram, 0x04},
        {VDP_VSRAM_WRITE, 0x0010, 0xC00003, 0x03, vdp_state.vsram, 0x10},
    };
    reg(15, 2);
    for (const byte_case& c : cases) {
        command(c.code, c.address);
        vdp_store_byte(c.port, c.byte);
        EXPECT_EQ(c.mem[c.at], c.byte) << c.address;
        EXPECT_EQ(c.mem[c.at + 1], c.byte) << c.address;
        EXPECT_EQ(vdp_state.address, c.address + 2) << c.address;
    }
    EXPECT_EQ(vdp_state.vram[0x0204], 0);
    command(VDP_VRAM_READ, 0);
    vdp_write_data_byte(1);
    EXPECT_EQ(count_log(1, "[VDP] Word store to 00000000 of type 0"), 1);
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
    command(VDP_VRAM_WRITE, 0x0400);
    uint16_t before = vdp_state.address;
    EXPECT_EQ(vdp_read_data(), 0);
    EXPECT_EQ(vdp_state.address, before);
    EXPECT_EQ(count_log(1, "[VDP] Fetch in invalid mode 1"), 1);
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

// A 256 KB image (two of the transfer source's 128 KB windows, plus the 16
// zero bytes the loader guarantees) whose bytes differ between the windows,
// reached through the 68000's map like any transfer source; DMA enabled.
class VdpDmaTest : public VdpTest {
protected:
    static constexpr uint32_t kImageSize = 0x40000;
    void SetUp() override {
        VdpTest::SetUp();
        saved_image = cartridge_image;
        saved_size = cartridge_size;
        image.assign(kImageSize + 16, 0);
        for (uint32_t i = 0; i < kImageSize; ++i) image[i] = static_cast<uint8_t>(i * 7 + (i >> 8) * 3 + (i >> 16) * 0x35);
        cartridge_image = image.data();
        cartridge_size = kImageSize;
        std::memset(cpu68k_ram, 0, 0x10000);
        ASSERT_EQ(mem68k_init(), 0);
        log_capture::clear();
        reg(1, 0x14);
    }
    void TearDown() override {
        cartridge_image = saved_image;
        cartridge_size = saved_size;
        mem68k_init();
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
        reg(23, (w >> 16) & 0x7F);
    }
    // The byte a transfer reads at a 68000 address (ROM or work RAM).
    uint8_t source_byte(uint32_t address) const {
        return address >= 0xE00000 ? cpu68k_ram[address & 0xFFFF] : image[address];
    }
    std::vector<uint8_t> image;
    uint8_t* saved_image = nullptr;
    uint32_t saved_size = 0;
};

// The source's word address keeps bits 16-22 (register 23): its low 16 bits
// wrap within the 128 KB window. The destination's address wraps like a
// data-port write's: VRAM at 64 KB, CRAM every 128 bytes, VSRAM every 128
// bytes with only its 40 words kept. Afterwards the length registers are 0
// and the source registers have moved on by the length (register 23 kept).
TEST_F(VdpDmaTest, TransfersReadTheSourceThroughTheMap) {
    struct transfer_case {
        const char* what;
        uint32_t code;
        uint16_t dest;
        uint32_t source;
        uint32_t length;
        std::vector<std::pair<uint32_t, uint32_t>> words;   // destination offset, source address
        uint16_t address_after;
    };
    const transfer_case cases[] = {
        {"ROM to VRAM", VDP_VRAM_DMA, 0x2000, 0x00100, 4,
         {{0x2000, 0x100}, {0x2002, 0x102}, {0x2004, 0x104}, {0x2006, 0x106}}, 0x2008},
        {"source wraps in its window", VDP_VRAM_DMA, 0x1000, 0x3FFFC, 4,
         {{0x1000, 0x3FFFC}, {0x1002, 0x3FFFE}, {0x1004, 0x20000}, {0x1006, 0x20002}}, 0x1008},
        {"work RAM wraps", VDP_VRAM_DMA, 0x0100, 0xFFFFFC, 4,
         {{0x0100, 0xFFFFFC}, {0x0102, 0xFFFFFE}, {0x0104, 0xFF0000}, {0x0106, 0xFF0002}}, 0x0108},
        {"VRAM wraps", VDP_VRAM_DMA, 0xFFFC, 0x00100, 4,
         {{0xFFFC, 0x100}, {0xFFFE, 0x102}, {0x0000, 0x104}, {0x0002, 0x106}}, 0x0004},
        {"CRAM wraps", VDP_CRAM_DMA, 0xFFFD, 0x00200, 4,
         {{0x7C, 0x200}, {0x7E, 0x202}, {0x00, 0x204}, {0x02, 0x206}}, 0x0005},
        {"VSRAM wraps", VDP_VSRAM_DMA, 0xFFBD, 0x00300, 0x24,
         {{0x3C, 0x300}, {0x4E, 0x312}, {0x00, 0x344}, {0x02, 0x346}}, 0x0005},
    };
    for (uint32_t i = 0; i < 0x10000; ++i) cpu68k_ram[i] = static_cast<uint8_t>(i * 13 + 5);
    for (const transfer_case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(vdp_state.vram, 0, sizeof vdp_state.vram);
        std::memset(vdp_state.cram, 0, sizeof vdp_state.cram);
        std::memset(vdp_state.vsram, 0, sizeof vdp_state.vsram);
        reg(15, 2);
        length(c.length);
        source(c.source);
        const uint32_t low = (c.source >> 1) & 0xFFFF;
        command(c.code, c.dest);
        const uint8_t* mem = c.code == VDP_VRAM_DMA ? vdp_state.vram
                             : c.code == VDP_CRAM_DMA ? vdp_state.cram : vdp_state.vsram;
        for (auto [at, from] : c.words) {
            EXPECT_EQ(mem[at], source_byte(from)) << at;
            EXPECT_EQ(mem[at + 1], source_byte(from + 1)) << at;
        }
        if (c.code == VDP_VSRAM_DMA) {
            for (uint32_t i = 0x50; i < sizeof vdp_state.vsram; ++i) EXPECT_EQ(vdp_state.vsram[i], 0) << i;
        }
        EXPECT_EQ(vdp_state.address, c.address_after);
        EXPECT_EQ(vdp_state.vdp_regs[19], 0);
        EXPECT_EQ(vdp_state.vdp_regs[20], 0);
        const uint32_t moved = (low + c.length) & 0xFFFF;
        EXPECT_EQ(vdp_state.vdp_regs[21], moved & 0xFF);
        EXPECT_EQ(vdp_state.vdp_regs[22], moved >> 8);
        EXPECT_EQ(vdp_state.vdp_regs[23], (c.source >> 17) & 0x7F);
        EXPECT_EQ(vdp_state.type, c.code & 0x0F) << "the transfer done, the command writes as usual";
    }
    EXPECT_EQ(count_log(1, ""), 0);
}

// A second transfer with only the length set goes on where the first ended.
// Once done, the command is an ordinary write. With DMA disabled the same
// command transfers nothing and leaves the registers alone.
TEST_F(VdpDmaTest, TransfersContinueAndEnd) {
    reg(15, 2);
    length(2);
    source(0x1000);
    command(VDP_VRAM_DMA, 0x0100);
    length(2);
    command(VDP_VRAM_DMA, 0x0104);
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(vdp_state.vram[0x100 + i], image[0x1000 + i]) << i;
    vdp_write_data_word(0x1199);
    EXPECT_EQ(vram_word(0x0108), 0x1199u);
    EXPECT_EQ(vram_word(0x010A), 0u);

    reg(1, 0x04);
    length(4);
    source(0x2000);
    command(VDP_VRAM_DMA, 0x0200);
    EXPECT_EQ(vram_word(0x0200), 0u);
    EXPECT_EQ(vdp_state.vdp_regs[19], 4);
    EXPECT_EQ(vdp_state.vdp_regs[21], 0x00);
    EXPECT_EQ(vdp_state.vdp_regs[22], 0x10);
}

// Length 0 moves 65,536 words: through 64 KB of VRAM twice, so the second
// half of the window stays; the source registers come round to where they
// were.
TEST_F(VdpDmaTest, LengthZeroMoves65536Words) {
    reg(15, 2);
    source(0);
    length(0);
    command(VDP_VRAM_DMA, 0);
    int wrong = 0;
    for (uint32_t i = 0; i < 0x10000; ++i) wrong += vdp_state.vram[i] != image[0x10000 + i];
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(vdp_state.address, 0);
    EXPECT_EQ(vdp_state.vdp_regs[21] | vdp_state.vdp_regs[22] | vdp_state.vdp_regs[19] | vdp_state.vdp_regs[20], 0);
}

// The source is read as the 68000 would read it: past the image's end the
// ROM row refuses each word (0, with its message).
TEST_F(VdpDmaTest, SourcePastTheImageReadsWhatTheMapAnswers) {
    std::memset(vdp_state.vram, 0xEE, sizeof vdp_state.vram);
    reg(15, 2);
    source(0x200000);
    length(2);
    command(VDP_VRAM_DMA, 0x0400);
    EXPECT_EQ(vram_word(0x0400), 0u);
    EXPECT_EQ(vram_word(0x0402), 0u);
    EXPECT_EQ(vram_word(0x0404), 0xEEEEu);
    EXPECT_EQ(count_log(1, "[ROM] Invalid memory fetch (word) 0x200000"), 1);
    EXPECT_EQ(count_log(1, "[ROM] Invalid memory fetch (word) 0x200002"), 1);
}

TEST_F(VdpDmaTest, CramTransferMarksColoursAndWraps) {
    reg(15, 2);
    source(0);
    length(64);
    std::memset(vdp_state.cram_dirty, 0, sizeof vdp_state.cram_dirty);
    command(VDP_CRAM_DMA, 0);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(vdp_state.cram_dirty[i], 1) << i;
    for (int i = 0; i < 128; ++i) EXPECT_EQ(vdp_state.cram[i], image[i]) << i;
    length(65);   // one word more: the last lands at 0 again
    command(VDP_CRAM_DMA, 0);
    EXPECT_EQ(vdp_state.cram[0], image[0x80 + 0x80]);
    EXPECT_EQ(vdp_state.cram[1], image[0x80 + 0x81]);
    EXPECT_EQ(vdp_state.cram[2], image[0x80 + 2]);
}

struct fill_case {
    int increment;
    uint16_t start;
    uint32_t length;                                  // register value
    std::vector<std::pair<uint16_t, uint8_t>> bytes;  // written
    std::vector<uint16_t> untouched;
    uint16_t address_after;
};

// A fill writes the word as at the data port (swapped at an odd address),
// then the length's steps (0 = 65,536) each put the word's high byte 0xAB at
// the address XOR 1. The inc 3 rows are the console's own results. Then the
// length registers are 0 and the source registers moved on by the length.
TEST_F(VdpTest, FillTable) {
    const fill_case cases[] = {
        {1, 0x1000, 4, {{0x1000, 0xAB}, {0x1001, 0xCD}, {0x1002, 0xAB}, {0x1003, 0xAB}, {0x1005, 0xAB}},
         {0x0FFF, 0x1004, 0x1006}, 0x1005},
        {1, 0x1000, 1, {{0x1000, 0xAB}, {0x1001, 0xCD}}, {0x0FFF, 0x1002}, 0x1002},
        {1, 0x1001, 1, {{0x1000, 0xCD}, {0x1001, 0xAB}, {0x1003, 0xAB}}, {0x0FFF, 0x1002, 0x1004}, 0x1003},
        {1, 0x1001, 4, {{0x1000, 0xCD}, {0x1001, 0xAB}, {0x1002, 0xAB}, {0x1003, 0xAB}, {0x1004, 0xAB}, {0x1005, 0xAB}},
         {0x1006}, 0x1006},
        {2, 0x1000, 2, {{0x1000, 0xAB}, {0x1001, 0xCD}, {0x1003, 0xAB}, {0x1005, 0xAB}}, {0x1002, 0x1004, 0x1006},
         0x1006},
        {2, 0x1001, 2, {{0x1000, 0xCD}, {0x1001, 0xAB}, {0x1002, 0xAB}, {0x1004, 0xAB}}, {0x1003, 0x1005}, 0x1007},
        {2, 0xFFFF, 1, {{0xFFFE, 0xCD}, {0xFFFF, 0xAB}, {0x0000, 0xAB}}, {0x0001, 0xFFFD}, 0x0003},
        {2, 0xFFFE, 2, {{0xFFFE, 0xAB}, {0xFFFF, 0xCD}, {0x0001, 0xAB}, {0x0003, 0xAB}}, {0x0000, 0x0002}, 0x0004},
        {1, 0xFFFE, 4, {{0xFFFE, 0xAB}, {0xFFFF, 0xCD}, {0x0000, 0xAB}, {0x0001, 0xAB}, {0x0003, 0xAB}},
         {0xFFFD, 0x0002}, 0x0003},
        {3, 0x0100, 3, {{0x0100, 0xAB}, {0x0101, 0xCD}, {0x0102, 0xAB}, {0x0107, 0xAB}, {0x0108, 0xAB}},
         {0x0103, 0x0104, 0x0105, 0x0106, 0x0109, 0x010A, 0x010B}, 0x010C},
        {3, 0x0101, 3, {{0x0100, 0xCD}, {0x0101, 0xAB}, {0x0105, 0xAB}, {0x0106, 0xAB}, {0x010B, 0xAB}},
         {0x0102, 0x0103, 0x0104, 0x0107, 0x0108, 0x0109, 0x010A}, 0x010D},
        {4, 0x0100, 3, {{0x0100, 0xAB}, {0x0101, 0xCD}, {0x0105, 0xAB}, {0x0109, 0xAB}, {0x010D, 0xAB}},
         {0x0102, 0x0104, 0x0108, 0x010C, 0x0111}, 0x0110},
        {0, 0x0100, 3, {{0x0100, 0xAB}, {0x0101, 0xAB}}, {0x0102, 0x00FF}, 0x0100},
        // Length 0 counts as 65,536 steps.
        {1, 0x2000, 0, {{0x2000, 0xAB}, {0x2001, 0xAB}, {0x0000, 0xAB}, {0x1FFF, 0xAB}, {0xFFFF, 0xAB}}, {}, 0x2001},
        {2, 0x1000, 0, {{0x1000, 0xAB}, {0x1001, 0xAB}, {0x1003, 0xAB}, {0x0FFF, 0xAB}}, {0x1002, 0x0FFE}, 0x1002},
    };
    for (const fill_case& c : cases) {
        std::memset(vdp_state.vram, 0, sizeof vdp_state.vram);
        reg(1, 0x14);
        reg(15, c.increment);
        reg(19, c.length & 0xFF);
        reg(20, c.length >> 8);
        reg(21, 0xF0);
        reg(22, 0xFF);
        reg(23, 0x80);
        command(VDP_VRAM_DMA, c.start);
        EXPECT_EQ(vdp_state.vram[c.start], 0) << "the fill waits for the data write";
        vdp_write_data_word(0xABCD);
        std::string label = "inc " + std::to_string(c.increment) + " start " + std::to_string(c.start) + " len " +
                            std::to_string(c.length);
        for (auto [at, value] : c.bytes) EXPECT_EQ(vdp_state.vram[at], value) << label << " at " << at;
        for (uint16_t at : c.untouched) EXPECT_EQ(vdp_state.vram[at], 0) << label << " at " << at;
        EXPECT_EQ(vdp_state.address, c.address_after) << label;
        EXPECT_EQ(vdp_state.vdp_regs[19] | vdp_state.vdp_regs[20], 0) << label;
        const uint32_t moved = (0xFFF0 + (c.length ? c.length : 0x10000)) & 0xFFFF;
        EXPECT_EQ(vdp_state.vdp_regs[21], moved & 0xFF) << label;
        EXPECT_EQ(vdp_state.vdp_regs[22], moved >> 8) << label;
        EXPECT_EQ(vdp_state.vdp_regs[23], 0x80) << label;
    }
}

TEST_F(VdpTest, FillCountsBytesWritten) {
    // Increment 1, even start: length L writes L + 1 bytes.
    for (uint32_t len : {1u, 2u, 3u, 4u, 17u, 300u}) {
        std::memset(vdp_state.vram, 0, sizeof vdp_state.vram);
        reg(1, 0x14);
        reg(15, 1);
        reg(19, len & 0xFF);
        reg(20, len >> 8);
        reg(23, 0x80);
        command(VDP_VRAM_DMA, 0x4000);
        vdp_write_data_word(0xABCD);
        int written = 0;
        for (uint8_t b : vdp_state.vram) written += b != 0;
        EXPECT_EQ(written, static_cast<int>(len + 1)) << len;
    }
}

// A fill needs DMA enabled when the command's second word is written;
// without it the data write is an ordinary one. A register write between
// the command and the data leaves it no target: nothing is written.
TEST_F(VdpTest, FillNeedsDmaAtTheCommand) {
    struct enable_case {
        int reg1_at_command;
        bool register_write_between;
        uint16_t word0, word1;   // at 0x100 and 0x102 afterwards
    };
    const enable_case cases[] = {
        {0x14, false, 0x1122, 0x0011},
        {0x04, false, 0x1122, 0x0000},
        {0x14, true, 0x0000, 0x0000},
    };
    for (const enable_case& c : cases) {
        std::memset(vdp_state.vram, 0, sizeof vdp_state.vram);
        reg(1, c.reg1_at_command);
        reg(15, 2);
        reg(19, 1);
        reg(20, 0);
        reg(23, 0x80);
        command(VDP_VRAM_DMA, 0x0100);
        if (c.register_write_between) reg(1, 0x04);
        vdp_write_data_word(0x1122);
        EXPECT_EQ(vram_word(0x100), c.word0) << c.reg1_at_command << " " << c.register_write_between;
        EXPECT_EQ(vram_word(0x102), c.word1) << c.reg1_at_command << " " << c.register_write_between;
    }
}

// Into CRAM or VSRAM the steps write the word the FIFO holds in the entry the
// next write replaces: the data written three writes before the fill's.
TEST_F(VdpTest, CramAndVsramFillsRepeatTheStaleFifoEntry) {
    struct stale_case {
        uint32_t write, read, fill;
    };
    const stale_case cases[] = {
        {VDP_VSRAM_WRITE, VDP_VSRAM_READ, VDP_VSRAM_DMA},
        {VDP_CRAM_WRITE, VDP_CRAM_READ, VDP_CRAM_DMA},
    };
    for (const stale_case& c : cases) {
        SCOPED_TRACE(c.write);
        reg(1, 0x14);
        reg(15, 2);
        command(c.write, 0);
        for (int i = 0; i < 6; ++i) vdp_write_data_word(0);
        vdp_write_data_word(0x0111);
        vdp_write_data_word(0x0222);
        vdp_write_data_word(0x0333);
        reg(15, 3);
        reg(19, 3);
        reg(20, 0);
        reg(23, 0x80);
        command(c.fill, 1);
        vdp_write_data_word(0x0102);
        const uint16_t want[] = {0x0102, 0x0000, 0x0111, 0x0111, 0x0000, 0x0111, 0x0111, 0x0222, 0x0333};
        reg(15, 2);
        command(c.read, 0);
        for (uint16_t w : want) EXPECT_EQ(vdp_read_data(), w);
    }
}

TEST_F(VdpTest, ByteFillDoublesTheByte) {
    reg(1, 0x14);
    reg(15, 2);
    reg(19, 2);
    reg(23, 0x80);
    command(VDP_VRAM_DMA, 0x300);
    vdp_write_data_byte(0x3C);
    EXPECT_EQ(vram_word(0x300), 0x3C3Cu);
    EXPECT_EQ(vram_word(0x302), 0x003Cu);   // the steps: one byte each, at the address XOR 1
    EXPECT_EQ(vram_word(0x304), 0x003Cu);
    EXPECT_EQ(vram_word(0x306), 0u);
}

TEST_F(VdpTest, CopyStepsTheSourceByTheIncrement) {
    for (int i = 0; i < 16; ++i) vdp_state.vram[0x500 + i] = static_cast<uint8_t>(0x40 + i);
    reg(1, 0x14);
    reg(23, 0xC0);   // copy mode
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

TEST_F(VdpTest, CopyNeedsCopyMode) {
    for (const uint8_t mode : {0x00, 0x40, 0x80}) {
        vdp_state.vram[0x10] = 0x5A;
        vdp_state.vram[0x20] = 0;
        reg(1, 0x14);
        reg(15, 1);
        reg(19, 1);
        reg(20, 0);
        reg(21, 0x10);
        reg(22, 0);
        reg(23, mode);
        command(VDP_VRAM_COPY, 0x20);
        EXPECT_EQ(vdp_state.vram[0x20], 0) << int(mode);
    }
    reg(19, 1);
    reg(23, 0xC0);
    command(VDP_VRAM_COPY, 0x20);
    EXPECT_EQ(vdp_state.vram[0x20], 0x5A);
}

TEST_F(VdpTest, CopyStopsAtTheEndOfVram) {
    vdp_state.vram[0xFFFE] = 0x77;
    reg(1, 0x14);
    reg(23, 0xC0);   // copy mode
    reg(15, 0x80);
    reg(19, 0xFF);
    reg(20, 0xFF);
    reg(21, 0xFE);
    reg(22, 0xFF);
    command(VDP_VRAM_COPY, 0xFFF0);
    EXPECT_EQ(vdp_state.vram[0xFFF0], 0x77);
    EXPECT_EQ(vdp_state.vram[0xFFF1], 0);
}

// 128 KB mode (register 1 bit 7): each write stores one byte, the data's low
// half, at the 17-bit address's place in the wider memory:
// (((a & 2) >> 1) ^ 1) | ((a & 0x400) >> 9) | (a & 0x3FC) | ((a & 0x1F800) >> 1).
TEST_F(VdpTest, WideVramModeStoresOneByte) {
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0x00000, 0x0001}, {0x00002, 0x0000}, {0x00100, 0x0101}, {0x00102, 0x0100}, {0x00104, 0x0105},
        {0x00400, 0x0003}, {0x00402, 0x0002}, {0x00800, 0x0401}, {0x08000, 0x4001}, {0x10100, 0x8101},
        {0x10102, 0x8100}, {0x1FFFC, 0xFFFF}, {0x1FFFE, 0xFFFE}, {0x00003, 0x0000},
    };
    reg(15, 2);
    for (auto [address, at] : cases) {
        std::memset(vdp_state.vram, 0, sizeof vdp_state.vram);
        reg(1, 0x84);
        command(VDP_VRAM_WRITE, address);
        vdp_write_data_word(0xAB12);
        int written = 0;
        for (uint8_t b : vdp_state.vram) written += b != 0;
        EXPECT_EQ(written, 1) << std::hex << address;
        EXPECT_EQ(vdp_state.vram[at], 0x12) << std::hex << address;
    }
}

// Two sequences the console answers so: a first word alone keeps A16 of the
// command before; a transfer in 128 KB mode stores its words' low bytes.
TEST_F(VdpTest, WideVramModeAsTheConsoleAnswers) {
    reg(1, 0x04);
    reg(15, 0);
    command(VDP_VRAM_WRITE, 0x8100);
    vdp_write_data_word(0x0102);
    vdp_write_data_word(0x0304);
    command(VDP_VRAM_WRITE, 0x10100);
    vdp_write_data_word(0x0506);
    vdp_write_data_word(0x0708);
    reg(1, 0x94);
    vdp_write_ctrl(0x4100);   // a first word alone: A16 stays set
    vdp_write_data_word(0x1122);
    vdp_write_data_word(0x3344);
    command(VDP_VRAM_WRITE, 0x10102);
    vdp_write_data_word(0x5566);
    vdp_write_data_word(0x7788);
    EXPECT_EQ(vram_word(0x8100), 0x8844u);
    EXPECT_EQ(vram_word(0x0100), 0x0708u);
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
    EXPECT_EQ(count_log(1, "[VDP] Word store to 00000004 of type 0"), 1);
}

// The 32-byte port block answers wherever address bits 5-7 and 16-18 are
// clear in 0xC00000-0xDFFFFF; elsewhere nothing answers.
TEST_F(VdpTest, PortBlockMirrors) {
    enum kind { DATA, CONTROL, HV, PSG, NONE };
    const std::pair<uint32_t, kind> cases[] = {
        {0xC00000, DATA},    {0xC00002, DATA},    {0xC80000, DATA},    {0xD00002, DATA},    {0xD8FF00, DATA},
        {0xC0FF04, CONTROL}, {0xC01F06, CONTROL}, {0xD8F804, CONTROL}, {0xC00008, HV},      {0xC0000E, HV},
        {0xD0000A, HV},      {0xC00010, PSG},     {0xC80016, PSG},     {0xC00018, NONE},    {0xC0001E, NONE},
        {0xC00020, NONE},    {0xC00040, NONE},    {0xC00080, NONE},    {0xC10000, NONE},    {0xC40004, NONE},
        {0xDFFFFE, NONE},    {0xC700E0, NONE},
    };
    reg(12, 0x81);
    for (auto [address, k] : cases) {
        SCOPED_TRACE(std::to_string(address));
        command(VDP_VRAM_WRITE, 0x0600);
        vdp_write_data_word(0x5AA5);
        command(VDP_VRAM_READ, 0x0600);
        log_capture::clear();
        const uint32_t got = vdp_fetch_word(address);
        switch (k) {
        case DATA: EXPECT_EQ(got, 0x5AA5u); break;
        case CONTROL: EXPECT_EQ(got, vdp_read_status()); break;
        case HV: EXPECT_EQ(got, vdp_read_hv()); break;
        case PSG: EXPECT_EQ(count_log(1, "[VDP] PSG/prohibited word fetch."), 1); break;
        case NONE: EXPECT_EQ(count_log(1, "[VDP] Invalid memory fetch (word)"), 1); break;
        }
        if (k == PSG || k == NONE) {
            EXPECT_EQ(got, 0u);
        } else {
            EXPECT_EQ(count_log(1, ""), 0);
        }
        // A word written there: a register write through the control port only.
        vdp_state.vdp_regs[15] = 2;
        vdp_store_word(address, 0x8F08);
        EXPECT_EQ(vdp_state.vdp_regs[15], k == CONTROL ? 8 : 2);
    }
}

// A byte read takes its half of the port's word: the high half at an even
// address, the low at an odd one; each is a whole read of the port.
TEST_F(VdpTest, ByteReadsTakeTheirHalfOfThePortWord) {
    reg(12, 0x81);
    reg(15, 2);
    command(VDP_VRAM_WRITE, 0x0700);
    for (uint16_t w : {0x1122, 0x3344, 0x5566, 0x7788}) vdp_write_data_word(w);
    command(VDP_VRAM_READ, 0x0700);
    EXPECT_EQ(vdp_fetch_byte(0xC00000), 0x11u);
    EXPECT_EQ(vdp_fetch_byte(0xC00001), 0x44u);   // the next word: each byte read is a data read
    EXPECT_EQ(vdp_fetch_byte(0xC00003), 0x66u);
    EXPECT_EQ(vdp_fetch_byte(0xC00002), 0x77u);
    const uint16_t status = vdp_read_status(), hv = vdp_read_hv();
    for (uint32_t offset = 0x04; offset < 0x10; ++offset) {
        const uint16_t w = offset < 0x08 ? status : hv;
        EXPECT_EQ(vdp_fetch_byte(0xC00000 + offset), (offset & 1) ? (w & 0xFFu) : (w >> 8u)) << offset;
    }
    EXPECT_EQ(count_log(1, ""), 0);
}

// The PSG takes bytes at the odd addresses of 0x10-0x17; words there, and
// bytes at the even ones or at 0x18-0x1F, reach nothing.
TEST_F(VdpTest, PsgTakesOddBytes) {
    for (uint32_t offset = 0x10; offset < 0x20; ++offset) {
        psg_reset(0);
        vdp_store_byte(0xC00000 + offset, 0x93);   // channel 0 attenuation 3
        const bool psg = offset < 0x18 && (offset & 1);
        EXPECT_EQ(psg_state.atten[0], psg ? 3 : 15) << offset;
        psg_reset(0);
        vdp_store_word(0xC00000 + (offset & ~1u), 0x9393);
        EXPECT_EQ(psg_state.atten[0], 15) << offset;
    }
}

struct port_message {
    char kind;        // 'b' byte fetch, 'w' word fetch, 'l' long fetch, 'B', 'W', 'L' stores
    uint32_t offset;
    std::vector<const char*> texts;
};

TEST_F(VdpTest, PortPageMessages) {
    const port_message cases[] = {
        {'b', 0x10, {"[VDP] PSG byte fetch."}},
        {'b', 0x17, {"[VDP] PSG byte fetch."}},
        {'b', 0x18, {"[VDP] Invalid memory fetch (byte) 0x18"}},
        {'b', 0x21, {"[VDP] Invalid memory fetch (byte) 0x21"}},
        {'w', 0x10, {"[VDP] PSG/prohibited word fetch."}},
        {'w', 0x16, {"[VDP] PSG/prohibited word fetch."}},
        {'w', 0x1A, {"[VDP] Invalid memory fetch (word) 0x1A"}},
        {'w', 0xFFE, {"[VDP] Invalid memory fetch (word) 0xFFE"}},
        {'w', 0x10000, {"[VDP] Invalid memory fetch (word) 0x10000"}},
        {'l', 0x1C, {"[VDP] Invalid memory fetch (word) 0x1C", "[VDP] Invalid memory fetch (word) 0x1E"}},
        {'l', 0x16, {"[VDP] PSG/prohibited word fetch.", "[VDP] Invalid memory fetch (word) 0x18"}},
        {'B', 0x04, {"[VDP] Byte store to control port 0x4"}},
        {'B', 0x07, {"[VDP] Byte store to control port 0x7"}},
        {'B', 0x08, {"[VDP] Byte store to hv counter 0x8"}},
        {'B', 0x0F, {"[VDP] Byte store to hv counter 0xF"}},
        {'B', 0x10, {"[VDP] Invalid memory store (byte) 0x10"}},
        {'B', 0x19, {"[VDP] Invalid memory store (byte) 0x19"}},
        {'W', 0x09, {"[VDP] Word store to hv counter 0x9"}},
        {'W', 0x0E, {"[VDP] Word store to hv counter 0xE"}},
        {'W', 0x10, {"[VDP] PSG/prohibited word store."}},
        {'W', 0x11, {"[VDP] PSG/prohibited word store."}},
        {'W', 0x1E, {"[VDP] Invalid memory store (word) 0x1E"}},
        {'L', 0x08, {"[VDP] Word store to hv counter 0x8", "[VDP] Word store to hv counter 0xA"}},
        {'L', 0x0E, {"[VDP] Word store to hv counter 0xE", "[VDP] PSG/prohibited word store."}},
        {'L', 0x1C, {"[VDP] Invalid memory store (word) 0x1C", "[VDP] Invalid memory store (word) 0x1E"}},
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
        EXPECT_EQ(got, 0u) << c.texts[0];
        EXPECT_EQ(count_log(1, ""), static_cast<int>(c.texts.size())) << c.kind << " " << c.offset;
        for (const char* text : c.texts) EXPECT_GE(count_log(1, text), 1) << c.kind << " " << text;
    }
    for (int i = 0; i < 25; ++i) EXPECT_EQ(vdp_state.vdp_regs[i], 0) << i;
}

// A long read of the control port is two status reads: the flags a read
// clears show in the high word only.
TEST_F(VdpTest, LongFetchOfStatusReadsItTwice) {
    vdp_state.vint_pending = 1;
    vdp_state.collision = 1;
    const uint32_t both = vdp_fetch_long(0xC00004);
    EXPECT_EQ(both >> 16 & 0x20, 0x20u);
    EXPECT_EQ(both & 0x20, 0u);
    EXPECT_EQ(both >> 16 & ~0x20u, both & 0xFFFFu);
    EXPECT_EQ(vdp_state.vint_pending, 1);
    EXPECT_EQ(vdp_state.collision, 0);
}

}  // namespace
