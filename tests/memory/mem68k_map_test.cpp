// The 68000 map: region edges, the refusals and their messages, big-endian
// access to ROM, Z80 RAM and work RAM, and the ends of the buffers.
#include "machine/machine.h"
#include "mem68k_fixture.h"
#include "io/io.h"
#include "z80/cpuz80.h"
#include <cstring>

namespace {

enum op { FB, FW, FL, SB, SW, SL };

uint32_t fetch(op o, uint32_t a) {
    switch (o) {
    case FB: return mem68k_fetch_byte(a);
    case FW: return mem68k_fetch_word(a);
    default: return mem68k_fetch_long(a);
    }
}

void store(op o, uint32_t a, uint32_t v) {
    switch (o) {
    case SB: mem68k_store_byte(a, v); break;
    case SW: mem68k_store_word(a, v); break;
    default: mem68k_store_long(a, v); break;
    }
}

struct refusal {
    op o;
    uint32_t address;
    const char* text;
};

// Every access here is refused: a fetch answers 0, a store changes nothing,
// and exactly one level-1 message names the program counter and the place.
const refusal kRefusals[] = {
    {FB, 0x400000, "00000ABC [MEM] Invalid memory fetch (byte) 0x400000"},
    {FW, 0x9FFFFE, "00000ABC [MEM] Invalid memory fetch (word) 0x9FFFFE"},
    {FW, 0xC00020, "00000ABC [VDP] Invalid memory fetch (word) 0x20"},
    {FB, 0xD7FFFF, "00000ABC [VDP] Invalid memory fetch (byte) 0x17FFFF"},
    {FW, 0xC10000, "00000ABC [VDP] Invalid memory fetch (word) 0x10000"},
    {FB, 0xA05000, "00000ABC [MEM] Invalid memory fetch (byte) 0xA05000"},
    {FB, 0xA07000, "00000ABC [MEM] Invalid memory fetch (byte) 0xA07000"},
    {FB, 0xA0FFFF, "00000ABC [MEM] Invalid memory fetch (byte) 0xA0FFFF"},
    {FB, 0xA12000, "00000ABC [MEM] Invalid memory fetch (byte) 0xA12000"},
    {FB, 0xBFFFFF, "00000ABC [MEM] Invalid memory fetch (byte) 0xBFFFFF"},
    {FB, 0xC000E1, "00000ABC [VDP] Invalid memory fetch (byte) 0xE1"},
    {SB, 0x400000, "00000ABC [MEM] Invalid memory store (byte) 0x400000"},
    {SW, 0xDFEFFE, "00000ABC [VDP] Invalid memory store (word) 0x1FEFFE"},
    {SB, 0xC00018, "00000ABC [VDP] Invalid memory store (byte) 0x18"},
    {FB, 0x080000, "00000ABC [ROM] Invalid memory fetch (byte) 0x80000"},
    {FW, 0x080000, "00000ABC [ROM] Invalid memory fetch (word) 0x80000"},
    {FL, 0x3FFFFC, "00000ABC [ROM] Invalid memory fetch (long) 0x3FFFFC"},
    {SB, 0x000100, "00000ABC [ROM] Invalid memory store (byte) 0x100"},
    {SW, 0x000100, "00000ABC [ROM] Invalid memory store (word) 0x100"},
    {SL, 0x07FFFE, "00000ABC [ROM] Invalid memory store (long) 0x7FFFE"},
    {FB, 0xA10020, "00000ABC [IO] Invalid memory fetch (byte) 0x20"},
};

TEST_F(MapTest, RefusedAccessesLogOnceAndChangeNothing) {
    std::vector<uint8_t> image_before(image_.get(), image_.get() + kImageSize + 16);
    for (const refusal& r : kRefusals) {
        SCOPED_TRACE(r.text);
        if (r.o <= FL) EXPECT_EQ(fetch(r.o, r.address), 0u);
        else store(r.o, r.address, 0x12345678);
        EXPECT_EQ(take_log(), (std::vector<logged>{{1, r.text}}));
    }
    EXPECT_TRUE(std::equal(image_before.begin(), image_before.end(), image_.get()));
}

TEST_F(MapTest, RomFetchesAreBigEndianUpToTheLastByte) {
    image_[0x100] = 0x12; image_[0x101] = 0x34; image_[0x102] = 0x56; image_[0x103] = 0x78;
    EXPECT_EQ(mem68k_fetch_byte(0x100), 0x12u);
    EXPECT_EQ(mem68k_fetch_word(0x100), 0x1234u);
    EXPECT_EQ(mem68k_fetch_long(0x100), 0x12345678u);
    EXPECT_EQ(mem68k_fetch_word(0x101), 0x3456u);   // no alignment is enforced
    uint32_t last = image_[kImageSize - 2] << 8 | image_[kImageSize - 1];
    EXPECT_EQ(mem68k_fetch_word(0x07FFFE), last);
    // Only the first byte is compared with the length; the rest is padding.
    EXPECT_EQ(mem68k_fetch_long(0x07FFFE), last << 16);
    EXPECT_EQ(mem68k_fetch_long(0x07FFFF), static_cast<uint32_t>(image_[kImageSize - 1]) << 24);
    EXPECT_TRUE(take_log().empty());
}

TEST_F(MapTest, AddressesAreMaskedTo24Bits) {
    image_[0x10] = 0xAB;
    EXPECT_EQ(mem68k_fetch_byte(0xFF000010), 0xABu);
    mem68k_store_word(0x12FF0004, 0xBEEF);
    EXPECT_EQ(mem68k_fetch_word(0xFF0004), 0xBEEFu);
    EXPECT_EQ(mem68k_page(0x12FF0004), 0xFF0u);
}

TEST_F(MapTest, CodePointers) {
    EXPECT_EQ(mem68k_code(0x000200), image_.get() + 0x200);
    EXPECT_EQ(mem68k_code(0xFF1234), ram_ + 0x1234);
    EXPECT_TRUE(take_log().empty());
    EXPECT_EQ(mem68k_code(0x080000), image_.get());
    EXPECT_EQ(take_log(), (std::vector<logged>{{1, "00000ABC [MEM] Invalid memory access to ROM 0x80000"}}));
    // Unmapped space and devices hand the decoder the start of the image.
    const uint32_t elsewhere[] = {0x400000, 0xA00000, 0xA04000, 0xA10000, 0xA11100, 0xC00000};
    for (uint32_t a : elsewhere) {
        SCOPED_TRACE(a);
        EXPECT_EQ(mem68k_code(a), image_.get());
        char text[64];
        std::snprintf(text, sizeof text, "00000ABC [MEM] Invalid memory access 0x%X", a);
        EXPECT_EQ(take_log(), (std::vector<logged>{{1, text}}));
    }
}

TEST_F(MapTest, CodePointerWithoutAnImageIsNeverNull) {
    cartridge_image = nullptr;
    cartridge_size = 0;
    const uint8_t* p = mem68k_code(0x000000);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0] | p[1] | p[2] | p[3], 0);
    ASSERT_NE(mem68k_code(0x400000), nullptr);
    EXPECT_EQ(mem68k_fetch_word(0), 0u);
}

