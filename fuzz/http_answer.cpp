// HTTP answers, as libcurl hands them to the kernel's download layer: the input is everything a
// server sends on one connection (status line, headers, body). Every transfer is sent to a
// listener of this process on 127.0.0.1 (redirects too, no name resolved), whose thread answers
// each connection with the input, so nothing leaves the machine. The first byte chooses the
// reader: bit 0 the file stream (http_stdio_file), else wininet_download.
#include "support.h"

#include "http_service.h"

#include <orva/http_download.h>
#include <orva/http_stdio_file.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::mutex g_lock;
std::string g_answer;
std::vector<int> g_server_ends; // closed after each input, so the client reads the answer first

void serve(int listener)
{
    for (;;)
    {
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        const std::lock_guard<std::mutex> guard(g_lock);
        // A client that stops reading must not hold the server: what is not taken within a
        // second is left out.
        size_t sent = 0;
        while (sent < g_answer.size())
        {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 1000) <= 0)
                break;
            const ssize_t n = ::send(fd, g_answer.data() + sent, g_answer.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n <= 0)
                break;
            sent += size_t(n);
        }
        ::shutdown(fd, SHUT_WR);
        g_server_ends.push_back(fd);
    }
}

uint16_t start_server()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 64) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
    {
        std::perror("http_answer: loopback listener");
        std::abort();
    }
    std::thread(serve, fd).detach();
    return ntohs(address.sin_port);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = [] {
        ORVA::detail::set_transfer_limits({1 << 20, 5000, 0});
        ORVA::detail::set_loopback_port(start_server());
        return true;
    }();
    (void)ready;
    if (size == 0)
        return 0;
    {
        const std::lock_guard<std::mutex> guard(g_lock);
        g_answer.assign(reinterpret_cast<const char *>(data) + 1, size - 1);
    }
    if ((data[0] & 1) != 0)
    {
        ORVA::http_stdio_file file;
        if (file.open(L"http://fuzz.invalid/data.bin", L"rb"))
        {
            (void)file.file_length();
            char buffer[256];
            while (std::fread(buffer, 1, sizeof buffer, file) == sizeof buffer)
            {
            }
            (void)file.seek(0, SEEK_END);
            (void)file.getpos();
        }
    }
    else
    {
        ORVA::xbuffer buffer;
        uint64_t expiry = 0;
        ORVA::DownloadDetail detail;
        try
        {
            (void)ORVA::wininet_download(nullptr, L"http://fuzz.invalid/data.bin", buffer, &expiry, false, false,
                                         detail);
        }
        catch (const std::bad_alloc &)
        {
            // A body beyond the limit is refused as memory exhausted, by design.
        }
    }
    const std::lock_guard<std::mutex> guard(g_lock);
    for (const int fd : g_server_ends)
        ::close(fd);
    g_server_ends.clear();
    return 0;
}
