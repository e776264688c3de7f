#include "installed_font.h"

#include <orva/desktop_utils.h>
#include <orva/xbuffer.h>

#include <platform/clipboard.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
using font_test::installed_family;
using ORVA::CheckFontInstalled;

TEST(CheckFontInstalled, NamesThatCannotBeFacesAreNotAsked)
{
    EXPECT_FALSE(CheckFontInstalled(nullptr));
    EXPECT_FALSE(CheckFontInstalled(L""));
    EXPECT_FALSE(CheckFontInstalled(L"NoSuchFontFamilyHere"));
    const std::wstring family = installed_family();
    if (family.empty())
        GTEST_SKIP() << "no font family is installed";
    EXPECT_TRUE(CheckFontInstalled(family.c_str()));
    // ASCII letters in any case; the name padded to 32 characters is too long to be asked.
    std::wstring other_case = family;
    for (wchar_t &c : other_case)
        c = (c >= L'a' && c <= L'z') ? c - 32 : (c >= L'A' && c <= L'Z') ? c + 32 : c;
    EXPECT_TRUE(CheckFontInstalled(other_case.c_str()));
    EXPECT_FALSE(CheckFontInstalled((family + std::wstring(32 - family.size(), L' ')).c_str()));
    EXPECT_FALSE(CheckFontInstalled(std::wstring(40, L'A').c_str()));

    CheckFontInstalled copy(L"");
    copy = CheckFontInstalled(family.c_str());
    EXPECT_TRUE(copy);
}
} // namespace

