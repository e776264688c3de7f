// Path strings: folded comparison, separators and roots, the suffix-dot rules, name parts,
// editing, formatting and file-name checks.
#include <orva/frame.h>
#include <orva/pathname.h>

#include <gtest/gtest.h>

#include "scratch_folder.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

using ORVA::pathname;

namespace
{
TEST(PathnameCompare, FoldsCaseAndSeparators)
{
    EXPECT_TRUE(pathname(LR"(C:\Data\File.TXT)") == L"c:/data/file.txt");
    EXPECT_TRUE(pathname(L"abc") < L"abd");
    EXPECT_TRUE(pathname(L"a_") > L"aZ"); // '_' sorts after every letter
    EXPECT_TRUE(pathname(L"\u00e9t\u00e9") == L"\u00c9T\u00c9");
    EXPECT_TRUE(L"abc" < pathname(L"ABD"));
    EXPECT_EQ(pathname::compare(L'\\', L'/'), 0);
    EXPECT_GT(pathname::compare(L"abc", L"ab"), 0);
    EXPECT_EQ(pathname::compare(L"abcX", L"ABCy", 3), 0);
    EXPECT_EQ(pathname::equal_length(LR"(C:\a\b)", L"c:/A/c"), 5);
    EXPECT_TRUE(pathname(LR"(dir\File.XML)").ends_with(L"file.xml"));
    EXPECT_FALSE(pathname(L"ml").ends_with(L"xml"));
    EXPECT_STREQ(pathname(LR"(c:\a\b)").canonicalize().c_str(), L"C:/A/B");
}

TEST(PathnameSeparators, AppendSepcharEndsInExactlyOneSeparator)
{
    struct row
    {
        const wchar_t *in, *out;
    };
    static constexpr row kRows[] = {
        {L"dir", L"dir/"}, {L"dir/", L"dir/"}, {L"dir///", L"dir/"}, {L"dir\\\\", L"dir/"},
        {L"", L"/"},       {L"/", L"/"},       {L"dir\\", L"dir\\"},
    };
    for (const row &r : kRows)
        EXPECT_STREQ(pathname(r.in).append_sepchar(L'/').c_str(), r.out) << r.in;
    EXPECT_STREQ(pathname().append_sepchar_gracefully(L'/').c_str(), L"");
    EXPECT_STREQ(pathname(L"a").append_component(L"b", L'\\').c_str(), LR"(a\b)");
    EXPECT_STREQ(pathname(L"a//\\").remove_trail_sepchars().c_str(), L"a");
    EXPECT_STREQ(pathname(L"//").remove_trail_sepchars().c_str(), L"");
}

TEST(PathnameSeparators, RootLengthAndAbsolute)
{
    struct row
    {
        const wchar_t *path;
        int root;
        bool absolute;
    };
    static constexpr row kRows[] = {
        {LR"(\\server\share)", -1, true}, {LR"(\\server)", -1, true}, {LR"(\\server\share\dir)", 15, true},
        {LR"(C:\x)", 3, true},            {L"C:x", 2, true},          {LR"(\x)", 1, true},
        {L"/x", 1, true},                 {L"x", 0, false},           {L"", 0, false},
    };
    for (const row &r : kRows)
    {
        EXPECT_EQ(pathname(r.path).skip_root(), r.root) << r.path;
        EXPECT_EQ(pathname(r.path).is_absolute(), r.absolute) << r.path;
    }
    const pathname p(LR"(a/b\c)");
    EXPECT_EQ(p.find_sepchar(), 1);
    EXPECT_EQ(p.find_sepchar(2), 3);
    EXPECT_EQ(p.find_last_sepchar(), 3);
    EXPECT_EQ(p.find_last_sepchar(4), -1);
    EXPECT_EQ(p.filename_pos(), 4);
    const wchar_t *text = LR"(ab:c/d\e)";
    EXPECT_EQ(pathname::find_sepchar_or_colon(text), text + 2);
    EXPECT_EQ(pathname::find_sepchar(text), text + 4);
    EXPECT_EQ(pathname::find_last_sepchar(text), text + 6);
    EXPECT_EQ(pathname::find_sepchar(L"abc"), nullptr);
    EXPECT_TRUE(pathname::is_dots(L".."));
    EXPECT_FALSE(pathname::is_dots(L"..."));
    EXPECT_STREQ(pathname(LR"(a\b/c)").backsl_to_slash().c_str(), L"a/b/c");
    EXPECT_STREQ(pathname(LR"(a\b/c)").slash_to_backsl().c_str(), LR"(a\b\c)");
}

TEST(PathnameNames, SuffixDot)
{
    struct row
    {
        const wchar_t *path;
        int dot;
        const wchar_t *suffix, *basename;
    };
    static constexpr row kRows[] = {
        {L".bashrc", -1, L"", L".bashrc"},
        {L"archive.tar.gz", 11, L"gz", L"archive.tar"},
        {L"a...b", 1, L"..b", L"a"},
        {L"a..b", 1, L".b", L"a"},
        {L"a.b.c", 3, L"c", L"a.b"},
        {L"file.", 4, L"", L"file"},
        {L"..x", -1, L"", L"..x"},
        {LR"(dir.d\name)", -1, L"", L"name"},
        {LR"(C:\dir\name.ext)", 11, L"ext", L"name"},
        {LR"(C:\dir\name)", -1, L"", L"name"},
        {L"C:x.txt", 3, L"txt", L"C:x"},
    };
    for (const row &r : kRows)
    {
        const pathname p(r.path);
        EXPECT_EQ(p.find_suffix_dot(), r.dot) << r.path;
        EXPECT_STREQ(p.suffix().c_str(), r.suffix) << r.path;
        EXPECT_STREQ(p.basename().c_str(), r.basename) << r.path;
    }
}

TEST(PathnameNames, DirnameFilenameAndUnqualifiedName)
{
    EXPECT_STREQ(pathname(L"name").dirname().c_str(), L".");
    EXPECT_STREQ(pathname(LR"(C:\b.txt)").dirname().c_str(), L"C:");
    EXPECT_STREQ(pathname(LR"(\b.txt)").dirname().c_str(), L"");
    EXPECT_STREQ(pathname(LR"(C:\a\b.txt)").dirname().c_str(), LR"(C:\a)");
    EXPECT_STREQ(pathname(L"a/b.txt").filename().c_str(), L"b.txt");
    pathname folder, name;
    pathname(L"name").split(folder, name);
    EXPECT_STREQ(folder.c_str(), L".");
    EXPECT_STREQ(name.c_str(), L"name");
    pathname self(L"x/y");
    self.split(self, name); // the parts may be written over the path itself
    EXPECT_STREQ(self.c_str(), L"x");
    EXPECT_STREQ(name.c_str(), L"y");

    struct row
    {
        const wchar_t *path, *name;
    };
    static constexpr row kRows[] = {{LR"(C:\bin\viewer64.dll)", L"viewer"},
                                    {L"x64.dll", L"x"},
                                    {L"64.dll", L"64"},
                                    {L"plain.dll", L"plain"}};
    for (const row &r : kRows)
        EXPECT_STREQ(pathname(r.path).unqualified_filename().c_str(), r.name) << r.path;
}

TEST(PathnameNames, AppendAndRemoveSuffix)
{
    struct row
    {
        const wchar_t *path;
        bool replace;
        const wchar_t *out;
    };
    static constexpr row kRows[] = {
        {L"a.b", false, L"a.b.xml"}, {L"a.", false, L"a.xml"}, {L"a", false, L"a.xml"},
        {L"a.b", true, L"a.xml"},    {L"file. ", false, L"file.xml"},
    };
    for (const row &r : kRows)
        EXPECT_STREQ(pathname(r.path).append_suffix(L".xml", r.replace).c_str(), r.out) << r.path;

    EXPECT_STREQ(pathname(L"dir/").append_suffix_gracefully(L".xml").c_str(), L"dir/");
    EXPECT_STREQ(pathname().append_suffix_gracefully(L".xml").c_str(), L"");
    EXPECT_STREQ(pathname(L"a.txt").append_suffix_gracefully(L".xml", true, true).c_str(), L"a.txt");
    EXPECT_STREQ(pathname(L"a.txt").append_suffix_gracefully(L".xml", true, false).c_str(), L"a.xml");

    EXPECT_TRUE(pathname(L"a.XML").match_suffix(L".xml"));
    EXPECT_TRUE(pathname(L"a").match_suffix(nullptr));
    EXPECT_FALSE(pathname(L"a").match_suffix(L".xml"));

    pathname p(L"data.tar.GZ"), out;
    EXPECT_FALSE(p.remove_suffix(L".zip"));
    EXPECT_TRUE(p.remove_suffix(L".gz"));
    EXPECT_STREQ(p.c_str(), L"data.tar");
    const wchar_t *const list[] = {nullptr, L".zip", L".tar"};
    EXPECT_TRUE(p.remove_suffix(list, 3));
    EXPECT_STREQ(p.c_str(), L"data");
    EXPECT_FALSE(p.remove_suffix(nullptr));
    pathname q(L"x.csv");
    q.split_suffix(out);
    EXPECT_STREQ(q.c_str(), L"x");
    EXPECT_STREQ(out.c_str(), L"csv");
    q.split_suffix(out);
    EXPECT_STREQ(out.c_str(), L"");
    EXPECT_STREQ(pathname(L"a.b.c").remove_suffix().c_str(), L"a.b");
}

TEST(PathnameText, EditingClampsAndKeptLengthsAreChecked)
{
    pathname p(L"abcdef");
    EXPECT_STREQ(pathname(p).erase(2, 100).c_str(), L"ab");
    EXPECT_STREQ(pathname(p).erase(-5, 2).c_str(), L"cdef");
    EXPECT_STREQ(pathname(p).erase(6).c_str(), L"abcdef");
    EXPECT_THROW(pathname(p).erase(7), ORVA::CAtlException);
    EXPECT_THROW(pathname(p).format(7, L"x"), ORVA::CAtlException);
    EXPECT_STREQ(pathname(p).replace(1, 2, L"XYZ").c_str(), L"aXYZdef");
    EXPECT_STREQ(pathname(p).replace(2, -1, L"+").c_str(), L"ab+cdef");
    EXPECT_STREQ(pathname(p).replace(99, 1, L"!").c_str(), L"abcdef!");
    EXPECT_STREQ(pathname(p).replace(0, 1, L"XYZ", 2).c_str(), L"XYbcdef");
    EXPECT_STREQ(pathname(p).replace_tail(3, pathname(L"0123"), 1, 2).c_str(), L"abc12");
    EXPECT_STREQ(p.substr(4).c_str(), L"ef");
    EXPECT_STREQ(p.substr(2, 2).c_str(), L"cd");
    EXPECT_STREQ(p.substr(9).c_str(), L"");
    EXPECT_STREQ(pathname(L"x").append(L"abc", 10).c_str(), L"xabc");
    EXPECT_STREQ(pathname(L"x").append(L"abc", 1, 10).c_str(), L"xbc");
    pathname self(L"ab");
    self.append(self, 0, 2).replace(0, 0, self);
    EXPECT_STREQ(self.c_str(), L"abababab");
    EXPECT_STREQ((pathname(L"a") + L"b" + pathname(L"c") + L'd').c_str(), L"abcd");
    EXPECT_STREQ(pathname(L" \t a b \r\n").trim().c_str(), L"a b");
    EXPECT_THROW(pathname(nullptr, 3), ORVA::CAtlException);
}

TEST(PathnameText, Formatting)
{
    pathname p;
    EXPECT_STREQ(p.format(L"%s-%d", L"run", 7).c_str(), L"run-7");
    EXPECT_STREQ(p.format(3, L"%03d", 5).c_str(), L"run005");
    EXPECT_STREQ(p.append_format(L".%S", "txt").c_str(), L"run005.txt");
    EXPECT_STREQ(pathname(LR"(out\old.txt)").format_filename(L"n%Iu.txt", size_t{12}).c_str(), LR"(out\n12.txt)");
    EXPECT_STREQ(pathname(L"old.txt").format_filename(L"new").c_str(), L"new");
}

class PathnameFileNames : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_FALSE(m_folder.path().empty()); }

    platform_test::scratch_folder m_folder;
};

