// A list drawn over the picture (the recent cartridges): a title line and
// its entries from the top left, the chosen one marked. Like the messages it
// is drawn into the display's back surface only, never into the emulated
// picture.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

void menu_show(const std::string& title, const std::vector<std::string>& entries, int chosen);
void menu_hide();
bool menu_showing();
int menu_chosen();
// Moves the mark by delta, held to the list.
void menu_move(int delta);
void menu_draw(uint8_t* pixels, int pitch, int width, int height, int bits);
