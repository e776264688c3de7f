// The per-user command socket of the desktop: folder checks, binding with stale-socket recovery,
// the service thread with its peer check, and the framing of requests and answers.
#include <orva/syslog.h>
#include <orva/ui/command_service.h>

#include <platform/utf.h>
#include <platform/xdg_folders.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace ORVA
{
namespace
{
// Taken by set_peer_uid_hook() and by handle(), which runs on the service thread, so the hook
// cannot be replaced while it is being called.
std::mutex g_peer_hook_lock;
std::function<unsigned(unsigned)> g_peer_hook;

// The folder made with mode 0700 when missing, then accepted only as a real folder of this user
// with exactly that mode: another user could otherwise have placed it, or a link, beforehand.
bool command_service_prepare_folder(const std::string &folder)
{
    // EEXIST is the normal case from the second start on. The checks below then decide about the
    // folder that is already there.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info{};
    // lstat() does not follow a symbolic link, so a link to a good folder fails the S_ISDIR test.
    if (::lstat(folder.c_str(), &info) != 0)
        return false;
    // The mask 07777 also covers the set-user, set-group and sticky bits: 01700 is refused just as
    // 0755 is.
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 07777) == 0700;
}

bool command_service_address(const std::string &path, sockaddr_un &address)
{
    address = {};
    address.sun_family = AF_UNIX;
    // The size must stay below the array's to leave room for the closing zero. With the 108 bytes
    // of Linux, a path of 107 bytes fits and one of 108 is refused.
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Whether another process listens on the path.
bool command_service_live(const sockaddr_un &address)
{
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Without a probe nothing is known, and "live" is the answer that keeps start() from unlinking
    // a socket in use.
    if (probe < 0)
        return true;
    // A socket file that nobody listens on refuses the connection. Any other failure counts as
    // live, so the file is unlinked on that one sign alone.
    const bool live = ::connect(probe, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0 ||
                      errno != ECONNREFUSED;
    ::close(probe);
    return live;
}

// Reads exactly size bytes before the deadline; false on a short read, an error or the limit.
bool command_service_read(int connection, uint8_t *bytes, size_t size,
                          std::chrono::steady_clock::time_point deadline)
{
    size_t done = 0;
    while (done < size)
    {
        // The time left is worked out anew in each round, so a sender that delivers one byte at a
        // time cannot stretch the limit. Less than a millisecond is cut to 0 and ends the read.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd wait{connection, POLLIN, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        const ssize_t got = ::recv(connection, bytes + done, size - done, 0);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero bytes mean that the peer has closed its end before the full size arrived.
        if (got <= 0)
            return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

// Sends the low byte first: 0x1234 goes out as 34 12, the order in which send_request() puts its
// reply together.
void command_service_answer(int connection, uint16_t value)
{
    const uint8_t bytes[2] = {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)};
    // The peer may be gone; it then simply gets nothing.
    (void)::send(connection, bytes, sizeof bytes, MSG_NOSIGNAL);
}
} // namespace

void command_request::answer(bool accepted)
{
    {
        // Both fields change under one lock, so wait() cannot see m_done without the m_accepted
        // that belongs to it.
        const std::lock_guard<std::mutex> hold(m_lock);
        m_done = true;
        m_accepted = accepted;
    }
    m_answered.notify_all();
}

// Returns false when the service stops before an answer came. An answer given before the wait
// begins is not lost, because m_done is tested before the first sleep.
bool command_request::wait(const std::atomic<bool> &stop, bool &accepted)
{
    std::unique_lock<std::mutex> hold(m_lock);
    // Woken at least every 50 ms, so that stopping the service never waits for a command the
    // user-interface thread will not run any more.
    while (!m_done && !stop.load())
        m_answered.wait_for(hold, std::chrono::milliseconds(50));
    accepted = m_accepted;
    return m_done;
}

command_service::command_service(post_function post) : m_post(std::move(post)) {}

command_service::~command_service()
{
    // The thread has to be joined before m_thread is destroyed, since destroying a joinable
    // std::thread ends the program.
    stop();
}

std::string command_service::socket_folder()
{
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative value is ignored, as it would name a different folder in each working directory.
    if (runtime != nullptr && runtime[0] == '/')
        return std::string(runtime) + "/Rivora";
    // Users may share the temporary folder, so the user id keeps their folders apart: id 1000
    // gives "rivora-1000".
    return platform::temp_folder_path() + "rivora-" + std::to_string(::getuid());
}

std::string command_service::default_socket_path()
{
    return socket_folder() + "/system";
}

bool command_service::decode_request(const uint8_t *bytes, size_t size, CStringW &text)
{
    // The comparison with UINT32_MAX comes before the cast, which would otherwise cut 0x100000002
    // down to 2.
    if (size > UINT32_MAX || !valid_request_size(static_cast<uint32_t>(size)) || bytes == nullptr)
        return false;
    std::u16string units(size / 2, u'\0');
    // The low byte comes first: 41 00 becomes the unit 0x0041.
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    const std::wstring wide = platform::from_utf16(units);
    text = CStringW(wide.data(), static_cast<int>(wide.size()));
    return true;
}

// Returns the 16-bit answer, where 0 is the refusal sent by handle(), or -1 when no complete
// answer came. The limit in seconds applies to the wait for the reply.
int command_service::send_request(const std::string &path, const CStringW &text, int seconds)
{
    sockaddr_un address{};
    const std::u16string units = platform::to_utf16(std::wstring_view(text.GetString(), size_t(text.GetLength())));
    const size_t size = units.size() * 2;
    if (!command_service_address(path, address) || size > UINT32_MAX || !valid_request_size(uint32_t(size)))
        return -1;
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return -1;
    if (::connect(s, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
    {
        ::close(s);
        return -1;
    }
    // The frame is the length in bytes as four bytes, low byte first, and then the UTF-16 units:
    // "AB" is sent as 04 00 00 00 41 00 42 00.
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((size >> (8 * i)) & 0xFF);
    for (const char16_t unit : units)
    {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    int answer = -1;
    uint8_t reply[2];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // MSG_NOSIGNAL: an instance that closes the socket as it ends gives no answer, not a SIGPIPE.
    if (::send(s, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size()) &&
        command_service_read(s, reply, sizeof reply, deadline))
        answer = reply[0] | (reply[1] << 8);
    ::close(s);
    return answer;
}

// Each argument with the command prefix becomes a request of its own, and the remaining ones are
// gathered as file names in a single open command. An answer of 0 still counts as an answer.
bool command_service::hand_over(const std::vector<CStringW> &arguments)
{
    static constexpr wchar_t kCommandPrefix[] = L"-ddeexec:";
    // The closing zero is not part of the prefix, which leaves 9 characters to compare and skip.
    constexpr size_t prefix_length = sizeof kCommandPrefix / sizeof kCommandPrefix[0] - 1;
    const std::string path = default_socket_path();
    std::vector<CStringW> requests;
    CStringW open = L"[open(";
    bool first = true;
    for (const CStringW &argument : arguments)
    {
        if (std::wcsncmp(argument.GetString(), kCommandPrefix, prefix_length) == 0)
        {
            requests.emplace_back(argument.GetString() + prefix_length);
            continue;
        }
        if (argument.Find(L'"') >= 0)
        {
            ORVASysLog(syslog_error, L"%s cannot be handed to the running desktop (a file name with a double "
                                     L"quote)\n",
                       argument.GetString());
            continue;
        }
        // The receiving process may have another working directory, so a relative name is resolved
        // here. If that fails, the name goes out as it was typed.
        std::error_code error;
        const std::filesystem::path absolute =
            std::filesystem::absolute(std::filesystem::path(std::wstring(argument.GetString())), error);
        // Two files give [open("/x/a","/x/b")], and no file gives [open()].
        open += first ? L"\"" : L",\"";
        open += error ? argument.GetString() : absolute.wstring().c_str();
        open += L"\"";
        first = false;
    }
    open += L")]";
    // The files last, so that the window comes to the front with what the commands did; with no
    // file the open command only brings it there.
    requests.push_back(open);
    bool answered = false;
    for (const CStringW &request : requests)
    {
        const int answer = send_request(path, request, 30);
        // Once one request was answered, a later one without an answer no longer turns the result
        // to false.
        if (answer < 0 && !answered)
            return false;
        answered = true;
    }
    return true;
}

void command_service::set_peer_uid_hook(std::function<unsigned(unsigned)> hook)
{
    const std::lock_guard<std::mutex> hold(g_peer_hook_lock);
    g_peer_hook = std::move(hook);
}

bool command_service::start()
{
    stop();
    m_stop = false;
    const std::string folder = socket_folder();
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    // pipe2() stands last in the condition, so on this path no pipe is open and the socket is the
    // one thing to close.
    if (listener < 0 || !command_service_prepare_folder(folder) ||
        !command_service_address(folder + "/system", address) || ::pipe2(m_wake, O_CLOEXEC) != 0)
    {
        if (listener >= 0)
            ::close(listener);
        ORVASysLog(syslog_error, L"DdeInitialize failed\n");
        return false;
    }
    const auto bind_socket = [&] {
        return ::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    };
    bool bound = bind_socket();
    // errno is saved at once because the calls that follow may overwrite it.
    int error = bound ? 0 : errno;
    if (!bound && error == EADDRINUSE && !command_service_live(address))
    {
        // A socket left by an instance that ended without removing it.
        ::unlink(address.sun_path);
        bound = bind_socket();
        error = bound ? 0 : errno;
    }
    // The mode is set before listen(), so no connection can be made until the file has its final
    // permissions.
    if (bound && (::chmod(address.sun_path, 0600) != 0 || ::listen(listener, 8) != 0))
        error = errno;
    if (error != 0)
    {
        // The file is removed just when this call bound it. After a failed bind it may belong to
        // the running instance.
        if (bound)
            ::unlink(address.sun_path);
        ::close(listener);
        for (int &end : m_wake)
        {
            ::close(end);
            end = -1;
        }
        if (error == EADDRINUSE)
            // Another instance of this user answers on the socket: this one runs on without it.
            ORVASysLog(syslog_error, L"Rivora is already running. Files and commands that other programs "
                                     L"send go to the window that was started first.\n");
        else
            ORVASysLog(syslog_error, L"Register name service failed: %d\n", error);
        return false;
    }
    m_path = address.sun_path;
    m_listen = listener;
    // Started last, because serve() reads m_listen and m_wake without a lock.
    m_thread = std::thread([this] { serve(); });
    return true;
}

// An m_listen below 0 marks a service that is not running. The descriptors are closed after the
// join, since the thread polls them until it ends.
void command_service::stop()
{
    if (m_listen < 0)
        return;
    // Set before the wake byte is written. It also releases a thread that sits in
    // command_request::wait().
    m_stop = true;
    const char wake = 1;
    (void)::write(m_wake[1], &wake, 1);
    if (m_thread.joinable())
        m_thread.join();
    ::close(m_listen);
    m_listen = -1;
    for (int &end : m_wake)
    {
        ::close(end);
        end = -1;
    }
    ::unlink(m_path.c_str());
    m_path.clear();
}

// Serves one connection at a time, while others wait in the queue of listen(). The poll has no
// time limit, so the wake pipe is what ends an idle thread.
void command_service::serve()
{
    while (!m_stop)
    {
        pollfd wait[2] = {{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(wait, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        if (m_stop || (wait[1].revents & POLLIN) != 0)
            return;
        if ((wait[0].revents & POLLIN) == 0)
            continue;
        const int connection = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        handle(connection);
        ::close(connection);
    }
}

void command_service::handle(int connection)
{
    // The kernel records these credentials when the connection is made, so the peer cannot choose
    // them.
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || length != sizeof peer)
        return command_service_answer(connection, 0);
    unsigned uid = peer.uid;
    {
        const std::lock_guard<std::mutex> hold(g_peer_hook_lock);
        if (g_peer_hook)
            uid = g_peer_hook(uid);
    }
    // Another user's request is not even read.
    if (uid != ::getuid())
        return command_service_answer(connection, 0);

    // One deadline covers the header and the text together.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadLimitMs);
    uint8_t header[4];
    if (!command_service_read(connection, header, sizeof header, deadline))
        return command_service_answer(connection, 0);
    // Each byte is widened before its shift, as an int could not hold a top byte of 0x80 or more
    // moved by 24 bits.
    const uint32_t size = static_cast<uint32_t>(header[0]) | (static_cast<uint32_t>(header[1]) << 8) |
                          (static_cast<uint32_t>(header[2]) << 16) | (static_cast<uint32_t>(header[3]) << 24);
    // Checked before the buffer is allocated, so the sender's number cannot ask for any amount of
    // memory.
    if (!valid_request_size(size))
        return command_service_answer(connection, 0);
    std::string bytes(size, '\0');
    CStringW text;
    if (!command_service_read(connection, reinterpret_cast<uint8_t *>(bytes.data()), size, deadline) ||
        !decode_request(reinterpret_cast<const uint8_t *>(bytes.data()), size, text))
        return command_service_answer(connection, 0);

    // Shared, so that a receiver that keeps the pointer can still answer after wait() has given
    // up.
    auto request = std::make_shared<command_request>(std::move(text));
    bool accepted = false;
    if (!m_post || !m_post(request) || !request->wait(m_stop, accepted))
        return command_service_answer(connection, 0);
    command_service_answer(connection, accepted ? kAcknowledged : 0);
}
} // namespace ORVA
