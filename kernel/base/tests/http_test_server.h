// A small HTTP/1.1 server for the download tests, on 127.0.0.1 only: a route table of status,
// headers, body and delay, one answer per connection, request counts per path. Every loop is
// bounded in time, so a test that goes wrong ends instead of hanging.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ftw.h>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace http_test
{
using steady = std::chrono::steady_clock;

struct route
{
    int status = 200;
    std::vector<std::string> headers; // "Name: value"
    std::string body;
    int delay_ms = 0;       // before the answer
    bool length = true;     // send Content-Length (else the body ends when the connection closes)
    int drip_ms = 0;        // after the headers, one body byte every drip_ms until the client leaves
    std::string raw{};      // when set: the whole answer, then the connection closes (a cut answer)
    int raw_requests = -1;  // how many requests get the raw answer (-1: all); later ones the answer above
};

// A socket bound to 127.0.0.1 on a port the system chose.
inline int bind_loopback(uint16_t &port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) != 0)
    {
        ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

// A loopback port on which nothing listens.
inline uint16_t unused_port()
{
    uint16_t port = 0;
    const int fd = bind_loopback(port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

class server
{
public:
    server()
    {
        m_listener = bind_loopback(m_port);
        if (m_listener < 0 || ::listen(m_listener, 64) != 0)
            return;
        m_thread = std::thread([this] { accept_loop(); });
    }
    ~server()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        std::vector<std::thread> connections;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            connections.swap(m_connections);
        }
        for (std::thread &t : connections)
            t.join();
        if (m_listener >= 0)
            ::close(m_listener);
    }
    server(const server &) = delete;
    server &operator=(const server &) = delete;

    bool ok() const { return m_thread.joinable(); }
    uint16_t port() const { return m_port; }
    std::string url(const std::string &path) const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }
    std::wstring wurl(const std::string &path) const
    {
        const std::string s = url(path);
        return std::wstring(s.begin(), s.end());
    }

    void set(const std::string &path, route r)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_routes[path] = std::move(r);
    }
    int count(const std::string &path)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return static_cast<int>(m_times[path].size());
    }
    std::vector<steady::time_point> times(const std::string &path)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_times[path];
    }
    std::string last_request(const std::string &path)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_requests[path];
    }

private:
    void accept_loop()
    {
        while (!m_stop)
        {
            pollfd p{m_listener, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            std::lock_guard<std::mutex> guard(m_lock);
            m_connections.emplace_back([this, fd] {
                serve(fd);
                ::close(fd);
            });
        }
    }

    // Waits up to ms for the socket to be readable or writable; false once the server stops.
    bool wait(int fd, short events, int ms)
    {
        const auto end = steady::now() + std::chrono::milliseconds(ms);
        while (!m_stop && steady::now() < end)
        {
            pollfd p{fd, events, 0};
            const int r = ::poll(&p, 1, 20);
            if (r > 0)
                return (p.revents & (POLLERR | POLLNVAL)) == 0;
        }
        return false;
    }

    bool send_all(int fd, const std::string &bytes)
    {
        size_t done = 0;
        while (done < bytes.size())
        {
            if (!wait(fd, POLLOUT, 5000))
                return false;
            const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

    void pause(int ms)
    {
        const auto end = steady::now() + std::chrono::milliseconds(ms);
        while (!m_stop && steady::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    void serve(int fd)
    {
        std::string request;
        char chunk[4096];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536)
        {
            if (!wait(fd, POLLIN, 5000))
                return;
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0)
                return;
            request.append(chunk, static_cast<size_t>(n));
        }
        const size_t first = request.find(' ');
        const size_t second = request.find(' ', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            return;
        const std::string path = request.substr(first + 1, second - first - 1);
        route r;
        size_t number = 0;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_times[path].push_back(steady::now());
            number = m_times[path].size();
            m_requests[path] = request;
            const auto it = m_routes.find(path);
            if (it != m_routes.end())
                r = it->second;
            else
                r.status = 404;
        }
        pause(r.delay_ms);
        if (!r.raw.empty() && (r.raw_requests < 0 || number <= static_cast<size_t>(r.raw_requests)))
        {
            send_all(fd, r.raw);
            return;
        }
        std::string answer = "HTTP/1.1 " + std::to_string(r.status) + " Answer\r\n";
        for (const std::string &h : r.headers)
            answer += h + "\r\n";
        if (r.length && r.drip_ms == 0)
            answer += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
        answer += "Connection: close\r\n\r\n";
        if (r.drip_ms == 0)
        {
            send_all(fd, answer + r.body);
            return;
        }
        if (!send_all(fd, answer))
            return;
        for (int i = 0; i < 600 && !m_stop; ++i)
        {
            pause(r.drip_ms);
            if (::send(fd, "x", 1, MSG_NOSIGNAL) != 1)
                return;
        }
    }

    int m_listener = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_lock;
    std::vector<std::thread> m_connections;
    std::map<std::string, route> m_routes;
    std::map<std::string, std::vector<steady::time_point>> m_times;
    std::map<std::string, std::string> m_requests;
};

// openssl s_server on 127.0.0.1 with a self-signed certificate made for the test; not ready when
// the openssl program is missing.
class tls_server
{
public:
    explicit tls_server(const std::string &folder)
    {
        if (std::system("command -v openssl >/dev/null 2>&1") != 0)
            return;
        const std::string key = folder + "/key.pem", cert = folder + "/cert.pem";
        const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost -keyout " +
                                 key + " -out " + cert + " >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0)
            return;
        m_port = unused_port();
        const std::string accept = "127.0.0.1:" + std::to_string(m_port);
        m_pid = ::fork();
        if (m_pid == 0)
        {
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execlp("openssl", "openssl", "s_server", "-quiet", "-www", "-accept", accept.c_str(), "-cert",
                     cert.c_str(), "-key", key.c_str(), static_cast<char *>(nullptr));
            ::_exit(127);
        }
        // Ready once it accepts a connection; at most five seconds.
        for (int i = 0; i < 100 && m_pid > 0; ++i)
        {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(m_port);
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const bool up = ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
            ::close(fd);
            if (up)
            {
                m_ready = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~tls_server()
    {
        if (m_pid > 0)
        {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    bool ready() const { return m_ready; }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(m_port) + "/"; }

private:
    pid_t m_pid = -1;
    uint16_t m_port = 0;
    bool m_ready = false;
};

// A private folder under /tmp, removed with its contents (links removed, never followed).
class temp_dir
{
public:
    temp_dir()
    {
        char pattern[] = "/tmp/orva_http_XXXXXX";
        if (::mkdtemp(pattern))
            m_path = pattern;
    }
    ~temp_dir()
    {
        if (!m_path.empty())
            ::nftw(m_path.c_str(), [](const char *p, const struct stat *, int, FTW *) { return ::remove(p); }, 16,
                   FTW_DEPTH | FTW_PHYS);
    }
    temp_dir(const temp_dir &) = delete;
    temp_dir &operator=(const temp_dir &) = delete;
    const std::string &path() const { return m_path; }

private:
    std::string m_path;
};

// The proxies of the environment would take loopback requests elsewhere.
inline void clear_proxies()
{
    for (const char *name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                             "no_proxy", "NO_PROXY"})
        ::unsetenv(name);
}
} // namespace http_test
