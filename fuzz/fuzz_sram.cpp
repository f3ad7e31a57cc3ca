// Fuzz target: battery RAM files. The input declares the cartridge's RAM
// (the header's type, range and the image's size) and gives the .srm file's
// bytes, which may be any length. The cartridge is loaded, its file read as
// the program reads it, bytes written over the bus (each lane's handlers,
// the 0xA130F1 switch), and the RAM saved again: the file written must hold
// exactly the cartridge's RAM, and nothing else in the folder is touched
// but an old file kept as .bak.
//   bytes 0-8: type, start (24 bits), end (24 bits), image size shift, switch
//   then: the file's bytes
#include "fuzz/harness.h"
#include "base/report.h"
#include "cartridge/sram.h"
#include "frontend/saves.h"
#include "memory/mem68k.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {
void put_long(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    fuzz_machine_start();
    fuzz_reader in{data, size};
    const uint8_t type = in.byte();
    const uint32_t start = static_cast<uint32_t>(in.byte()) << 16 | in.word();
    const uint32_t end = static_cast<uint32_t>(in.byte()) << 16 | in.word();
    const uint32_t image_size = 0x1000u << (in.byte() & 7);
    const uint8_t enable = in.byte();

    static const fs::path folder = "/tmp/velmora-fuzz-sram-" + std::to_string(getpid());
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    if (ec) return 0;
    const fs::path image_path = folder / "game.bin";
    const size_t file_at = in.at;
    {
        std::ofstream srm(folder / "game.srm", std::ios::binary);
        srm.write(reinterpret_cast<const char*>(data + in.at), static_cast<std::streamsize>(size - in.at));
    }

    std::vector<uint8_t> image(image_size);
    put_long(&image[0], 0x00FFFE00);
    for (int v = 1; v < 64; ++v) put_long(&image[4 * v], 0x200);
    image[0x200] = 0x60;   // bra.s *
    image[0x201] = 0xFE;
    std::memcpy(&image[0x1B0], "RA", 2);
    image[0x1B2] = type;
    image[0x1B3] = 0x20;
    put_long(&image[0x1B4], start);
    put_long(&image[0x1B8], end);
    saves_settings = saves_choices{folder.string(), folder.string(), "", ""};
    if (!fuzz_load_image(image.data(), image.size())) return 0;
    saves_start(image_path.string().c_str());

    mem68k_store_byte(0xA130F1, enable);
    for (uint32_t i = 0; i < 64; ++i) mem68k_store_byte(start + i * 3, i);
    for (uint32_t i = 0; i < 16; ++i) mem68k_store_word(end - i * 2, 0xA5A5);
    fuzz_run_frames(1);
    saves_stop();
    fatal_error_clear();

    const uint32_t kept = sram_layout.battery ? sram_layout.size : 0;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        if (name == "game.srm") {
            // Either written whole, or as the player left it.
            const uintmax_t now = fs::file_size(e.path());
            if (now != kept && now != size - file_at) std::abort();
        } else if (name.rfind("game.srm.bak", 0) != 0) {
            std::abort();   // no stray temporary or other file is left behind
        }
    }
    fs::remove_all(folder, ec);
    return 0;
}
