// Battery RAM as the 68000 sees it: the header's declaration decides where
// the RAM answers and on which bytes, 0xA130F1 switches it over the ROM of a
// large image and protects it, and everything around it keeps answering as
// before.
#include "cartridge/cartridge.h"
#include "cartridge/sram.h"
#include "machine/machine.h"
#include "memory/mem68k.h"
#include "tests/support/log_capture.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>

namespace {

// An image of size bytes whose every ROM byte is its address's low byte
// XOR 0x5A, with a RAM declaration when type is not 0.
struct image_spec {
    uint32_t size;
    uint8_t type;
    uint32_t start, end;
    uint8_t kind = 0x20;
};

uint8_t rom_byte(uint32_t a) { return static_cast<uint8_t>((a ^ (a >> 8)) ^ 0x5A); }

void load(const image_spec& s) {
    auto* file = static_cast<uint8_t*>(std::calloc(s.size + 16, 1));
    ASSERT_NE(file, nullptr);
    for (uint32_t a = 0; a < s.size; ++a) file[a] = rom_byte(a);
    std::memcpy(file + 0x100, "SEGA MEGA DRIVE ", 16);
    if (s.type != 0) {
        file[0x1B0] = 'R';
        file[0x1B1] = 'A';
        file[0x1B2] = s.type;
        file[0x1B3] = s.kind;
        for (int i = 0; i < 4; ++i) {
            file[0x1B4 + i] = static_cast<uint8_t>(s.start >> (24 - 8 * i));
            file[0x1B8 + i] = static_cast<uint8_t>(s.end >> (24 - 8 * i));
        }
    }
    ASSERT_EQ(machine_insert_cartridge(file, s.size), nullptr);
}

class BatteryRam : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(machine_init_modules()); }
    void TearDown() override { cartridge_unload(); }
};

struct lane_case {
    const char* what;
    uint8_t type;
    uint32_t start, end;
    uint32_t size;             // bytes of RAM expected
    uint32_t first, last;      // addresses of its first and last byte
    bool odd, even;            // lanes wired
    bool battery;
};

// The common declarations, and the odd ones (a start on the wrong lane, a
// range larger than 64 KB of RAM).
const lane_case kLanes[] = {
    {"odd 8 KB (F8)", 0xF8, 0x200001, 0x203FFF, 0x2000, 0x200001, 0x203FFF, true, false, true},
    {"odd 32 KB", 0xF8, 0x200001, 0x20FFFF, 0x8000, 0x200001, 0x20FFFF, true, false, true},
    {"even 8 KB (F0)", 0xF0, 0x200000, 0x203FFE, 0x2000, 0x200000, 0x203FFE, false, true, true},
    {"16-bit 16 KB (E0)", 0xE0, 0x200000, 0x203FFF, 0x4000, 0x200000, 0x203FFF, true, true, true},
    {"16-bit 64 KB", 0xE0, 0x200000, 0x20FFFF, 0x10000, 0x200000, 0x20FFFF, true, true, true},
    {"odd, no battery (B8)", 0xB8, 0x200001, 0x2007FF, 0x400, 0x200001, 0x2007FF, true, false, false},
    {"16-bit, cut to 64 KB", 0xE0, 0x200000, 0x2FFFFF, 0x10000, 0x200000, 0x20FFFF, true, true, true},
    {"odd, cut to 64 KB", 0xF8, 0x200001, 0x3FFFFF, 0x10000, 0x200001, 0x21FFFF, true, false, true},
};

TEST_F(BatteryRam, HeaderTypesPlaceTheRamOnItsLanes) {
    for (const lane_case& c : kLanes) {
        SCOPED_TRACE(c.what);
        load({0x20000, c.type, c.start, c.end});
        ASSERT_EQ(sram_layout.size, c.size);
        EXPECT_EQ(sram_layout.battery, c.battery ? 1 : 0);
        EXPECT_EQ(sram_layout.switched, 0);   // a small image: always in

        // Every wired byte keeps its own value; the lanes without RAM read open bus.
        const uint32_t step = c.odd && c.even ? 1 : 2;
        for (uint32_t a = c.first, n = 0; a <= c.last; a += step, ++n)
            mem68k_store_byte(a, (n * 7 + 3) & 0xFF);
        uint32_t index = 0;
        for (uint32_t a = c.first & ~1u; a <= c.last; ++a) {
            const bool wired = (a & 1) ? c.odd : c.even;
            const uint32_t got = mem68k_fetch_byte(a);
            if (!wired) {
                ASSERT_EQ(got, 0xFFu) << std::hex << a;
                continue;
            }
            ASSERT_EQ(got, (index * 7 + 3) & 0xFF) << std::hex << a;
            ASSERT_EQ(machine.cart.sram[index], (index * 7 + 3) & 0xFF);
            ++index;
        }
        EXPECT_EQ(index, c.size);

        // Words and longs see both lanes at once; a word write stores only the wired half.
        mem68k_store_word(c.first & ~1u, 0xA1B2);
        const uint32_t w = mem68k_fetch_word(c.first & ~1u);
        EXPECT_EQ(w >> 8, c.even ? 0xA1u : 0xFFu);
        EXPECT_EQ(w & 0xFF, c.odd ? 0xB2u : 0xFFu);
        EXPECT_EQ(mem68k_fetch_long(c.first & ~1u), w << 16 | mem68k_fetch_word((c.first & ~1u) + 2));

        // Past the end: the page's own answer (no ROM there, so an unmapped read of 0).
        const uint32_t past = (c.last | 1) + 1;
        if (past >> 12 == c.last >> 12) {
            EXPECT_EQ(mem68k_fetch_byte(past), 0u);
        }
    }
}