TEST_F(PathnameFileNames, ValidityByCharactersDevicesAndKind)
{
    for (const wchar_t *bad : {L"a:b", L"..", L" . ", L"NUL", L"nul.txt", L"Com3", L"lpt9.log", L"a*b", L"t\x1f",
                               L"a\x7f", L"a/b", L""})
        EXPECT_FALSE(pathname::is_valid_filename(bad)) << bad;
    EXPECT_FALSE(pathname::is_valid_filename(nullptr));
    for (const wchar_t *good : {L"COM0", L"console", L"nullx.txt", L".x", L"\u6d78\u6c34.csv"})
        EXPECT_TRUE(pathname::is_valid_filename(good)) << good;

    EXPECT_TRUE(pathname(L"report.txt").is_valid_filename());
    std::FILE *f = std::fopen("report.txt", "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(pathname(L"report.txt").is_valid_filename());
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    EXPECT_FALSE(pathname(L"pipe").is_valid_filename());

    wchar_t text[] = L"a:b?c|d";
    pathname::replace_invalid_chars(text, L'_');
    EXPECT_STREQ(text, L"a_b_c_d");
    EXPECT_STREQ(pathname(L"x<y>").replace_invalid_chars(L'-').c_str(), L"x-y-");
}

TEST(PathnameModule, ModuleFileIsFull)
{
    const pathname exe(static_cast<platform::HMODULE>(nullptr));
    char buffer[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", buffer, sizeof buffer - 1), 0);
    EXPECT_STREQ(exe.c_str(), pathname(std::wstring(buffer, buffer + strlen(buffer)).c_str()).c_str());
    const pathname kernel(ORVA::kernel_module_handle());
    EXPECT_TRUE(kernel.is_absolute());
    EXPECT_TRUE(kernel.match(L"**liborvacore.so*")) << kernel.c_str();
}
} // namespace
