// The 68000 map's page tables and their installation.
#include "memory/mem68k.h"

// Static storage, so every entry starts null until some region is installed over its page.
mem68k_tables mem68k_map;

void mem68k_install(const mem68k_region& r) {
    // end_page is exclusive and clamped to the table's 4096 pages; later installs overwrite
    // overlapping pages, e.g. first 0xA10, end 0xA11 sets page 0xA10 only.
    for (uint32_t page = r.first_page; page < r.end_page && page < 4096; ++page) {
        mem68k_map.code_ptr[page] = r.code_ptr;
        mem68k_map.fetch_byte[page] = r.fetch_byte;
        mem68k_map.fetch_word[page] = r.fetch_word;
        mem68k_map.fetch_long[page] = r.fetch_long;
        mem68k_map.store_byte[page] = r.store_byte;
        mem68k_map.store_word[page] = r.store_word;
        mem68k_map.store_long[page] = r.store_long;
    }
}
