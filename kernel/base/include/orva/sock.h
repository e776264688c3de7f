// The socket layer: sock wraps one socket in non-blocking mode, waits for readiness with
// time-outs instead of blocking, and adds a small buffered byte stream for line- and
// character-oriented protocols; sockinet is its IPv4 form, and sockinet::saddr an IPv4 address with
// host-name and service lookup.
//
// Every failure raises sock_exception with the name of the failing call and the error: the errno,
// or for a failed name or service lookup the (negative) getaddrinfo code. The layer's own codes
// are ENOTSOCK (no stream block, or a socket gone during a wait), ECONNRESET (an error condition
// on the socket, a send of 0 bytes, an end of file taken as an error), ETIMEDOUT (an expired wait)
// and ENOMEM (no stream block). Sends never raise SIGPIPE. An object is used by one thread at a
// time; nothing is logged.
#pragma once

#include <orva/string_type.h>

#include <cstddef>
#include <cstdint>
#include <exception>

struct sockaddr;

namespace ORVA
{
class sock_exception : public std::exception
{
public:
    // operation: the constant name of the failing call (not owned; may be null).
    sock_exception(const char *operation, int error) noexcept : m_error(error), m_operation(operation) {}
    sock_exception(const sock_exception &other);
    sock_exception &operator=(const sock_exception &other);
    ~sock_exception() override;

    // "<operation>: " and the system's text of the error, or "error <n>" when it has none; built
    // on the first call (at most 4,095 characters) and kept.
    const char *what() const noexcept override;
    const char *ope() const noexcept { return m_operation; }
    int error() const noexcept { return m_error; }

private:
    int m_error;
    const char *m_operation;
    mutable CStringA m_message;
};

class sock
{
public:
    using handle_type = int;
    static constexpr handle_type invalid_handle = -1;

    // A socket address of any family.
    class saddr
    {
    public:
        virtual ::sockaddr *addr() = 0;
        virtual const ::sockaddr *addr() const = 0;
        virtual int length() const = 0;

    protected:
        ~saddr() = default;
    };

    // A time-out as the wait takes it.
    struct stimeval
    {
        int32_t tv_sec;
        int32_t tv_usec;
    };

    // The linger option's record.
    struct linger_record
    {
        int l_onoff;
        int l_linger;
    };

    // Socket types and socket-level option names, with Linux's values.
    enum sock_type
    {
        sock_stream = 1,
        sock_dgram = 2,
        sock_raw = 3,
        sock_rdm = 4,
        sock_seqpacket = 5,
    };
    enum optname
    {
        so_debug = 1,
        so_reuseaddr = 2,
        so_type = 3,
        so_error = 4,
        so_dontroute = 5,
        so_broadcast = 6,
        so_sndbuf = 7,
        so_rcvbuf = 8,
        so_keepalive = 9,
        so_oobinline = 10,
        so_linger = 13,
        so_rcvlowat = 18,
        so_sndlowat = 19,
        so_rcvtimeo = 20,
        so_sndtimeo = 21,
    };

    static constexpr int stream_area_size = 4096;

    sock();
    explicit sock(handle_type handle);
    sock(const sock &) = delete;
    sock &operator=(const sock &) = delete;
    // Sends the pending output (a failure is ignored) and closes the socket.
    virtual ~sock();

    // The same text as sock_exception::what into buffer (size bytes, always terminated); null when
    // buffer or size is missing.
    static char *get_message(const char *operation, int error, char *buffer, size_t size);

    void create(int family, int type, int protocol);
    // Closes any socket held, then takes handle, switches it to non-blocking mode and gives it an
    // empty stream block.
    void attach(handle_type handle);
    // Without abort the pending output is sent first; a failing send still closes the socket and
    // then raises. A failing close raises "closesocket" unless abort is set.
    void close(bool abort = false);
    handle_type handle() const noexcept { return m_handle; }
    explicit operator bool() const noexcept { return m_handle != invalid_handle; }

    // Readiness of this socket within the time-out (null: no limit); false when it expires. An
    // error condition on the socket raises "select" with ECONNRESET, except that it counts as
    // readable when the end of input is no error.
    bool is_readable(const stimeval *timeout);
    bool is_writable(const stimeval *timeout);

    void connect(const saddr &address, int timeout_ms);
    void bind(const saddr &address);
    void listen(int backlog);
    // The accepted socket's handle; the peer's address in address when given.
    handle_type accept(int timeout_ms, saddr *address = nullptr);
    handle_type accept(saddr &address, int timeout_ms);

    // Sends every byte, waiting up to the send time-out before each piece; returns size.
    int send(const void *data, int size, int flags = 0, const saddr *to = nullptr);
    int send(const saddr &to, const void *data, int size, int flags = 0);
    // One receive after waiting up to the receive time-out; 0 when the peer has closed and end of
    // file is no error.
    int recv(void *buffer, int size, int flags = 0, saddr *from = nullptr);
    int recv(saddr &from, void *buffer, int size, int flags = 0);

