/*
 * Exercises sockinet over real TCP connections on the loopback interface, with both ends driven by
 * one thread. Most tests build a loopback_pair, write on one side and check what the other side
 * receives. Buffered output has to be flushed before the other side reads: nothing else runs
 * meanwhile, so the read would wait for its time-out. Failures arrive as sock_exception, which
 * raised() turns into a value whose call name and error number can be compared.
 */
#include <orva/sock.h>

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

namespace
{
using ORVA::sock;
using ORVA::sock_exception;
using ORVA::sockinet;

constexpr uint32_t kLoopback = 0x7F000001;

// The exception that fn raises; fails the test when it raises none.
template <class Fn> sock_exception raised(Fn fn)
{
    try
    {
        fn();
    }
    catch (const sock_exception &e)
    {
        return e;
    }
    // ADD_FAILURE lets the function go on to return a value, which FAIL() does not allow here.
    ADD_FAILURE() << "no sock_exception";
    return sock_exception(nullptr, 0);
}

// A listener on a free loopback port and a client connected to it, with the accepted peer.
struct loopback_pair
{
    loopback_pair()
    {
        listener.create();
        listener.set_reuseaddr(true);
        // Port 0 lets the system pick a free port, so the real number has to be read back with
        // localaddr before the client can connect.
        listener.bind(sockinet::saddr(kLoopback, 0));
        listener.listen(4);
        sockinet::saddr bound;
        listener.localaddr(bound);
        port = bound.port();
        client.create();
        // Connects before accept is called: the system completes the handshake for a listening
        // socket, so one thread can play both sides.
        client.connect(sockinet::saddr(kLoopback, port), 5000);
        sockinet::saddr from;
        server.attach(listener.accept(from, 5000));
        // Bounds the blocking reads, so that missing data fails a test after five seconds instead
        // of hanging it.
        client.set_recv_timeout(5000);
        server.set_recv_timeout(5000);
    }

