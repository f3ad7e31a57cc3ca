// TCP streams on POSIX sockets (see net.h).
#include "platform/net.h"
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
void make_nonblocking(int fd) {
    // Keeps the other status flags while adding O_NONBLOCK.
    const int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}
}  // namespace

int plat_net_listen(int port, bool any, std::string* why) {
    // The port is checked before any socket is made.
    if (port < 1 || port > 65535) {
        *why = "the port must be from 1 to 65535";
        return -1;
    }
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *why = std::string("no socket: ") + std::strerror(errno);
        return -1;
    }
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);   // a restart need not wait for TIME_WAIT
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    // Loopback only unless any is set, which listens on every address.
    addr.sin_addr.s_addr = htonl(any ? INADDR_ANY : INADDR_LOOPBACK);
    // A backlog of 1 holds one waiting connection.
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 1) != 0) {
        // errno is saved because close may change it.
        const int e = errno;
        close(fd);
        *why = e == EADDRINUSE ? "port " + std::to_string(port) + " is in use"
                               : "cannot listen on port " + std::to_string(port) + ": " + std::strerror(e);
        return -1;
    }
    // A non-blocking listener lets plat_net_accept return -1 at once when nobody is waiting.
    make_nonblocking(fd);
    return fd;
}

int plat_net_accept(int listener) {
    if (listener < 0) return -1;
    // Every failure, including nothing waiting, answers -1.
    const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return -1;
    make_nonblocking(fd);
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);   // replies are small and awaited
    return fd;
}

long plat_net_receive(int socket, uint8_t* bytes, size_t size) {
    const ssize_t n = recv(socket, bytes, size, 0);
    // A result of 0 from recv means the peer closed in order, so it falls through to -1.
    if (n > 0) return static_cast<long>(n);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return 0;
    return -1;
}

bool plat_net_send(int socket, const uint8_t* bytes, size_t size) {
    while (size > 0) {
        // MSG_NOSIGNAL makes a closed peer give an error instead of raising SIGPIPE.
        const ssize_t n = send(socket, bytes, size, MSG_NOSIGNAL);
        if (n > 0) {
            bytes += n;
            size -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            pollfd p{socket, POLLOUT, 0};
            // Waits up to 1 second for room and then tries again. A timeout just loops, so the
            // call keeps waiting while the socket stays full.
            if (poll(&p, 1, 1000) < 0 && errno != EINTR) return false;
            continue;
        }
        return false;
    }
    return true;
}

void plat_net_wait(int a, int b, int timeout_ms) {
    pollfd p[2];
    nfds_t n = 0;
    // With both handles -1, n is 0 and poll only sleeps for timeout_ms.
    if (a >= 0) p[n++] = pollfd{a, POLLIN, 0};
    if (b >= 0) p[n++] = pollfd{b, POLLIN, 0};
    poll(p, n, timeout_ms);
}

void plat_net_close(int socket) {
    if (socket >= 0) close(socket);
}
