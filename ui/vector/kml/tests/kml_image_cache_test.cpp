// The icon cache of a KML document: cache keys, where the bytes of a name are looked for, what
// is kept for a saved archive, and names that must not reach outside their folders.
#include "kml_test_support.h"

#include <orva/image_buffer.h>

#include <csignal>
#include <map>
#include <spawn.h>
#include <sys/wait.h>

using namespace ORVA;
using namespace ORVA::KML;
using kml_test::wide;

namespace
{
class KmlImageCache : public kml_test::fixture
{
protected:
    void SetUp() override
    {
        fixture::SetUp();
        // doc/ holds the document, icons/ is the icon folder; both sit inside the test's folder.
        kml_test::write_file(at("doc/doc.kml"), "<kml/>");
        ::mkdir(at("icons").c_str(), 0755);
        Kml::set_icon_folder(wide(at("icons")));
    }
    CImageCache cache;
};

std::string image_bytes(const image_buffer &image)
{
    return kml_test::bytes_of(image.buffer());
}
} // namespace

TEST_F(KmlImageCache, IconFolderEndsInOneSeparator)
{
    Kml::set_icon_folder(wide(at("icons") + "//"));
    EXPECT_EQ(std::wstring(Kml::icon_folder().c_str()), std::wstring(wide(at("icons")).c_str()) + L"\\");
    Kml::set_icon_folder(pathname());
    EXPECT_TRUE(Kml::icon_folder().empty());
}

TEST_F(KmlImageCache, DotSlashNamesShareAnEntryAndCaseMakesAnother)
{
    kml_test::write_file(at("doc/a.png"), kml_test::bmp(255, 0, 0));
    kml_test::write_file(at("doc/A.png"), kml_test::bmp(0, 0, 255));
    CImageSource source(wide(at("doc/doc.kml")), cache);
    const image_buffer first = source.get_image(L"./a.png", true);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.bi()->biWidth, 32);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(image_bytes(source.get_image(L"a.png", true)), image_bytes(first));
    EXPECT_EQ(cache.size(), 1u);
    ASSERT_NE(cache.find(L"a.png"), nullptr);
    EXPECT_EQ(kml_test::bytes_of(cache.find(L"a.png")->raw), kml_test::bmp(255, 0, 0));
    const image_buffer other = source.get_image(L"A.png", true);
    EXPECT_FALSE(other.empty());
    EXPECT_NE(image_bytes(other), image_bytes(first));
    EXPECT_EQ(cache.size(), 2u);
    // Without add nothing enters the cache; "./" alone names nothing.
    EXPECT_FALSE(source.get_image(L"A.png", false).empty());
    EXPECT_TRUE(source.get_image(L"./", true).empty());
    EXPECT_EQ(cache.size(), 2u);
}

TEST_F(KmlImageCache, ArchiveEntriesMatchWhateverTheCase)
{
    kml_test::write_file(
        at("pack.kmz"), kml_test::kmz({{"doc.kml", "<kml/>"}, {"Images/Pin.PNG", kml_test::bmp(0, 255, 0)}}));
    CImageSource source(wide(at("pack.kmz")), cache);
    EXPECT_FALSE(source.get_image(L"images/pin.png", true).empty());
    EXPECT_EQ(kml_test::bytes_of(cache.find(L"images/pin.png")->raw), kml_test::bmp(0, 255, 0));
    EXPECT_TRUE(source.get_image(L"images/missing.png", true).empty());
}

TEST_F(KmlImageCache, EmptyNameGivesTheDefaultPushpin)
{
    const std::string pin = kml_test::default_icon_bytes();
    image_buffer full;
    ASSERT_TRUE(full.load(pin.data(), pin.size(), 0));
    EXPECT_EQ(full.bi()->biWidth, 64);
    EXPECT_EQ(std::abs(full.bi()->biHeight), 64);
    // The needle's tip lies under the default hot spot (0.390625, 0.03125 of the size from the
    // bottom left): pixel 25 of the third row from the bottom is opaque.
    ASSERT_EQ(full.bi()->biBitCount, 32);
    const int row_from_bottom = 2;
    const int row = full.bi()->biHeight > 0 ? row_from_bottom : 63 - row_from_bottom;
    EXPECT_GT(full.pixels()[row * full.scanline_bytes() + 25 * 4 + 3], 128);
    EXPECT_EQ(full.pixels()[row * full.scanline_bytes() + 5 * 4 + 3], 0);
    CImageSource source(wide(at("doc/doc.kml")), cache);
    const image_buffer icon = source.get_image(L"", true);
    ASSERT_FALSE(icon.empty());
    EXPECT_EQ(icon.bi()->biWidth, 32);
    // The default icon's bytes never go into an archive.
    EXPECT_TRUE(cache.find(L"")->raw.empty());
}

