// Serial EEPROM (see eeprom.h): the two-wire bus as the 24Cxx data sheets
// describe it, and the handlers on the pages of the lines' addresses.
//
// The bus: the data line changes while the clock is low and is sampled on
// the clock's rise; a fall of the data line with the clock high is a start
// condition, a rise a stop condition. Bytes go most significant bit first;
// the receiver pulls the data line low on the ninth clock to acknowledge.
// A page write collects its bytes in the page buffer and writes them at the
// stop condition; the address rolls over within the page. Reads run on
// through the whole memory, wrapping at its end. The write completes at the
// stop condition, so acknowledge polling finds the device ready at once.
#include "cartridge/eeprom.h"
#include "base/machine_state.h"
#include "base/report.h"
#include "cartridge/sram.h"
#include "m68000/cpu68k.h"
#include "memory/access.h"
#include "memory/mem68k.h"

eeprom_layout_t eeprom_layout;

namespace {
using namespace mem68k_access;

eeprom_part& E = machine.cart.eeprom;

constexpr uint8_t kDeviceType = 0xA0;   // 1010xxxx: the family's device byte

struct kind_row {
    const char* name;
    uint16_t size, page;
    uint8_t address_bytes;
};
// Sizes and pages from the makers' data sheets: Xicor X24C01 (128 x 8, 4-byte
// page, no device byte); Atmel AT24C02/04/08/16 (8-byte page on the 24C02,
// 16 on the rest); Atmel AT24C32/64 (32-byte page); Microchip 24C65 (64-byte
// page).
const kind_row kKinds[] = {
    {"none", 0, 1, 0},       {"X24C01", 128, 4, 0},   {"24C02", 256, 8, 1},    {"24C04", 512, 16, 1},
    {"24C08", 1024, 16, 1},  {"24C16", 2048, 16, 1},  {"24C32", 4096, 32, 2},  {"24C64", 8192, 32, 2},
    {"24C65", 8192, 64, 2},
};

// What the pages of the lines held before: every other address goes there.
struct saved_page {
    uint32_t page;
    mem68k_fetch_fn fetch[3];
    mem68k_store_fn store[3];
};
saved_page saved[3];
uint32_t saved_count = 0;

const saved_page& saved_for(uint32_t a) {
    const uint32_t page = mem68k_page(a);
    for (uint32_t k = 1; k < saved_count; ++k)
        if (saved[k].page == page) return saved[k];
    return saved[0];
}

uint8_t& memory_at(uint32_t address) { return machine.cart.sram[address % eeprom_layout.size]; }

void commit_page() {
    const uint32_t page = eeprom_layout.page;
    const uint32_t start = E.address % eeprom_layout.size;
    const uint32_t base = start - start % page;
    for (uint32_t off = 0; off < page; ++off) {
        if (!(E.page_filled >> off & 1)) continue;
        uint8_t& cell = memory_at(base + off);
        if (cell != E.page[off]) {
            cell = E.page[off];
            ++sram_writes;
        }
    }
    E.address = static_cast<uint16_t>(base + (start % page + E.written) % page);
    log_message(5, "%08X [EEPROM] %u bytes written from 0x%X", cpu68k_pc(), E.written, start);
}

void begin_write() {
    E.phase = EEPROM_WRITE;
    E.written = 0;
    E.page_filled = 0;
}

// A whole byte received (not in a read): true to acknowledge it.
bool byte_received() {
    const uint8_t b = E.shift;
    const uint32_t size = eeprom_layout.size;
    switch (E.phase) {
    case EEPROM_DEVICE:
        if (eeprom_layout.address_bytes == 0) {
            E.address = static_cast<uint16_t>((b >> 1) % size);
            if (!(b & 1)) begin_write();   // a read starts when the acknowledge ends
            return true;
        }
        if ((b & 0xF0) != kDeviceType) {
            E.phase = EEPROM_IDLE;   // another device's byte
            return false;
        }
        if (b & 1) return true;   // a read from the address counter, when the acknowledge ends
        // The 24C04-24C16 take the high bits of the word address here (the
        // chip-select bits of the others are not compared: boards tie them low).
        if (eeprom_layout.address_bytes == 1 && size > 256)
            E.address = static_cast<uint16_t>(((b >> 1) & (size / 256 - 1)) << 8 | (E.address & 0xFF));
        E.phase = EEPROM_ADDRESS;
        E.address_bytes = 0;
        return true;
    case EEPROM_ADDRESS:
        if (eeprom_layout.address_bytes == 1) {
            E.address = static_cast<uint16_t>(((E.address & 0xFF00) | b) % size);
            begin_write();
        } else if (E.address_bytes == 0) {
            E.address = static_cast<uint16_t>((b << 8) % size);
            E.address_bytes = 1;
        } else {
            E.address = static_cast<uint16_t>(((E.address & 0xFF00) | b) % size);
            begin_write();
        }
        return true;
    case EEPROM_WRITE: {
        const uint32_t page = eeprom_layout.page;
        const uint32_t off = (E.address % page + E.written) % page;
        E.page[off] = b;
        E.page_filled |= uint64_t{1} << off;
        ++E.written;
        return true;
    }
    default: return false;
    }
}

// Clock rises are counted: 1-8 the byte's bits, 9 the acknowledge. The fall
// after a start condition counts for nothing.
void clock_rise() {
    if (E.phase == EEPROM_IDLE || E.bits >= 9) return;
    ++E.bits;
    if (E.bits <= 8) {
        if (E.phase != EEPROM_READ) E.shift = static_cast<uint8_t>(E.shift << 1 | E.sda);
    } else if (E.phase == EEPROM_READ) {
        E.acked = E.sda ? 0 : 1;   // the 68000's acknowledge: low for another byte
    }
}

void clock_fall() {
    if (E.phase == EEPROM_IDLE || E.bits == 0) return;
    if (E.bits < 8) {
        if (E.phase == EEPROM_READ) E.out = E.shift >> (7 - E.bits) & 1;
        return;
    }
    if (E.bits == 8) {
        if (E.phase == EEPROM_READ) {
            E.out = 1;   // released for the 68000's acknowledge
            return;
        }
        E.acked = byte_received() ? 1 : 0;
        E.out = E.acked ? 0 : 1;
        return;
    }
    // The acknowledge clock ends.
    E.bits = 0;
    E.out = 1;
    if (E.phase == EEPROM_DEVICE && E.acked && (E.shift & 1)) {
        E.phase = EEPROM_READ;   // a read's device byte acknowledged: the first byte goes out
    } else if (E.phase != EEPROM_READ) {
        return;
    } else if (!E.acked) {
        E.phase = EEPROM_IDLE;   // no acknowledge: the read ends
        return;
    }
    E.shift = memory_at(E.address);
    E.address = static_cast<uint16_t>((E.address + 1) % eeprom_layout.size);
    E.out = E.shift >> 7;
}

void data_change(uint8_t sda) {
    if (sda == E.sda) return;
    E.sda = sda;
    if (!E.scl || eeprom_layout.size == 0) return;
    if (!sda) {   // start (again, within a transfer)
        E.phase = EEPROM_DEVICE;
        E.written = 0;
        E.page_filled = 0;
    } else {      // stop
        if (E.phase == EEPROM_WRITE && E.written != 0) commit_page();
        E.phase = EEPROM_IDLE;
    }
    E.bits = 0;
    E.out = 1;
}

void clock_change(uint8_t scl) {
    if (scl == E.scl) return;
    E.scl = scl;
    if (eeprom_layout.size == 0) return;
    if (scl) clock_rise();
    else clock_fall();
}

bool is_line(uint32_t a) {
    const eeprom_wiring& w = eeprom_layout.wiring;
    return a == w.sda_in || a == w.sda_out || a == w.scl;
}

uint32_t line_byte_fetch(uint32_t a) {
    const eeprom_wiring& w = eeprom_layout.wiring;
    if (a == w.sda_in) return eeprom_data_line() << w.sda_in_bit;
    return saved_for(a).fetch[0](a);
}

// An access that touches a line's address goes byte by byte (the bytes of
// other addresses to their own handlers); any other goes on whole.
template <int N> uint32_t line_fetch(uint32_t a) {
    bool touches = false;
    for (uint32_t k = 0; k < N; ++k) touches |= is_line((a + k) & 0xFFFFFF);
    if (!touches) return saved_for(a).fetch[width<N>](a);
    uint32_t v = 0;
    for (uint32_t k = 0; k < N; ++k) {
        const uint32_t b = (a + k) & 0xFFFFFF;
        v = v << 8 | (is_line(b) ? line_byte_fetch(b) : mem68k_fetch_byte(b) & 0xFF);
    }
    return v;
}

template <int N> void line_store(uint32_t a, uint32_t v) {
    bool touches = false;
    for (uint32_t k = 0; k < N; ++k) touches |= is_line((a + k) & 0xFFFFFF);
    if (!touches) {
        saved_for(a).store[width<N>](a, v);
        return;
    }
    // The bytes that reach the lines drive them as one change.
    const eeprom_wiring& w = eeprom_layout.wiring;
    uint32_t scl = E.scl, sda = E.sda;
    for (uint32_t k = 0; k < N; ++k) {
        const uint32_t b = (a + k) & 0xFFFFFF;
        const uint32_t byte = (v >> (8 * (N - 1 - k))) & 0xFF;
        if (b == w.scl) scl = byte >> w.scl_bit & 1;
        if (b == w.sda_out) sda = byte >> w.sda_out_bit & 1;
        if (!is_line(b)) mem68k_store_byte(b, byte);
    }
    eeprom_drive(scl, sda);
}

void install_page(uint32_t page) {
    for (uint32_t k = 0; k < saved_count; ++k)
        if (saved[k].page == page) return;
    saved[saved_count++] = {page,
                            {mem68k_map.fetch_byte[page], mem68k_map.fetch_word[page], mem68k_map.fetch_long[page]},
                            {mem68k_map.store_byte[page], mem68k_map.store_word[page], mem68k_map.store_long[page]}};
    mem68k_map.fetch_byte[page] = line_fetch<1>;
    mem68k_map.fetch_word[page] = line_fetch<2>;
    mem68k_map.fetch_long[page] = line_fetch<4>;
    mem68k_map.store_byte[page] = line_store<1>;
    mem68k_map.store_word[page] = line_store<2>;
    mem68k_map.store_long[page] = line_store<4>;
}
}  // namespace

