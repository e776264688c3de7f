// What the KML tests share: a private folder per test (with a loopback HTTP server and a private
// URL cache from the kernel's HTTP test surroundings), files written into it, small pictures, the
// library's English texts and KMZ archives built in memory.
#pragma once

#include "http_test_util.h"

#include <orva/path_conf.h>
#include <orva/ui/kml/kml_document.h>
#include <orva/ui/view_resources.h>
#include <orva/xbuffer.h>
#include <orva/zip_archive.h>

#include "orva_test_paths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <utility>
#include <vector>

namespace kml_test
{
inline ORVA::pathname wide(const std::string &text)
{
    return ORVA::pathname(std::wstring(text.begin(), text.end()).c_str());
}

// An ASCII text (an address, a path) as a narrow string.
inline std::string narrow_text(const std::wstring &text)
{
    return std::string(text.begin(), text.end());
}

inline std::string bytes_of(const ORVA::xbuffer &buffer)
{
    return std::string(buffer.cdata(), buffer.size());
}

inline void write_file(const std::string &path, const std::string &bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline std::string read_file(const std::string &path)
{
    return http_test::read_file(path);
}

// A 2 x 2 24-bit BMP file of one colour.
inline std::string bmp(unsigned char r, unsigned char g, unsigned char b)
{
    std::string out;
    const auto put16 = [&](uint32_t v) { out += char(v & 0xFF), out += char((v >> 8) & 0xFF); };
    const auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
    out += "BM";
    put32(70), put32(0), put32(54);
    put32(40), put32(2), put32(2), put16(1), put16(24), put32(0), put32(16), put32(2835), put32(2835),
        put32(0), put32(0);
    for (int row = 0; row < 2; ++row)
    {
        for (int column = 0; column < 2; ++column)
            out += char(b), out += char(g), out += char(r);
        out += std::string(2, '\0');
    }
    return out;
}

// The default icon's bytes, from the library's resources.
inline std::string default_icon_bytes()
{
    ORVA::xbuffer bytes;
    EXPECT_TRUE(bytes.load(ORVA::view_module_handle(), 100, "PNG"));
    return bytes_of(bytes);
}

// A KMZ archive of (entry name, bytes) pairs; a name ending in '/' is a folder.
// Names are written as given; with code page 65001 (UTF-8) those beyond ASCII carry the flag 0x800.
inline std::string kmz(const std::vector<std::pair<std::string, std::string>> &entries, int32_t code_page = 0)
{
    ORVA::xbuffer archive;
    ORVA::CZip zip(code_page);
    EXPECT_TRUE(zip.create(archive));
    for (const auto &[name, bytes] : entries)
    {
        if (!name.empty() && name.back() == '/')
            EXPECT_TRUE(zip.add_folder(name.c_str()));
        else
            EXPECT_TRUE(zip.add(name.c_str(), bytes.data(), bytes.size()));
    }
    EXPECT_TRUE(zip.close());
    return bytes_of(archive);
}

// The library's English texts, loaded once.
inline void load_view_texts()
{
    static const bool loaded = []
    {
        const std::string dir = orva_test::build_path("ORVA_DATA_LANG_DIR") + "/ENG/";
        const ORVA::pathname folder = wide(dir);
        ORVA::CPathConf::InitLangSpecificConfigPath(folder, folder);
        return ORVA::view_resource_mgr().initialize(nullptr);
    }();
    ASSERT_TRUE(loaded);
}

// Whether the condition came true within a generous bound for a loaded machine, asked again
// every few milliseconds (the fetches of web icons end on worker threads).
template <class Condition> bool eventually(Condition condition)
{
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > give_up)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The image of a web icon once it has arrived: the source is asked again (which never fetches
// twice) until it gives one. Empty when it never did.
inline ORVA::image_buffer arrived_icon(ORVA::KML::CImageSource &source, const std::wstring &address, bool add)
{
    ORVA::image_buffer image;
    eventually([&] { return !(image = source.get_image(ORVA::CStringW(address.c_str()), add)).empty(); });
    return image;
}

// A loopback server for fetches that must not hold anyone up: it takes every connection and
// reads its request, and answers none until release; then each request held and every later one
// gets the body with 200. Its end closes what it still holds, so a fetch waiting on it ends.
class held_server
{
public:
    held_server()
    {
        m_listener = http_test::bind_loopback(m_port);
        if (m_listener >= 0 && ::listen(m_listener, 64) == 0)
            m_thread = std::thread([this] { serve(); });
    }
    ~held_server()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_listener >= 0)
            ::close(m_listener);
    }
    held_server(const held_server &) = delete;
    held_server &operator=(const held_server &) = delete;

    bool ok() const { return m_thread.joinable(); }
    std::wstring url(const std::string &path) const
    {
        const std::string text = "http://127.0.0.1:" + std::to_string(m_port) + path;
        return std::wstring(text.begin(), text.end());
    }
    // The requests read in full so far.
    int requests() const { return m_requests.load(); }
    int answered() const { return m_answered.load(); }
    void release(const std::string &body)
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_body = body;
        m_released = true;
    }

private:
    struct connection
    {
        int fd;
        std::string received;
        bool counted = false;
    };

    void serve()
    {
        std::vector<connection> held;
        while (!m_stop)
        {
            pollfd wait{m_listener, POLLIN, 0};
            if (::poll(&wait, 1, 10) > 0 && (wait.revents & POLLIN) != 0)
            {
                const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0)
                    held.push_back({fd, {}});
            }
            std::string body;
            bool released = false;
            {
                const std::lock_guard<std::mutex> hold(m_lock);
                body = m_body;
                released = m_released;
            }
            for (auto it = held.begin(); it != held.end();)
            {
                char block[4096];
                ssize_t n;
                while ((n = ::recv(it->fd, block, sizeof block, MSG_DONTWAIT)) > 0)
                    it->received.append(block, static_cast<size_t>(n));
                if (!it->counted && it->received.find("\r\n\r\n") != std::string::npos)
                {
                    it->counted = true;
                    ++m_requests;
                }
                if (it->counted && released)
                {
                    const std::string answer =
                        "HTTP/1.1 200 OK\r\nContent-Type: image/bmp\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
                    (void)::send(it->fd, answer.data(), answer.size(), MSG_NOSIGNAL);
                    ::close(it->fd);
                    ++m_answered;
                    it = held.erase(it);
                }
                else if (n == 0)
                {
                    ::close(it->fd); // the client left
                    it = held.erase(it);
                }
                else
                    ++it;
            }
        }
        for (const connection &left : held)
            ::close(left.fd);
    }

    int m_listener = -1;
    uint16_t m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_requests{0};
    std::atomic<int> m_answered{0};
    std::mutex m_lock;
    std::string m_body;
    bool m_released = false;
};

// A private folder, the loopback server and the URL cache; the icon folder is reset afterwards.
class fixture : public http_test::environment
{
protected:
    void SetUp() override
    {
        environment::SetUp();
        load_view_texts();
        ASSERT_FALSE(folder.path().empty());
    }
    void TearDown() override
    {
        ORVA::KML::Kml::set_icon_folder(ORVA::pathname());
        environment::TearDown();
    }
    std::string at(const std::string &name) const { return folder.path() + "/" + name; }

    http_test::temp_dir folder;
};
} // namespace kml_test
