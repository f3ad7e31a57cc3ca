// Win32 backend: the window class and the main thread's message queue (the
// system's own: peek, translate, dispatch), key messages turned into the
// front end's key codes, the asynchronous key state, message boxes, the
// millisecond clock (timeGetTime at 1 ms resolution) and sleep. Controllers
// (xinput_win32.cpp) are read as the queue is.
#include "platform/win32/win32.h"
#include "platform/win32/xinput_win32.h"
#include "platform/win32/resource.h"
#include <mmsystem.h>
#include <shellapi.h>
#include <cstdio>

namespace {
// The class is registered under this name by register_class and looked up by CreateWindowExA;
// registering again, as plat_window_create does, leaves the first registration in place.
constexpr const char* kClassName = "VelmoraMainWindow";
// Messages posted through plat_post_message travel as WM_APP + their type.
constexpr UINT kPostedBase = WM_APP;

// Set by plat_init from GetModuleHandleA(nullptr) and used for the class, its icon and each window
// created.
HINSTANCE instance = nullptr;
// Makes plat_init and plat_shutdown each run once per pairing, and makes plat_window_create refuse
// to run before plat_init.
bool started = false;
plat_window* last_created = nullptr;   // where controllers plugged in or out are told

// The native message whose handling is under way, for plat_default_window_proc.
struct native_message {
    HWND hwnd;
    UINT msg;
    WPARAM wparam;
    LPARAM lparam;
};
// Points at a native_message on the stack of the innermost win32_call_proc; each call saves the
// outer value and restores it, so a procedure that causes another message to be sent gets its own
// message back afterwards. Null outside any call.
const native_message* current = nullptr;

// The last message plat_peek_message took, so that translate and dispatch
// act on the native message behind it.
MSG last_msg{};

// A dropped file's handle is read once (the message is typed twice: when
// taken and when dispatched) and released when the next drop comes.
HDROP last_drop = nullptr;

// Only the first file of the drop (index 0) is read. The wide length excludes the terminator,
// hence length + 1; the UTF-8 byte count from -1 includes it. If conversion yields 0 bytes, the
// path holds only a terminator. The previous handle is released with DragFinish here, not when its
// message was handled.
void take_drop(HDROP drop) {
    if (drop == last_drop) return;
    if (last_drop != nullptr) DragFinish(last_drop);
    last_drop = drop;
    const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
    std::wstring wide(length + 1, L'\0');
    DragQueryFileW(drop, 0, wide.data(), length + 1);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string path(bytes > 0 ? bytes : 1, '\0');
    if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, path.data(), bytes, nullptr, nullptr);
    platq_set_dropped(path.c_str());
}
// A copy of what plat_peek_message returned, compared field by field in is_last; have_last goes
// false on dispatch, shutdown, or destroy of its window.
plat_msg last_plat{};
bool have_last = false;

