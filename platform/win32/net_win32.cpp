// The debugger's server is not part of the Windows build: listening fails
// with that reason (see net.h).
#include "platform/net.h"

int plat_net_listen(int, bool, std::string* why) {
    *why = "the GDB server is not available in the Windows build";
    return -1;
}
int plat_net_accept(int) { return -1; }
long plat_net_receive(int, uint8_t*, size_t) { return -1; }
bool plat_net_send(int, const uint8_t*, size_t) { return false; }
void plat_net_wait(int, int, int) {}
void plat_net_close(int) {}
