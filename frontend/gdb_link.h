// --gdb PORT: the GDB server's socket and its place in the main loop. The
// listener is opened before start-up; the machine is held from the first
// instruction until a debugger connects and lets it go, and again whenever
// the debugger stops it. The loop keeps handling the window's messages
// while the machine is held.
#pragma once
#include "machine/machine.h"

// Listens on 127.0.0.1:port. False after printing why (a port in use).
bool gdb_link_open(int port, const char* program);
void gdb_link_close();
// Accepts a connection, reads and answers the debugger's packets. True
// while the machine must not run (no debugger yet, or it holds the machine).
bool gdb_link_poll();
// A debugger is connected (or awaited before the first instruction).
bool gdb_link_attached();
// Sleeps until the debugger sends something, at most timeout_ms.
void gdb_link_wait(int timeout_ms);
// A frame came back stopped by a breakpoint, a step or a watchpoint.
void gdb_link_stopped();
