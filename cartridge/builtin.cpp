// The demo cartridge built into the program (carts/demo, linked in at build
// time as velmora_demo_image): velmora with no image runs it. It takes the
// same road as an image read from a file.
#include "cartridge/cartridge.h"
#include <cstdlib>
#include <cstring>

extern "C" const uint8_t velmora_demo_image[];
extern "C" const uint8_t velmora_demo_image_end[];

const char* cartridge_load_builtin() {
    auto size = static_cast<uint32_t>(velmora_demo_image_end - velmora_demo_image);
    auto* file = static_cast<uint8_t*>(std::calloc(size + 16, 1));
    if (file == nullptr) return "Out of memory!";
    std::memcpy(file, velmora_demo_image, size);
    return cartridge_load_bytes(file, size);
}
