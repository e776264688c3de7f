#include <orva_test_paths.h>
#include "http_service.h"
#include "http_test_util.h"

#include <platform/os_path.h>

#include <orva/http_download.h>
#include <orva/md5.h>
#include <orva/xbuffer.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <thread>

using namespace ORVA;
using http_test::kNow;
using http_test::route;

namespace
{
constexpr uint64_t kHour = 36000000000ULL;

std::string text(const xbuffer &b)
{
    return std::string(b.cdata(), b.size());
}

struct result
{
    bool ok = false;
    xbuffer bytes;
    uint64_t expiry = 12345;
    DownloadDetail detail{DownloadDetail::http_status, 999};
};

class HttpDownload : public http_test::environment
{
protected:
    void TearDown() override
    {
        detail::set_transfer_limits(detail::kDefaultTransferLimits);
        url_cache::set_size_limit(0);
        environment::TearDown();
    }

    result get(const std::string &path, bool use_cache, bool remember_missing = false)
    {
        return get_address(server.wurl(path), use_cache, remember_missing);
    }
    static result get_address(const std::wstring &address, bool use_cache, bool remember_missing = false)
    {
        result r;
        r.ok = wininet_download(nullptr, address.c_str(), r.bytes, &r.expiry, use_cache, remember_missing, r.detail);
        return r;
    }
    size_t count_lines(const std::string &prefix) const
    {
        const std::vector<std::string> lines = log_lines();
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string &l) {
            return l.compare(0, prefix.size(), prefix) == 0;
        }));
    }
    std::string port() const { return std::to_string(server.port()); }
};

TEST_F(HttpDownload, BodyOfA200AnswerComesBackWithTheRequestHeadersOfTheSystem)
{
    server.set("/a", route{200, {}, "hello tile"});
    const result r = get("/a", false);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(text(r.bytes), "hello tile");
    EXPECT_EQ(r.detail.status, DownloadDetail::none);
    EXPECT_EQ(r.detail.code, 0);
    EXPECT_EQ(r.expiry, kNow + kHour);
    const std::string request = server.last_request("/a");
    EXPECT_NE(request.find("GET /a HTTP/1.1\r\n"), std::string::npos);
    EXPECT_NE(request.find("\r\nUser-Agent: Mozilla/4.0 (compatible)\r\n"), std::string::npos);
    EXPECT_NE(request.find("\r\nAccept: */*\r\n"), std::string::npos);
    EXPECT_NE(request.find("\r\nAccept-Encoding: gzip, deflate\r\n"), std::string::npos);

    // The same through the byte buffer's members.
    xbuffer b;
    DownloadDetail d(DownloadDetail::failed, 5);
    EXPECT_TRUE(b.load_http(server.wurl("/a").c_str(), d, nullptr, false, false));
    EXPECT_EQ(text(b), "hello tile");
    EXPECT_EQ(d.status, DownloadDetail::none);
    xbuffer c;
    EXPECT_TRUE(c.load_http(server.wurl("/a").c_str(), nullptr, false, false));
    EXPECT_EQ(text(c), "hello tile");
}

TEST_F(HttpDownload, ACallersLimitEndsALongerAnswerAtOnceAndStoresNothing)
{
    const std::string body(70000, 'x');
    server.set("/big", route{200, {}, body});
    {
        const scoped_download_limit bounded(65536);
        const result r = get("/big", true);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.bytes.size(), 0u);
        // Another attempt would bring the same answer.
        EXPECT_EQ(server.count("/big"), 1);
        EXPECT_EQ(count_lines("Error: InternetReadFile: " + server.url("/big") + ": the answer is longer than 65536 bytes"),
                  1u);
        // An answer within the limit comes.
        const scoped_download_limit roomy(70000);
        EXPECT_TRUE(get("/big", false).ok);
    }
    // The limit ends with its scope, and the refused answer was never cached.
    const result whole = get("/big", true);
    ASSERT_TRUE(whole.ok);
    EXPECT_EQ(whole.bytes.size(), body.size());
    EXPECT_EQ(server.count("/big"), 3);
}

