// The GDB server's socket and main-loop glue (see gdb_link.h).
#include "frontend/gdb_link.h"
#include "frontend/gdb_server.h"
#include "platform/net.h"
#include <cstdio>
#include <string>

namespace {
int listener = -1;
int connection = -1;
bool waiting_for_first = false;   // no debugger has connected yet: hold the first instruction

// Sends everything the server has queued in gdb_output and then empties it; with no connection the
// queue is kept as it is.
void flush_output() {
    std::string& out = gdb_output();
    if (out.empty() || connection < 0) return;
    plat_net_send(connection, reinterpret_cast<const uint8_t*>(out.data()), out.size());
    out.clear();
}

// Ends the session before closing the socket, so the breakpoints and the 68000's hook are gone and
// the machine runs freely from the next frame.
void drop_connection() {
    gdb_session_end();
    plat_net_close(connection);
    connection = -1;
}
}  // namespace

bool gdb_link_open(int port, const char* program) {
    std::string why;
    listener = plat_net_listen(port, false, &why);
    if (listener < 0) {
        std::fprintf(stderr, "%s: --gdb: %s\n", program, why.c_str());
        return false;
    }
    std::fprintf(stderr, "%s: waiting for GDB on 127.0.0.1:%d\n", program, port);
    waiting_for_first = true;
    return true;
}

void gdb_link_close() {
    if (connection >= 0) drop_connection();
    plat_net_close(listener);
    listener = -1;
    waiting_for_first = false;
}

// Accepts a waiting debugger if none is connected, then feeds its packets to the server. Returns
// whether the main loop must keep the machine from running this pass.
bool gdb_link_poll() {
    if (listener < 0) return false;
    if (connection < 0) {
        connection = plat_net_accept(listener);
        if (connection >= 0) {
            waiting_for_first = false;
            gdb_session_start();
        }
    }
    if (connection >= 0) {
        uint8_t bytes[4096];
        // Reads until plat_net_receive reports nothing waiting (0) or a failure (negative). The
        // replies are flushed after each chunk, so acknowledgements and answers leave in the order
        // the packets came.
        for (;;) {
            const long n = plat_net_receive(connection, bytes, sizeof bytes);
            if (n < 0) {
                drop_connection();
                break;
            }
            if (n == 0) break;
            gdb_receive(bytes, static_cast<size_t>(n));
            flush_output();
            // A 'D', 'k' or vKill packet marks the session closing. gdb_receive stops reading at
            // that point, so any later bytes in the chunk are dropped along with the connection.
            if (gdb_session_closing()) {
                drop_connection();
                break;
            }
        }
    }
    // After a detach or a lost connection, both waiting_for_first and gdb_holds_machine are false,
    // so the machine runs on.
    return waiting_for_first || gdb_holds_machine();
}

bool gdb_link_attached() { return waiting_for_first || connection >= 0; }

void gdb_link_wait(int timeout_ms) { plat_net_wait(listener, connection, timeout_ms); }

// gdb_machine_stopped queues the stop reply outside gdb_link_poll, so it is flushed here rather
// than waiting for the debugger's next packet.
void gdb_link_stopped() {
    gdb_machine_stopped();
    flush_output();
}
