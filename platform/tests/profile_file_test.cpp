// INI files on disk: encodings, matching rules, changes, listings and concurrent writers.
#include <platform/codepage.h>
#include <platform/profile_file.h>

#include "file_bytes.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <dirent.h>
#include <iconv.h>
#include <sys/stat.h>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace platform;

namespace
{
using platform_test::read_bytes;
using platform_test::write_bytes;

std::string iconv_to(const char *code, const std::string &utf8)
{
    iconv_t cd = iconv_open(code, "UTF-8");
    std::string out(utf8.size() * 4 + 4, '\0');
    char *in = const_cast<char *>(utf8.data());
    size_t in_left = utf8.size();
    char *o = out.data();
    size_t out_left = out.size();
    EXPECT_NE(iconv(cd, &in, &in_left, &o, &out_left), size_t(-1));
    iconv_close(cd);
    out.resize(out.size() - out_left);
    return out;
}

std::wstring get(const wchar_t *section, const wchar_t *key, const wchar_t *file, uint32_t size = 256)
{
    std::vector<wchar_t> buffer(size);
    uint32_t n = GetPrivateProfileStringW(section, key, L"<none>", buffer.data(), size, file);
    return std::wstring(buffer.data(), n);
}

class ProfileFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch.path().empty());
        ASSERT_TRUE(set_ansi_code_page(932));
    }
    platform_test::scratch_folder scratch;
};
} // namespace

TEST_F(ProfileFile, NewFileIsWrittenInTheAnsiCodePageWithCrLf)
{
    ASSERT_NE(WritePrivateProfileStringW(L"破堤点", L"破堤点座標_緯度", L"35.5", L"bp.ini"), 0);
    ASSERT_NE(WritePrivateProfileStringW(L"破堤点", L"破堤点座標_経度", L"139.25", L"bp.ini"), 0);
    EXPECT_EQ(read_bytes("bp.ini"), iconv_to("CP932", "[破堤点]\r\n破堤点座標_緯度=35.5\r\n破堤点座標_経度=139.25\r\n"));
    EXPECT_EQ(get(L"破堤点", L"破堤点座標_経度", L"bp.ini"), L"139.25");
}

TEST_F(ProfileFile, Utf16FileReadsAndStaysUtf16)
{
    write_bytes("u.ini", "\xFF\xFE" + iconv_to("UTF-16LE", "[地点]\r\n名前=東京\r\n"));
    EXPECT_EQ(get(L"地点", L"名前", L"u.ini"), L"東京");
    ASSERT_NE(WritePrivateProfileStringW(L"地点", L"番号", L"7", L"u.ini"), 0);
    EXPECT_EQ(read_bytes("u.ini"), "\xFF\xFE" + iconv_to("UTF-16LE", "[地点]\r\n名前=東京\r\n番号=7\r\n"));
}

TEST_F(ProfileFile, MatchingTrimmingQuotesAndDefaults)
{
    write_bytes("m.ini", "top=ignored\n; [Main]\n[SECTION]\n  Key \t=  \"quoted value\"  \n"
                         "single='x'\nodd=\"half\nnot an entry\n;key=commented\n[other]\nkey=2\n");
    EXPECT_EQ(get(L"section", L"KEY", L"m.ini"), L"quoted value");
    EXPECT_EQ(get(L"section", L"single", L"m.ini"), L"x");
    EXPECT_EQ(get(L"section", L"odd", L"m.ini"), L"\"half");
    EXPECT_EQ(get(L"other", L"key", L"m.ini"), L"2");
    EXPECT_EQ(get(L"section", L"missing", L"m.ini"), L"<none>");
    EXPECT_EQ(get(L"nowhere", L"key", L"m.ini"), L"<none>");
    EXPECT_EQ(get(L"section", L"key", L"absent.ini"), L"<none>");
    EXPECT_EQ(get(L"Main", L"top", L"m.ini"), L"<none>");
    // The value is cut to the buffer.
    EXPECT_EQ(get(L"section", L"key", L"m.ini", 7), L"quoted");
}

TEST_F(ProfileFile, IntegersReadTheLeadingNumber)
{
    write_bytes("i.ini", "[n]\nneg=-1\nhex=0x1F\nlead= 42abc\nnone=abc\nplus=+7\n");
    EXPECT_EQ(GetPrivateProfileIntW(L"n", L"neg", 5, L"i.ini"), 0xFFFFFFFFu);
    EXPECT_EQ(GetPrivateProfileIntW(L"n", L"hex", 5, L"i.ini"), 31u);
    EXPECT_EQ(GetPrivateProfileIntW(L"n", L"lead", 5, L"i.ini"), 42u);
    EXPECT_EQ(GetPrivateProfileIntW(L"n", L"none", 5, L"i.ini"), 0u);
    EXPECT_EQ(GetPrivateProfileIntW(L"n", L"plus", 5, L"i.ini"), 7u);
    EXPECT_EQ(GetPrivateProfileIntW(L"n", L"missing", -3, L"i.ini"), uint32_t(-3));
}