struct key_map {
    int key;
    int vk;
};
// Searched linearly in both directions, so if a key or virtual-key code appeared twice, the first
// entry would win. Generic VK_SHIFT, VK_CONTROL and VK_MENU are absent; key_of_message handles
// them before searching.
constexpr key_map kKeys[] = {
    {PK_ESCAPE, VK_ESCAPE}, {PK_RETURN, VK_RETURN}, {PK_UP, VK_UP}, {PK_DOWN, VK_DOWN},
    {PK_LEFT, VK_LEFT}, {PK_RIGHT, VK_RIGHT}, {PK_KP8, VK_NUMPAD8}, {PK_KP2, VK_NUMPAD2},
    {PK_KP4, VK_NUMPAD4}, {PK_KP6, VK_NUMPAD6}, {PK_A, 'A'}, {PK_S, 'S'}, {PK_D, 'D'},
    {PK_F1, VK_F1}, {PK_F2, VK_F2}, {PK_PLUS, VK_OEM_PLUS}, {PK_MINUS, VK_OEM_MINUS},
    {PK_KP_PLUS, VK_ADD}, {PK_KP_MINUS, VK_SUBTRACT},
    {PK_B, 'B'}, {PK_C, 'C'}, {PK_E, 'E'}, {PK_F, 'F'}, {PK_G, 'G'}, {PK_H, 'H'}, {PK_I, 'I'},
    {PK_J, 'J'}, {PK_K, 'K'}, {PK_L, 'L'}, {PK_M, 'M'}, {PK_N, 'N'}, {PK_O, 'O'}, {PK_P, 'P'},
    {PK_Q, 'Q'}, {PK_R, 'R'}, {PK_T, 'T'}, {PK_U, 'U'}, {PK_V, 'V'}, {PK_W, 'W'}, {PK_X, 'X'},
    {PK_Y, 'Y'}, {PK_Z, 'Z'},
    {PK_0, '0'}, {PK_1, '1'}, {PK_2, '2'}, {PK_3, '3'}, {PK_4, '4'}, {PK_5, '5'}, {PK_6, '6'},
    {PK_7, '7'}, {PK_8, '8'}, {PK_9, '9'},
    {PK_F3, VK_F3}, {PK_F4, VK_F4}, {PK_F5, VK_F5}, {PK_F6, VK_F6}, {PK_F7, VK_F7}, {PK_F8, VK_F8},
    {PK_F9, VK_F9}, {PK_F10, VK_F10}, {PK_F11, VK_F11}, {PK_F12, VK_F12},
    {PK_KP0, VK_NUMPAD0}, {PK_KP1, VK_NUMPAD1}, {PK_KP3, VK_NUMPAD3}, {PK_KP5, VK_NUMPAD5},
    {PK_KP7, VK_NUMPAD7}, {PK_KP9, VK_NUMPAD9}, {PK_KP_MULTIPLY, VK_MULTIPLY}, {PK_KP_DIVIDE, VK_DIVIDE},
    {PK_KP_PERIOD, VK_DECIMAL},
    {PK_TAB, VK_TAB}, {PK_SPACE, VK_SPACE}, {PK_BACKSPACE, VK_BACK}, {PK_INSERT, VK_INSERT},
    {PK_DELETE, VK_DELETE}, {PK_HOME, VK_HOME}, {PK_END, VK_END}, {PK_PAGE_UP, VK_PRIOR},
    {PK_PAGE_DOWN, VK_NEXT},
    // Messages carry VK_SHIFT/VK_CONTROL/VK_MENU; polling asks for each side.
    {PK_LSHIFT, VK_LSHIFT}, {PK_RSHIFT, VK_RSHIFT}, {PK_LCTRL, VK_LCONTROL}, {PK_RCTRL, VK_RCONTROL},
    {PK_LALT, VK_LMENU}, {PK_RALT, VK_RMENU},
    {PK_COMMA, VK_OEM_COMMA}, {PK_PERIOD, VK_OEM_PERIOD}, {PK_SLASH, VK_OEM_2}, {PK_SEMICOLON, VK_OEM_1},
    {PK_APOSTROPHE, VK_OEM_7}, {PK_LBRACKET, VK_OEM_4}, {PK_RBRACKET, VK_OEM_6}, {PK_BACKSLASH, VK_OEM_5},
    {PK_GRAVE, VK_OEM_3},
};

// A key message's key: the side of a modifier comes from the scan code's
// extended bit (right Ctrl/Alt) or the scan code itself (right Shift).
int key_of_message(WPARAM vk, LPARAM lparam) {
    // Bit 24 of a key message's lParam is the extended-key flag; bits 16 to 23 hold the scan code.
    const bool extended = (lparam & (1 << 24)) != 0;
    switch (vk) {
    // Any scan code other than the one tested is taken as the left Shift.
    case VK_SHIFT: return ((lparam >> 16) & 0xFF) == 0x36 ? PK_RSHIFT : PK_LSHIFT;
    case VK_CONTROL: return extended ? PK_RCTRL : PK_LCTRL;
    case VK_MENU: return extended ? PK_RALT : PK_LALT;
    default: break;
    }
    for (const key_map& k : kKeys)
        if (static_cast<WPARAM>(k.vk) == vk) return k.key;
    // Keys with no entry reach the front end as PK_NONE, not as their native code.
    return PK_NONE;
}

int vk_of_key(int key) {
    for (const key_map& k : kKeys)
        if (k.key == key) return k.vk;
    // 0 means unmapped; plat_key_down reports such keys as up.
    return 0;
}