eeprom_layout_t eeprom_describe(eeprom_kind kind, const eeprom_wiring& wiring) {
    const kind_row& r = kKinds[kind <= EEPROM_24C65 ? kind : EEPROM_NONE];
    return eeprom_layout_t{kind, r.size, r.page, r.address_bytes, wiring};
}

const char* eeprom_kind_name(eeprom_kind kind) { return kKinds[kind <= EEPROM_24C65 ? kind : EEPROM_NONE].name; }

// Pages someone else has filled since (a test's own memory) are left alone.
void eeprom_detach() {
    for (uint32_t k = 0; k < saved_count; ++k) {
        const saved_page& s = saved[k];
        if (mem68k_map.fetch_byte[s.page] != line_fetch<1>) continue;
        mem68k_map.fetch_byte[s.page] = s.fetch[0];
        mem68k_map.fetch_word[s.page] = s.fetch[1];
        mem68k_map.fetch_long[s.page] = s.fetch[2];
        mem68k_map.store_byte[s.page] = s.store[0];
        mem68k_map.store_word[s.page] = s.store[1];
        mem68k_map.store_long[s.page] = s.store[2];
    }
    saved_count = 0;
    eeprom_layout = eeprom_layout_t{};
}

void eeprom_attach(const eeprom_layout_t& layout) {
    eeprom_detach();
    eeprom_layout = layout;
    eeprom_reset();
    if (layout.size == 0) return;
    const eeprom_wiring& w = layout.wiring;
    for (const uint32_t a : {w.sda_in, w.sda_out, w.scl}) install_page(mem68k_page(a));
}

void eeprom_reset() {
    E = eeprom_part{};
    E.scl = E.sda = E.out = 1;
}

uint32_t eeprom_data_line() { return E.sda & E.out; }

// A clock that falls is seen before the data that changes with it, one that
// rises after: the data line is set up while the clock is low.
void eeprom_drive(uint32_t scl, uint32_t sda) {
    const uint8_t c = scl ? 1 : 0, d = sda ? 1 : 0;
    if (!c) {
        clock_change(c);
        data_change(d);
    } else {
        data_change(d);
        clock_change(c);
    }
}
