// Worker threads with message queues of their own: create a thread, raise its
// priority, post messages to it, and (inside the thread) wait for the next
// one. Shaped after thread messages: a message is a number and two
// parameters; a quit posted to the thread makes its wait report the end.
// The queue is a fixed ring allocated at creation, so posting never allocates.
#pragma once
#include <cstdint>

struct plat_thread;

struct plat_thread_msg {
    uint32_t message;
    uintptr_t wparam;
    intptr_t lparam;
};

using plat_thread_main = void (*)(void* arg);

// Starts fn(arg) on a new thread whose queue exists before it runs, so
// messages may be posted at once. nullptr when the host refuses a thread.
plat_thread* plat_thread_create(plat_thread_main fn, void* arg);

// Gives the thread the highest scheduling priority the host grants without
// privileges (a real-time class within RLIMIT_RTPRIO, else the lowest nice
// value RLIMIT_NICE allows). False only for a null thread.
bool plat_thread_set_time_critical(plat_thread* thread);

// Appends a message to the thread's queue. False when the queue is full,
// the thread is null or has already ended.
bool plat_thread_post(plat_thread* thread, uint32_t message, uintptr_t wparam, intptr_t lparam);

// Makes the thread's next wait, after the messages already queued, report
// the end of its queue.
void plat_thread_post_quit(plat_thread* thread);

// Called on a thread made by plat_thread_create: waits for the next message.
// False when a quit was taken (or when called on any other thread).
bool plat_thread_get_message(plat_thread_msg* out);

// Waits until the thread has taken every queued message and is waiting for
// more (or has ended). False when timeout_ms passed first.
bool plat_thread_wait_idle(plat_thread* thread, uint32_t timeout_ms);

// True once the thread's function has returned.
bool plat_thread_has_ended(plat_thread* thread);

// Waits for the thread's function to return, then frees the thread.
void plat_thread_join(plat_thread* thread);

// Threads made by plat_thread_create and not joined yet.
int plat_thread_live_count();
