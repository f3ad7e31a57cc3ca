// PNG writing and reading through libpng's simplified interface.
#include "platform/png_io.h"
#include <png.h>
#include <cstring>

bool plat_png_write(const char* path, const uint32_t* pixels, int width, int height) {
    // A non-positive size is refused before anything is allocated.
    if (width <= 0 || height <= 0) return false;
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    // Unpacks each 0x00RRGGBB pixel into R, G and B bytes and ignores the top byte. Example:
    // 0x00123456 gives 0x12, 0x34, 0x56.
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        rgb[3 * i] = static_cast<uint8_t>(pixels[i] >> 16);
        rgb[3 * i + 1] = static_cast<uint8_t>(pixels[i] >> 8);
        rgb[3 * i + 2] = static_cast<uint8_t>(pixels[i]);
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // A row stride of 0 tells libpng the rows are packed, width*3 bytes each. A nonzero return
    // means success.
    return png_image_write_to_file(&image, path, 0, rgb.data(), 0, nullptr) != 0;
}

bool plat_png_read(const char* path, std::vector<uint32_t>* pixels, int* width, int* height) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) return false;
    // Setting the format after the header is read asks libpng to deliver 8-bit RGB whatever the
    // file holds. PNG_IMAGE_SIZE then gives the buffer size for that format.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    pixels->resize(static_cast<size_t>(*width) * *height);
    for (size_t i = 0; i < pixels->size(); ++i)
        (*pixels)[i] = (uint32_t{rgb[3 * i]} << 16) | (uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
    return true;
}