TEST_F(KmlImageCache, FailedDecodeIsTriedAgainOnTheNextLoad)
{
    kml_test::write_file(at("doc/late.png"), "not a picture");
    CImageSource source(wide(at("doc/doc.kml")), cache);
    EXPECT_TRUE(source.get_image(L"late.png", true).empty());
    ASSERT_NE(cache.find(L"late.png"), nullptr);
    EXPECT_TRUE(cache.find(L"late.png")->raw.empty());
    kml_test::write_file(at("doc/late.png"), kml_test::bmp(10, 20, 30));
    EXPECT_FALSE(source.get_image(L"late.png", true).empty());
    EXPECT_FALSE(cache.find(L"late.png")->raw.empty());
}

TEST_F(KmlImageCache, MirroredWebIconIsNotDownloadedAndNotKept)
{
    server.set("/pins/web.png", http_test::route{200, {}, kml_test::bmp(1, 2, 3)});
    const std::wstring address = server.wurl("/pins/web.png");
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    kml_test::write_file(at("icons/http/" + host + "/pins/web.png"), kml_test::bmp(4, 5, 6));
    CImageSource source(wide(at("doc/doc.kml")), cache);
    EXPECT_FALSE(source.get_image(CStringW(address.c_str()), true).empty());
    EXPECT_EQ(server.count("/pins/web.png"), 0);
    EXPECT_TRUE(cache.find(CStringW(address.c_str()))->raw.empty());

    // Not mirrored: downloaded (by a worker), and still not kept for an archive.
    server.set("/pins/other.png", http_test::route{200, {}, kml_test::bmp(7, 8, 9)});
    const std::wstring other = server.wurl("/pins/other.png");
    EXPECT_FALSE(kml_test::arrived_icon(source, other, true).empty());
    EXPECT_EQ(server.count("/pins/other.png"), 1);
    ASSERT_NE(cache.find(CStringW(other.c_str())), nullptr);
    EXPECT_TRUE(cache.find(CStringW(other.c_str()))->raw.empty());

    // Addresses with a user name are not asked for.
    const std::wstring with_user =
        L"http://user:secret@" + std::wstring(host.begin(), host.end()) + L"/pins/other.png";
    EXPECT_TRUE(source.get_image(CStringW(with_user.c_str()), true).empty());
    EXPECT_EQ(server.count("/pins/other.png"), 1);
}

TEST_F(KmlImageCache, NamesReachingOutsideTheFoldersReadNoFile)
{
    // Planted beside and above every folder a name could climb to.
    const std::string planted = kml_test::bmp(200, 0, 200);
    kml_test::write_file(at("x.png"), planted);
    kml_test::write_file(at("icons/http/x.png"), planted);
    kml_test::write_file(at("icons/x.png"), kml_test::bmp(9, 9, 9));
    const std::string absolute = at("x.png");
    const uint16_t closed_port = http_test::unused_port();
    const std::wstring dotted_address = L"http://127.0.0.1:" + std::to_wstring(closed_port) + L"/../x.png";
    const std::wstring encoded_address =
        L"http://127.0.0.1:" + std::to_wstring(closed_port) + L"/%2e%2e/x.png";

    CImageSource source(wide(at("doc/doc.kml")), cache);
    const std::string pin = image_bytes(source.get_image(L"", false));
    const struct
    {
        std::wstring name;
        bool default_icon; // else no image at all
    } rows[] = {{L"../x.png", true},
                {L"..\\x.png", true},
                {std::wstring(absolute.begin(), absolute.end()), true},
                {L"\\x.png", true},
                {L"C:\\x.png", true},
                {L"file:///" + std::wstring(absolute.begin() + 1, absolute.end()), true},
                {dotted_address, true},
                {encoded_address, false}};
    for (const auto &row : rows)
    {
        image_buffer image = source.get_image(CStringW(row.name.c_str()), true);
        // A web address enters the cache once its fetch has failed.
        EXPECT_TRUE(kml_test::eventually([&] {
            image = source.get_image(CStringW(row.name.c_str()), true);
            return cache.find(CStringW(row.name.c_str())) != nullptr;
        })) << std::string(row.name.begin(), row.name.end());
        if (row.default_icon)
            EXPECT_EQ(image_bytes(image), pin) << std::string(row.name.begin(), row.name.end());
        else
            EXPECT_TRUE(image.empty()) << std::string(row.name.begin(), row.name.end());
        const CImageCache::entry *entry = cache.find(CStringW(row.name.c_str()));
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->raw.empty());
    }
}

