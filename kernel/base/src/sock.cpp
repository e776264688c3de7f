// The socket layer on BSD sockets. Waits use poll, whose sets have no limit on descriptor
// numbers; sends pass MSG_NOSIGNAL, since a peer that has closed would otherwise end the process.
#include <orva/sock.h>

#include <platform/text_format.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace ORVA
{
static_assert(int{sock::sock_stream} == int{SOCK_STREAM} && int{sock::sock_dgram} == int{SOCK_DGRAM} &&
              int{sock::sock_raw} == int{SOCK_RAW} && int{sock::sock_rdm} == int{SOCK_RDM} &&
              int{sock::sock_seqpacket} == int{SOCK_SEQPACKET});
static_assert(sock::so_debug == SO_DEBUG && sock::so_reuseaddr == SO_REUSEADDR && sock::so_type == SO_TYPE &&
              sock::so_error == SO_ERROR && sock::so_dontroute == SO_DONTROUTE && sock::so_broadcast == SO_BROADCAST &&
              sock::so_sndbuf == SO_SNDBUF && sock::so_rcvbuf == SO_RCVBUF && sock::so_keepalive == SO_KEEPALIVE &&
              sock::so_oobinline == SO_OOBINLINE && sock::so_linger == SO_LINGER && sock::so_rcvlowat == SO_RCVLOWAT &&
              sock::so_sndlowat == SO_SNDLOWAT && sock::so_rcvtimeo == SO_RCVTIMEO && sock::so_sndtimeo == SO_SNDTIMEO);
static_assert(sizeof(sock::linger_record) == sizeof(::linger));

namespace
{
constexpr size_t kMessageLimit = 4096;

[[noreturn]] void raise(const char *operation, int error)
{
    throw sock_exception(operation, error);
}

[[noreturn]] void raise_errno(const char *operation)
{
    raise(operation, errno);
}

// The system's text of an error: getaddrinfo's for its negative codes, errno's otherwise; null
// when there is none.
const char *system_text(int error)
{
    if (error < 0)
    {
        const char *text = gai_strerror(error);
        return text && std::strcmp(text, "Unknown error") != 0 ? text : nullptr;
    }
    return strerrordesc_np(error);
}

sock::stimeval from_ms(int milliseconds)
{
    if (milliseconds < 0)
        milliseconds = 0;
    return {milliseconds / 1000, (milliseconds % 1000) * 1000};
}

bool would_block(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

const sockaddr_in *inet(const ::sockaddr *a)
{
    return reinterpret_cast<const sockaddr_in *>(a);
}
} // namespace

// ---- sock_exception ----

sock_exception::sock_exception(const sock_exception &other)
    : std::exception(other), m_error(other.m_error), m_operation(other.m_operation), m_message(other.m_message)
{
}

sock_exception &sock_exception::operator=(const sock_exception &other)
{
    m_error = other.m_error;
    m_operation = other.m_operation;
    m_message = other.m_message;
    return *this;
}

sock_exception::~sock_exception() = default;

const char *sock_exception::what() const noexcept
{
    if (m_message.IsEmpty())
    {
        try
        {
            char text[kMessageLimit];
            sock::get_message(m_operation, m_error, text, sizeof text);
            m_message = text;
        }
        catch (...)
        {
            return "sock_exception";
        }
    }
    return m_message.GetString();
}

char *sock::get_message(const char *operation, int error, char *buffer, size_t size)
{
    if (buffer == nullptr || size == 0)
        return nullptr;
    buffer[0] = 0;
    size_t used = 0;
    if (operation != nullptr)
    {
        const int n = platform::format_text(buffer, size, "%s: ", operation);
        used = n < 0 ? 0 : static_cast<size_t>(n) < size ? static_cast<size_t>(n) : size - 1;
    }
    if (const char *text = system_text(error))
        platform::format_text(buffer + used, size - used, "%s", text);
    else
        platform::format_text(buffer + used, size - used, "error %d", error);
    buffer[size - 1] = 0;
    return buffer;
}

// ---- sock ----

sock::sock()
{
    init_winsock();
}

sock::sock(handle_type handle)
{
    init_winsock();
    attach(handle);
}

sock::~sock()
{
    if (m_handle != invalid_handle)
    {
        try
        {
            if (m_block != nullptr && m_out_pos > m_out_start)
                sflush();
        }
        catch (const sock_exception &)
        {
            // The socket closes anyway.
        }
        ::close(m_handle);
        m_handle = invalid_handle;
    }
    free_block();
    term_winsock();
}

// The socket library needs no start or stop here.
void sock::init_winsock() {}
void sock::term_winsock() {}

void sock::free_block() noexcept
{
    std::free(m_block);
    m_block = nullptr;
    m_in_pos = nullptr;
    m_in_count = 0;
    m_out_start = nullptr;
    m_out_pos = nullptr;
    m_out_room = 0;
}

void sock::create(int family, int type, int protocol)
{
    const int handle = ::socket(family, type | SOCK_CLOEXEC, protocol);
    if (handle < 0)
        raise_errno("socket");
    attach(handle);
}

void sock::attach(handle_type handle)
{
    if (m_handle != invalid_handle)
        ::close(m_handle);
    free_block();
    m_handle = handle;
    if (handle == invalid_handle)
        return;
    const int flags = ::fcntl(handle, F_GETFL);
    if (flags < 0 || ::fcntl(handle, F_SETFL, flags | O_NONBLOCK) < 0)
        raise_errno("ioctl");
    m_block = static_cast<char *>(std::malloc(2 * stream_area_size));
    if (m_block == nullptr)
        raise("initsock", ENOMEM);
    m_in_pos = m_block;
    m_in_count = 0;
    m_in_size = stream_area_size;
    m_out_start = m_block + stream_area_size;
    m_out_pos = m_out_start;
    m_out_room = stream_area_size;
    m_out_size = stream_area_size;
}

void sock::close(bool abort)
{
    if (m_handle == invalid_handle)
        return;
    if (!abort && m_block != nullptr && m_out_pos > m_out_start)
    {
        try
        {
            sflush();
        }
        catch (const sock_exception &)
        {
            ::close(m_handle);
            m_handle = invalid_handle;
            free_block();
            throw;
        }
    }
    const int handle = m_handle;
    m_handle = invalid_handle;
    free_block();
    if (::close(handle) != 0 && !abort)
        raise_errno("closesocket");
}

bool sock::wait_for(short events, const stimeval *timeout, error_wait mode)
{
    if (m_handle == invalid_handle)
        raise("select", ENOTSOCK);
    long long ms = -1;
    if (timeout != nullptr)
    {
        ms = static_cast<long long>(timeout->tv_sec) * 1000 + timeout->tv_usec / 1000;
        if (ms < 0)
            ms = 0;
        if (ms > INT_MAX)
            ms = INT_MAX;
    }
    pollfd fd{m_handle, events, 0};
    int rc;
    do
        rc = ::poll(&fd, 1, static_cast<int>(ms));
    while (rc < 0 && errno == EINTR);
    if (rc < 0)
        raise_errno("select");
    if (rc == 0)
        return false;
    if (fd.revents & POLLNVAL)
        raise("select", ENOTSOCK);
    if (fd.revents & POLLERR)
    {
        // An error condition on the socket (a refused connection, a reset) is the exception
        // condition of the wait, unless the caller's own call is to report it.
        if (mode == error_wait::raise)
            raise("select", ECONNRESET);
        return true;
    }
    // A hang-up leaves the end of input to read.
    return (fd.revents & (events | POLLHUP)) != 0;
}

// A reset connection counts as readable when the end of input is no error: the receive then
// reports what happened.
bool sock::is_readable(const stimeval *timeout)
{
    return wait_for(POLLIN, timeout, m_eof_error ? error_wait::raise : error_wait::ready);
}

bool sock::is_writable(const stimeval *timeout)
{
    return wait_for(POLLOUT, timeout, error_wait::raise);
}

void sock::connect(const saddr &address, int timeout_ms)
{
    if (::connect(m_handle, address.addr(), static_cast<socklen_t>(address.length())) == 0)
        return;
    if (errno != EINPROGRESS && errno != EAGAIN && errno != EINTR)
        raise_errno("connect");
    const stimeval tv = from_ms(timeout_ms);
    if (!is_writable(&tv))
        raise("connect", ETIMEDOUT);
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(m_handle, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error != 0)
        raise("connect", error);
}

void sock::bind(const saddr &address)
{
    if (::bind(m_handle, address.addr(), static_cast<socklen_t>(address.length())) != 0)
        raise_errno("bind");
}

void sock::listen(int backlog)
{
    if (::listen(m_handle, backlog) != 0)
        raise_errno("listen");
}

sock::handle_type sock::accept(int timeout_ms, saddr *address)
{
    const stimeval tv = from_ms(timeout_ms);
    if (!is_readable(&tv))
        raise("accept", ETIMEDOUT);
    socklen_t length = address ? static_cast<socklen_t>(address->length()) : 0;
    const int handle = ::accept4(m_handle, address ? address->addr() : nullptr, address ? &length : nullptr,
                                 SOCK_CLOEXEC);
    if (handle < 0)
        raise_errno("accept");
    return handle;
}

sock::handle_type sock::accept(saddr &address, int timeout_ms)
{
    return accept(timeout_ms, &address);
}

int sock::send(const void *data, int size, int flags, const saddr *to)
{
    const auto *p = static_cast<const char *>(data);
    int sent = 0;
    while (sent < size)
    {
        // A broken connection is reported by the send itself, as EPIPE or ECONNRESET.
        const stimeval tv = from_ms(m_send_timeout);
        if (!wait_for(POLLOUT, &tv, error_wait::ready))
            raise("send", ETIMEDOUT);
        const ssize_t n = ::sendto(m_handle, p + sent, static_cast<size_t>(size - sent), flags | MSG_NOSIGNAL,
                                   to ? to->addr() : nullptr, to ? static_cast<socklen_t>(to->length()) : 0);
        if (n < 0)
        {
            if (would_block(errno))
                continue;
            raise_errno("send");
        }
        if (n == 0)
            raise("send", ECONNRESET);
        sent += static_cast<int>(n);
    }
    return sent;
}

int sock::send(const saddr &to, const void *data, int size, int flags)
{
    return send(data, size, flags, &to);
}

int sock::recv(void *buffer, int size, int flags, saddr *from)
{
    for (;;)
    {
        const stimeval tv = from_ms(m_recv_timeout);
        if (!wait_for(POLLIN, &tv, error_wait::ready))
            raise("recv", ETIMEDOUT);
        socklen_t length = from ? static_cast<socklen_t>(from->length()) : 0;
        const ssize_t n = ::recvfrom(m_handle, buffer, size > 0 ? static_cast<size_t>(size) : 0, flags,
                                     from ? from->addr() : nullptr, from ? &length : nullptr);
        if (n < 0)
        {
            if (would_block(errno))
                continue;
            raise_errno("recv");
        }
        if (n == 0 && size > 0 && m_eof_error)
            raise("recv", ECONNRESET);
        return static_cast<int>(n);
    }
}

int sock::recv(saddr &from, void *buffer, int size, int flags)
{
    return recv(buffer, size, flags, &from);
}

// ---- options ----

void sock::getopt(int level, int option, void *buffer, int *length) const
{
    socklen_t n = length ? static_cast<socklen_t>(*length) : 0;
    if (::getsockopt(m_handle, level, option, buffer, &n) != 0)
        raise_errno("getsockopt");
    if (length)
        *length = static_cast<int>(n);
}

void sock::setopt(int level, int option, const void *buffer, int length)
{
    if (::setsockopt(m_handle, level, option, buffer, static_cast<socklen_t>(length)) != 0)
        raise_errno("setsockopt");
}

int sock::getopt(int level, int option) const
{
    int value = 0;
    int length = sizeof value;
    getopt(level, option, &value, &length);
    return value;
}

void sock::setopt(int level, int option, int value)
{
    setopt(level, option, &value, sizeof value);
}

bool sock::get_flag(int option) const
{
    return getopt(SOL_SOCKET, option) != 0;
}

void sock::set_flag(int option, bool on)
{
    setopt(SOL_SOCKET, option, on ? 1 : 0);
}

bool sock::get_broadcast() const { return get_flag(SO_BROADCAST); }
void sock::set_broadcast(bool on) { set_flag(SO_BROADCAST, on); }
bool sock::get_debug() const { return get_flag(SO_DEBUG); }
void sock::set_debug(bool on) { set_flag(SO_DEBUG, on); }
bool sock::get_dontroute() const { return get_flag(SO_DONTROUTE); }
void sock::set_dontroute(bool on) { set_flag(SO_DONTROUTE, on); }
bool sock::get_keepalive() const { return get_flag(SO_KEEPALIVE); }
void sock::set_keepalive(bool on) { set_flag(SO_KEEPALIVE, on); }
bool sock::get_oobinline() const { return get_flag(SO_OOBINLINE); }
void sock::set_oobinline(bool on) { set_flag(SO_OOBINLINE, on); }
bool sock::get_reuseaddr() const { return get_flag(SO_REUSEADDR); }
void sock::set_reuseaddr(bool on) { set_flag(SO_REUSEADDR, on); }
int sock::get_rcvbuf() const { return getopt(SOL_SOCKET, SO_RCVBUF); }
void sock::set_rcvbuf(int bytes) { setopt(SOL_SOCKET, SO_RCVBUF, bytes); }
int sock::get_sndbuf() const { return getopt(SOL_SOCKET, SO_SNDBUF); }
void sock::set_sndbuf(int bytes) { setopt(SOL_SOCKET, SO_SNDBUF, bytes); }

sock::linger_record sock::get_linger() const
{
    linger_record value{};
    int length = sizeof value;
    getopt(SOL_SOCKET, SO_LINGER, &value, &length);
    return value;
}

void sock::set_linger(const linger_record &value)
{
    setopt(SOL_SOCKET, SO_LINGER, &value, sizeof value);
}

// Linux has no "don't linger" option: it is the linger record's on flag, negated.
bool sock::get_dontlinger() const
{
    return get_linger().l_onoff == 0;
}

void sock::set_dontlinger(bool on)
{
    linger_record value = get_linger();
    value.l_onoff = on ? 0 : 1;
    set_linger(value);
}

void sock::ioctl(unsigned long command, void *argument)
{
    if (::ioctl(m_handle, command, argument) < 0)
        raise_errno("ioctl");
}

void sock::peeraddr(saddr &address) const
{
    socklen_t length = static_cast<socklen_t>(address.length());
    if (::getpeername(m_handle, address.addr(), &length) != 0)
        raise_errno("getpeername");
}

void sock::localaddr(saddr &address) const
{
    socklen_t length = static_cast<socklen_t>(address.length());
    if (::getsockname(m_handle, address.addr(), &length) != 0)
        raise_errno("getsockname");
}

// ---- the buffered stream ----

void sock::sputc(int byte)
{
    if (m_out_room <= 0)
        sflush();
    *m_out_pos++ = static_cast<char>(byte);
    --m_out_room;
}

void sock::sputs(const char *text)
{
    if (text != nullptr)
        swrite(text, std::strlen(text));
}

void sock::swrite(const void *data, size_t size)
{
    const auto *p = static_cast<const char *>(data);
    for (size_t i = 0; i < size; ++i)
        sputc(static_cast<unsigned char>(p[i]));
}

void sock::sflush()
{
    if (m_block == nullptr)
        raise("sflush", ENOTSOCK);
    const int pending = static_cast<int>(m_out_pos - m_out_start);
    // The area counts as empty before the send, so that a failed send is not sent again.
    m_out_pos = m_out_start;
    m_out_room = m_out_size;
    if (pending > 0)
        send(m_out_start, pending, 0);
}

int sock::sgetc()
{
    if (m_in_count <= 0)
    {
        if (m_block == nullptr)
            raise("srefill", ENOTSOCK);
        const int n = recv(m_block, m_in_size, 0);
        if (n <= 0)
            return -1;
        m_in_pos = m_block;
        m_in_count = n;
    }
    --m_in_count;
    return static_cast<unsigned char>(*m_in_pos++);
}

size_t sock::sread(void *buffer, size_t size)
{
    auto *p = static_cast<unsigned char *>(buffer);
    size_t n = 0;
    while (n < size)
    {
        const int c = sgetc();
        if (c < 0)
            break;
        p[n++] = static_cast<unsigned char>(c);
    }
    return n;
}

int sock::sgets(char *buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    int n = 0;
    while (n < size - 1)
    {
        const int c = sgetc();
        if (c < 0)
            break;
        buffer[n++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    buffer[n] = 0;
    return n;
}

bool sock::sungetc(int byte)
{
    if (byte < 0 || m_block == nullptr || m_in_pos <= m_block)
        return false;
    *--m_in_pos = static_cast<char>(byte);
    ++m_in_count;
    return true;
}

// ---- sockinet ----

void sockinet::create(int type, int protocol)
{
    sock::create(AF_INET, type, protocol);
}

bool sockinet::get_tcpnodelay() const
{
    return getopt(IPPROTO_TCP, TCP_NODELAY) != 0;
}

void sockinet::set_tcpnodelay(bool on)
{
    setopt(IPPROTO_TCP, TCP_NODELAY, on ? 1 : 0);
}

CStringA sockinet::ntoa(uint32_t address)
{
    in_addr a{};
    a.s_addr = address;
    char text[INET_ADDRSTRLEN];
    if (::inet_ntop(AF_INET, &a, text, sizeof text) == nullptr)
        raise_errno("inet_ntoa");
    return CStringA(text);
}

// ---- sockinet::saddr ----

static_assert(sizeof(sockaddr_in) == 16);

sockinet::saddr::saddr() : m_addr{}
{
    m_addr.family = AF_INET;
}

sockinet::saddr::saddr(uint32_t address, int port) : saddr()
{
    set_addr(address);
    set_port(port);
}

sockinet::saddr::saddr(uint32_t address, const char *service, const char *protocol) : saddr()
{
    set_addr(address);
    set_port(service, protocol);
}

sockinet::saddr::saddr(const char *host, int port) : saddr()
{
    set_addr(host);
    set_port(port);
}

sockinet::saddr::saddr(const char *host, const char *service, const char *protocol) : saddr()
{
    set_addr(host);
    set_port(service, protocol);
}

::sockaddr *sockinet::saddr::addr()
{
    return reinterpret_cast<::sockaddr *>(&m_addr);
}

const ::sockaddr *sockinet::saddr::addr() const
{
    return reinterpret_cast<const ::sockaddr *>(&m_addr);
}

void sockinet::saddr::set_addr(uint32_t address)
{
    m_addr.address = htonl(address);
}

void sockinet::saddr::set_addr(const char *host)
{
    in_addr a{};
    if (host != nullptr && ::inet_pton(AF_INET, host, &a) == 1)
    {
        m_addr.address = a.s_addr;
        return;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo *found = nullptr;
    const int rc = ::getaddrinfo(host, nullptr, &hints, &found);
    if (rc != 0 || found == nullptr)
    {
        if (found)
            ::freeaddrinfo(found);
        raise("gethostbyname", rc != 0 ? rc : EAI_NONAME);
    }
    m_addr.family = static_cast<uint16_t>(found->ai_family);
    m_addr.address = inet(found->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(found);
}

void sockinet::saddr::set_port(int port)
{
    m_addr.port = htons(static_cast<uint16_t>(port));
}

void sockinet::saddr::set_port(const char *service, const char *protocol)
{
    const int number = service ? std::atoi(service) : 0;
    if (number != 0)
    {
        set_port(number);
        return;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_flags = AI_PASSIVE;
    if (protocol != nullptr && std::strcmp(protocol, "udp") == 0)
        hints.ai_socktype = SOCK_DGRAM;
    else if (protocol != nullptr && std::strcmp(protocol, "tcp") == 0)
        hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const int rc = service ? ::getaddrinfo(nullptr, service, &hints, &found) : EAI_NONAME;
    if (rc != 0 || found == nullptr)
    {
        if (found)
            ::freeaddrinfo(found);
        raise("getservbyname", rc != 0 ? rc : EAI_SERVICE);
    }
    m_addr.port = inet(found->ai_addr)->sin_port;
    ::freeaddrinfo(found);
}

int sockinet::saddr::port() const noexcept
{
    return ntohs(m_addr.port);
}

uint32_t sockinet::saddr::address() const noexcept
{
    return ntohl(m_addr.address);
}

CStringA sockinet::saddr::addrstr() const
{
    return ntoa(m_addr.address);
}

const char *sockinet::saddr::hostname() const
{
    if (m_addr.address == 0 || m_addr.address == 0xFFFFFFFFu)
        return nullptr;
    thread_local char name[NI_MAXHOST];
    if (::getnameinfo(addr(), static_cast<socklen_t>(length()), name, sizeof name, nullptr, 0, NI_NAMEREQD) != 0)
        return nullptr;
    return name;
}
} // namespace ORVA