TEST_F(HttpDownload, AnEmptyBodySucceedsOnlyWithoutAContentLengthOfZero)
{
    server.set("/zero", route{200, {}, ""});
    route closed{200, {}, ""};
    closed.length = false;
    server.set("/closed", closed);

    const result zero = get("/zero", false);
    EXPECT_FALSE(zero.ok);
    EXPECT_EQ(zero.bytes.size(), 0u);
    EXPECT_EQ(server.count("/zero"), 1);

    const result empty = get("/closed", false);
    EXPECT_TRUE(empty.ok);
    EXPECT_EQ(empty.bytes.size(), 0u);
    EXPECT_EQ(server.count("/closed"), 1);
}

TEST_F(HttpDownload, AGzipEncodedAnswerComesBackDecoded)
{
    const std::string plain(5000, 'g');
    xbuffer packed;
    xbuffer source;
    source.append(plain.data(), plain.size());
    ASSERT_TRUE(source.deflate(packed));
    server.set("/gz", route{200, {"Content-Encoding: gzip"}, text(packed)});
    const result r = get("/gz", true);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(text(r.bytes), plain);
    // The cache keeps the decoded bytes too.
    const result again = get("/gz", true);
    EXPECT_EQ(server.count("/gz"), 1);
    EXPECT_EQ(text(again.bytes), plain);
}

class HttpMissing : public HttpDownload, public ::testing::WithParamInterface<bool>
{
};

TEST_P(HttpMissing, A404IsRememberedForAnHourAndNeverRetried)
{
    const bool first_use_cache = GetParam();
    const result missing = get("/gone", first_use_cache, true);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.detail.status, DownloadDetail::http_status);
    EXPECT_EQ(missing.detail.code, 404);
    EXPECT_EQ(missing.expiry, kNow + kHour);
    EXPECT_EQ(server.count("/gone"), 1);

    const result remembered = get("/gone", true);
    EXPECT_TRUE(remembered.ok);
    EXPECT_EQ(remembered.bytes.size(), 0u);
    EXPECT_EQ(remembered.expiry, kNow + kHour);
    EXPECT_EQ(remembered.detail.status, DownloadDetail::none);
    EXPECT_EQ(server.count("/gone"), 1);
    EXPECT_EQ(count_lines("Error: HTTP status: " + server.url("/gone") + ": 404"), 1u);
}

INSTANTIATE_TEST_SUITE_P(UseCache, HttpMissing, ::testing::Bool());

TEST_F(HttpDownload, A404WithoutRememberingLeavesNoEntry)
{
    EXPECT_FALSE(get("/gone", true).ok);
    EXPECT_FALSE(get("/gone", true).ok);
    EXPECT_EQ(server.count("/gone"), 2);
}

TEST_F(HttpDownload, AServerErrorIsTriedFiveTimesFiftyMillisecondsApart)
{
    server.set("/e500", route{500, {}, "broken"});
    const result r = get("/e500", true);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.detail.status, DownloadDetail::http_status);
    EXPECT_EQ(r.detail.code, 500);
    EXPECT_EQ(r.bytes.size(), 0u);
    const auto times = server.times("/e500");
    ASSERT_EQ(times.size(), 5u);
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 1], std::chrono::milliseconds(50));
    EXPECT_EQ(count_lines("Error: HTTP status: " + server.url("/e500") + ": 500"), 5u);
}

// Answers a server cut off: after its status line, inside its headers, inside a body of a
// declared length, and inside a chunked body.
class HttpCutAnswer : public HttpDownload, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(HttpCutAnswer, IsAFailedAttemptThatIsRetriedAndNeverCached)
{
    route r;
    r.raw = GetParam();
    server.set("/cut", r);
    const result first = get("/cut", true);
    EXPECT_FALSE(first.ok);
    EXPECT_EQ(server.count("/cut"), 5);
    // Nothing was kept: the next call asks the server again.
    EXPECT_FALSE(get("/cut", true).ok);
    EXPECT_EQ(server.count("/cut"), 10);