TEST_F(ProfileFile, ChangesKeepUnknownLinesAndDelete)
{
    write_bytes("c.ini", "; note\r\n[a]\r\nx=1\r\nstray line\r\ny=2\r\n\r\n[b]\r\nz=3\r\n");
    ASSERT_NE(WritePrivateProfileStringW(L"A", L"X", L"10", L"c.ini"), 0);
    ASSERT_NE(WritePrivateProfileStringW(L"a", L"w", L"4", L"c.ini"), 0);
    EXPECT_EQ(read_bytes("c.ini"), "; note\r\n[a]\r\nX=10\r\nstray line\r\ny=2\r\nw=4\r\n\r\n[b]\r\nz=3\r\n");
    ASSERT_NE(WritePrivateProfileStringW(L"a", L"y", nullptr, L"c.ini"), 0);
    ASSERT_NE(WritePrivateProfileStringW(L"b", nullptr, nullptr, L"c.ini"), 0);
    ASSERT_NE(WritePrivateProfileStringW(L"new", L"k", L"v", L"c.ini"), 0);
    EXPECT_EQ(read_bytes("c.ini"), "; note\r\n[a]\r\nX=10\r\nstray line\r\nw=4\r\n\r\n[new]\r\nk=v\r\n");
    EXPECT_EQ(WritePrivateProfileStringW(nullptr, L"k", L"v", L"c.ini"), 0);
    EXPECT_NE(WritePrivateProfileStringW(L"a", L"k", nullptr, L"absent.ini"), 0);
    EXPECT_NE(WritePrivateProfileStringW(L"a", nullptr, nullptr, L"absent.ini"), 0);
    EXPECT_NE(access("absent.ini", F_OK), 0);
}

TEST_F(ProfileFile, UnchangedLinesKeepTheirBytes)
{
    // Bytes the code page does not map, and a lone UTF-16 surrogate, survive a change of another
    // line; every line end becomes CR LF.
    write_bytes("r.ini", "[a]\nraw=\xFD\xFE x\n\xA0\xFF\r\n");
    ASSERT_NE(WritePrivateProfileStringW(L"a", L"b", L"1", L"r.ini"), 0);
    EXPECT_EQ(read_bytes("r.ini"), "[a]\r\nraw=\xFD\xFE x\r\n\xA0\xFF\r\nb=1\r\n");
    const std::string lone_surrogate("\x00\xD8", 2);
    write_bytes("s.ini", "\xFF\xFE" + iconv_to("UTF-16LE", "[a]\nk=") + lone_surrogate);
    ASSERT_NE(WritePrivateProfileStringW(L"a", L"b", L"1", L"s.ini"), 0);
    EXPECT_EQ(read_bytes("s.ini"),
              "\xFF\xFE" + iconv_to("UTF-16LE", "[a]\r\nk=") + lone_surrogate + iconv_to("UTF-16LE", "\r\nb=1\r\n"));
}

TEST_F(ProfileFile, ListingsAreNulSeparated)
{
    write_bytes("l.ini", "[one]\na=1\nb = 2\n[two]\n");
    EXPECT_EQ(get(nullptr, nullptr, L"l.ini"), std::wstring(L"one\0two\0", 8));
    EXPECT_EQ(get(L"ONE", nullptr, L"l.ini"), std::wstring(L"a\0b\0", 4));
    // An empty listing has the count 0.
    EXPECT_EQ(get(L"two", nullptr, L"l.ini"), L"");
    EXPECT_EQ(get(L"three", nullptr, L"l.ini"), L"");
    EXPECT_EQ(get(nullptr, nullptr, L"absent.ini"), L"");
    wchar_t buffer[16];
    uint32_t n = GetPrivateProfileSectionW(L"one", buffer, 16, L"l.ini");
    EXPECT_EQ(std::wstring(buffer, n), std::wstring(L"a=1\0b=2\0", 8));
    // A listing that does not fit is cut to size - 2 and closed by two NULs.
    n = GetPrivateProfileSectionW(L"one", buffer, 5, L"l.ini");
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(std::wstring(buffer, 5), std::wstring(L"a=1\0\0", 5));
}

TEST_F(ProfileFile, TwoProcessesWritingOneFileKeepBothKeys)
{
    constexpr int kWrites = 40;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    const wchar_t *prefix = child == 0 ? L"child" : L"parent";
    for (int i = 0; i < kWrites; ++i)
    {
        std::wstring key = std::wstring(prefix) + std::to_wstring(i);
        if (WritePrivateProfileStringW(L"s", key.c_str(), L"1", L"shared.ini") == 0 && child == 0)
            _exit(1);
    }
    if (child == 0)
        _exit(0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int i = 0; i < kWrites; ++i)
    {
        EXPECT_EQ(GetPrivateProfileIntW(L"s", (L"child" + std::to_wstring(i)).c_str(), 0, L"shared.ini"), 1u) << i;
        EXPECT_EQ(GetPrivateProfileIntW(L"s", (L"parent" + std::to_wstring(i)).c_str(), 0, L"shared.ini"), 1u) << i;
    }
}

// A change through a symbolic link replaces the file the link leads to; the link stays a link,
// the file keeps its permission bits, and no temporary file is left beside either.
TEST_F(ProfileFile, ChangeThroughALinkKeepsTheLink)
{
    ASSERT_EQ(mkdir("real", 0700), 0);
    write_bytes("real/settings.ini", "[a]\r\nx=1\r\n");
    ASSERT_EQ(chmod("real/settings.ini", 0600), 0);
    ASSERT_EQ(symlink("real/settings.ini", "link.ini"), 0);
    ASSERT_NE(WritePrivateProfileStringW(L"a", L"y", L"2", L"link.ini"), 0);

    struct stat st{};
    ASSERT_EQ(lstat("link.ini", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(read_bytes("real/settings.ini"), "[a]\r\nx=1\r\ny=2\r\n");
    ASSERT_EQ(stat("real/settings.ini", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(get(L"a", L"y", L"link.ini"), L"2");
    int entries = 0;
    for (const char *folder : {".", "real"})
        if (DIR *d = opendir(folder))
        {
            while (const dirent *e = readdir(d))
                entries += e->d_name[0] != '.';
            closedir(d);
        }
    EXPECT_EQ(entries, 3); // real, link.ini, real/settings.ini
}
