// The socket layer's buffered stream over bytes from a peer: lines into small buffers, single
// bytes put back and read again, and blocks, until the peer's end of input.
#include <orva/sock.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return 0;
    // The socket's own buffer holds far more than this; the rest of a larger input is dropped.
    const size_t sent = size < 65536 ? size : 65536;
    const ssize_t written = sent ? ::write(ends[0], data, sent) : 0;
    ::shutdown(ends[0], SHUT_WR);
    try
    {
        ORVA::sock reader(ends[1]);
        reader.set_eof_error(false);
        reader.set_recv_timeout(1000);
        char line[41];
        for (size_t round = 0; written > 0; ++round)
        {
            const int n = reader.sgets(line, static_cast<int>(1 + round % sizeof line));
            const int c = reader.sgetc();
            if (c < 0 && n == 0)
                break;
            reader.sungetc(c);
            reader.sungetc(line[0]);
            char block[7];
            reader.sread(block, round % sizeof block);
        }
    }
    catch (const ORVA::sock_exception &)
    {
    }
    ::close(ends[0]);
    return 0;
}