    // A server that answers whole after two cut answers: the good answer is returned and stored.
    route recovers{200, {}, "whole body"};
    recovers.raw = GetParam();
    recovers.raw_requests = 2;
    server.set("/recovers", recovers);
    const result good = get("/recovers", true);
    ASSERT_TRUE(good.ok);
    EXPECT_EQ(text(good.bytes), "whole body");
    EXPECT_EQ(server.count("/recovers"), 3);
    EXPECT_EQ(text(get("/recovers", true).bytes), "whole body");
    EXPECT_EQ(server.count("/recovers"), 3);
}

INSTANTIATE_TEST_SUITE_P(Answers, HttpCutAnswer,
                         ::testing::Values("HTTP/1.1 200 OK\r\n", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n",
                                           "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc",
                                           "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab"));

struct expiry_case
{
    const char *name;
    std::vector<std::string> headers;
    uint64_t expiry;  // expected; kNow is added where marked
    bool from_now;
    bool cached;      // a second call with the cache makes no request
};

class HttpExpiry : public HttpDownload, public ::testing::WithParamInterface<expiry_case>
{
};

TEST_P(HttpExpiry, ExpiryComesFromMaxAgeThenExpiresThenOneHour)
{
    const expiry_case &c = GetParam();
    server.set("/t", route{200, c.headers, "tile bytes"});
    const uint64_t expected = c.from_now ? kNow + c.expiry : c.expiry;
    const result first = get("/t", true);
    ASSERT_TRUE(first.ok);
    EXPECT_EQ(first.expiry, expected);

    const result second = get("/t", true);
    ASSERT_TRUE(second.ok);
    EXPECT_EQ(text(second.bytes), "tile bytes");
    EXPECT_EQ(second.expiry, expected);
    EXPECT_EQ(server.count("/t"), c.cached ? 1 : 2);
}

// Wed, 21 Oct 2026 07:28:00 GMT.
constexpr uint64_t kExpiresDate = platform::file_time_from_unix(1792567680, 0);

INSTANTIATE_TEST_SUITE_P(
    Headers, HttpExpiry,
    ::testing::Values(
        expiry_case{"MaxAge", {"Cache-Control: max-age=600"}, 6000000000ULL, true, true},
        expiry_case{"MaxAgeBlanks", {"Cache-Control: private, max-age= 600 "}, 6000000000ULL, true, true},
        expiry_case{"MaxAgeZero", {"Cache-Control: max-age=0"}, 0, false, false},
        expiry_case{"MaxAgeNegative", {"Cache-Control: max-age=-5"}, 0, false, false},
        expiry_case{"MaxAgeThenMore",
                    {"Cache-Control: max-age=600, public", "Expires: Wed, 21 Oct 2026 07:28:00 GMT"},
                    kExpiresDate, false, false},
        expiry_case{"MaxAgeThenMoreNoExpires", {"Cache-Control: max-age=600, public"}, kHour, true, true},
        expiry_case{"UpperCaseMaxAge", {"Cache-Control: MAX-AGE=600"}, kHour, true, true},
        expiry_case{"Overflow", {"Cache-Control: max-age=99999999999999999999"}, kHour, true, true},
        expiry_case{"BadExpires", {"Expires: soon"}, kHour, true, true},
        expiry_case{"OverlongCacheControl",
                    {"Cache-Control: " + std::string(2100, 'x') + " max-age=600", "Expires: Wed, 21 Oct 2026 07:28:00 GMT"},
                    kExpiresDate, false, false},
        expiry_case{"Nothing", {}, kHour, true, true}),
    [](const ::testing::TestParamInfo<expiry_case> &info) { return std::string(info.param.name); });

TEST_F(HttpDownload, WithoutTheCacheNothingIsReadOrWritten)
{
    server.set("/t", route{200, {"Cache-Control: max-age=600"}, "fresh"});
    EXPECT_TRUE(get("/t", false).ok);
    EXPECT_TRUE(get("/t", false).ok);
    EXPECT_TRUE(get("/t", true).ok); // nothing was stored by the calls without the cache
    EXPECT_EQ(server.count("/t"), 3);
    EXPECT_TRUE(get("/t", false).ok); // nor read
    EXPECT_EQ(server.count("/t"), 4);
}