TEST_F(BatteryRam, UnusableDeclarationsMapNothing) {
    const struct {
        const char* what;
        image_spec spec;
        const char* logged;   // fragment of the level-1 message, or null for none
    } cases[] = {
        {"no declaration", {0x20000, 0, 0, 0}, nullptr},
        {"end before start", {0x20000, 0xF8, 0x203FFF, 0x200001}, "outside"},
        {"start above the cartridge area", {0x20000, 0xF8, 0x400001, 0x403FFF}, "outside"},
        {"image too short for a header", {0x100, 0xF8, 0x200001, 0x203FFF}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log_capture log(1);
        if (c.spec.size < 0x1BC) {
            // The declaration would not fit: the image ends before it.
            auto* file = static_cast<uint8_t*>(std::calloc(c.spec.size + 16, 1));
            ASSERT_EQ(machine_insert_cartridge(file, c.spec.size), nullptr);
        } else {
            load(c.spec);
        }
        EXPECT_EQ(sram_layout.size, 0u);
        EXPECT_EQ(log.count(1, c.logged ? c.logged : "[SRAM]"), c.logged ? 1 : 0);
        log_capture::clear();
        EXPECT_EQ(mem68k_fetch_byte(0x200001), 0u);   // unmapped, as without RAM
    }
}

// A 4 MB image: the RAM's range is ROM until 0xA130F1 bit 0 switches the
// RAM in; bit 1 protects it. Pages outside the range stay ROM throughout.
TEST_F(BatteryRam, RegisterSwitchesRamOverRomOfALargeImage) {
    load({0x400000, 0xF8, 0x200001, 0x203FFF});
    ASSERT_EQ(sram_layout.switched, 1);
    const uint32_t a = 0x200011;
    const struct {
        uint8_t reg;
        bool ram;       // reads see the RAM
        bool writes;    // a write reaches it
    } steps[] = {{0, false, false}, {1, true, true}, {3, true, false}, {2, false, false}, {1, true, true}};
    uint8_t value = 0x10;
    for (const auto& s : steps) {
        SCOPED_TRACE(static_cast<int>(s.reg));
        mem68k_store_byte(0xA130F1, s.reg);
        const uint8_t before = machine.cart.sram[(a - 0x200001) / 2];
        ++value;
        mem68k_store_byte(a, value);
        EXPECT_EQ(machine.cart.sram[(a - 0x200001) / 2], s.writes ? value : before);
        EXPECT_EQ(mem68k_fetch_byte(a), s.ram ? machine.cart.sram[(a - 0x200001) / 2] : rom_byte(a));
        EXPECT_EQ(mem68k_fetch_byte(a - 1), s.ram ? 0xFFu : rom_byte(a - 1));
        EXPECT_EQ(mem68k_fetch_word(0x204000), rom_byte(0x204000) << 8 | rom_byte(0x204001));   // past the range
        EXPECT_EQ(mem68k_fetch_byte(0x1FFFFF), rom_byte(0x1FFFFF));
    }
    // A word write to 0xA130F0 sets the register from its low byte; a reset clears it.
    mem68k_store_word(0xA130F0, 0x0001);
    EXPECT_EQ(machine.cart.sram_reg, 1);
    machine_reset();
    EXPECT_EQ(machine.cart.sram_reg, 0);
    EXPECT_EQ(mem68k_fetch_byte(a), rom_byte(a));
}

TEST_F(BatteryRam, SmallImageIgnoresTheRegister) {
    load({0x200000, 0xF8, 0x200001, 0x203FFF});
    EXPECT_EQ(sram_layout.switched, 0);
    mem68k_store_byte(0xA130F1, 2);   // "protect": not on a cartridge that has no switch
    mem68k_store_byte(0x200001, 0x42);
    EXPECT_EQ(mem68k_fetch_byte(0x200001), 0x42u);
}

// Only changes count as writes: the front end writes the file after them.
TEST_F(BatteryRam, WriteCounterCountsChangesOnly) {
    load({0x20000, 0xF8, 0x200001, 0x203FFF});
    const uint32_t before = sram_writes;
    mem68k_store_byte(0x200001, 0);   // the RAM is already 0 there
    EXPECT_EQ(sram_writes, before);
    mem68k_store_byte(0x200001, 5);
    mem68k_store_byte(0x200000, 5);   // no RAM on that lane
    EXPECT_EQ(sram_writes, before + 1);
}

// A long across the end of the range reads the RAM's bytes and the ROM's.
TEST_F(BatteryRam, AccessAcrossTheRangeEndTakesEachByteFromItsSide) {
    load({0x400000, 0xE0, 0x200000, 0x2007FF});
    mem68k_store_byte(0xA130F1, 1);
    mem68k_store_long(0x2007FE, 0xC3D4E5F6);   // the ROM half is refused
    EXPECT_EQ(mem68k_fetch_long(0x2007FE),
              static_cast<uint32_t>(0xC3D4u << 16 | rom_byte(0x200800) << 8 | rom_byte(0x200801)));
    // Loading another image takes the handlers off the old range.
    load({0x20000, 0, 0, 0});
    EXPECT_EQ(mem68k_fetch_byte(0x200000), 0u);
}

}  // namespace