    bool get_broadcast() const;
    void set_broadcast(bool on);
    bool get_debug() const;
    void set_debug(bool on);
    bool get_dontlinger() const;
    void set_dontlinger(bool on);
    bool get_dontroute() const;
    void set_dontroute(bool on);
    bool get_keepalive() const;
    void set_keepalive(bool on);
    bool get_oobinline() const;
    void set_oobinline(bool on);
    bool get_reuseaddr() const;
    void set_reuseaddr(bool on);
    int get_rcvbuf() const;
    void set_rcvbuf(int bytes);
    int get_sndbuf() const;
    void set_sndbuf(int bytes);
    linger_record get_linger() const;
    void set_linger(const linger_record &value);
    void getopt(int level, int option, void *buffer, int *length) const;
    void setopt(int level, int option, const void *buffer, int length);
    int getopt(int level, int option) const;
    void setopt(int level, int option, int value);

    void ioctl(unsigned long command, void *argument);
    void peeraddr(saddr &address) const;
    void localaddr(saddr &address) const;

    int get_recv_timeout() const noexcept { return m_recv_timeout; }
    void set_recv_timeout(int milliseconds) noexcept { m_recv_timeout = milliseconds; }
    int get_send_timeout() const noexcept { return m_send_timeout; }
    void set_send_timeout(int milliseconds) noexcept { m_send_timeout = milliseconds; }
    bool get_eof_error() const noexcept { return m_eof_error; }
    void set_eof_error(bool on) noexcept { m_eof_error = on; }

    // The buffered stream. Output collects in a 4,096-byte area that is sent when full or on
    // sflush; input is refilled by one receive of up to 4,096 bytes when it runs out.
    void sputc(int byte);
    void sputs(const char *text);
    void swrite(const void *data, size_t size);
    void sflush();
    // The next byte (0 to 255), or -1 at the end of input.
    int sgetc();
    // Bytes read, up to size or the end of input.
    size_t sread(void *buffer, size_t size);
    // Stores bytes until size - 1 are stored, the end of input, or a line feed (kept), then a
    // terminating zero; the count stored. A size below 1 stores nothing.
    int sgets(char *buffer, int size);
    // Puts one byte back before the read position; false for a negative value or at the start of
    // the input area.
    bool sungetc(int byte);

private:
    static void init_winsock();
    static void term_winsock();
    enum class error_wait
    {
        raise, // an error condition raises "select" with ECONNRESET
        ready, // an error condition counts as ready, for the call that follows to report
    };
    bool wait_for(short events, const stimeval *timeout, error_wait mode);
    void free_block() noexcept;
    bool get_flag(int option) const;
    void set_flag(int option, bool on);

    handle_type m_handle = invalid_handle;
    int m_recv_timeout = 60000;
    int m_send_timeout = 60000;
    bool m_eof_error = true;
    // One allocation: the input area, then the output area.
    char *m_block = nullptr;
    char *m_in_pos = nullptr;
    int m_in_count = 0;
    int m_in_size = stream_area_size;
    char *m_out_start = nullptr;
    char *m_out_pos = nullptr;
    int m_out_room = 0;
    int m_out_size = stream_area_size;
};

class sockinet : public sock
{
public:
    // An IPv4 socket address (the 16 bytes of family, port and address in network order, zeros).
    class saddr : public sock::saddr
    {
    public:
        saddr();
        saddr(const saddr &other) = default;
        saddr &operator=(const saddr &other) = default;
        // address and port in host order.
        saddr(uint32_t address, int port);
        saddr(uint32_t address, const char *service, const char *protocol = "tcp");
        saddr(const char *host, int port);
        saddr(const char *host, const char *service, const char *protocol = "tcp");

        ::sockaddr *addr() override;
        const ::sockaddr *addr() const override;
        int length() const override { return 16; }

        void set_addr(uint32_t address);
        // Dotted numbers are taken as they are, a name is looked up ("gethostbyname").
        void set_addr(const char *host);
        void set_port(int port);
        // A service whose leading number is not 0 is that port; otherwise the service name is
        // looked up for the protocol ("getservbyname").
        void set_port(const char *service, const char *protocol = "tcp");
        int port() const noexcept;
        // The address in host order.
        uint32_t address() const noexcept;
        CStringA addrstr() const;
        // The name a reverse lookup finds, valid until the thread's next call; null for the
        // broadcast address, for address 0 and when the lookup finds nothing.
        const char *hostname() const;

    private:
        struct ipv4_record
        {
            uint16_t family;
            uint16_t port;    // network order
            uint32_t address; // network order
            unsigned char zero[8];
        } m_addr;
    };

    sockinet() = default;
    explicit sockinet(handle_type handle) : sock(handle) {}

    void create(int type = sock_stream, int protocol = 0);
    bool get_tcpnodelay() const;
    void set_tcpnodelay(bool on);

    // address in network order.
    static CStringA ntoa(uint32_t address);
};
} // namespace ORVA
