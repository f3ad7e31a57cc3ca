// Worker threads on Win32 threads, their queues the system's thread message
// queues: posting is PostThreadMessage, waiting is GetMessage, and a posted
// WM_QUIT ends the wait after the messages queued before it. A critical
// section (allowed in multimedia callbacks, which post here) guards the
// count of messages posted and not yet taken, so that a caller can wait for
// the thread to go idle.
#include "platform/thread_queue.h"
#include <windows.h>
#include <process.h>
#include <atomic>

struct plat_thread {
    CRITICAL_SECTION lock;
    HANDLE handle = nullptr;
    unsigned id = 0;
    HANDLE ready = nullptr;   // set once the thread's queue exists
    HANDLE idle = nullptr;    // auto-reset; set when the thread waits with nothing queued, and at its end
    uint32_t queued = 0;      // posted through plat_thread_post / post_quit, not yet taken
    bool waiting = false;
    bool ended = false;
    bool quit_taken = false;
    plat_thread_main fn = nullptr;
    void* arg = nullptr;
};

namespace {
std::atomic<int> live_threads{0};
thread_local plat_thread* current_thread = nullptr;

struct hold {
    explicit hold(plat_thread* t) : thread(t) { EnterCriticalSection(&thread->lock); }
    ~hold() { LeaveCriticalSection(&thread->lock); }
    plat_thread* thread;
};

unsigned __stdcall thread_entry(void* p) {
    auto* t = static_cast<plat_thread*>(p);
    current_thread = t;
    MSG m;
    PeekMessageA(&m, nullptr, WM_USER, WM_USER, PM_NOREMOVE);   // makes the queue
    SetEvent(t->ready);
    t->fn(t->arg);
    {
        hold held(t);
        t->ended = true;
        t->waiting = false;
    }
    SetEvent(t->idle);
    return 0;
}

bool post(plat_thread* t, UINT message, WPARAM wparam, LPARAM lparam) {
    hold held(t);
    if (t->ended) return false;
    if (!PostThreadMessageA(t->id, message, wparam, lparam)) return false;   // the queue is full
    t->queued += 1;
    t->waiting = false;
    return true;
}
}  // namespace

plat_thread* plat_thread_create(plat_thread_main fn, void* arg) {
    if (fn == nullptr) return nullptr;
    auto* t = new plat_thread;
    InitializeCriticalSection(&t->lock);
    t->fn = fn;
    t->arg = arg;
    t->ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    t->idle = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (t->ready != nullptr && t->idle != nullptr)
        t->handle = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, thread_entry, t, 0, &t->id));
    if (t->handle == nullptr) {
        if (t->ready) CloseHandle(t->ready);
        if (t->idle) CloseHandle(t->idle);
        DeleteCriticalSection(&t->lock);
        delete t;
        return nullptr;
    }
    WaitForSingleObject(t->ready, INFINITE);
    live_threads.fetch_add(1);
    return t;
}

bool plat_thread_set_time_critical(plat_thread* t) {
    if (t == nullptr) return false;
    SetThreadPriority(t->handle, THREAD_PRIORITY_TIME_CRITICAL);
    return true;
}

bool plat_thread_post(plat_thread* t, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    return t != nullptr && post(t, message, wparam, lparam);
}

void plat_thread_post_quit(plat_thread* t) {
    if (t != nullptr) post(t, WM_QUIT, 0, 0);
}

bool plat_thread_get_message(plat_thread_msg* out) {
    plat_thread* t = current_thread;
    if (t == nullptr || t->quit_taken) return false;
    MSG m;
    {
        hold held(t);
        if (t->queued == 0 && !PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) {
            t->waiting = true;
            SetEvent(t->idle);
        }
    }
    BOOL got = GetMessageA(&m, nullptr, 0, 0);
    {
        hold held(t);
        t->waiting = false;
        if (t->queued > 0) t->queued -= 1;
        if (got <= 0) t->quit_taken = true;
    }
    if (got <= 0) return false;
    *out = plat_thread_msg{m.message, m.wParam, static_cast<intptr_t>(m.lParam)};
    return true;
}

bool plat_thread_wait_idle(plat_thread* t, uint32_t timeout_ms) {
    if (t == nullptr) return true;
    const DWORD start = GetTickCount();
    for (;;) {
        {
            hold held(t);
            if (t->ended || (t->waiting && t->queued == 0)) return true;
        }
        DWORD spent = GetTickCount() - start;
        if (spent >= timeout_ms) return false;
        // Short slices: a set event may belong to an earlier idle moment.
        DWORD slice = timeout_ms - spent < 10 ? timeout_ms - spent : 10;
        WaitForSingleObject(t->idle, slice);
    }
}

bool plat_thread_has_ended(plat_thread* t) {
    if (t == nullptr) return true;
    hold held(t);
    return t->ended;
}

void plat_thread_join(plat_thread* t) {
    if (t == nullptr) return;
    WaitForSingleObject(t->handle, INFINITE);
    CloseHandle(t->handle);
    CloseHandle(t->ready);
    CloseHandle(t->idle);
    DeleteCriticalSection(&t->lock);
    delete t;
    live_threads.fetch_sub(1);
}

int plat_thread_live_count() { return live_threads.load(); }