// The Z80's bus is 8 bits wide: words see the even byte twice and write only
// their high byte; a long is two words. The 8 KB answer twice, from 0xA00000
// and from 0xA02000.
TEST_F(MapTest, Z80RamThroughItsByteWideBusAndMirrored) {
    z80_ram[0] = 0x11; z80_ram[1] = 0x22; z80_ram[2] = 0x33; z80_ram[3] = 0x44;
    EXPECT_EQ(mem68k_fetch_word(0xA00000), 0x1111u);
    EXPECT_EQ(mem68k_fetch_long(0xA00000), 0x11113333u);
    mem68k_store_long(0xA01FFC, 0xCAFEF00D);
    EXPECT_EQ(z80_ram[0x1FFC], 0xCA);
    EXPECT_EQ(z80_ram[0x1FFD], 0x00);
    EXPECT_EQ(z80_ram[0x1FFE], 0xF0);
    EXPECT_EQ(z80_ram[0x1FFF], 0x00);
    mem68k_store_word(0xA00002, 0xBEEF);
    EXPECT_EQ(z80_ram[2], 0xBE);
    EXPECT_EQ(z80_ram[3], 0x44);
    mem68k_store_byte(0xA01FFF, 0x55);
    EXPECT_EQ(mem68k_fetch_byte(0xA01FFF), 0x55u);
    EXPECT_EQ(mem68k_fetch_byte(0xA03FFF), 0x55u);
    EXPECT_EQ(mem68k_fetch_word(0xA02000), 0x1111u);
    mem68k_store_byte(0xA02001, 0x66);
    EXPECT_EQ(z80_ram[1], 0x66);
    mem68k_store_word(0xA03FFE, 0x7788);
    EXPECT_EQ(z80_ram[0x1FFE], 0x77);
    EXPECT_TRUE(take_log().empty());
}

TEST_F(MapTest, WorkRamIsBigEndianWithoutAlignment) {
    mem68k_store_long(0xFF0000, 0x01020304);
    EXPECT_EQ(ram_[0], 1); EXPECT_EQ(ram_[3], 4);
    mem68k_store_word(0xFF0101, 0xA1B2);
    EXPECT_EQ(ram_[0x101], 0xA1); EXPECT_EQ(ram_[0x102], 0xB2);
    EXPECT_EQ(mem68k_fetch_long(0xFF0100), 0x00A1B200u);
    EXPECT_EQ(mem68k_fetch_byte(0xFF0003), 4u);
    EXPECT_TRUE(take_log().empty());
}

