// Worker threads and their message queues (see thread_queue.h). Each thread
// record holds a fixed ring of messages guarded by a mutex, with one
// condition for "a message arrived" and one for "the thread went idle".
#include "platform/thread_queue.h"
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
constexpr uint32_t kQueueSize = 4096;   // far more than the tone output ever has in flight

std::atomic<int> live_threads{0};
}  // namespace

struct plat_thread {
    std::mutex lock;
    std::condition_variable arrived;
    std::condition_variable idle;
    std::unique_ptr<plat_thread_msg[]> ring;
    uint32_t head = 0;          // next to take
    uint32_t count = 0;         // queued messages
    uint32_t quit_at = 0;       // messages to take before the quit; valid when quit_posted
    bool quit_posted = false;
    bool waiting = false;       // blocked in plat_thread_get_message with nothing queued
    bool ended = false;         // the thread's function has returned
    pid_t tid = 0;              // kernel id, known once the thread runs
    plat_thread_main fn = nullptr;
    void* arg = nullptr;
    std::thread worker;
};

namespace {
thread_local plat_thread* current_thread = nullptr;

void thread_entry(plat_thread* t) {
    current_thread = t;
    {
        std::lock_guard<std::mutex> hold(t->lock);
        t->tid = static_cast<pid_t>(syscall(SYS_gettid));
    }
    t->idle.notify_all();
    t->fn(t->arg);
    {
        std::lock_guard<std::mutex> hold(t->lock);
        t->ended = true;
        t->waiting = false;
    }
    t->idle.notify_all();
}
}  // namespace

plat_thread* plat_thread_create(plat_thread_main fn, void* arg) {
    if (fn == nullptr) return nullptr;
    auto* t = new plat_thread;
    t->ring = std::make_unique<plat_thread_msg[]>(kQueueSize);
    t->fn = fn;
    t->arg = arg;
    try {
        t->worker = std::thread(thread_entry, t);
    } catch (...) {
        delete t;
        return nullptr;
    }
    live_threads.fetch_add(1);
    return t;
}

bool plat_thread_set_time_critical(plat_thread* t) {
    if (t == nullptr) return false;
    pid_t tid;
    {
        std::unique_lock<std::mutex> hold(t->lock);
        t->idle.wait(hold, [t] { return t->tid != 0; });
        tid = t->tid;
    }
    // A real-time class when the limits allow one to an unprivileged user.
    rlimit rt{};
    if (getrlimit(RLIMIT_RTPRIO, &rt) == 0 && rt.rlim_cur > 0) {
        int top = sched_get_priority_max(SCHED_RR);
        int prio = rt.rlim_cur == RLIM_INFINITY || rt.rlim_cur > static_cast<rlim_t>(top)
                       ? top : static_cast<int>(rt.rlim_cur);
        sched_param p{};
        p.sched_priority = prio;
        if (pthread_setschedparam(t->worker.native_handle(), SCHED_RR, &p) == 0) return true;
    }
    // Otherwise the lowest nice value RLIMIT_NICE lets us take (20 - limit).
    rlimit ni{};
    if (getrlimit(RLIMIT_NICE, &ni) == 0 && ni.rlim_cur > 0) {
        int lowest = ni.rlim_cur == RLIM_INFINITY || ni.rlim_cur >= 40 ? -20 : 20 - static_cast<int>(ni.rlim_cur);
        errno = 0;
        int now = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
        if (errno == 0 && lowest < now) setpriority(PRIO_PROCESS, static_cast<id_t>(tid), lowest);
    }
    return true;
}

bool plat_thread_post(plat_thread* t, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    if (t == nullptr) return false;
    {
        std::lock_guard<std::mutex> hold(t->lock);
        if (t->ended || t->count == kQueueSize) return false;
        t->ring[(t->head + t->count) % kQueueSize] = plat_thread_msg{message, wparam, lparam};
        t->count += 1;
        t->waiting = false;
    }
    t->arrived.notify_one();
    return true;
}

void plat_thread_post_quit(plat_thread* t) {
    if (t == nullptr) return;
    {
        std::lock_guard<std::mutex> hold(t->lock);
        if (!t->quit_posted) {
            t->quit_posted = true;
            t->quit_at = t->count;
        }
        t->waiting = false;
    }
    t->arrived.notify_one();
}

bool plat_thread_get_message(plat_thread_msg* out) {
    plat_thread* t = current_thread;
    if (t == nullptr) return false;
    std::unique_lock<std::mutex> hold(t->lock);
    for (;;) {
        if (t->quit_posted && t->quit_at == 0) return false;
        if (t->count > 0) {
            *out = t->ring[t->head];
            t->head = (t->head + 1) % kQueueSize;
            t->count -= 1;
            if (t->quit_posted) t->quit_at -= 1;
            return true;
        }
        t->waiting = true;
        hold.unlock();
        t->idle.notify_all();
        hold.lock();
        t->arrived.wait(hold, [t] { return t->count > 0 || t->quit_posted; });
        t->waiting = false;
    }
}

bool plat_thread_wait_idle(plat_thread* t, uint32_t timeout_ms) {
    if (t == nullptr) return true;
    std::unique_lock<std::mutex> hold(t->lock);
    return t->idle.wait_for(hold, std::chrono::milliseconds(timeout_ms),
                            [t] { return t->ended || (t->waiting && t->count == 0); });
}

bool plat_thread_has_ended(plat_thread* t) {
    if (t == nullptr) return true;
    std::lock_guard<std::mutex> hold(t->lock);
    return t->ended;
}

void plat_thread_join(plat_thread* t) {
    if (t == nullptr) return;
    if (t->worker.joinable()) t->worker.join();
    live_threads.fetch_sub(1);
    delete t;
}

int plat_thread_live_count() { return live_threads.load(); }
