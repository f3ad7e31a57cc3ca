// PNG files through stb's single-header reader and writer (Debian's
// libstb-dev), compiled in here: the Windows programs need no PNG DLL.
#include "platform/png_io.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO_WIDE   // paths are narrow strings, as everywhere else here
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>

bool plat_png_write(const char* path, const uint32_t* pixels, int width, int height) {
    if (width <= 0 || height <= 0) return false;
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        rgb[3 * i] = static_cast<uint8_t>(pixels[i] >> 16);
        rgb[3 * i + 1] = static_cast<uint8_t>(pixels[i] >> 8);
        rgb[3 * i + 2] = static_cast<uint8_t>(pixels[i]);
    }
    return stbi_write_png(path, width, height, 3, rgb.data(), width * 3) != 0;
}

bool plat_png_read(const char* path, std::vector<uint32_t>* pixels, int* width, int* height) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* rgb = stbi_load(path, &w, &h, &channels, 3);
    if (rgb == nullptr) return false;
    *width = w;
    *height = h;
    pixels->resize(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < pixels->size(); ++i)
        (*pixels)[i] = (uint32_t{rgb[3 * i]} << 16) | (uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
    stbi_image_free(rgb);
    return true;
}
