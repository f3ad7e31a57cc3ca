// The cartridge's board as the 68000 sees it: the bank mapper of large
// images, the serial EEPROM's two-wire protocol on the boards' wirings, the
// table of known cartridges, and states taken with all of them; a cartridge
// that asks for none of it runs as plain ROM.
#include "base/machine_state.h"
#include "cartridge/board.h"
#include "cartridge/cartridge.h"
#include "frontend/state_file.h"
#include "machine/machine.h"
#include "machine/state_check.h"
#include "memory/mem68k.h"
#include "tests/support/log_capture.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint32_t kBank = 0x80000;

// The image byte at p: differs between banks and within one.
uint8_t image_byte(uint32_t p) { return static_cast<uint8_t>((p >> 19) * 0x11 ^ (p & 0xFF) ^ (p >> 8 & 0x7F)); }

struct header_spec {
    const char* system = "SEGA MEGA DRIVE ";
    const char* product = "GM 00000000-00";
    uint16_t checksum = 0;
    uint32_t rom_end = 0;     // 0: the image's last byte
    uint8_t ram_type = 0;     // 'RA' declaration when not 0
    uint8_t ram_kind = 0x20;
    uint32_t ram_start = 0, ram_end = 0;
};

void load(uint32_t size, const header_spec& h = {}) {
    auto* file = static_cast<uint8_t*>(std::calloc(size + 16, 1));
    ASSERT_NE(file, nullptr);
    for (uint32_t p = 0; p < size; ++p) file[p] = image_byte(p);
    // Stack in work RAM, and a loop at 0x200 to start from.
    const uint8_t vectors[] = {0x00, 0xFF, 0xFE, 0x00, 0x00, 0x00, 0x02, 0x00};
    std::memcpy(file, vectors, sizeof vectors);
    file[0x200] = 0x60;
    file[0x201] = 0xFE;
    std::memcpy(file + 0x100, h.system, 16);
    std::memcpy(file + 0x180, h.product, 14);
    file[0x18E] = static_cast<uint8_t>(h.checksum >> 8);
    file[0x18F] = static_cast<uint8_t>(h.checksum);
    const uint32_t rom_end = h.rom_end != 0 ? h.rom_end : size - 1;
    for (int i = 0; i < 4; ++i) file[0x1A4 + i] = static_cast<uint8_t>(rom_end >> (24 - 8 * i));
    std::memset(file + 0x1B0, 0x20, 12);
    if (h.ram_type != 0) {
        file[0x1B0] = 'R';
        file[0x1B1] = 'A';
        file[0x1B2] = h.ram_type;
        file[0x1B3] = h.ram_kind;
        for (int i = 0; i < 4; ++i) {
            file[0x1B4 + i] = static_cast<uint8_t>(h.ram_start >> (24 - 8 * i));
            file[0x1B8 + i] = static_cast<uint8_t>(h.ram_end >> (24 - 8 * i));
        }
    }
    ASSERT_EQ(machine_insert_cartridge(file, size), nullptr);
}

// What a 68000 read of ROM address a sees with the given banks.
uint8_t seen(uint32_t a, const uint8_t (&bank)[8]) { return image_byte(bank[a / kBank] * kBank + a % kBank); }

class Board : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(machine_init_modules()); }
    void TearDown() override { cartridge_unload(); }
};

// ---- bank mapper -----------------------------------------------------------

