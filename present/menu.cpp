// The list drawn over the picture (see menu.h).
#include "present/menu.h"
#include "present/osd.h"
#include "present/osd_font.h"

namespace {
bool showing = false;
std::string heading;
std::vector<std::string> lines;
int chosen = 0;
constexpr int kMargin = 6;
}  // namespace

// Copies the title and entries, then moves the mark from 0 by mark, so it is held to the list; for
// example, mark 5 on three entries gives 2.
void menu_show(const std::string& title, const std::vector<std::string>& entries, int mark) {
    heading = title;
    lines = entries;
    chosen = 0;
    showing = true;
    menu_move(mark);
}

void menu_hide() { showing = false; }
bool menu_showing() { return showing; }
int menu_chosen() { return chosen; }

void menu_move(int delta) {
    chosen += delta;
    // An empty list sets chosen to -1 here, and the next line brings it back to 0.
    if (chosen >= static_cast<int>(lines.size())) chosen = static_cast<int>(lines.size()) - 1;
    if (chosen < 0) chosen = 0;
}

void menu_draw(uint8_t* pixels, int pitch, int width, int height, int bits) {
    if (!showing) return;
    const int step = kOsdGlyphHeight + 3;
    osd_draw_text(pixels, pitch, width, height, bits, kMargin, kMargin, heading.c_str());
    for (size_t i = 0; i < lines.size(); ++i) {
        // Unmarked entries get two spaces so that every entry starts in the same column.
        const std::string line = (static_cast<int>(i) == chosen ? "> " : "  ") + lines[i];
        // Rows are step pixels apart below the title, and a row past the bottom is skipped by
        // osd_draw_text's own check.
        osd_draw_text(pixels, pitch, width, height, bits, kMargin, kMargin + step * static_cast<int>(i + 1), line.c_str());
    }
}