TEST_F(HttpDownload, AnExpiredEntryIsDownloadedAfreshAndReplaced)
{
    server.set("/t", route{200, {"Cache-Control: max-age=60"}, "old"});
    ASSERT_TRUE(get("/t", true).ok);
    server.set("/t", route{200, {"Cache-Control: max-age=60"}, "new"});
    platform::set_file_time_source([]() -> uint64_t { return kNow + 61 * 10000000ULL; });
    const result r = get("/t", true);
    EXPECT_EQ(text(r.bytes), "new");
    EXPECT_EQ(server.count("/t"), 2);
    const result cached = get("/t", true);
    EXPECT_EQ(text(cached.bytes), "new");
    EXPECT_EQ(server.count("/t"), 2);
    // One entry: its metadata and one data file.
    int files = 0;
    if (FILE *p = ::popen(("ls " + cache_folder() + " | wc -l").c_str(), "r"))
    {
        EXPECT_EQ(std::fscanf(p, "%d", &files), 1);
        ::pclose(p);
    }
    EXPECT_EQ(files, 2);
}

TEST_F(HttpDownload, ConcurrentRequestsForOneAddressShareOneDownload)
{
    route slow{200, {"Cache-Control: max-age=600"}, "shared bytes"};
    slow.delay_ms = 300;
    server.set("/shared", slow);
    constexpr int kThreads = 8;
    std::vector<result> results(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] { results[i] = get("/shared", false); });
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(server.count("/shared"), 1);
    for (const result &r : results)
    {
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(text(r.bytes), "shared bytes");
        EXPECT_EQ(r.bytes.cdata(), results[0].bytes.cdata()); // one block for all
        EXPECT_EQ(r.expiry, kNow + 6000000000ULL);
        EXPECT_EQ(r.detail.status, DownloadDetail::none);
    }
}

TEST_F(HttpDownload, NoListenerMeansFiveFailedSends)
{
    const std::string address = "http://127.0.0.1:" + std::to_string(http_test::unused_port()) + "/x";
    const result r = get_address(std::wstring(address.begin(), address.end()), true);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.detail.status, DownloadDetail::failed);
    EXPECT_EQ(r.detail.code, 0);
    EXPECT_EQ(count_lines("Error: HttpSendRequest: " + address + ": -1: 7"), 5u);
}

TEST_F(HttpDownload, LoggedAddressesHideUserNameAndPassword)
{
    const std::string hidden = "http://***@127.0.0.1:" + port() + "/gone";
    const std::string given = "http://user:secret@127.0.0.1:" + port() + "/gone";
    EXPECT_FALSE(get_address(std::wstring(given.begin(), given.end()), false).ok);
    EXPECT_EQ(count_lines("Error: HTTP status: " + hidden + ": 404"), 1u);

    for (const char *bad : {"ftp://user:secret@127.0.0.1/x", "http://", "not an address"})
    {
        const std::string s = bad;
        const result r = get_address(std::wstring(s.begin(), s.end()), false);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.detail.status, DownloadDetail::failed);
    }
    EXPECT_EQ(count_lines("Error: Invalid URI: ftp://***@127.0.0.1/x"), 5u);
    EXPECT_EQ(count_lines("Error: Invalid URI: http://"), 5u);
    for (const std::string &line : log_lines())
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

TEST_F(HttpDownload, OverlongAddressPartsAreRefused)
{
    const std::string host(300, 'h');
    const std::string path = "/" + std::string(2100, 'p');
    for (const std::string &s : {"http://" + host + "/x", server.url(path), server.url("/x?" + std::string(2100, 'q'))})
    {
        const result r = get_address(std::wstring(s.begin(), s.end()), false);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.detail.status, DownloadDetail::failed);
    }
    EXPECT_EQ(count_lines("Error: Invalid URI: "), 15u);
    EXPECT_EQ(server.count(path), 0);
}

TEST_F(HttpDownload, ARedirectLoopEndsAfterTenRedirects)
{
    server.set("/loop", route{302, {"Location: /loop"}, ""});
    server.set("/hop", route{301, {"Location: /a"}, ""});
    server.set("/a", route{200, {}, "arrived"});
    EXPECT_EQ(text(get("/hop", false).bytes), "arrived");

    const result r = get("/loop", false);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.detail.status, DownloadDetail::failed);
    EXPECT_EQ(server.count("/loop"), 5 * 11);
    EXPECT_EQ(count_lines("Error: HttpSendRequest: " + server.url("/loop") + ": -1: 47"), 5u);
}

