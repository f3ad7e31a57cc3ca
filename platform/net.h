// TCP streams for the debugger's server: one listening socket, bound to the
// loopback address unless asked otherwise, and the connections it accepts.
// Everything here is non-blocking except plat_net_wait, which sleeps until
// one of the sockets has something (or the timeout passes). Handles are
// plain ints; -1 is none.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Listens on port (1-65535) of 127.0.0.1, or of every address when any is
// set. Returns the handle, or -1 with why set ("port 2345 is in use", ...).
int plat_net_listen(int port, bool any, std::string* why);
// A waiting connection, or -1 when there is none.
int plat_net_accept(int listener);
// Reads what has arrived, at most size bytes: the count, 0 when nothing is
// waiting, -1 when the peer has closed or the connection failed.
long plat_net_receive(int socket, uint8_t* bytes, size_t size);
// Sends all of it (waiting for room as needed); false when the connection failed.
bool plat_net_send(int socket, const uint8_t* bytes, size_t size);
// Sleeps until one of the two sockets (either may be -1) is readable, or
// timeout_ms passes.
void plat_net_wait(int a, int b, int timeout_ms);
void plat_net_close(int socket);