TEST(Unescape, BackslashTakesTheNextCharacterAndNGivesALineFeed)
{
    struct
    {
        const wchar_t *text;
        const wchar_t *expected;
    } const cases[] = {
        {L"a\\nb", L"a\nb"},  {L"a\\\\b", L"a\\b"}, {L"ab\\", L"ab"},
        {L"\\x\\\"", L"x\""}, {L"plain", L"plain"}, {L"", L""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ORVA::Unescape(c.text), c.expected) << c.text;
}

namespace
{
using namespace ORVA;

TEST(FontSlots, SettersCheckLengthAndCharacterSet)
{
    using setter = bool (*)(const wchar_t *, int);
    using face_getter = const wchar_t *(*)();
    using set_getter = unsigned char (*)();
    struct slot
    {
        setter set;
        face_getter face;
        set_getter char_set;
    };
    const slot slots[] = {
        {ORVASetUIFontFaceName, ORVAGetUIFontFaceName, ORVAGetUIFontCharSet},
        {ORVASetMenuFontFaceName, ORVAGetMenuFontFaceName, ORVAGetMenuFontCharSet},
        {ORVASetSansSerifFontFaceName, ORVAGetSansSerifFontFaceName, ORVAGetSansSerifFontCharSet},
        {ORVASetSerifFontFaceName, ORVAGetSerifFontFaceName, ORVAGetSerifFontCharSet},
    };
    for (const slot &s : slots)
    {
        EXPECT_STREQ(s.face(), L"MS UI Gothic");
        EXPECT_EQ(s.char_set(), 128);
        const std::wstring longest(31, L'f');
        EXPECT_TRUE(s.set(longest.c_str(), 1));
        EXPECT_FALSE(s.set((longest + L"g").c_str(), 1));
        EXPECT_FALSE(s.set(L"Noto Sans", 256));
        EXPECT_FALSE(s.set(L"Noto Sans", -1));
        EXPECT_FALSE(s.set(nullptr, 1));
        EXPECT_EQ(s.face(), longest);
        EXPECT_EQ(s.char_set(), 1);
        EXPECT_TRUE(s.set(L"MS UI Gothic", 128));
    }
}

TEST(ParseKeyName, ModifiersAndKeys)
{
    struct row
    {
        const wchar_t *text;
        bool ok;
        unsigned flags;
        unsigned key;
    };
    const row rows[] = {
        {L"Ctrl+Shift+F5", true, 0x0D, 0x74}, {L"ALT+X", true, 0x11, 0x58},  {L"alt+x", false, 0, 0},
        {L"Ctrl+", false, 0, 0},              {L"Win+A", false, 0, 0},       {L"7", true, 0x01, 0x37},
        {L"shift+pagedown", true, 0x05, 0x22}, {L"Alt+\u2190", true, 0x11, 0x25}, {L"F13", false, 0, 0},
        {L"Ctrl+AB", false, 0, 0},
    };
    for (const row &r : rows)
    {
        unsigned char flags = 0xFF;
        unsigned short key = 0xFFFF;
        EXPECT_EQ(ParseKeyName(r.text, flags, key), r.ok) << r.text;
        if (r.ok)
        {
            EXPECT_EQ(flags, r.flags) << r.text;
            EXPECT_EQ(key, r.key) << r.text;
        }
    }
}

TEST(ParseVersion, TwoToFourParts)
{
    uint32_t high = 7;
    uint32_t low = 7;
    EXPECT_TRUE(ParseVersion(L"3.6.3.0", high, low));
    EXPECT_EQ(high, 0x00030006u);
    EXPECT_EQ(low, 0x00030000u);
    EXPECT_TRUE(ParseVersion(L"1.2", high, low));
    EXPECT_EQ(high, 0x00010002u);
    EXPECT_EQ(low, 0u);
    EXPECT_TRUE(ParseVersion(L"1.2.3", high, low));
    EXPECT_EQ(low, 0x00030000u);
    for (const wchar_t *bad : {L"7", L"1.2.3.4.5", L"1.70000", L"", L"1.2x"})
    {
        high = low = 9;
        EXPECT_FALSE(ParseVersion(bad, high, low)) << bad;
        EXPECT_EQ(high, 9u);
        EXPECT_EQ(low, 9u);
    }
    EXPECT_FALSE(GetModuleVersion(L"/bin/sh", high, low));
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(low, 0u);
}

TEST(TextRewriting, EscapeCommandLineAndSubstituteVariables)
{
    struct row
    {
        const wchar_t *text;
        const wchar_t *escaped;
    };
    const row escapes[] = {
        {L"a\\\"b", L"a\\\\\\\"b"}, {L"a\"b", L"a\\\"b"}, {L"a\\", L"a\\\\"},
        {L"a\\b", L"a\\b"},         {L"\\\\", L"\\\\\\\\"}, {L"", L""},
    };
    for (const row &r : escapes)
        EXPECT_STREQ(EscapeCommandLine(r.text), r.escaped) << r.text;

    const auto lookup = [](const CStringW &name) -> const wchar_t * {
        if (name == L"ver")
            return L"1.0";
        return nullptr;
    };
    const row substitutions[] = {
        {L"v${ ver }!", L"v1.0!"}, {L"a${x", L"a"}, {L"$5", L"$5"}, {L"[${none}]", L"[]"}, {L"${ver}${ver}", L"1.01.0"},
    };
    for (const row &r : substitutions)
        EXPECT_STREQ(SubstituteVariables(r.text, lookup), r.escaped) << r.text;
    EXPECT_THROW(SubstituteVariables(L"x${y}", nullptr), std::bad_function_call);
    EXPECT_STREQ(SubstituteVariables(L"no variables", nullptr), L"no variables");
}

TEST(Palette, RepeatsEvery34)
{
    const color_3<unsigned char> first = get_random_color(0);
    const color_3<unsigned char> again = get_random_color(34);
    EXPECT_EQ(first.r, again.r);
    EXPECT_EQ(first.g, again.g);
    EXPECT_EQ(first.b, again.b);
    EXPECT_EQ(first.r, 128);
    const color_4<unsigned char> last = get_random_color(33, 200);
    EXPECT_EQ(last.r, 51);
    EXPECT_EQ(last.g, 51);
    EXPECT_EQ(last.b, 153);
    EXPECT_EQ(last.a, 200);
}

TEST(TickCount, RisesWithTheClock)
{
    const unsigned long long a = GetTickCount64();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(GetTickCount64() - a, 19u);
}

TEST(LargeTransfers, ChunkedAndPositioned)
{
    char name[] = "/tmp/orva_large_XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    unlink(name);
    const uint32_t size = 10u * 1024 * 1024;
    std::vector<char> bytes(size);
    for (uint32_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7);
    uint32_t count = 1;
    EXPECT_NE(WriteFile(fd, bytes.data(), size, &count, nullptr), 0);
    EXPECT_EQ(count, size);

    std::vector<char> back(size + 100);
    ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
    EXPECT_NE(ReadFile(fd, back.data(), size + 100, &count, nullptr), 0);
    EXPECT_EQ(count, 10485760u);
    EXPECT_EQ(std::memcmp(back.data(), bytes.data(), size), 0);

    OVERLAPPED at{size - 4};
    char tail[8] = {};
    EXPECT_NE(ReadFile(fd, tail, 8, &count, &at), 0);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(std::memcmp(tail, bytes.data() + size - 4, 4), 0);
    EXPECT_EQ(ReadFile(-1, tail, 8, &count, nullptr), 0);
    EXPECT_EQ(count, 0u);
    close(fd);

    FILE *sink = std::tmpfile();
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(write_buffer(sink, bytes.data(), size), size);
    EXPECT_EQ(std::ftell(sink), static_cast<long>(size));
    std::fclose(sink);
}

// A clipboard of one format at a time, as the user interface would provide it.
class test_clipboard final : public platform::clipboard_provider
{
public:
    bool open(platform::HWND) override
    {
        ++opens;
        return !is_open && (is_open = true);
    }
    void close() override
    {
        is_open = false;
        ++closes;
    }
    bool empty() override
    {
        data.clear();
        return is_open;
    }
    bool set_data(unsigned f, const void *bytes, size_t size) override
    {
        format = f;
        data.assign(static_cast<const char *>(bytes), size);
        return is_open;
    }
    bool get_data(unsigned f, const void **bytes, size_t *size) override
    {
        if (!is_open || f != format || data.empty())
            return false;
        *bytes = data.data();
        *size = data.size();
        return true;
    }
    unsigned register_format(const wchar_t *) override { return 0xC001; }

    bool is_open = false;
    int opens = 0;
    int closes = 0;
    unsigned format = 0;
    std::string data;
};

TEST(Clipboard, ThroughTheInstalledProvider)
{
    const CORVAClipboard clipboard;
    EXPECT_TRUE(clipboard.GetString().IsEmpty());
    EXPECT_FALSE(clipboard.SetString(L"ab"));
    EXPECT_EQ(CORVAClipboard::RegisterFormat(L"x"), 0u);

    test_clipboard provider;
    platform::set_clipboard_provider(&provider);
    EXPECT_TRUE(clipboard.SetString(L"ab"));
    EXPECT_EQ(provider.format, platform::CF_UNICODETEXT);
    EXPECT_EQ(provider.data, std::string("a\0b\0\0\0", 6));
    EXPECT_STREQ(clipboard.GetString(), L"ab");

    provider.data = std::string("a\0b\0\0\0c\0d\0", 10);
    EXPECT_STREQ(clipboard.GetString(), L"ab");
    // Units beyond U+FFFF arrive as surrogate pairs.
    EXPECT_TRUE(clipboard.SetString(L"\U0001F30A"));
    EXPECT_EQ(provider.data.size(), 6u);
    EXPECT_STREQ(clipboard.GetString(), L"\U0001F30A");

    const unsigned char raw[] = {1, 2, 3};
    EXPECT_TRUE(clipboard.SetData(0xC001, raw, 3));
    xbuffer got;
    EXPECT_TRUE(clipboard.GetData(0xC001, got));
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[2], 3);
    EXPECT_FALSE(clipboard.GetData(5, got));
    CStringW kept(L"kept");
    EXPECT_FALSE(clipboard.GetString(kept));
    EXPECT_STREQ(kept, L"kept");
    EXPECT_EQ(CORVAClipboard::RegisterFormat(L"x"), 0xC001u);
    EXPECT_EQ(provider.opens, provider.closes);
    EXPECT_FALSE(provider.is_open);
    platform::set_clipboard_provider(nullptr);
}
} // namespace