// The front end's view of a native message: its type and first parameter.
int plat_type_of(UINT msg, WPARAM wparam, LPARAM lparam, uintptr_t* plat_wparam, intptr_t* plat_lparam) {
    *plat_wparam = wparam;
    *plat_lparam = static_cast<intptr_t>(lparam);
    // Messages not converted below keep their native parameters unchanged.
    switch (msg) {
    case WM_KEYDOWN: *plat_wparam = static_cast<uintptr_t>(key_of_message(wparam, lparam)); return PM_KEYDOWN;
    case WM_KEYUP: *plat_wparam = static_cast<uintptr_t>(key_of_message(wparam, lparam)); return PM_KEYUP;
    case WM_SYSKEYDOWN: *plat_wparam = static_cast<uintptr_t>(key_of_message(wparam, lparam)); return PM_SYSKEYDOWN;
    case WM_SYSKEYUP: *plat_wparam = static_cast<uintptr_t>(key_of_message(wparam, lparam)); return PM_SYSKEYUP;
    case WM_CLOSE: return PM_CLOSE;
    case WM_PAINT: return PM_PAINT;
    case WM_SIZE:   // the inside's new size
        *plat_wparam = LOWORD(lparam);
        *plat_lparam = HIWORD(lparam);
        return PM_SIZE;
    case WM_QUIT: return PM_QUIT;
    case WM_DROPFILES:
        // take_drop runs each time the message is typed (peek and dispatch); the handle is the
        // same both times, so the file is read once. The front end gets the path through
        // platq_set_dropped, and wparam is zeroed.
        take_drop(reinterpret_cast<HDROP>(wparam));
        *plat_wparam = 0;
        return PM_DROPFILE;
    case WM_ACTIVATE:
        *plat_wparam = LOWORD(wparam) != WA_INACTIVE ? 1 : 0;
        return PM_FOCUS;
    default:
        // Posted messages map back to their type: type 5 travels as WM_APP + 5 and comes out as 5.
        // WM_APP itself and anything above WM_APP + PM_OTHER come out as PM_OTHER.
        if (msg > kPostedBase && msg < kPostedBase + PM_OTHER + 1) return static_cast<int>(msg - kPostedBase);
        return PM_OTHER;
    }
}

LRESULT CALLBACK main_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    // WM_NCCREATE arrives inside CreateWindowExA with the record from its last argument; storing
    // it in GWLP_USERDATA lets later messages find it. Messages before it find a zero and go to
    // DefWindowProcA.
    if (msg == WM_NCCREATE) {
        auto* w = static_cast<plat_window*>(reinterpret_cast<CREATESTRUCTA*>(lparam)->lpCreateParams);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
        if (w != nullptr) w->native = hwnd;
    }
    plat_window* w = win32_window_of(hwnd);
    // Also the path for windows whose record plat_window_destroy has detached.
    if (w == nullptr || w->proc == nullptr) return DefWindowProcA(hwnd, msg, wparam, lparam);
    bool handled = false;
    // The handled flag is set but not read here.
    LRESULT r = win32_call_proc(w, hwnd, msg, wparam, lparam, &handled);
    // The front end does not paint its window (frames are blitted); the
    // region is validated so that paint messages stop coming.
    if (msg == WM_PAINT && IsWindow(hwnd)) ValidateRect(hwnd, nullptr);
    return r;
}

// A window the user may resize and maximise.
constexpr DWORD kWindowedStyle = WS_OVERLAPPEDWINDOW;

void register_class() {
    WNDCLASSA wc{};
    // Every window of the class goes through main_proc.
    wc.lpfnWndProc = main_proc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_VELMORA));
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kClassName;
    RegisterClassA(&wc);   // fails harmlessly when the class exists
}
}  // namespace

HINSTANCE win32_instance() { return instance; }

