// The demo built into the program: the loader hands over exactly the image
// assembled from carts/demo, padded like an image read from a file.
#include "cartridge/cartridge.h"
#include "machine/machine.h"
#include "frontend/cartridge_file.h"
#include <gtest/gtest.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

TEST(BuiltinDemo, LoadsTheImageAssembledFromTheDemoSources) {
    ASSERT_TRUE(machine_init_modules());   // a load resets the machine
    const std::string path = std::string(VELMORA_BINARY_DIR) + "/carts/demo.bin";
    std::ifstream f(path, std::ios::binary);
    ASSERT_TRUE(f) << path;
    std::vector<uint8_t> built((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());

    ASSERT_EQ(cartridge_load_builtin(), nullptr);
    ASSERT_NE(cartridge_image, nullptr);
    ASSERT_EQ(cartridge_size, built.size());
    EXPECT_TRUE(std::equal(built.begin(), built.end(), cartridge_image));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(cartridge_image[cartridge_size + i], 0) << i;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(cartridge_image) + 0x120, 12), "VELMORA DEMO");
    // The header's ROM end covers the whole image.
    const uint8_t* end = cartridge_image + 0x1A4;
    EXPECT_EQ(uint32_t(end[0]) << 24 | end[1] << 16 | end[2] << 8 | end[3], cartridge_size - 1);
    cartridge_unload();
}

}  // namespace