    sockinet listener;
    sockinet client;
    sockinet server;
    int port = 0;
};

TEST(Sock, BufferedLinesAndBytes)
{
    loopback_pair pair;
    pair.client.sputs("first line\nsecond");
    pair.client.sputc('!');
    pair.client.swrite("\nx", 2);
    pair.client.sflush();

    char line[64];
    // The newline is kept and counted, the terminator is not: 10 characters plus the newline make
    // 11.
    EXPECT_EQ(pair.server.sgets(line, sizeof line), 11);
    EXPECT_STREQ(line, "first line\n");
    // A size of 1 stores only the terminator; 0 stores nothing.
    line[0] = 'z';
    EXPECT_EQ(pair.server.sgets(line, 1), 0);
    EXPECT_EQ(line[0], 0);
    line[0] = 'z';
    EXPECT_EQ(pair.server.sgets(line, 0), 0);
    EXPECT_EQ(line[0], 'z');
    // A small buffer takes size - 1 bytes and leaves the rest.
    EXPECT_EQ(pair.server.sgets(line, 4), 3);
    EXPECT_STREQ(line, "sec");
    EXPECT_EQ(pair.server.sgetc(), 'o');
    // Stores the given character, not the one that was read: 'O' replaces 'o', and the input left
    // is "Ond!", a newline and 'x'.
    EXPECT_TRUE(pair.server.sungetc('O'));
    EXPECT_FALSE(pair.server.sungetc(-1));
    char rest[8] = {};
    EXPECT_EQ(pair.server.sread(rest, 5), 5u);
    EXPECT_STREQ(rest, "Ond!\n");
    EXPECT_EQ(pair.server.sgetc(), 'x');

    // More than one output area goes out whole.
    const std::string big(10000, 'b');
    // Nobody reads until the flush returns, so the data must fit in the system's socket buffers.
    pair.server.swrite(big.data(), big.size());
    pair.server.sflush();
    std::string got(big.size(), 0);
    EXPECT_EQ(pair.client.sread(got.data(), got.size()), big.size());
    EXPECT_EQ(got, big);
}

TEST(Sock, UngetFailsAtTheStartOfTheInputArea)
{
    loopback_pair pair;
    EXPECT_FALSE(pair.server.sungetc('a'));
    pair.client.sputc('a');
    pair.client.sflush();
    EXPECT_EQ(pair.server.sgetc(), 'a');
    EXPECT_TRUE(pair.server.sungetc('a'));
    // One character was read, so there is one place to step back over, and the first sungetc has
    // used it.
    EXPECT_FALSE(pair.server.sungetc('b'));
}

TEST(Sock, APeerThatClosesEndsTheInput)
{
    loopback_pair pair;
    pair.client.close();
    char buffer[16];
    const sock_exception e = raised([&] { pair.server.recv(buffer, sizeof buffer); });
    EXPECT_STREQ(e.ope(), "recv");
    EXPECT_EQ(e.error(), ECONNRESET);

    // With this off, an orderly close is an end of input instead of an error: recv gives 0, sgetc
    // -1 and sgets an empty line.
    pair.server.set_eof_error(false);
    EXPECT_EQ(pair.server.recv(buffer, sizeof buffer), 0);
    EXPECT_EQ(pair.server.sgetc(), -1);
    char line[8];
    EXPECT_EQ(pair.server.sgets(line, sizeof line), 0);
    EXPECT_STREQ(line, "");
}

TEST(Sock, WritingToAClosedPeerRaisesAndTheProcessLives)
{
    loopback_pair pair;
    pair.client.close();
    pair.server.set_send_timeout(5000);
    const std::string data(64 * 1024, 'd');
    const sock_exception e = raised([&] {
        // The first sends may succeed, because the system accepts data before the peer's reset
        // arrives. Repeating them makes a later one fail, with EPIPE or ECONNRESET depending on
        // timing.
        for (int i = 0; i < 100; ++i)
            pair.server.send(data.data(), static_cast<int>(data.size()));
    });
    EXPECT_STREQ(e.ope(), "send");
    EXPECT_TRUE(e.error() == EPIPE || e.error() == ECONNRESET) << e.error();
}

TEST(Sock, ConnectToAClosedPortRaisesWithinTheTimeOut)
{
    int port = 0;
    {
        loopback_pair pair; // finds a free port, then lets it go
        port = pair.port;
    }
    sockinet client;
    client.create();
    const auto start = std::chrono::steady_clock::now();
    const sock_exception e = raised([&] { client.connect(sockinet::saddr(kLoopback, port), 2000); });
    // Finishing before the 2000 ms limit shows that the refusal itself was reported, not an
    // expired wait. It may surface in the connect call or in the wait after it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_TRUE(std::strcmp(e.ope(), "select") == 0 || std::strcmp(e.ope(), "connect") == 0) << e.ope();
}

TEST(Sock, WaitsAndTimeOuts)
{
    loopback_pair pair;
    const sock::stimeval short_wait{0, 20000};
    EXPECT_FALSE(pair.server.is_readable(&short_wait));
    EXPECT_TRUE(pair.server.is_writable(&short_wait));
    pair.server.set_recv_timeout(30);
    char c;
    EXPECT_EQ(raised([&] { pair.server.recv(&c, 1); }).error(), ETIMEDOUT);
    EXPECT_EQ(raised([&] { pair.listener.accept(30); }).error(), ETIMEDOUT);

    // Stream operations without a socket have no stream block.
    sockinet none;
    const sock_exception e = raised([&] { none.sgetc(); });
    EXPECT_STREQ(e.ope(), "srefill");
    EXPECT_EQ(e.error(), ENOTSOCK);
    EXPECT_STREQ(raised([&] { none.sflush(); }).ope(), "sflush");
    EXPECT_EQ(raised([&] { none.is_readable(&short_wait); }).error(), ENOTSOCK);
}

TEST(Sock, Options)
{
    loopback_pair pair;
    pair.client.set_tcpnodelay(true);
    EXPECT_TRUE(pair.client.get_tcpnodelay());
    pair.client.set_keepalive(true);
    EXPECT_TRUE(pair.client.get_keepalive());
    EXPECT_TRUE(pair.client.get_dontlinger());
    // Turns lingering on with 3 seconds; the dontlinger option reads as the opposite of that
    // switch.
    pair.client.set_linger({1, 3});
    EXPECT_FALSE(pair.client.get_dontlinger());
    EXPECT_EQ(pair.client.get_linger().l_linger, 3);
    pair.client.set_dontlinger(true);
    EXPECT_TRUE(pair.client.get_dontlinger());
    EXPECT_EQ(pair.client.getopt(SOL_SOCKET, sock::so_type), sock::sock_stream);
}

TEST(SockAddress, PortsHostsAndTexts)
{
    sockinet::saddr a;
    a.set_port("80", "tcp");
    EXPECT_EQ(a.port(), 80);
    a.set_port("8080x", nullptr);
    EXPECT_EQ(a.port(), 8080);
    a.set_addr("10.1.2.3");
    EXPECT_EQ(a.address(), 0x0A010203u);
    EXPECT_STREQ(a.addrstr(), "10.1.2.3");
    EXPECT_EQ(a.length(), 16);

    const sockinet::saddr local("localhost", 7);
    EXPECT_EQ(local.address(), kLoopback);
    // The any-address and the broadcast address name no host, which gives null and no exception.
    EXPECT_EQ(sockinet::saddr(0u, 1).hostname(), nullptr);
    EXPECT_EQ(sockinet::saddr(0xFFFFFFFFu, 1).hostname(), nullptr);

    const sock_exception e = raised([] { sockinet::saddr(kLoopback, "no-such-service-here", "tcp"); });
    EXPECT_STREQ(e.ope(), "getservbyname");
    EXPECT_LT(e.error(), 0);
}

TEST(SockException, MessagesNameTheCall)
{
    // The system has no text for 12345, so the number itself is shown.
    EXPECT_STREQ(sock_exception("recv", 12345).what(), "recv: error 12345");
    EXPECT_STREQ(sock_exception("send", EPIPE).what(), "send: Broken pipe");
    EXPECT_STREQ(sock_exception(nullptr, ETIMEDOUT).what(), "Connection timed out");
    const sock_exception copy = sock_exception("bind", 12345);
    EXPECT_STREQ(copy.what(), "bind: error 12345");

    char buffer[8];
    // "listen:" and its terminator fill the 8 bytes exactly; the rest of the message is cut off.
    EXPECT_STREQ(sock::get_message("listen", 12345, buffer, sizeof buffer), "listen:");
    EXPECT_EQ(sock::get_message("listen", 1, nullptr, 4), nullptr);
}
} // namespace
