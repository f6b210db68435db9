// A second program on this machine for the link's tests: it floods one
// socket of the link with bytes and then reports how many bytes came back.
//
//   flood_peer connect PORT BYTES   connects to 127.0.0.1:PORT
//   flood_peer listen PORT BYTES    listens on 127.0.0.1:PORT, prints "ready"
//
// After sending it shuts its side down and reads until the link closes the
// connection, then prints "received N". It exits 0 only when every byte was
// sent; an alarm ends it if the link stops reading.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

constexpr unsigned time_limit_seconds = 30;

sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

int connect_to(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = loopback(port);
    if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return -1;
    return fd;
}

int accept_on(int port)
{
    const int server = socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    const sockaddr_in address = loopback(port);
    if (server < 0 || setsockopt(server, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0
        || bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || listen(server, 1) != 0)
        return -1;
    std::puts("ready");
    std::fflush(stdout);
    const int fd = accept(server, nullptr, nullptr);
    close(server);
    return fd;
}

bool send_all(int fd, long long bytes)
{
    static char block[64 * 1024];
    std::memset(block, 'z', sizeof block);
    while (bytes > 0) {
        const auto chunk = static_cast<size_t>(bytes < static_cast<long long>(sizeof block) ? bytes : sizeof block);
        const ssize_t sent = send(fd, block, chunk, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes -= sent;
    }
    return true;
}

long long receive_until_closed(int fd)
{
    long long received = 0;
    char buffer[4096];
    for (;;) {
        const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return received;
        received += got;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    alarm(time_limit_seconds);
    const std::string_view mode = argv[1];
    const int port = std::atoi(argv[2]);
    const long long bytes = std::atoll(argv[3]);

    const int fd = mode == "listen" ? accept_on(port) : connect_to(port);
    if (fd < 0)
        return 3;
    if (!send_all(fd, bytes))
        return 4;
    shutdown(fd, SHUT_WR);
    std::printf("received %lld\n", receive_until_closed(fd));
    close(fd);
    return 0;
}