plat_window* win32_window_of(HWND hwnd) {
    if (hwnd == nullptr) return nullptr;
    return reinterpret_cast<plat_window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

HWND win32_hwnd(const plat_window* window) {
    return window != nullptr ? static_cast<HWND>(window->native) : nullptr;
}

// Converts the native message with plat_type_of, then calls the front end's procedure with current
// pointing at the native message, so plat_default_window_proc can forward it.
LRESULT win32_call_proc(plat_window* w, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, bool* handled) {
    uintptr_t plat_wparam = 0;
    intptr_t plat_lparam = 0;
    int type = plat_type_of(msg, wparam, lparam, &plat_wparam, &plat_lparam);
    const native_message here{hwnd, msg, wparam, lparam};
    const native_message* outer = current;
    current = &here;
    // The procedure returns long; it is widened to LRESULT.
    long r = w->proc(w, type, plat_wparam, plat_lparam);
    current = outer;
    *handled = true;
    return r;
}

// plat_catch_end_requests comes first so end requests are seen from the start; timeBeginPeriod(1)
// gives plat_millis 1 ms resolution and is undone in plat_shutdown.
int plat_init() {
    if (started) return 0;
    plat_catch_end_requests();
    instance = GetModuleHandleA(nullptr);
    timeBeginPeriod(1);
    register_class();
    xinput_start();
    started = true;
    return 0;
}

void plat_shutdown() {
    if (!started) return;
    timeEndPeriod(1);
    xinput_stop();
    // Drops the remembered message so translate and dispatch after shutdown act on nothing native.
    have_last = false;
    started = false;
}

const char* plat_backend_name() { return "win32"; }

bool plat_peek_message(plat_msg* out) {
    // A pending end request becomes a quit posted to this thread, delivered through the queue like
    // any other.
    if (plat_end_requested_take()) plat_post_quit(0);
    // Controllers are polled on every peek and reported to the last window created, which may be
    // null.
    xinput_poll(last_created, timeGetTime());
    MSG m;
    for (;;) {
        // Returns false once the queue is empty; thread messages other than WM_QUIT are removed
        // and discarded by the loop.
        if (!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) return false;
        // Thread messages other than quit are not ours: drop them.
        if (m.hwnd != nullptr || m.message == WM_QUIT) break;
    }
    uintptr_t wparam = 0;
    intptr_t lparam = 0;
    out->type = plat_type_of(m.message, m.wParam, m.lParam, &wparam, &lparam);
    out->window = win32_window_of(m.hwnd);
    out->wparam = wparam;
    out->lparam = lparam;
    // Kept so translate and dispatch can act on the exact native message.
    last_msg = m;
    last_plat = *out;
    have_last = true;
    return true;
}

namespace {
// Field comparison lets a caller pass its own copy of the message; a different message with
// identical fields also matches.
bool is_last(const plat_msg* msg) {
    return have_last && msg->window == last_plat.window && msg->type == last_plat.type &&
           msg->wparam == last_plat.wparam && msg->lparam == last_plat.lparam;
}
}  // namespace

// Only the last peeked message is translated; anything else is ignored.
void plat_translate_message(const plat_msg* msg) {
    if (is_last(msg)) TranslateMessage(&last_msg);
}

// The last peeked windowed message goes through DispatchMessageA and main_proc, which re-types it
// and sets current; have_last is cleared, so a second dispatch of the same message calls the
// procedure directly. WM_QUIT and messages not taken by peek also go directly, where
// plat_default_window_proc returns 0.
long plat_dispatch_message(const plat_msg* msg) {
    if (is_last(msg) && last_msg.hwnd != nullptr) {
        have_last = false;
        return static_cast<long>(DispatchMessageA(&last_msg));
    }
    if (msg->window == nullptr || msg->window->proc == nullptr) return 0;
    return msg->window->proc(msg->window, msg->type, msg->wparam, msg->lparam);
}

void plat_post_message(plat_window* window, int type, uintptr_t wparam, intptr_t lparam) {
    HWND hwnd = win32_hwnd(window);
    // Types outside that range, or a window with no native handle, are dropped silently.
    if (hwnd != nullptr && type > PM_QUIT && type <= PM_OTHER)
        PostMessageA(hwnd, kPostedBase + static_cast<UINT>(type), wparam, lparam);
}

// Posts to the calling thread's queue; plat_peek_message keeps WM_QUIT although it has no window.
void plat_post_quit(int exit_code) { PostQuitMessage(exit_code); }

// Ignores its own type and parameters and forwards the native message under way, only if it
// belongs to this window; outside a call it returns 0.
long plat_default_window_proc(plat_window* window, int, uintptr_t, intptr_t) {
    HWND hwnd = win32_hwnd(window);
    if (current == nullptr || hwnd == nullptr || current->hwnd != hwnd) return 0;
    return static_cast<long>(DefWindowProcA(current->hwnd, current->msg, current->wparam, current->lparam));
}

bool plat_key_down(int key) {
    int vk = vk_of_key(key);
    // The high bit of GetAsyncKeyState is set while the key is held.
    return vk != 0 && (GetAsyncKeyState(vk) & 0x8000) != 0;
}

// The headless hooks do nothing on this backend.
void plat_headless_set_key(int, bool) {}
void plat_headless_advance_clock(uint32_t) {}
void plat_headless_set_screen_size(int, int) {}
void plat_headless_drop_file(plat_window*, const char*) {}

// The text goes to stderr first, so it is recorded even while the modal box blocks this thread;
// plat_box_up brackets the box.
void plat_message_box(const char* caption, const char* text) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
    plat_box_up(true);
    MessageBoxA(nullptr, text, caption, MB_OK);
    plat_box_up(false);
}

