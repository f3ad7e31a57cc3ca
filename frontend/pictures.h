// The program's own pictures, the splash and the window icon: plain data
// that tools/pictures.py generates at build time from frontend/resources
// (8-bit bitmaps drawn by tools/make_splash.py), so nothing decodes a file
// format at run time.
#pragma once
#include "platform/picture.h"
#include <cstdint>

struct builtin_picture {
    int width;
    int height;
    const uint32_t* palette;   // 256 colours, 0x00RRGGBB
    const uint8_t* pixels;     // width x height colour indices, top row first
};

extern const builtin_picture builtin_splash;   // 640 x 439
extern const builtin_picture builtin_icon;     // 32 x 32

// The picture as the platform's windows take it.
plat_picture builtin_picture_copy(const builtin_picture& picture);
