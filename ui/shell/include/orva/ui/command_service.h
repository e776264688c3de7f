// The desktop's command service: a per-user local socket on which other programs of the same
// user hand the running desktop a command of the bracket grammar (CORVAModuleMgr::DdeExecute).
//
// The socket is "$XDG_RUNTIME_DIR/Rivora/system" (folder mode 0700, socket 0600); without
// XDG_RUNTIME_DIR, "rivora-<uid>/system" in the temporary folder. The folder is made with mode
// 0700 and used only when lstat shows a folder (not a link) owned by the user with mode 0700.
//
// A request is a 32-bit little-endian byte length followed by that many bytes of UTF-16LE text,
// at most 64 KiB; the answer is one little-endian 16-bit value, 0x8000 when a module took the
// command, else 0. A peer of another user (SO_PEERCRED), a zero, odd or too large length, and a
// short read within 5 s are answered 0 and closed without running anything.
//
// One service thread accepts and reads; the command itself runs on the user-interface thread
// (the owner's post function hands it there), and the service thread writes its answer.
#pragma once

#include <orva/string_type.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ORVA
{
// One received command, answered once.
class command_request
{
public:
    explicit command_request(CStringW text) : m_text(std::move(text)) {}
    const CStringW &text() const noexcept { return m_text; }
    // Called on the user-interface thread with the command's result.
    void answer(bool accepted);
    // Waits until answered or until stop is set; true with the answer in accepted.
    bool wait(const std::atomic<bool> &stop, bool &accepted);

private:
    CStringW m_text;
    std::mutex m_lock;
    std::condition_variable m_answered;
    bool m_done = false;
    bool m_accepted = false;
};

class command_service
{
public:
    static constexpr uint32_t kMaxRequestBytes = 64 * 1024;
    static constexpr uint16_t kAcknowledged = 0x8000;
    static constexpr int kReadLimitMs = 5000;

    // Hands a request to the user-interface thread; false when it cannot (the peer gets 0).
    using post_function = std::function<bool(std::shared_ptr<command_request>)>;
    explicit command_service(post_function post);
    ~command_service();
    command_service(const command_service &) = delete;
    command_service &operator=(const command_service &) = delete;

    // Prepares the folder, binds and listens, and starts the thread. A failure is logged
    // ("DdeInitialize failed\n", or "Register name service failed: %d\n" with the error) and
    // answered false. A live socket of another instance makes it fail, logged in words that tell
    // the user another instance runs; a stale one (connecting is refused) is removed and bound
    // again.
    bool start();
    // Ends the thread, closes and removes the socket. Safe at any time.
    void stop();
    bool running() const noexcept { return m_listen >= 0; }
    const std::string &socket_path() const noexcept { return m_path; }

    // A second start of the desktop hands its command line to the instance that answers on this
    // user's socket: every "-ddeexec:" argument's command as it stands, then the other arguments
    // as the files of one open command ("[open(...)]", paths made absolute; one that holds a
    // double quote cannot be written in the grammar and is left out, logged). False when no
    // instance listens, so that this one starts as usual.
    static bool hand_over(const std::vector<CStringW> &arguments);
    // One request to the instance listening at the path: its 16-bit answer, or -1 when none
    // listens or no answer comes within the seconds.
    static int send_request(const std::string &path, const CStringW &text, int seconds);

    // The socket of this user: the folder and the socket path.
    static std::string socket_folder();
    static std::string default_socket_path();

    // The text of a request's bytes (after the length word); false for a zero, odd or too large
    // size. Unpaired surrogates become U+FFFD.
    static bool decode_request(const uint8_t *bytes, size_t size, CStringW &text);
    static bool valid_request_size(uint32_t size) noexcept
    {
        return size != 0 && size % 2 == 0 && size <= kMaxRequestBytes;
    }

    // For tests: the user id a connection's peer is taken to have (given the one the system
    // reports); empty restores the system's.
    static void set_peer_uid_hook(std::function<unsigned(unsigned)> hook);

private:
    void serve();
    void handle(int connection);

    post_function m_post;
    std::string m_path;
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
} // namespace ORVA