// Work RAM answers at 0xE00000-0xFFFFFF, the same 64 KB in each copy.
TEST_F(MapTest, WorkRamRepeatsThroughTheTopTwoMegabytes) {
    for (uint32_t copy = 0xE00000; copy < 0x1000000; copy += 0x10000) {
        SCOPED_TRACE(copy);
        mem68k_store_word(copy + 0x1234, copy >> 16);
        EXPECT_EQ(mem68k_fetch_word(0xFF1234), copy >> 16);
        EXPECT_EQ(mem68k_code(copy + 0x10), ram_ + 0x10);
    }
    EXPECT_TRUE(take_log().empty());
}

// A long at the last word of a copy goes on in the next copy; at the top of
// the address space it goes on at 0 (ROM); and a long from the VDP row's last
// word (where no port answers) reads and writes its second word in work RAM. The zero
// padding after the buffer stays zero for decodes at the very top.
TEST_F(MapTest, LongsAcrossTheEdgesOfWorkRam) {
    mem68k_store_long(0xFEFFFE, 0xCAFEF00D);
    EXPECT_EQ(ram_[0xFFFE], 0xCA);
    EXPECT_EQ(ram_[0xFFFF], 0xFE);
    EXPECT_EQ(ram_[0x0000], 0xF0);
    EXPECT_EQ(ram_[0x0001], 0x0D);
    EXPECT_EQ(mem68k_fetch_long(0xE0FFFE), 0xCAFEF00Du);
    EXPECT_TRUE(take_log().empty());

    image_[0] = 0x12; image_[1] = 0x34;
    mem68k_store_long(0xFFFFFE, 0xDEADBEEF);
    EXPECT_EQ(ram_[0xFFFE], 0xDE);
    EXPECT_EQ(ram_[0xFFFF], 0xAD);
    EXPECT_EQ(image_[0], 0x12);   // ROM keeps its word
    for (int i = 0; i < 16; ++i) EXPECT_EQ(ram_[0x10000 + i], 0) << i;
    EXPECT_FALSE(take_log().empty());   // the refused bytes at 0 are reported
    EXPECT_EQ(mem68k_fetch_long(0xFFFFFE), 0xDEAD1234u);
    EXPECT_EQ(mem68k_code(0xFFFFFF), ram_ + 0xFFFF);

    ram_[0] = 0x56; ram_[1] = 0x78;
    EXPECT_EQ(mem68k_fetch_long(0xDFFFFE), 0x5678u);
    EXPECT_EQ(take_log(), (std::vector<logged>{{1, "00000ABC [VDP] Invalid memory fetch (word) 0x1FFFFE"}}));
    mem68k_store_long(0xDFFFFE, 0x11112222);
    EXPECT_EQ(ram_[0], 0x22);
    EXPECT_EQ(ram_[1], 0x22);
    EXPECT_EQ(take_log(), (std::vector<logged>{{1, "00000ABC [VDP] Invalid memory store (word) 0x1FFFFE"}}));
}

// Every page of the table holds all seven routines, and each region's pages
// answer as that region (checked at its first and last page).
TEST_F(MapTest, EveryPageHasAllRoutines) {
    for (int p = 0; p < 4096; ++p) {
        ASSERT_TRUE(mem68k_map.code_ptr[p] && mem68k_map.fetch_byte[p] && mem68k_map.fetch_word[p] &&
                    mem68k_map.fetch_long[p] && mem68k_map.store_byte[p] && mem68k_map.store_word[p] &&
                    mem68k_map.store_long[p]) << p;
    }
    EXPECT_EQ(mem68k_map.fetch_byte[0x3FF], mem68k_map.fetch_byte[0x000]);
    EXPECT_NE(mem68k_map.fetch_byte[0x400], mem68k_map.fetch_byte[0x3FF]);
    EXPECT_EQ(mem68k_map.fetch_byte[0xA01], mem68k_map.fetch_byte[0xA00]);
    EXPECT_EQ(mem68k_map.fetch_byte[0xA03], mem68k_map.fetch_byte[0xA00]);
    EXPECT_EQ(mem68k_map.fetch_byte[0xA10], io_fetch_byte);
    EXPECT_EQ(mem68k_map.store_long[0xA10], io_store_long);
    EXPECT_EQ(mem68k_map.code_ptr[0xA10], mem68k_map.code_ptr[0x400]);
    EXPECT_EQ(mem68k_map.fetch_byte[0xFFF], mem68k_map.fetch_byte[0xFF0]);
    EXPECT_EQ(mem68k_map.fetch_byte[0xE00], mem68k_map.fetch_byte[0xFF0]);
    EXPECT_EQ(mem68k_map.fetch_byte[0xDFF], mem68k_map.fetch_byte[0xC00]);
    EXPECT_EQ(mem68k_map.fetch_byte[0xBFF], mem68k_map.fetch_byte[0x400]);
}

}  // namespace
