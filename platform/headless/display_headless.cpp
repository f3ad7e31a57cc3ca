// Headless display: the surfaces are memory, the primary is 32 bits per
// pixel, and a blit keeps a copy of the shown rectangle (for screenshots).
// It never waits.
#include "platform/display.h"
#include <cstring>
#include <string>
#include <vector>

// Whether the primary exists, whether the back buffer is locked, and the back buffer itself:
// back_width × back_height 32-bit pixels, one row after another. An empty back means
// plat_display_create_back has not succeeded, and lock, unlock and blit then answer
// DISPLAY_ERR_INVALIDOBJECT.
struct plat_display {
    bool primary = false;
    bool locked = false;
    int back_width = 0;
    int back_height = 0;
    std::vector<uint32_t> back;
};

namespace {
// File scope, so every plat_display shares these. A blit from any display replaces the kept copy,
// and releasing a display leaves the copy in place.
std::vector<uint32_t> last_frame;
int last_width = 0;
int last_height = 0;
// Counts successful blits only, wrapping at 2^32.
uint32_t frames_shown = 0;
// A single pending failure. A code of 0 means none is armed.
std::string fail_operation;
uint32_t fail_code = 0;

// An injected failure for the named operation, answered once.
uint32_t injected(const char* operation) {
    // A pending failure for another operation stays armed. The failure is cleared before its code
    // is returned. Example: after plat_display_headless_fail("blit", X), the first blit answers X
    // and the second copies as usual.
    if (fail_code == 0 || fail_operation != operation) return DISPLAY_OK;
    uint32_t code = fail_code;
    fail_code = 0;
    fail_operation.clear();
    return code;
}
}  // namespace

// Replaces any failure still pending. The name must be one that the functions below pass: create,
// cooperative, primary, back, clipper, lock_back, unlock_back or blit.
void plat_display_headless_fail(const char* operation, uint32_t code) {
    fail_operation = operation;
    fail_code = code;
}

uint32_t plat_display_create(plat_display** out) {
    *out = nullptr;
    // On an injected failure *out stays null.
    if (uint32_t r = injected("create")) return r;
    *out = new plat_display;
    return DISPLAY_OK;
}

uint32_t plat_display_set_cooperative_level(plat_display* d, plat_window*, bool) {
    if (d == nullptr) return DISPLAY_ERR_INVALIDOBJECT;
    // The window and flag are ignored, so only an injected failure can make this call fail.
    return injected("cooperative");
}

uint32_t plat_display_create_primary(plat_display* d) {
    if (d == nullptr) return DISPLAY_ERR_INVALIDOBJECT;
    if (uint32_t r = injected("primary")) return r;
    d->primary = true;
    return DISPLAY_OK;
}

uint32_t plat_display_create_back(plat_display* d, int width, int height) {
    if (d == nullptr) return DISPLAY_ERR_INVALIDOBJECT;
    if (uint32_t r = injected("back")) return r;
    // The parameters are checked after the injection, so an armed failure wins over bad sizes. On
    // bad sizes an existing back buffer is kept.
    if (width <= 0 || height <= 0) return DISPLAY_ERR_INVALIDPARAMS;
    d->back_width = width;
    d->back_height = height;
    // Recreating the back buffer replaces it with zeros. The product is formed in size_t. Example:
    // 640 × 480 gives 307200 pixels and a pitch of 2560 bytes.
    d->back.assign(static_cast<size_t>(width) * height, 0);
    return DISPLAY_OK;
}

uint32_t plat_display_create_clipper(plat_display* d, plat_window*) {
    if (d == nullptr) return DISPLAY_ERR_INVALIDOBJECT;
    return injected("clipper");
}

uint32_t plat_display_primary_bits(plat_display* d, int* bits) {
    *bits = 0;
    // Both answers need the primary. They are fixed: 32 bits, with green in the second-lowest
    // byte.
    if (d == nullptr || !d->primary) return DISPLAY_ERR_INVALIDOBJECT;
    *bits = 32;
    return DISPLAY_OK;
}

uint32_t plat_display_green_mask(plat_display* d, uint32_t* mask) {
    *mask = 0;
    if (d == nullptr || !d->primary) return DISPLAY_ERR_INVALIDOBJECT;
    *mask = 0x0000FF00;
    return DISPLAY_OK;
}

uint32_t plat_display_lock_back(plat_display* d, uint8_t** pixels, int* pitch) {
    *pixels = nullptr;
    // On any failure *pixels stays null and *pitch is left untouched. The injection is checked
    // before the busy state.
    if (d == nullptr || d->back.empty()) return DISPLAY_ERR_INVALIDOBJECT;
    if (uint32_t r = injected("lock_back")) return r;
    // A second lock without an unlock between them answers SURFACEBUSY.
    if (d->locked) return DISPLAY_ERR_SURFACEBUSY;
    d->locked = true;
    *pixels = reinterpret_cast<uint8_t*>(d->back.data());
    *pitch = d->back_width * 4;
    return DISPLAY_OK;
}

uint32_t plat_display_unlock_back(plat_display* d) {
    if (d == nullptr || d->back.empty()) return DISPLAY_ERR_INVALIDOBJECT;
    if (uint32_t r = injected("unlock_back")) return r;
    // Unlocking a buffer that is not locked answers NOTLOCKED.
    if (!d->locked) return DISPLAY_ERR_NOTLOCKED;
    d->locked = false;
    return DISPLAY_OK;
}

// The destination position is ignored, and the destination size is only checked to be positive.
// Nothing is scaled: the copy is the top-left src_w × src_h of the back buffer. The lock state is
// not checked.
uint32_t plat_display_blit(plat_display* d, int src_w, int src_h, int, int, int dst_w, int dst_h) {
    if (d == nullptr || !d->primary || d->back.empty()) return DISPLAY_ERR_INVALIDOBJECT;
    if (uint32_t r = injected("blit")) return r;
    if (src_w <= 0 || src_h <= 0 || src_w > d->back_width || src_h > d->back_height || dst_w <= 0 || dst_h <= 0)
        return DISPLAY_ERR_INVALIDRECT;
    last_frame.resize(static_cast<size_t>(src_w) * src_h);
    // The copy goes row by row because back rows are back_width pixels wide while kept rows are
    // src_w wide. Example: with a back buffer 640 wide and a 320 × 200 source, row y is read at
    // pixel y*640, written at y*320, and is 1280 bytes long.
    for (int y = 0; y < src_h; ++y)
        std::memcpy(&last_frame[static_cast<size_t>(y) * src_w], &d->back[static_cast<size_t>(y) * d->back_width],
                    static_cast<size_t>(src_w) * 4);
    last_width = src_w;
    last_height = src_h;
    frames_shown += 1;
    return DISPLAY_OK;
}

void plat_display_restore_mode(plat_display*) {}
void plat_display_set_smoothing(plat_display*, bool) {}
void plat_display_set_vsync(plat_display*, bool) {}
void plat_display_set_paced(bool) {}
void plat_display_set_frame_rate(double) {}   // never waits

// Leaves last_frame and frames_shown as they are.
void plat_display_release(plat_display* d) { delete d; }

uint32_t plat_display_frames_shown() { return frames_shown; }

bool plat_display_last_frame(const uint32_t** pixels, int* width, int* height) {
    // Answers false until the first successful blit.
    if (last_frame.empty()) return false;
    // Clears the top byte of every kept pixel in place on each call. The returned pointer stays
    // valid until a later blit resizes last_frame.
    for (uint32_t& p : last_frame) p &= 0x00FFFFFF;
    *pixels = last_frame.data();
    *width = last_width;
    *height = last_height;
    return true;
}