TEST_F(Board, MapperPagesEveryBankIntoEverySlot) {
    load(6 * 1024 * 1024);   // 12 banks
    ASSERT_TRUE(cartridge_board.mapper);
    uint8_t bank[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    for (uint32_t slot = 0; slot < 8; ++slot)
        EXPECT_EQ(mem68k_fetch_byte(slot * kBank + 0x1235), seen(slot * kBank + 0x1235, bank)) << slot;
    // Each slot in turn takes each bank; the others keep theirs.
    for (uint32_t slot = 1; slot < 8; ++slot) {
        for (uint8_t b = 0; b < 12; ++b) {
            SCOPED_TRACE(testing::Message() << "slot " << slot << " bank " << int(b));
            mem68k_store_byte(0xA130F1 + 2 * slot, b);
            bank[slot] = b;
            const uint32_t a = slot * kBank + 0x4A2C;
            EXPECT_EQ(mem68k_fetch_byte(a + 1), seen(a + 1, bank));
            EXPECT_EQ(mem68k_fetch_word(a), uint32_t(seen(a, bank)) << 8 | seen(a + 1, bank));
            EXPECT_EQ(mem68k_fetch_long(a), uint32_t(seen(a, bank)) << 24 | uint32_t(seen(a + 1, bank)) << 16 |
                                                uint32_t(seen(a + 2, bank)) << 8 | seen(a + 3, bank));
            EXPECT_EQ(mem68k_fetch_byte(0x1234), image_byte(0x1234));   // slot 0 stays bank 0
        }
    }
    // A long across two slots takes each word from its slot's bank.
    mem68k_store_byte(0xA130F3, 9);
    mem68k_store_byte(0xA130F5, 4);
    bank[1] = 9;
    bank[2] = 4;
    EXPECT_EQ(mem68k_fetch_long(0x0FFFFE), uint32_t(seen(0x0FFFFE, bank)) << 24 |
                                               uint32_t(seen(0x0FFFFF, bank)) << 16 |
                                               uint32_t(seen(0x100000, bank)) << 8 | seen(0x100001, bank));
    // A word write to the even address sets the register from its low byte.
    mem68k_store_word(0xA130F2, 0x0A03);
    EXPECT_EQ(machine.cart.bank[1], 3);
    // A bank past the image's end reads as space past it.
    log_capture log(1);
    mem68k_store_byte(0xA130FF, 20);
    EXPECT_EQ(mem68k_fetch_byte(0x380000), 0u);
    EXPECT_EQ(log.count(1, "[ROM] Invalid memory fetch (byte) 0x380000"), 1);
    // Power-on puts each slot's own bank back.
    machine_reset();
    for (uint32_t slot = 0; slot < 8; ++slot) EXPECT_EQ(machine.cart.bank[slot], slot);
}

struct mapper_case {
    const char* what;
    uint32_t size;
    const char* system;
    bool mapper;
};

TEST_F(Board, MapperIsOnForLargeImagesAndTheSsfSystemOnly) {
    const mapper_case cases[] = {
        {"4 MB, plain", 0x400000, "SEGA MEGA DRIVE ", false},
        {"4 MB + 512 KB", 0x480000, "SEGA MEGA DRIVE ", true},
        {"1 MB, SEGA SSF", 0x100000, "SEGA SSF        ", true},
        {"32 MB", 0x2000000, "SEGA GENESIS    ", true},
    };
    for (const mapper_case& c : cases) {
        SCOPED_TRACE(c.what);
        load(c.size, {.system = c.system});
        EXPECT_EQ(cartridge_board.mapper, c.mapper);
        log_capture log(1);
        mem68k_store_byte(0xA130FF, 1);
        if (c.mapper) {
            EXPECT_TRUE(log.empty());
            EXPECT_EQ(mem68k_fetch_byte(0x380010), image_byte(kBank + 0x10));
        } else {
            // As without a mapper: the write is refused, the ROM stays.
            EXPECT_EQ(log.count(1, "A130FF"), 1);
            EXPECT_EQ(mem68k_fetch_byte(0x380010), image_byte(0x380010));
        }
        if (c.size == 0x2000000) {
            mem68k_store_byte(0xA130FF, 63);   // the last bank of 32 MB
            EXPECT_EQ(mem68k_fetch_byte(0x3FFFFF), image_byte(0x1FFFFFF));
        }
    }
}

// Battery RAM on a mapped image: 0xA130F1 puts it over slot 4 whichever bank
// the slot holds; switched out, the slot shows its bank.
TEST_F(Board, RamOverASwitchedSlot) {
    load(0x600000, {.ram_type = 0xF8, .ram_start = 0x200001, .ram_end = 0x203FFF});
    ASSERT_TRUE(cartridge_board.mapper);
    ASSERT_EQ(sram_layout.switched, 1);
    mem68k_store_byte(0xA130F9, 9);
    EXPECT_EQ(mem68k_fetch_byte(0x200001), image_byte(9 * kBank + 1));
    mem68k_store_byte(0xA130F1, 1);
    mem68k_store_byte(0x200001, 0x77);
    EXPECT_EQ(mem68k_fetch_byte(0x200001), 0x77u);
    EXPECT_EQ(mem68k_fetch_byte(0x204001), image_byte(9 * kBank + 0x4001));   // past the RAM: the bank
    mem68k_store_byte(0xA130F9, 10);
    EXPECT_EQ(mem68k_fetch_byte(0x200001), 0x77u);
    mem68k_store_byte(0xA130F1, 0);
    EXPECT_EQ(mem68k_fetch_byte(0x200001), image_byte(10 * kBank + 1));
}

// A transfer to VRAM reads the banks the slots hold, as the 68000 does.
TEST_F(Board, DmaReadsTheSwitchedBank) {
    load(0x600000);
    mem68k_store_byte(0xA130F9, 11);   // slot 4: bank 11
    const uint8_t bank[8] = {0, 1, 2, 3, 11, 5, 6, 7};
    auto reg = [](int r, int v) { mem68k_store_word(0xC00004, 0x8000 | r << 8 | v); };
    reg(1, 0x14);    // DMA on, mode 5
    reg(15, 2);
    reg(19, 8);      // 8 words
    reg(20, 0);
    // The last 8 bytes of slot 4; the source then wraps within its 128 KB,
    // to the block's start, still in slot 4.
    const uint32_t src = 0x27FFF8;
    reg(21, (src >> 1) & 0xFF);
    reg(22, (src >> 9) & 0xFF);
    reg(23, (src >> 17) & 0x7F);
    mem68k_store_word(0xC00004, 0x4000 | 0x0100);
    mem68k_store_word(0xC00004, 0x0080);
    for (uint32_t k = 0; k < 16; ++k)
        EXPECT_EQ(vdp_state.vram[0x100 + k], seen((src & ~0x1FFFFu) | ((src + k) & 0x1FFFF), bank)) << k;
}

// ---- serial EEPROM ---------------------------------------------------------

// The 68000's side of the two-wire bus, on a board's wiring.
struct bus {
    eeprom_wiring w;
    uint8_t scl = 1, sda = 1;
    void put() {
        if (w.scl == w.sda_out) {
            mem68k_store_byte(w.scl, scl << w.scl_bit | sda << w.sda_out_bit);
        } else {
            mem68k_store_byte(w.sda_out, sda << w.sda_out_bit);
            mem68k_store_byte(w.scl, scl << w.scl_bit);
        }
    }
    uint32_t line() { return mem68k_fetch_byte(w.sda_in) >> w.sda_in_bit & 1; }
    void clock_low() { scl = 0; put(); }
    void clock_high() { scl = 1; put(); }
    void data(uint8_t v) { sda = v; put(); }
    void start() { data(1); clock_high(); data(0); clock_low(); }
    void stop() { data(0); clock_high(); data(1); }
    // Sends a byte; true when it was acknowledged.
    bool send(uint8_t b) {
        for (int i = 7; i >= 0; --i) {
            data(b >> i & 1);
            clock_high();
            clock_low();
        }
        data(1);
        clock_high();
        const bool ack = line() == 0;
        clock_low();
        return ack;
    }
    uint8_t receive(bool ack) {
        data(1);
        uint8_t b = 0;
        for (int i = 0; i < 8; ++i) {
            clock_high();
            b = static_cast<uint8_t>(b << 1 | line());
            clock_low();
        }
        data(ack ? 0 : 1);
        clock_high();
        clock_low();
        data(1);
        return b;
    }
};

constexpr eeprom_wiring kSplit = {0x200001, 0x200000, 0x200000, 7, 0, 1};

// The device's addressing: the bytes that start a transfer at address.
void address_bytes(bus& b, eeprom_kind kind, uint32_t address, bool read, bool* acked) {
    const eeprom_layout_t l = eeprom_describe(kind, {});
    *acked = true;
    if (l.address_bytes == 0) {
        *acked = b.send(static_cast<uint8_t>(address << 1 | (read ? 1 : 0)));
        return;
    }
    const uint8_t high = l.address_bytes == 1 ? static_cast<uint8_t>(address >> 8 & 7) : 0;
    *acked &= b.send(static_cast<uint8_t>(0xA0 | high << 1));
    if (l.address_bytes == 2) *acked &= b.send(static_cast<uint8_t>(address >> 8));
    *acked &= b.send(static_cast<uint8_t>(address));
    if (read) {   // random read: the address written, then a read from it
        b.start();
        *acked &= b.send(0xA1);
    }
}

void attach(eeprom_kind kind, const eeprom_wiring& w) {
    const eeprom_layout_t l = eeprom_describe(kind, w);
    sram_attach(sram_layout_t{0, 0, l.size, SRAM_NONE, 1, 0});
    std::memset(machine.cart.sram, 0xFF, l.size);
    eeprom_attach(l);
}

struct kind_case {
    eeprom_kind kind;
    uint32_t size, page;
};

// Each device: a page write that runs past its page's end rolls over to the
// page's start; the address counter follows it; random and sequential reads
// (the latter across the memory's end) read what was written.
TEST_F(Board, EepromPageWriteAndReadsOnEachDevice) {
    const kind_case kinds[] = {{EEPROM_X24C01, 128, 4},  {EEPROM_24C02, 256, 8},   {EEPROM_24C04, 512, 16},
                               {EEPROM_24C16, 2048, 16}, {EEPROM_24C64, 8192, 32}, {EEPROM_24C65, 8192, 64}};
    for (const eeprom_wiring& w : {kEepromSegaWiring, kSplit}) {
        for (const kind_case& c : kinds) {
            SCOPED_TRACE(testing::Message() << eeprom_kind_name(c.kind) << " SDA in 0x" << std::hex << w.sda_in);
            load(0x20000);
            attach(c.kind, w);
            ASSERT_EQ(eeprom_layout.size, c.size);
            bus b{w};
            const uint32_t at = c.size - 2 * c.page + c.page - 2;   // two bytes before a page's end
            bool acked = false;
            b.start();
            address_bytes(b, c.kind, at, false, &acked);
            EXPECT_TRUE(acked);
            for (uint32_t k = 0; k < 4; ++k) EXPECT_TRUE(b.send(static_cast<uint8_t>(0x40 + k))) << k;
            const uint32_t writes = sram_writes;
            b.stop();
            EXPECT_EQ(sram_writes, writes + 4);
            const uint32_t page_start = at - (c.page - 2);
            EXPECT_EQ(machine.cart.sram[at], 0x40);
            EXPECT_EQ(machine.cart.sram[at + 1], 0x41);
            EXPECT_EQ(machine.cart.sram[page_start], 0x42);       // rolled over
            EXPECT_EQ(machine.cart.sram[page_start + 1], 0x43);
            EXPECT_EQ(machine.cart.sram[at + 2], 0xFF);           // the next page untouched

            // Acknowledge polling: the write is done, the device answers.
            b.start();
            EXPECT_TRUE(b.send(c.kind == EEPROM_X24C01 ? 0x00 : 0xA0));
            b.stop();

            // Random read from at, sequential on to the roll-over's bytes' page.
            b.start();
            address_bytes(b, c.kind, at, true, &acked);
            EXPECT_TRUE(acked);
            EXPECT_EQ(b.receive(true), 0x40);
            EXPECT_EQ(b.receive(true), 0x41);
            EXPECT_EQ(b.receive(false), 0xFF);
            b.stop();

            // A sequential read runs over the memory's end to its start.
            machine.cart.sram[c.size - 1] = 0x5A;
            machine.cart.sram[0] = 0xA5;
            b.start();
            address_bytes(b, c.kind, c.size - 1, true, &acked);
            EXPECT_EQ(b.receive(true), 0x5A);
            EXPECT_EQ(b.receive(false), 0xA5);
            b.stop();
            // A current-address read goes on from there.
            if (c.kind != EEPROM_X24C01) {
                machine.cart.sram[1] = 0x77;
                b.start();
                EXPECT_TRUE(b.send(0xA1));
                EXPECT_EQ(b.receive(false), 0x77);
                b.stop();
            }
        }
    }
}

TEST_F(Board, EepromIgnoresOtherDevicesAndUnfinishedWrites) {
    load(0x20000);
    attach(EEPROM_24C02, kEepromSegaWiring);
    bus b{kEepromSegaWiring};
    b.start();
    EXPECT_FALSE(b.send(0x50));   // not 1010xxxx
    b.stop();
    // Data bytes with no stop condition after them (a start instead) are not written.
    b.start();
    EXPECT_TRUE(b.send(0xA0));
    EXPECT_TRUE(b.send(0x10));
    EXPECT_TRUE(b.send(0x99));
    b.start();
    b.stop();
    EXPECT_EQ(machine.cart.sram[0x10], 0xFF);
}

// The header's 'RA' ... 0x40 declaration: an X24C01 on Sega's wiring, kept
// as battery RAM is.
TEST_F(Board, HeaderDeclaredEepromIsSegasX24C01) {
    load(0x20000, {.ram_type = 0xE8, .ram_kind = 0x40, .ram_start = 0x200001, .ram_end = 0x200001});
    EXPECT_EQ(eeprom_layout.kind, EEPROM_X24C01);
    EXPECT_EQ(sram_layout.size, 128u);
    EXPECT_EQ(sram_layout.battery, 1);
    bus b{kEepromSegaWiring};
    b.start();
    EXPECT_TRUE(b.send(0x05 << 1));
    EXPECT_TRUE(b.send(0x3C));
    b.stop();
    EXPECT_EQ(machine.cart.sram[5], 0x3C);
    // Addresses beside the lines read as before (nothing mapped there).
    EXPECT_EQ(mem68k_fetch_byte(0x200003), 0u);
    // A word's low byte reaches the odd address's lines: a start condition.
    mem68k_store_word(0x200000, 0x0003);
    mem68k_store_word(0x200000, 0x0002);
    EXPECT_EQ(machine.cart.eeprom.phase, EEPROM_DEVICE);
    EXPECT_EQ(mem68k_fetch_word(0x200000) & 1, 0u);
    mem68k_store_long(0x200000, 0x00030000);   // data up again with the clock high: a stop
    EXPECT_EQ(machine.cart.eeprom.phase, EEPROM_IDLE);
    EXPECT_EQ(mem68k_fetch_word(0x200000) & 1, 1u);
}

// ---- the table of known cartridges ----------------------------------------

TEST_F(Board, TableEntriesNeedTheProductCodeAndTheChecksum) {
    log_capture log(3);
    load(0x20000, {.product = "GM VLRAMTBL-00", .checksum = 0x5EED});
    EXPECT_EQ(log.count(3, "in the table of known cartridges"), 1);
    ASSERT_EQ(sram_layout.size, 0x2000u);
    mem68k_store_byte(0x200003, 0x66);
    EXPECT_EQ(machine.cart.sram[1], 0x66);
    EXPECT_EQ(mem68k_fetch_byte(0x200003), 0x66u);

    // The same code with another checksum is another cartridge: plain ROM.
    load(0x20000, {.product = "GM VLRAMTBL-00", .checksum = 0x5EEE});
    EXPECT_EQ(sram_layout.size, 0u);
    EXPECT_EQ(cartridge_board.known, nullptr);

    load(0x20000, {.product = "GM VLEEPROM-00", .checksum = 0x5EED});
    EXPECT_EQ(eeprom_layout.kind, EEPROM_24C02);
    EXPECT_EQ(eeprom_layout.wiring.sda_in, 0x200001u);
    EXPECT_EQ(eeprom_layout.wiring.sda_out, 0x200000u);
}

TEST_F(Board, RomEndUnlikeTheImageIsLoggedNotRefused) {
    log_capture log(2);
    load(0x20000, {.rom_end = 0x7FFFF});
    EXPECT_EQ(log.count(2, "The header gives the ROM's end as 0x7FFFF; the image has 0x20000 bytes"), 1);
    EXPECT_EQ(cartridge_size, 0x20000u);
    EXPECT_EQ(mem68k_fetch_byte(0x1FFFF), image_byte(0x1FFFF));
}

// ---- save states -----------------------------------------------------------

class BoardState : public Board {
protected:
    std::string path;
    void SetUp() override {
        path = (std::filesystem::temp_directory_path() / ("velmora_board_" + std::to_string(getpid()))).string();
    }
    void TearDown() override {
        std::remove(path.c_str());
        Board::TearDown();
    }
};

TEST_F(BoardState, StateKeepsTheBanks) {
    load(0x600000);
    mem68k_store_byte(0xA130F5, 10);
    mem68k_store_byte(0xA130FF, 8);
    std::string why;
    ASSERT_TRUE(state_write(path, &why)) << why;
    machine_reset();
    EXPECT_EQ(mem68k_fetch_byte(0x100004), image_byte(0x100004));
    ASSERT_EQ(state_read(path, &why), state_load::ok) << why;
    EXPECT_EQ(mem68k_fetch_byte(0x100004), image_byte(10 * kBank + 4));
    EXPECT_EQ(mem68k_fetch_byte(0x380004), image_byte(8 * kBank + 4));

    // A record whose bank lies beyond what the mapper can reach is refused.
    std::vector<uint8_t> bytes(kStateHeaderSize + sizeof(machine_state));
    {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::fclose(f);
    }
    auto copy = std::make_unique<machine_state>();
    std::memcpy(copy.get(), bytes.data() + kStateHeaderSize, sizeof *copy);
    copy->cart.bank[3] = 0x40;
    EXPECT_STREQ(machine_state_check(*copy), "cartridge banks");
}

// A state saved in the middle of a read resumes it: the bits still to come
// arrive after the load as they would have.
TEST_F(BoardState, StateSavedMidTransferResumesIt) {
    load(0x20000, {.product = "GM VLEEPROM-00", .checksum = 0x5EED});
    for (uint32_t k = 0; k < 256; ++k) machine.cart.sram[k] = static_cast<uint8_t>(k * 3 + 1);
    bus b{eeprom_layout.wiring};
    bool acked = false;
    b.start();
    address_bytes(b, EEPROM_24C02, 0x20, true, &acked);
    ASSERT_TRUE(acked);
    EXPECT_EQ(b.receive(true), 0x20 * 3 + 1);
    // Half of the next byte.
    b.data(1);
    uint8_t high = 0;
    for (int i = 0; i < 4; ++i) {
        b.clock_high();
        high = static_cast<uint8_t>(high << 1 | b.line());
        b.clock_low();
    }
    std::string why;
    ASSERT_TRUE(state_write(path, &why)) << why;
    machine_reset();   // the transfer is gone
    EXPECT_EQ(machine.cart.eeprom.phase, 0);
    ASSERT_EQ(state_read(path, &why), state_load::ok) << why;
    uint8_t low = 0;
    for (int i = 0; i < 4; ++i) {
        b.clock_high();
        low = static_cast<uint8_t>(low << 1 | b.line());
        b.clock_low();
    }
    EXPECT_EQ(high << 4 | low, 0x21 * 3 + 1);
    b.data(0);
    b.clock_high();
    b.clock_low();
    EXPECT_EQ(b.receive(false), 0x22 * 3 + 1);
    b.stop();
    // A page write cut by the state: its bytes are written at the stop.
    b.start();
    address_bytes(b, EEPROM_24C02, 0x40, false, &acked);
    EXPECT_TRUE(b.send(0xEE));
    ASSERT_TRUE(state_write(path, &why)) << why;
    machine_reset();
    ASSERT_EQ(state_read(path, &why), state_load::ok) << why;
    EXPECT_TRUE(b.send(0xEF));
    b.stop();
    EXPECT_EQ(machine.cart.sram[0x40], 0xEE);
    EXPECT_EQ(machine.cart.sram[0x41], 0xEF);
}

}  // namespace
