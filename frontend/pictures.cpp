// Copies of the built-in pictures (see pictures.h); the data itself is
// generated into the build tree.
#include "frontend/pictures.h"
#include <algorithm>

plat_picture builtin_picture_copy(const builtin_picture& picture) {
    plat_picture out;
    out.width = picture.width;
    out.height = picture.height;
    out.pixels.assign(picture.pixels, picture.pixels + static_cast<size_t>(picture.width) * picture.height);
    std::copy_n(picture.palette, out.palette.size(), out.palette.begin());
    return out;
}