TEST_F(KmlImageCache, SaveWritesKeptBytesInKeyOrderUnderSafeNames)
{
    CImageCache images;
    images.add_image(L"b.png", xbuffer(), image_buffer());
    xbuffer a;
    a.append("A", 1);
    xbuffer c;
    c.append("C", 1);
    images.add_image(L"c/c.png", c, image_buffer());
    images.add_image(L"a.png", a, image_buffer());
    images.add_image(L"../up.png", a, image_buffer());
    xbuffer archive;
    CZip zip;
    ASSERT_TRUE(zip.create(archive));
    ASSERT_TRUE(images.save(zip));
    ASSERT_TRUE(zip.close());
    CUnzip reader;
    ASSERT_TRUE(reader.open(archive));
    std::vector<std::string> names;
    UnzipEntry entry{};
    for (bool more = reader.get_first_item(entry); more; more = reader.get_next_item(entry))
        names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{"a.png", "c/c.png"}));
}

// A program that ends while its web icons are being fetched, one host answering at once and one
// never: the fetches are stopped and waited for before libcurl and the TLS library under it are
// torn down, so no run of many ends by a signal. The ends fall before, during and after the
// workers' first use of libcurl.
TEST_F(KmlImageCache, ProgramsEndingWhileWebIconsAreFetchedEndCleanly)
{
    server.set("/fast.png", http_test::route{200, {}, kml_test::bmp(1, 2, 3)});
    kml_test::held_server stalled;
    ASSERT_TRUE(stalled.ok());
    const std::string program = orva_test::build_path("ORVA_KML_ICON_EXIT_PROGRAM");
    const std::string document = at("doc/doc.kml");
    const std::string fast = kml_test::narrow_text(server.wurl("/fast.png"));
    const std::string silent = kml_test::narrow_text(stalled.url("/silent.png"));
    const std::string fast_only = kml_test::narrow_text(server.wurl("/fast.png?only"));
    constexpr int kRuns = 240, kAtOnce = 12;
    std::map<std::string, int> ends; // how the runs that did not end with 0 ended
    int clean = 0;
    for (int first = 0; first < kRuns; first += kAtOnce)
    {
        std::vector<pid_t> running;
        for (int run = first; run < first + kAtOnce && run < kRuns; ++run)
        {
            const std::string pause = std::to_string((run % 24) * 200);
            std::vector<std::string> arguments{program, document, pause};
            if (run % 3 == 2)
                arguments.push_back(fast_only);
            else
                arguments.insert(arguments.end(), {fast, silent});
            std::vector<char *> argv;
            for (std::string &argument : arguments)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            pid_t pid = 0;
            ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);
            running.push_back(pid);
        }
        // A run stuck at its end (a worker caught in the TLS library's setup while the end tears
        // it down) is ended after a while and counted as such.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (const pid_t pid : running)
        {
            int status = 0;
            pid_t ended = 0;
            while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (ended == 0)
            {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                ++ends["stuck at the end"];
                continue;
            }
            ASSERT_EQ(ended, pid);
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
                ++clean;
            else if (WIFSIGNALED(status))
                ++ends["signal " + std::to_string(WTERMSIG(status))];
            else
                ++ends["status " + std::to_string(WEXITSTATUS(status))];
        }
    }
    EXPECT_EQ(clean, kRuns) << [&]
    {
        std::string text;
        for (const auto &[how, count] : ends)
            text += how + ": " + std::to_string(count) + " runs\n";
        return text;
    }();
}
