// GDB's remote protocol, the target's side, over any byte stream: packets
// framed and checksummed, the commands a debugger of 68000 code uses
// (registers D0-D7, A0-A7, SR, PC; memory through machine_peek/poke;
// breakpoints, single steps, continue, Ctrl-C; write watchpoints on work
// RAM), and the hook that holds the 68000 at breakpoints. Bytes come in
// through gdb_receive and replies collect in gdb_output for the caller to
// send; the socket and the main loop are gdb_link's. Input is untrusted:
// every packet is bounded and checked.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Starts a session (a new connection): no breakpoints, acknowledgements on,
// the machine held. The 68000's hook is installed by each continue or step
// that has something to stop at (a step, a breakpoint or a watchpoint).
void gdb_session_start();
// Ends it (detach, kill, or the connection lost): breakpoints go, the hook
// is removed and the machine runs freely.
void gdb_session_end();
bool gdb_session_active();

// Bytes from the debugger. Replies are appended to gdb_output().
void gdb_receive(const uint8_t* bytes, size_t size);
std::string& gdb_output();

// Whether the debugger holds the machine (stopped, or not yet told to go).
bool gdb_holds_machine();
// The frame came back stopped by the hook: tells the debugger why.
void gdb_machine_stopped();
// True once the debugger has detached or killed: the caller closes the connection.
bool gdb_session_closing();

// Packets longer than this are refused (the size qSupported announces).
inline constexpr size_t kGdbPacketMax = 4096;
