#include "http_service.h"
#include "http_test_util.h"

#include <orva/frame.h>
#include <orva/http_download.h>
#include <orva/http_stdio_file.h>
#include <orva/pathname.h>
#include <orva/string_type.h>

#include <cstdio>
#include <thread>

using namespace ORVA;
using http_test::route;

namespace
{
using platform::E_ACCESSDENIED;
using platform::E_OUTOFMEMORY;
using platform::INET_E_CANNOT_CONNECT;
using platform::INET_E_CONNECTION_TIMEOUT;
using platform::INET_E_DOWNLOAD_FAILURE;
using platform::INET_E_INVALID_URL;
using platform::INET_E_RESOURCE_NOT_FOUND;
using platform::INET_E_SECURITY_PROBLEM;

std::string every_byte()
{
    std::string bytes;
    for (int round = 0; round < 3; ++round)
        for (int b = 0; b < 256; ++b)
            bytes.push_back(static_cast<char>(b));
    return bytes + "\r\n\x1a end";
}

class HttpFile : public http_test::environment
{
protected:
    void TearDown() override
    {
        detail::set_transfer_limits(detail::kDefaultTransferLimits);
        environment::TearDown();
    }
    std::wstring local(const char *name) const
    {
        const std::string path = cache_home.path() + "/" + name;
        return std::wstring(path.begin(), path.end());
    }
};

TEST_F(HttpFile, AnAddressReadsByteForByteToItsEnd)
{
    const std::string body = every_byte();
    server.set("/f.shp", route{200, {}, body});
    http_stdio_file f;
    ASSERT_TRUE(f.open(server.wurl("/f.shp").c_str(), L"rb"));
    EXPECT_EQ(f.scheme(), http_stdio_file::SCHEME_HTTP);
    EXPECT_EQ(f.hr(), 0);
    EXPECT_EQ(f.file_length(), static_cast<int64_t>(body.size()));
    std::string read;
    for (int c; (c = std::fgetc(f)) != EOF;)
        read.push_back(static_cast<char>(c));
    EXPECT_EQ(read, body);
    EXPECT_TRUE(std::feof(f));
    EXPECT_TRUE(f.close());
    EXPECT_EQ(static_cast<std::FILE *>(f), nullptr);

    // The narrow form and the pathname form take addresses too.
    ASSERT_TRUE(f.open(server.url("/f.shp").c_str(), "rb"));
    EXPECT_EQ(f.file_length(), static_cast<int64_t>(body.size()));
    ASSERT_TRUE(f.open(pathname(server.wurl("/f.shp").c_str()), L"rb"));
    EXPECT_EQ(f.file_length(), static_cast<int64_t>(body.size()));
    EXPECT_EQ(server.count("/f.shp"), 3);
    // Credentials in the address are not sent.
    const std::string with_user = "http://user:secret@127.0.0.1:" + std::to_string(server.port()) + "/f.shp";
    ASSERT_TRUE(f.open(std::wstring(with_user.begin(), with_user.end()).c_str(), L"rb"));
    EXPECT_EQ(server.last_request("/f.shp").find("Authorization"), std::string::npos);
}

TEST_F(HttpFile, SeeksStayWithinTheData)
{
    server.set("/ten", route{200, {}, "0123456789"});
    http_stdio_file f;
    ASSERT_TRUE(f.open(server.wurl("/ten").c_str(), L"rb"));
    EXPECT_TRUE(f.seek(10, SEEK_SET));
    EXPECT_EQ(std::fgetc(f), EOF);
    EXPECT_EQ(f.getpos(), 10);
    EXPECT_FALSE(f.seek(11, SEEK_SET));
    EXPECT_EQ(f.getpos(), 10);
    EXPECT_TRUE(f.seek(-4, SEEK_CUR)); // also clears the end of file
    EXPECT_EQ(std::fgetc(f), '6');
    EXPECT_FALSE(f.seek(-8, SEEK_CUR));
    EXPECT_EQ(f.getpos(), 7);
    EXPECT_TRUE(f.seek(-1, SEEK_END));
    EXPECT_EQ(std::fgetc(f), '9');
    EXPECT_FALSE(f.seek(1, SEEK_END));
    EXPECT_FALSE(f.seek(-11, SEEK_END));
    EXPECT_FALSE(f.seek(0, 3));
    EXPECT_EQ(f.getpos(), 10);
    f.rewind();
    EXPECT_EQ(std::fgetc(f), '0');
    EXPECT_TRUE(f.seek64(5, SEEK_SET));
    EXPECT_EQ(std::fgetc(f), '5');
}

TEST_F(HttpFile, LocalFilesStayLocalFiles)
{
    const std::wstring name = local("plain.txt");
    {
        std::FILE *out = std::fopen(std::string(name.begin(), name.end()).c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fputs("local", out);
        std::fclose(out);
    }
    server.set("/x", route{200, {}, "remote"});
    http_stdio_file f;
    ASSERT_TRUE(f.open(server.wurl("/x").c_str(), L"rb"));
    EXPECT_TRUE(f.close());
    ASSERT_TRUE(f.open(name.c_str(), L"rb"));
    EXPECT_EQ(f.scheme(), http_stdio_file::SCHEME_FILE);
    EXPECT_EQ(f.hr(), 0);
    EXPECT_EQ(f.file_length(), 5);
    EXPECT_EQ(std::fgetc(f), 'l');
    EXPECT_TRUE(f.seek(0, SEEK_END));
    EXPECT_EQ(f.getpos(), 5);

    // The scheme test is case-sensitive: a capital prefix is a local file name.
    const std::wstring upper = L"HTTP://127.0.0.1:" + std::to_wstring(server.port()) + L"/x";
    EXPECT_FALSE(f.open(upper.c_str(), L"rb"));
    EXPECT_EQ(f.scheme(), http_stdio_file::SCHEME_FILE);
    EXPECT_EQ(f.hr(), 0);
    EXPECT_EQ(server.count("/x"), 1);
}

struct failure_case
{
    const char *name;
    route answer;
    HRESULT hr;
};

class HttpFileFailure : public HttpFile, public ::testing::WithParamInterface<failure_case>
{
};

TEST_P(HttpFileFailure, AFailedDownloadGivesItsResultCode)
{
    const failure_case &c = GetParam();
    server.set("/r", c.answer);
    http_stdio_file f;
    EXPECT_FALSE(f.open(server.wurl("/r").c_str(), L"rb"));
    EXPECT_EQ(f.scheme(), http_stdio_file::SCHEME_HTTP);
    EXPECT_EQ(f.hr(), c.hr);
    EXPECT_EQ(static_cast<std::FILE *>(f), nullptr);
    EXPECT_EQ(f.file_length(), -1);
}

route cut(const char *bytes)
{
    route r;
    r.raw = bytes;
    return r;
}

route huge_length()
{
    route r{200, {"Content-Length: 3000000000"}, "short"};
    r.length = false;
    return r;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, HttpFileFailure,
    ::testing::Values(failure_case{"Unauthorized", route{401, {"WWW-Authenticate: Basic realm=\"x\""}, ""},
                                   E_ACCESSDENIED},
                      failure_case{"ProxyAuthentication", route{407, {}, ""}, E_ACCESSDENIED},
                      failure_case{"NotFound", route{404, {}, "none"}, INET_E_RESOURCE_NOT_FOUND},
                      failure_case{"ServerError", route{503, {}, ""}, INET_E_DOWNLOAD_FAILURE},
                      failure_case{"RedirectLoop", route{302, {"Location: /r"}, ""}, INET_E_DOWNLOAD_FAILURE},
                      failure_case{"HugeLength", huge_length(), E_OUTOFMEMORY},
                      failure_case{"CutAfterTheStatusLine", cut("HTTP/1.1 200 OK\r\n"), INET_E_DOWNLOAD_FAILURE},
                      failure_case{"CutInsideTheHeaders", cut("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"),
                                   INET_E_DOWNLOAD_FAILURE},
                      failure_case{"CutInsideTheBody", cut("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"),
                                   INET_E_DOWNLOAD_FAILURE}),
    [](const ::testing::TestParamInfo<failure_case> &info) { return std::string(info.param.name); });

TEST_F(HttpFile, AddressesWithoutAServerFail)
{
    http_stdio_file f;
    const std::wstring refused = L"http://127.0.0.1:" + std::to_wstring(http_test::unused_port()) + L"/x";
    EXPECT_FALSE(f.open(refused.c_str(), L"rb"));
    EXPECT_EQ(f.hr(), INET_E_CANNOT_CONNECT);
    EXPECT_FALSE(f.open(L"http://", L"rb"));
    EXPECT_EQ(f.hr(), INET_E_INVALID_URL);
    EXPECT_FALSE(f.open(L"https://[::1", L"rb"));
    EXPECT_EQ(f.hr(), INET_E_INVALID_URL);
}

TEST_F(HttpFile, ABodyBeyondTheLimitIsOutOfMemoryAndSlowServersTimeOut)
{
    detail::set_transfer_limits({1000, 500});
    route big{200, {}, std::string(5000, 'b')};
    big.length = false;
    server.set("/big", big);
    route drip{200, {}, ""};
    drip.drip_ms = 100;
    server.set("/drip", drip);
    http_stdio_file f;
    EXPECT_FALSE(f.open(server.wurl("/big").c_str(), L"rb"));
    EXPECT_EQ(f.hr(), E_OUTOFMEMORY);
    EXPECT_FALSE(f.open(server.wurl("/drip").c_str(), L"rb"));
    EXPECT_EQ(f.hr(), INET_E_CONNECTION_TIMEOUT);
}

TEST_F(HttpFile, TheDownloadWaitsForTheUrlCacheMutex)
{
    server.set("/x", route{200, {}, "x"});
    std::timed_mutex &mutex = url_cache_mutex();
    // Another thread holds the mutex for a while; the open goes on once it is free.
    std::atomic<bool> held{false};
    std::thread holder([&] {
        std::lock_guard<std::timed_mutex> guard(mutex);
        held = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    });
    while (!held)
        std::this_thread::yield();
    http_stdio_file f;
    EXPECT_TRUE(f.open(server.wurl("/x").c_str(), L"rb"));
    holder.join();
}

TEST_F(HttpFile, ANarrowAddressIsTextOfTheAnsiCodePage)
{
    // 0x82 0xA0 is HIRAGANA LETTER A in code page 932; it reaches the server as UTF-8.
    const uint32_t previous = get_ansi_code_page();
    ASSERT_TRUE(set_ansi_code_page(932));
    server.set("/\xe3\x81\x82", route{200, {}, "raw"});
    server.set("/%E3%81%82", route{200, {}, "escaped"});
    server.set("/%e3%81%82", route{200, {}, "escaped"});
    http_stdio_file f;
    EXPECT_TRUE(f.open(server.url("/\x82\xa0").c_str(), "rb")) << std::hex << f.hr();
    EXPECT_EQ(f.scheme(), http_stdio_file::SCHEME_HTTP);
    EXPECT_EQ(server.count("/\xe3\x81\x82") + server.count("/%E3%81%82") + server.count("/%e3%81%82"), 1);
    set_ansi_code_page(previous);
}

TEST_F(HttpFile, ASelfSignedCertificateFailsAsASecurityProblem)
{
    http_test::temp_dir folder;
    http_test::tls_server tls(folder.path());
    if (!tls.ready())
        GTEST_SKIP() << "openssl s_server is not available";
    const std::string address = tls.url();
    http_stdio_file f;
    EXPECT_FALSE(f.open(std::wstring(address.begin(), address.end()).c_str(), L"rb"));
    EXPECT_EQ(f.hr(), INET_E_SECURITY_PROBLEM);
}
} // namespace
