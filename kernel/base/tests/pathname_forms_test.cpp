// Path patterns, date fields and the full, long, short, relative and combined forms.
#include <orva/pathname.h>
#include <orva/systime.h>

#include <platform/os_path.h>

#include <gtest/gtest.h>

#include "scratch_folder.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

using ORVA::dt;
using ORVA::glob_nums;
using ORVA::pathname;

namespace
{
TEST(PathnamePatterns, WildcardMatch)
{
    struct row
    {
        const wchar_t *pattern, *text;
        bool matches;
    };
    static constexpr row kRows[] = {
        {L"*.txt", L"a.TXT", true},
        {L"*.txt", LR"(dir\a.txt)", false},
        {L"**.txt", LR"(dir\a.txt)", true},
        {L"***", LR"(a\b:c)", true},
        {L"*", L"a/b", false},
        {L"*", L"c:x", false},
        {L"*", L"", true},
        {L"a?c", L"abc", true},
        {L"a?c", L"a/c", false},
        {L"a?c", L"a:c", false},
        {L"a?c", L"ac", false},
        {L"dir/*.log", LR"(DIR\x.log)", true},
        {L"*/x", L"a/x", true},
        {L"a*b*c", L"aXbYbZc", true},
        {L"a*b", L"a/b", false},
        {L"", L"", true},
        {L"", L"x", false},
        {L"\u00e9*", L"\u00c9t\u00e9", true},
    };
    for (const row &r : kRows)
        EXPECT_EQ(pathname::match(r.pattern, r.text), r.matches) << r.pattern << L" / " << r.text;
    EXPECT_TRUE(pathname(L"a.TXT").match(L"*.txt"));
}

// Many stars against long texts that almost match: each star keeps one place to resume from, so
// these end at once instead of trying every split of the text between the stars.
TEST(PathnamePatterns, ManyStarsAgainstLongTexts)
{
    const std::wstring as(80, L'a');
    EXPECT_FALSE(pathname::match(L"*a*a*a*a*a*a*b", as.c_str()));
    EXPECT_TRUE(pathname::match(L"*a*a*a*a*a*a*a", as.c_str()));
    EXPECT_FALSE(pathname::match(L"**a**a**a**a**a**a**b", (as + L"/" + as + L":" + as).c_str()));
    EXPECT_TRUE(pathname::match(L"**a**a**a**a**a**a**a", (as + L"/" + as).c_str()));
    EXPECT_FALSE(pathname::match(L"**a*a*a*a*a*a*b", (as + L"/" + as + L"\\" + as).c_str()));
    EXPECT_FALSE(pathname::match(L"*?*?*?*?*?*?*?*?/", as.c_str()));
    dt f{};
    EXPECT_FALSE(pathname::glob(L"*%d*%d*%d*%d*%d*x", std::wstring(80, L'1').c_str(), f, nullptr));
}

// The matcher against a plain recursive one that tries every split, on every pattern and every
// text of up to five units over alphabets that hold separators.
bool reference_match(const wchar_t *p, const wchar_t *t)
{
    if (*p == 0)
        return *t == 0;
    if (*p == L'*')
    {
        int stars = 0;
        while (*p == L'*')
            ++p, ++stars;
        for (;; ++t)
        {
            if (reference_match(p, t))
                return true;
            if (*t == 0 || (stars == 1 && pathname::is_sepchar_or_colon(*t)))
                return false;
        }
    }
    if (*t == 0)
        return false;
    if (*p == L'?')
        return !pathname::is_sepchar_or_colon(*t) && reference_match(p + 1, t + 1);
    return pathname::fold(*p) == pathname::fold(*t) && reference_match(p + 1, t + 1);
}

TEST(PathnamePatterns, SameResultsAsTryingEverySplit)
{
    const std::wstring pattern_units = L"*?a/";
    const std::wstring text_units = L"aA/b:";
    std::vector<std::wstring> patterns{L""}, texts{L""};
    for (size_t i = 0; patterns[i].size() < 5; ++i)
        for (wchar_t u : pattern_units)
            patterns.push_back(patterns[i] + u);
    for (size_t i = 0; texts[i].size() < 5; ++i)
        for (wchar_t u : text_units)
            texts.push_back(texts[i] + u);
    for (const std::wstring &p : patterns)
        for (const std::wstring &t : texts)
            ASSERT_EQ(pathname::match(p.c_str(), t.c_str()), reference_match(p.c_str(), t.c_str()))
                << p << L" / " << t;
}

TEST(PathnamePatterns, GlobCapturesDateFields)
{
    dt f{};
    EXPECT_FALSE(pathname::glob(L"log%y%m%d.txt", L"log2024035.txt", f, nullptr)); // seven digits
    EXPECT_TRUE(pathname::glob(L"log%y%m%d.txt", L"LOG20240305.TXT", f, nullptr));
    EXPECT_EQ(f.year, 2024);
    EXPECT_EQ(f.month, 3);
    EXPECT_EQ(f.day, 5);

    dt t{};
    EXPECT_TRUE(pathname::glob(L"%H%M%S", L"235960", t, nullptr)); // no range check
    EXPECT_EQ(t.hour, 23);
    EXPECT_EQ(t.minute, 59);
    EXPECT_EQ(t.second, 60);

    // Fields are written as they are matched, also when the match fails later.
    dt partial{};
    EXPECT_FALSE(pathname::glob(L"%y-x", L"1999-y", partial, nullptr));
    EXPECT_EQ(partial.year, 1999);

    EXPECT_TRUE(pathname::glob(L"a%*b%", L"a*b", f, nullptr)); // '%' escapes, '%' at the end is the end
    EXPECT_FALSE(pathname::glob(L"a%*b", L"aXb", f, nullptr));
    EXPECT_FALSE(pathname::glob(L"%y", L"20x4", f, nullptr));

    glob_nums nums{};
    nums.widths[3] = 3;
    EXPECT_TRUE(pathname::glob(L"run%n3.dat", L"run042.dat", f, &nums));
    EXPECT_EQ(nums.values[3], 42);
    EXPECT_FALSE(pathname::glob(L"run%n3.dat", L"run42.dat", f, &nums));
    EXPECT_FALSE(pathname::glob(L"run%n4.dat", L"run.dat", f, &nums)); // field 4 not in use
    EXPECT_TRUE(pathname::glob(L"run%n3.dat", L"runn3.dat", f, nullptr)); // without nums: the letter

    dt s{};
    EXPECT_TRUE(pathname::glob_search(L"%y%m%d.log", LR"(C:\logs\20240305.log)", s, nullptr));
    EXPECT_EQ(s.year, 2024);
    EXPECT_EQ(s.day, 5);
    EXPECT_TRUE(pathname(LR"(C:\logs\\x/19990101.log)").glob_search(L"x/%y%m%d.log", s, nullptr));
    EXPECT_FALSE(pathname::glob_search(L"%y%m%d.log", LR"(C:\logs\2024030.log)", s, nullptr));
}

TEST(PathnamePatterns, DatePatternsWriteWhatGlobReads)
{
    const dt date{2024, 3, 2, 5, 7, 8, 9, 0};
    EXPECT_STREQ(pathname().format_date(L"%y%m%d", date).c_str(), L"20240305");
    EXPECT_STREQ(pathname().format_date(L"%H:%M:%S %x %", date).c_str(), L"07:08:09 x ");

    glob_nums nums{};
    nums.widths[1] = 4;
    nums.values[1] = 17;
    EXPECT_STREQ(pathname().format_date(L"r%n1-%n2-%nz.", date, &nums).c_str(), L"r0017--.");
    EXPECT_STREQ(pathname().format_date(L"r%n1", date, nullptr).c_str(), L"rn1");

    pathname p(L"old/log.txt");
    EXPECT_STREQ(p.format_date_filename(L"log%y%m%d.txt", date).c_str(), L"old/log20240305.txt");
    EXPECT_STREQ(p.format_date(4, L"%y", date).c_str(), L"old/2024");
    EXPECT_STREQ(p.append_format_date(L"-%d", date).c_str(), L"old/2024-05");
    EXPECT_THROW(p.format_date(99, L"%y", date), ORVA::CAtlException);

    dt back{};
    EXPECT_TRUE(pathname::glob(L"log%y%m%d.txt", pathname().format_date(L"LOG%y%m%d.TXT", date), back, nullptr));
    EXPECT_EQ(back.year, 2024);
    EXPECT_EQ(back.month, 3);
    EXPECT_EQ(back.day, 5);

    ORVA::CStringW text(L"keep");
    pathname::append_format_date(text, L"%y", date, nullptr);
    EXPECT_STREQ(text.GetString(), L"keep2024");
    pathname::format_date(text, L"%m", date, nullptr);
    EXPECT_STREQ(text.GetString(), L"03");
}

std::wstring working_folder()
{
    char buffer[4096] = {};
    EXPECT_NE(getcwd(buffer, sizeof buffer), nullptr);
    return platform::from_os_name(buffer);
}

TEST(PathnameForms, FullFormIsLexical)
{
    const std::wstring w = working_folder();
    EXPECT_STREQ(pathname(L"a/./b/../c").get_full_pathname().c_str(), (w + L"/a/c").c_str());
    EXPECT_STREQ(pathname(L".").get_full_pathname().c_str(), w.c_str());

    struct row
    {
        const wchar_t *in, *out;
    };
    static constexpr row kRows[] = {
        {L"C:x", LR"(C:\x)"},
        {L"C:/a/./b/../c/", LR"(C:\a\c\)"},
        {LR"(C:\..\..)", LR"(C:\)"},
        {L"/a//b/../../..", L"/"},
        {L"/a/b/", L"/a/b/"},
        {LR"(\a\.\b)", LR"(\a\b)"},
        {LR"(\\srv\share/x/../y)", LR"(\\srv\share\y)"},
        {LR"(\\srv\share)", LR"(\\srv\share)"},
        {L"", L""},
    };
    for (const row &r : kRows)
        EXPECT_STREQ(pathname(r.in).get_full_pathname().c_str(), r.out) << r.in;
}

// A path, the folder it is taken against, and the expected result.
struct path_on_base
{
    const wchar_t *path, *base, *out;
};

TEST(PathnameForms, Combine)
{
    static constexpr path_on_base kRows[] = {
        {LR"(data\x)", LR"(C:\proj)", LR"(C:\proj\data\x)"},
        {LR"(\x)", LR"(C:\proj)", LR"(C:\x)"},
        {L"D:x", LR"(C:\proj)", L"D:x"},
        {L"c:x", LR"(C:\proj\)", LR"(C:\proj\x)"},
        {LR"(C:\y)", LR"(C:\proj)", LR"(C:\y)"},
        {LR"(\\srv\sh\x)", LR"(C:\proj)", LR"(\\srv\sh\x)"},
        {LR"(\x)", LR"(\\srv\sh\proj)", LR"(\\srv\sh\x)"},
        {L"x", LR"(\\srv)", L"x"},
        {L"x", LR"(\\\srv\sh)", L"x"},
        {L"data/x", L"/proj", L"/proj/data/x"},
        {L"/x", L"/proj", L"/x"},
        {L"../x", L"/proj/", L"/proj/../x"},
        {L"x", L"", L"x"},
        {L"", L"/proj", L""},
    };
    for (const path_on_base &r : kRows)
        EXPECT_STREQ(pathname(r.path).combine(r.base).c_str(), r.out) << r.path << L" on " << r.base;
    const std::wstring w = working_folder();
    EXPECT_STREQ(pathname(L"x").combine(L"sub").c_str(), (w + L"/sub/x").c_str());
}

TEST(PathnameForms, MakeRelativeAndRelativePathname)
{
    static constexpr path_on_base kRows[] = {
        {LR"(C:\a\b\x.txt)", LR"(C:\a)", LR"(b\x.txt)"},
        {LR"(C:\a\b\x.txt)", LR"(D:\a)", LR"(C:\a\b\x.txt)"},
        {LR"(C:\a)", LR"(C:\a)", L""},
        {L"x.txt", LR"(C:\a)", L"x.txt"},
        {LR"(C:\a\bc\x.txt)", LR"(C:\a\b)", LR"(..\bc\x.txt)"},
        {LR"(c:\A\B\x.txt)", LR"(C:\a\b\c\d)", LR"(..\..\x.txt)"},
        {L"/a/b/x.txt", L"/a", L"b/x.txt"},
        {L"/a/bc/x.txt", L"/a/b", L"../bc/x.txt"},
    };
    for (const path_on_base &r : kRows)
        EXPECT_STREQ(pathname(r.path).make_relative(r.base).c_str(), r.out) << r.path << L" on " << r.base;

    static constexpr path_on_base kRelative[] = {
        {LR"(C:\a\b\x.txt)", LR"(C:\a)", LR"(b\x.txt)"},
        {LR"(C:\a\bc\x.txt)", LR"(c:\A\b\)", LR"(..\bc\x.txt)"},
        {LR"(C:\a\b\x.txt)", LR"(D:\a)", LR"(C:\a\b\x.txt)"},
        {L"/a/b/", L"/a", L"b/"},
        {L"/a", L"/a/b/c", L"../.."},
        {L"/a", L"", L"/a"},
    };
    for (const path_on_base &r : kRelative)
        EXPECT_STREQ(pathname(r.path).get_relative_pathname(r.base).c_str(), r.out) << r.path << L" on " << r.base;

    // A result over 260 characters falls back to the path itself.
    std::wstring deep = L"/b";
    for (int i = 0; i < 140; ++i)
        deep += L"/c";
    EXPECT_STREQ(pathname(L"/a/x").get_relative_pathname(deep.c_str()).c_str(), L"/a/x");
}

TEST(PathnameForms, LongAndShortFormsOfExistingPaths)
{
    const platform_test::scratch_folder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string dir = folder.path();
    std::FILE *f = std::fopen("x.txt", "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    const std::wstring wdir = platform::from_os_name(dir);

    const pathname existing((wdir + L"/sub/../x.txt").c_str());
    EXPECT_STREQ(existing.get_long_pathname().c_str(), (wdir + L"/x.txt").c_str());
    EXPECT_STREQ(existing.get_short_pathname().c_str(), (wdir + L"/x.txt").c_str());
    EXPECT_TRUE(pathname((wdir + L"/missing").c_str()).get_long_pathname().empty());
    EXPECT_TRUE(pathname(LR"(C:\x.txt)").get_short_pathname().empty());
}
} // namespace
