// The demo cartridge built into the program (carts/demo, linked in at build
// time as velmora_demo_image): velmora with no image runs it. It takes the
// same road as an image read from a file.
#include "cartridge/cartridge.h"
#include <cstdlib>
#include <cstring>

extern "C" const uint8_t velmora_demo_image[];
extern "C" const uint8_t velmora_demo_image_end[];

uint8_t* cartridge_builtin_copy(uint32_t* size) {
    *size = static_cast<uint32_t>(velmora_demo_image_end - velmora_demo_image);
    auto* file = static_cast<uint8_t*>(std::calloc(*size + 16, 1));
    if (file != nullptr) std::memcpy(file, velmora_demo_image, *size);
    return file;
}
