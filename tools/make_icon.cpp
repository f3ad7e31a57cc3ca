// make-icon: writes the window icon (built into the program) as a PNG,
// each pixel made a factor x factor block, for the desktop's menu.
//   make-icon FACTOR OUT.png
#include "frontend/pictures.h"
#include "platform/png_io.h"
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    const int factor = argc == 3 ? std::atoi(argv[1]) : 0;
    if (factor < 1 || factor > 16) {
        std::fprintf(stderr, "usage: make-icon FACTOR OUT.png\n");
        return 2;
    }
    const plat_picture icon = builtin_picture_copy(builtin_icon);
    const int w = icon.width * factor, h = icon.height * factor;
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[static_cast<size_t>(y) * w + x] =
                icon.palette[icon.pixels[static_cast<size_t>(y / factor) * icon.width + x / factor]];
    if (!plat_png_write(argv[2], pixels.data(), w, h)) {
        std::fprintf(stderr, "make-icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
