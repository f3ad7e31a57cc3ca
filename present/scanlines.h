// Scanlines drawn in software: when the picture is shown at a whole multiple
// k (2 or more) of its rows, each row is written k times into the back
// surface and the last of them darkened, so the blit copies rows one to one
// and every k-th row on screen is dark, as between a television's lines.
#pragma once
#include <cstdint>

// Rows the back surface must have room for: 240 lines at 8 times.
inline constexpr int kScanlineRows = 240 * 8;

// The whole multiple for a picture of rows shown rows_on_screen tall, or 1
// (no scanlines) when it is not one of 2 or more, or would not fit.
int scanlines_factor(int rows_on_screen, int rows);
// Spreads the first `rows` rows of a locked surface to rows * factor rows,
// in place, darkening each group's last row.
void scanlines_expand(uint8_t* pixels, int pitch, int width, int rows, int bits, int factor);
