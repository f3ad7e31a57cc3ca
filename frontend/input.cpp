// Pads from keys and controllers (see input.h).
#include "frontend/input.h"
#include "frontend/settings.h"
#include "machine/machine.h"
#include "platform/gamepad.h"
#include "platform/platform.h"

namespace {
// Member pointers in button order, so a button index from the settings' lists selects the
// pad_state field it drives.
constexpr int32_t pad_record::*kFields[PAD_BUTTON_COUNT] = {
    &pad_record::up, &pad_record::down, &pad_record::left, &pad_record::right,
    &pad_record::a,  &pad_record::b,    &pad_record::c,    &pad_record::start,
    &pad_record::x,  &pad_record::y,    &pad_record::z,    &pad_record::mode,
};

bool keyboard[2][PAD_BUTTON_COUNT];
// Bit b is set while controller button b is held; refreshed only by input_sample.
uint32_t controller[2];   // the last read of each pad's controller
bool rewind_key[kKeysPerButton];   // by its place in the settings' list

// True when any controller button bound to this pad button is held; a negative entry means
// unbound.
bool controller_holds(int pad, int button) {
    for (int b : settings.pads[pad].buttons[button])
        if (b >= 0 && (controller[pad] & (1u << b)) != 0) return true;
    return false;
}

void write_field(int pad, int button) {
    // A button reads 1 while either a key or a controller holds it, so releasing one source leaves
    // it down if the other still holds it.
    pad_state[pad].*kFields[button] = keyboard[pad][button] || controller_holds(pad, button) ? 1 : 0;
}
}  // namespace

void input_reset() {
    for (bool& k : rewind_key) k = false;
    for (int pad = 0; pad < 2; ++pad) {
        controller[pad] = 0;
        for (int b = 0; b < PAD_BUTTON_COUNT; ++b) {
            keyboard[pad][b] = false;
            write_field(pad, b);
        }
    }
}

bool input_key(int key, bool down) {
    bool used = false;
    for (int pad = 0; pad < 2; ++pad)
        for (int b = 0; b < PAD_BUTTON_COUNT; ++b)
            for (int k : settings.pads[pad].keys[b]) {
                // One key may be bound to several buttons on both pads, and each of them follows
                // it; PK_NONE never matches.
                if (k == PK_NONE || k != key) continue;
                keyboard[pad][b] = down;
                write_field(pad, b);
                used = true;
            }
    // Keys are not exclusive: a key can both press a pad button and hold rewind.
    for (int i = 0; i < kKeysPerButton; ++i)
        if (settings.rewind_keys[i] != PK_NONE && settings.rewind_keys[i] == key) {
            rewind_key[i] = down;
            used = true;
        }
    return used;
}

bool input_rewind_held() {
    for (int i = 0; i < kKeysPerButton; ++i) {
        if (rewind_key[i]) return true;
        const int b = settings.rewind_buttons[i];
        // Rewind buttons are read from either pad's controller.
        if (b >= 0 && ((controller[0] | controller[1]) & (1u << b)) != 0) return true;
    }
    return false;
}

void input_sample() {
    for (int pad = 0; pad < 2; ++pad) {
        // Controllers are read only here, while keys take effect at once in input_key.
        controller[pad] = plat_gamepad_buttons(pad);
        for (int b = 0; b < PAD_BUTTON_COUNT; ++b) write_field(pad, b);
    }
}

void input_apply_pad_types() {
    for (int pad = 0; pad < 2; ++pad) {
        const int type = settings.pads[pad].type;
        // Any type other than 6-button or none becomes a 3-button pad.
        pad_state[pad].kind = type == PAD_TYPE_6 ? PAD_KIND_6 : type == PAD_TYPE_NONE ? PAD_KIND_NONE : PAD_KIND_3;
    }
}