plat_window* plat_window_create(const char* caption, int width, int height, bool full_screen,
                                plat_window_proc proc) {
    if (!started) return nullptr;
    register_class();
    auto* w = new plat_window;
    w->title = caption;
    w->full_screen = full_screen;
    w->proc = proc;
    DWORD style;
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
    // A full-screen window is a popup at the origin covering the screen size; a windowed one is
    // grown by AdjustWindowRect so the inside is exactly width by height.
    if (full_screen) {
        style = WS_POPUP;   // shown below, once it exists
        x = y = 0;
        plat_screen_size(&width, &height);
    } else {
        // Sizes are the inside's: the frame is added around it.
        style = kWindowedStyle | WS_VISIBLE;
        RECT r{0, 0, width, height};
        AdjustWindowRect(&r, kWindowedStyle, FALSE);
        width = r.right - r.left;
        height = r.bottom - r.top;
    }
    HWND hwnd = CreateWindowExA(0, kClassName, caption, style, x, y, width, height, nullptr, nullptr, instance, w);
    if (hwnd == nullptr) {
        // The record is freed if the window cannot be made, so callers get null and own nothing.
        delete w;
        return nullptr;
    }
    DragAcceptFiles(hwnd, TRUE);   // a cartridge dropped on the window loads
    if (full_screen) {
        ShowWindow(hwnd, SW_SHOW);
        SetForegroundWindow(hwnd);
    }
    // The stored size is the inside as created, which for full screen is the screen.
    RECT r;
    GetClientRect(hwnd, &r);
    w->width = r.right - r.left;
    w->height = r.bottom - r.top;
    last_created = w;
    return w;
}

void plat_window_set_size(plat_window* window, int width, int height) {
    // Full-screen windows, and zero or negative sizes, are left as they are.
    if (window == nullptr || window->full_screen || width <= 0 || height <= 0) return;
    RECT r{0, 0, width, height};
    AdjustWindowRect(&r, kWindowedStyle, FALSE);
    SetWindowPos(win32_hwnd(window), nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Stored even if SetWindowPos fails.
    window->width = width;
    window->height = height;
}

void plat_window_destroy(plat_window* window) {
    if (window == nullptr) return;
    HWND hwnd = win32_hwnd(window);
    win32_forget_icon(window);
    if (hwnd != nullptr) {
        // The record goes first: messages sent while the window dies find nothing.
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        DestroyWindow(hwnd);
    }
    // Keeps translate and dispatch from reaching the freed record, and controllers from being
    // reported to it.
    if (have_last && last_plat.window == window) have_last = false;
    if (last_created == window) last_created = nullptr;
    delete window;
}

void plat_window_set_title(plat_window* window, const char* title) {
    // Compares text, so an unchanged title skips SetWindowTextA.
    if (window->title == title) return;   // the loop sets it every pass
    window->title = title;
    SetWindowTextA(win32_hwnd(window), title);
}

const char* plat_window_title(const plat_window* window) { return window->title.c_str(); }

void plat_window_size(const plat_window* window, int* width, int* height) {
    RECT r;
    // Falls back to the stored size if the client rectangle cannot be read.
    if (GetClientRect(win32_hwnd(window), &r)) {
        *width = r.right - r.left;
        *height = r.bottom - r.top;
    } else {
        *width = window->width;
        *height = window->height;
    }
}

bool plat_window_is_full_screen(const plat_window* window) { return window->full_screen; }

void plat_screen_size(int* width, int* height) {
    *width = GetSystemMetrics(SM_CXSCREEN);
    *height = GetSystemMetrics(SM_CYSCREEN);
    // 640 by 480 is used if the system reports no screen size.
    if (*width <= 0 || *height <= 0) {
        *width = 640;
        *height = 480;
    }
}

// A 32-bit millisecond count that wraps after about 49.7 days; differences taken with unsigned
// subtraction survive the wrap.
uint32_t plat_millis() { return timeGetTime(); }
void plat_sleep(uint32_t ms) { Sleep(ms); }
