// The player's extra keys and window events (see player_extras.h).
#include "frontend/player_extras.h"
#include "frontend/frontend.h"
#include "frontend/recent.h"
#include "frontend/settings.h"
#include "platform/platform.h"
#include "present/menu.h"
#include "present/osd.h"
#include "present/volume.h"
#include <filesystem>

bool frame_advance_request = false;
std::string cartridge_request;

namespace {
// Set only when focus loss did the pausing, so regaining focus does not undo a pause the player
// chose.
bool paused_by_focus = false;
// The pause state before the list forced a pause, restored when the list closes.
bool paused_before_list = false;
// The paths as read when the list opened; the menu's chosen index points into this.
std::vector<std::string> listed;

void show_volume() { osd_show(volume_text()); }

// With no recent entries only a message appears, and nothing is paused.
void open_list() {
    listed = recent_read();
    if (listed.empty()) {
        osd_show("No recent cartridges");
        return;
    }
    std::vector<std::string> names;
    // The menu shows file names only; the full paths stay in listed for Enter.
    for (const std::string& path : listed) names.push_back(std::filesystem::u8path(path).filename().string());
    menu_show("Recent cartridges (Enter opens, F4 closes)", names, 0);
    paused_before_list = paused;
    paused = true;
}

void close_list() {
    menu_hide();
    paused = paused_before_list;
}
}  // namespace

bool extras_key_down(int key) {
    switch (key) {
    case PK_RBRACKET:
    case PK_LBRACKET:
        volume_set_muted(false);
        // A volume change also unmutes.
        volume_set(volume_level() + (key == PK_RBRACKET ? kVolumeStep : -kVolumeStep));
        show_volume();
        return true;
    case PK_BACKSLASH:
        volume_set_muted(!volume_muted());
        show_volume();
        return true;
    case PK_PERIOD:
        // Outside a pause the key is not taken, so it returns false for other handlers.
        if (!paused) return false;
        frame_advance_request = true;
        return true;
    case PK_F4:
        open_list();
        return true;
    default:
        return false;
    }
}

bool extras_list_key(int key, bool repeat) {
    if (!menu_showing()) return false;
    // Repeats of other keys are swallowed, so holding Enter or F4 acts only once.
    if (repeat && key != PK_UP && key != PK_DOWN && key != PK_KP8 && key != PK_KP2) return true;
    switch (key) {
    case PK_UP: case PK_KP8: menu_move(-1); break;
    case PK_DOWN: case PK_KP2: menu_move(1); break;
    case PK_RETURN:
        cartridge_request = listed[static_cast<size_t>(menu_chosen())];
        close_list();
        // Opening always leaves the game running, whatever the pause state before the list.
        paused = false;
        break;
    case PK_F4: close_list(); break;
    default: break;
    }
    return true;
}

void extras_focus(bool gained) {
    if (!gained) {
        if (settings.pause_on_focus_loss && !paused) {
            paused = true;
            paused_by_focus = true;
        }
    } else if (paused_by_focus) {
        paused_by_focus = false;
        // While the list is open its pause stays.
        if (!menu_showing()) paused = false;
    }
}

void extras_drop(const char* path) {
    // Null or empty paths are ignored; a newer drop replaces one not yet taken.
    if (path != nullptr && path[0] != '\0') cartridge_request = path;
}

void extras_reset() {
    volume_set(settings.volume);
    volume_set_muted(false);
    menu_hide();
    frame_advance_request = false;
    cartridge_request.clear();
    paused_by_focus = false;
}
