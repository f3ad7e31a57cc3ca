// What the Win32 backend's files share: the instance, the record behind a
// native window, the native message being handled (for the default window
// procedure), and test hooks. Not for use outside platform/.
#pragma once
#include "platform/internal.h"
#include <windows.h>

HINSTANCE win32_instance();
// The record of one of our windows (null for any other window).
plat_window* win32_window_of(HWND hwnd);
HWND win32_hwnd(const plat_window* window);
// Calls the window's procedure with the message as the front end knows it,
// remembering the native message for plat_default_window_proc.
LRESULT win32_call_proc(plat_window* window, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, bool* handled);
// The splash popup (win32_picture.cpp) and the icon a window was given.
void win32_forget_icon(plat_window* window);

// Tests: start displays on GDI even where DirectDraw is there.
void win32_display_force_gdi(bool on);
// Whether the last display created runs on DirectDraw (false: GDI).
bool win32_display_is_directdraw();
// Vertical blanks waited for before blits so far (vsync on DirectDraw).
uint32_t win32_display_vblank_waits();
