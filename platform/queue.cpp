// The main thread's message queue, shared by every backend (sdl, headless, win32).
#include "platform/internal.h"
#include <deque>
#include <mutex>

namespace {
std::mutex queue_lock;        // posts may come from other threads
std::deque<plat_msg> queue;   // allocated on first use, not at start-up
}

void platq_push(const plat_msg& msg) {
    std::lock_guard<std::mutex> hold(queue_lock);
    queue.push_back(msg);
}

bool platq_pop(plat_msg* out) {
    if (plat_end_requested_take()) plat_post_quit(0);
    std::lock_guard<std::mutex> hold(queue_lock);
    if (queue.empty()) return false;
    *out = queue.front();
    queue.pop_front();
    return true;
}

void platq_clear() {
    std::lock_guard<std::mutex> hold(queue_lock);
    queue.clear();
}

void platq_forget_window(const plat_window* window) {
    std::lock_guard<std::mutex> hold(queue_lock);
    std::erase_if(queue, [window](const plat_msg& m) { return m.window == window; });
}

void plat_post_message(plat_window* window, int type, uintptr_t wparam, intptr_t lparam) {
    platq_push(plat_msg{window, type, wparam, lparam});
}

void plat_post_quit(int exit_code) {
    platq_push(plat_msg{nullptr, PM_QUIT, static_cast<uintptr_t>(exit_code), 0});
}

void plat_translate_message(const plat_msg*) {
    // Key messages already carry their meaning; there are no character messages.
}

long plat_dispatch_message(const plat_msg* msg) {
    if (msg->window == nullptr || msg->window->proc == nullptr) return 0;
    return msg->window->proc(msg->window, msg->type, msg->wparam, msg->lparam);
}

long plat_default_window_proc(plat_window*, int, uintptr_t, intptr_t) { return 0; }

const char* plat_window_title(const plat_window* window) { return window->title.c_str(); }

void plat_window_size(const plat_window* window, int* width, int* height) {
    *width = window->width;
    *height = window->height;
}

bool plat_window_is_full_screen(const plat_window* window) { return window->full_screen; }