TEST_F(HttpDownload, AGarbledAnswerHasNoStatus)
{
    // An answer that is no HTTP at all: a listener that writes junk.
    uint16_t junk_port = 0;
    const int fd = http_test::bind_loopback(junk_port);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::listen(fd, 8), 0);
    std::atomic<bool> stop{false};
    std::thread junk([&] {
        for (int served = 0; served < 5 && !stop;)
        {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int c = ::accept(fd, nullptr, nullptr);
            if (c < 0)
                continue;
            char buf[4096];
            pollfd q{c, POLLIN, 0};
            if (::poll(&q, 1, 2000) > 0)
                (void)!::recv(c, buf, sizeof buf, 0);
            (void)!::send(c, "garbage\r\n\r\n", 11, MSG_NOSIGNAL);
            ::close(c);
            ++served;
        }
    });
    const std::string address = "http://127.0.0.1:" + std::to_string(junk_port) + "/";
    const result r = get_address(std::wstring(address.begin(), address.end()), false);
    stop = true;
    junk.join();
    ::close(fd);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.detail.status, DownloadDetail::none);
    EXPECT_EQ(count_lines("Error: HttpQueryInfo: "), 5u);
}

// --- The URL cache ------------------------------------------------------------------------------

TEST_F(HttpDownload, TheCacheIsPrivateToTheUser)
{
    server.set("/t", route{200, {}, "private"});
    ASSERT_TRUE(get("/t", true).ok);
    struct stat st{};
    ASSERT_EQ(::stat(cache_folder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    int files = 0;
    if (FILE *p = ::popen(("find " + cache_folder() + " -type f -perm 0600 | wc -l").c_str(), "r"))
    {
        EXPECT_EQ(std::fscanf(p, "%d", &files), 1);
        ::pclose(p);
    }
    EXPECT_EQ(files, 2);

    // A folder opened to others is closed again.
    ASSERT_EQ(::chmod(cache_folder().c_str(), 0755), 0);
    EXPECT_FALSE(url_cache::folder().empty());
    ASSERT_EQ(::stat(cache_folder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(HttpDownload, EntriesOfOtherKeysOrBrokenMetadataAreMisses)
{
    const std::wstring key = server.wurl("/t");
    server.set("/t", route{200, {}, "real"});
    ASSERT_TRUE(get("/t", true).ok);
    url_cache_entry_info info;
    {
        url_cache_lock lock;
        ASSERT_TRUE(lock);
        ASSERT_TRUE(url_cache::lookup(key.c_str(), info));
    }
    std::string data;
    ASSERT_TRUE(platform::to_os_name(info.local_file_name, data));
    EXPECT_EQ(http_test::read_file(data), "real");
    const std::string entry_file = data.substr(0, data.find('-')) + ".entry";
    const std::string name = data.substr(data.rfind('/') + 1);
    const std::string key_text(key.begin(), key.end());

    for (const std::string &crafted :
         {std::string("Rivora URL cache entry 1\nexpire=99999999999999999\nmodified=0\nfile=" + name +
                      "\nkey=http://elsewhere/t"),
          std::string("Rivora URL cache entry 1\nexpire=99999999999999999\nmodified=0\nfile=../../../etc/passwd\nkey=" +
                      key_text),
          std::string("Rivora URL cache entry 1\nexpire=x\nmodified=0\nfile=" + name + "\nkey=" + key_text),
          std::string("junk")})
    {
        {
            std::ofstream(entry_file, std::ios::binary) << crafted;
        }
        url_cache_entry lookup(key.c_str());
        EXPECT_TRUE(lookup.holds_lock());
        EXPECT_EQ(lookup.entry(), nullptr) << crafted;
    }
    // The next download replaces the crafted entry.
    server.set("/t", route{200, {}, "again"});
    EXPECT_EQ(text(get("/t", true).bytes), "again");
    EXPECT_EQ(text(get("/t", true).bytes), "again");
    EXPECT_EQ(server.count("/t"), 2);

    // An entry whose data file vanished is a miss.
    {
        url_cache_lock lock;
        ASSERT_TRUE(url_cache::lookup(key.c_str(), info));
        ASSERT_TRUE(platform::to_os_name(info.local_file_name, data));
        ASSERT_EQ(::unlink(data.c_str()), 0);
        EXPECT_FALSE(url_cache::lookup(key.c_str(), info));
    }
}

TEST_F(HttpDownload, KeysAreAnyTextAndStoredWithoutCredentials)
{
    const std::wstring key = L"Rivora://web map/3_1_2";
    url_cache_lock lock;
    ASSERT_TRUE(lock);
    std::wstring file;
    ASSERT_TRUE(url_cache::create_entry(key.c_str(), 0, L"png", file));
    EXPECT_EQ(file.substr(file.size() - 4), L".png");
    ASSERT_TRUE(url_cache::commit_entry(key.c_str(), file.c_str(), 77, 66));
    url_cache_entry_info info;
    ASSERT_TRUE(url_cache::lookup(key.c_str(), info));
    EXPECT_EQ(info.local_file_name, file);
    EXPECT_EQ(info.expire_time, 77u);
    EXPECT_EQ(info.last_modified_time, 66u);

    // A file of another key cannot be bound to this one.
    std::wstring other;
    ASSERT_TRUE(url_cache::create_entry(L"Rivora://other", 0, nullptr, other));
    EXPECT_FALSE(url_cache::commit_entry(key.c_str(), other.c_str(), 1, 1));
    EXPECT_FALSE(url_cache::commit_entry(key.c_str(), L"/etc/passwd", 1, 1));

    const std::wstring with_user = L"http://user:secret@example.invalid/x";
    std::wstring f;
    ASSERT_TRUE(url_cache::create_entry(with_user.c_str(), 0, nullptr, f));
    ASSERT_TRUE(url_cache::commit_entry(with_user.c_str(), f.c_str(), 1, 1));
    std::string all;
    if (FILE *p = ::popen(("cat " + cache_folder() + "*.entry").c_str(), "r"))
    {
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
            all.append(buf, n);
        ::pclose(p);
    }
    EXPECT_NE(all.find("key=http://example.invalid/x"), std::string::npos);
    EXPECT_EQ(all.find("secret"), std::string::npos);
}

TEST_F(HttpDownload, AnotherProcessReadsACommittedEntry)
{
    server.set("/shared-file", route{200, {"Cache-Control: max-age=600"}, "between processes"});
    ASSERT_TRUE(get("/shared-file", true).ok);
    const std::string command = orva_test::build_path("ORVA_URL_CACHE_READER") + " '" + server.url("/shared-file") + "'";
    std::string out;
    if (FILE *p = ::popen(command.c_str(), "r"))
    {
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
            out.append(buf, n);
        EXPECT_EQ(::pclose(p), 0);
    }
    EXPECT_EQ(out, std::to_string(kNow + 6000000000ULL) + "\nbetween processes");
}

// --- Bounds -------------------------------------------------------------------------------------

TEST_F(HttpDownload, AHugeDeclaredLengthRaisesOutOfMemoryBeforeReading)
{
    route huge{200, {"Content-Length: 3000000000"}, "short"};
    huge.length = false;
    huge.delay_ms = 300;
    server.set("/huge", huge);
    std::atomic<bool> joined_result{true};
    DownloadDetail joined_detail(DownloadDetail::failed, 1);
    std::thread joiner([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        xbuffer b;
        joined_result = wininet_download(nullptr, server.wurl("/huge").c_str(), b, nullptr, false, false, joined_detail);
    });
    xbuffer out;
    out.append("kept", 4);
    DownloadDetail d;
    EXPECT_THROW(wininet_download(nullptr, server.wurl("/huge").c_str(), out, nullptr, false, false, d),
                 std::bad_alloc);
    joiner.join();
    EXPECT_FALSE(joined_result);
    EXPECT_EQ(joined_detail.status, DownloadDetail::none);
    EXPECT_EQ(text(out), "kept");
    EXPECT_EQ(server.count("/huge"), 1);
}

TEST_F(HttpDownload, ABodyBeyondTheLimitRaisesOutOfMemory)
{
    detail::set_transfer_limits({1000, 300000});
    route big{200, {}, std::string(5000, 'b')};
    big.length = false;
    server.set("/big", big);
    server.set("/small", route{200, {}, std::string(1000, 's')});
    xbuffer out;
    DownloadDetail d;
    EXPECT_THROW(wininet_download(nullptr, server.wurl("/big").c_str(), out, nullptr, false, false, d),
                 std::bad_alloc);
    EXPECT_THROW(wininet_download(nullptr, server.wurl("/small").c_str(), out, nullptr, false, false, d),
                 std::bad_alloc);
    server.set("/small", route{200, {}, std::string(999, 's')});
    EXPECT_TRUE(wininet_download(nullptr, server.wurl("/small").c_str(), out, nullptr, false, false, d));
    EXPECT_EQ(out.size(), 999u);
}

TEST_F(HttpDownload, ATransferThatNeverEndsIsCutByTheWholeTransferLimit)
{
    detail::set_transfer_limits({detail::kDefaultTransferLimits.max_body_size, 500});
    route drip{200, {}, ""};
    drip.drip_ms = 100;
    server.set("/drip", drip);
    const auto start = http_test::steady::now();
    const result r = get("/drip", false);
    EXPECT_FALSE(r.ok);
    EXPECT_LT(http_test::steady::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(server.count("/drip"), 5);
    EXPECT_EQ(count_lines("Error: InternetReadFile: 28"), 5u);
}

TEST_F(HttpDownload, ACancelledTransferEndsFailedWithoutAnotherAttempt)
{
    // A server that holds the answer back for a minute: setting the flag ends the download long
    // before it answers, once, where a failed attempt would otherwise be tried five times.
    server.set("/held", route{200, {}, "late", 60000});
    std::atomic<bool> cancel{false};
    std::thread canceller(
        [&]
        {
            while (server.count("/held") == 0 && !cancel)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            cancel = true;
        });
    result r;
    {
        const scoped_download_cancel scope(cancel);
        r = get("/held", false);
    }
    cancel = true;
    canceller.join();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(server.count("/held"), 1);
    // Outside the scope the flag is not looked at.
    server.set("/now", route{200, {}, "now"});
    EXPECT_TRUE(get("/now", false).ok);
}

// --- TLS ----------------------------------------------------------------------------------------

TEST_F(HttpDownload, ASelfSignedCertificateIsRefused)
{
    http_test::temp_dir folder;
    http_test::tls_server tls(folder.path());
    if (!tls.ready())
        GTEST_SKIP() << "openssl s_server is not available";
    const std::string address = tls.url();
    const result r = get_address(std::wstring(address.begin(), address.end()), false);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.detail.status, DownloadDetail::failed);
    EXPECT_EQ(count_lines("Error: HttpSendRequest: " + tls.url() + ": -1: 60"), 5u);
}
} // namespace

namespace
{
// File times move in the kernel's coarse clock steps; a pause keeps two uses apart.
void pause_for_file_times()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// The data file an entry names, read from its metadata without a lookup (which would count as a
// use); empty without an entry.
std::string data_file_of(const std::string &folder, const std::string &address)
{
    MD5_CTX context;
    MD5Init(&context);
    MD5Update(&context, address.data(), address.size());
    unsigned char digest[16];
    MD5Final(digest, &context);
    char hex[33];
    MD5ToAscii(digest, hex);
    const std::string text = http_test::read_file(folder + hex + ".entry");
    const size_t at = text.find("\nfile=");
    if (at == std::string::npos)
        return {};
    const size_t end = text.find('\n', at + 1);
    const std::string file = folder + text.substr(at + 6, end - at - 6);
    struct stat st{};
    return ::stat(file.c_str(), &st) == 0 ? file : std::string();
}

TEST_F(HttpDownload, ACacheOverItsLimitIsTrimmedExpiredFirstThenLeastRecentlyUsed)
{
    url_cache::set_size_limit(100 * 1024);
    const std::string body(20 * 1024, 'x');
    server.set("/old", route{200, {"Expires: Thu, 01 Jan 2026 00:00:00 GMT"}, body});
    for (const char *path : {"/a", "/b", "/c", "/d", "/e", "/f"})
        server.set(path, route{200, {}, body});

    // A data file that no entry names, from a store that died an hour ago, and a young one that
    // another process may still be writing.
    ASSERT_FALSE(url_cache::folder().empty());
    const std::string dead = cache_folder() + std::string(32, '0') + "-dead";
    const std::string young = cache_folder() + std::string(32, '1') + "-young";
    for (const std::string &file : {dead, young})
    {
        FILE *out = std::fopen(file.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fputs("left", out);
        std::fclose(out);
    }
    const timespec hour_ago[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, dead.c_str(), hour_ago, 0), 0);

    for (const char *path : {"/old", "/a", "/b", "/c"})
    {
        ASSERT_TRUE(get(path, true).ok);
        pause_for_file_times();
    }
    struct stat st{};
    EXPECT_EQ(::stat(dead.c_str(), &st), 0) << "nothing is trimmed under the limit";
    // The fifth store passes the limit: the expired entry and the old orphan go.
    ASSERT_TRUE(get("/d", true).ok);
    EXPECT_NE(::stat(dead.c_str(), &st), 0);
    EXPECT_EQ(::stat(young.c_str(), &st), 0);
    EXPECT_TRUE(data_file_of(cache_folder(), server.url("/old")).empty());
    EXPECT_FALSE(data_file_of(cache_folder(), server.url("/a")).empty());

    // /a is used again, so /b is now the least recently used; a reader holds /b's data file, so
    // /c goes in its place when /e passes the limit.
    pause_for_file_times();
    ASSERT_TRUE(get("/a", true).ok);
    EXPECT_EQ(server.count("/a"), 1);
    const std::string b_file = data_file_of(cache_folder(), server.url("/b"));
    ASSERT_FALSE(b_file.empty());
    const int reader = ::open(b_file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(::flock(reader, LOCK_SH), 0);
    pause_for_file_times();
    ASSERT_TRUE(get("/e", true).ok);
    ::close(reader);
    EXPECT_FALSE(data_file_of(cache_folder(), server.url("/b")).empty());
    EXPECT_TRUE(data_file_of(cache_folder(), server.url("/c")).empty());
    EXPECT_FALSE(data_file_of(cache_folder(), server.url("/a")).empty());

    // Once the reader is gone, /b goes at the next trim.
    pause_for_file_times();
    ASSERT_TRUE(get("/f", true).ok);
    EXPECT_TRUE(data_file_of(cache_folder(), server.url("/b")).empty());

    uint64_t total = 0;
    if (FILE *p = ::popen(("du -sb --apparent-size " + cache_folder() + " | cut -f1").c_str(), "r"))
    {
        unsigned long long bytes = 0;
        EXPECT_EQ(std::fscanf(p, "%llu", &bytes), 1);
        ::pclose(p);
        total = bytes;
    }
    EXPECT_LT(total, 100u * 1024 + 4096) << "the folder itself takes one block";
}

TEST_F(HttpDownload, TheSizeLimitComesFromTheEnvironmentInBytesOrWithASuffix)
{
    struct limit_case
    {
        const char *setting;
        uint64_t limit;
    };
    const limit_case cases[] = {
        {nullptr, url_cache::kDefaultSizeLimit}, {"", url_cache::kDefaultSizeLimit},
        {"abc", url_cache::kDefaultSizeLimit},   {"0", url_cache::kDefaultSizeLimit},
        {"-5", url_cache::kDefaultSizeLimit},    {"4096", 4096},
        {"64K", 64 * 1024},                      {"200M", 200u << 20},
        {"2G", uint64_t(2) << 30},               {"99999999999999999999G", url_cache::kDefaultSizeLimit},
    };
    for (const limit_case &c : cases)
    {
        if (c.setting)
            ::setenv("RIVORA_URL_CACHE_LIMIT", c.setting, 1);
        else
            ::unsetenv("RIVORA_URL_CACHE_LIMIT");
        EXPECT_EQ(url_cache::size_limit(), c.limit) << (c.setting ? c.setting : "(unset)");
    }
    url_cache::set_size_limit(12345);
    EXPECT_EQ(url_cache::size_limit(), 12345u);
    ::unsetenv("RIVORA_URL_CACHE_LIMIT");
}
} // namespace
