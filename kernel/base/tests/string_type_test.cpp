/*
 * Tests the reference-counted string in both widths: sharing and copy on write, the string
 * managers that supply its blocks, editing, formatting, code page conversion and resource loading.
 * A counting manager stands in for the default one where a test must see who allocates and frees,
 * and it is reached through a global that the fixture sets and clears. Failures are checked by the
 * result code of the thrown exception. The typed tests at the end run the same body for char and
 * wchar_t.
 */
#include <orva/frame.h>
#include <orva/string_type.h>

#include <platform/string_resources.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>
#include <vector>

using ORVA::CAtlException;
using ORVA::CStringA;
using ORVA::CStringData;
using ORVA::CStringW;
using ORVA::HRESULT;

namespace
{
// A manager that counts its blocks and can be told to fail.
class counting_mgr final : public ORVA::IAtlStringMgr
{
public:
    // The shared empty block starts with two references. Handles add and release their own on top,
    // so balanced use never brings it to zero; it is a member and must not reach std::free.
    counting_mgr() : m_nil{{this, 0, 0, 2}, {0, 0}} {}

    // The length leaves out the terminator, so room for one more character is added: length 5
    // takes six characters after the header.
    ORVA::CStringData *Allocate(int length, int char_size) noexcept override
    {
        if (fail)
            return nullptr;
        auto *d = static_cast<CStringData *>(std::malloc(sizeof(CStringData) + (length + 1) * char_size));
        d->pStringMgr = this;
        d->nDataLength = 0;
        d->nAllocLength = length;
        // malloc returns raw memory, so the atomic has to be constructed in place. The one
        // reference belongs to the caller.
        new (&d->nRefs) std::atomic<int>(1);
        ++allocated;
        return d;
    }
    void Free(CStringData *d) noexcept override
    {
        ++freed;
        std::free(d);
    }
    // One block replaces another, so neither counter moves and the totals still balance. On the
    // failure path the old block is untouched and stays with the caller.
    CStringData *Reallocate(CStringData *d, int length, int char_size) noexcept override
    {
        if (fail)
            return nullptr;
        auto *r = static_cast<CStringData *>(std::realloc(d, sizeof(CStringData) + (length + 1) * char_size));
        r->nAllocLength = length;
        return r;
    }
    CStringData *GetNilString() noexcept override
    {
        m_nil.header.AddRef();
        return &m_nil.header;
    }
    // Strings that ask for a clone keep using this object, so the counts stay in one place.
    IAtlStringMgr *Clone() noexcept override { return this; }

    std::atomic<int> allocated{0};
    std::atomic<int> freed{0};
    bool fail = false;

private:
    // The terminator follows the header directly, where a string's characters begin, so the block
    // reads as empty text in either width.
    struct
    {
        CStringData header;
        wchar_t terminator[2];
    } m_nil;
};

// set_string_manager is given a plain function, which cannot carry the fixture with it, so the
// function finds the manager here.
counting_mgr *g_counting = nullptr;
ORVA::IAtlStringMgr *counting_manager()
{
    return g_counting;
}
ORVA::IAtlStringMgr *no_manager()
{
    return nullptr;
}

// The header sits directly before the characters, so one CStringData back from the text pointer is
// the block's own count.
int refs(const CStringW &s)
{
    return (reinterpret_cast<const CStringData *>(s.GetString()) - 1)->nRefs.load();
}

// Returns 0 when nothing is thrown, so a call that wrongly succeeds shows up as a mismatch.
// Exceptions of other types pass through.
template <class Fn> HRESULT thrown_code(Fn fn)
{
    try
    {
        fn();
    }
    catch (const CAtlException &e)
    {
        return e.m_hr;
    }
    return 0;
}

class StringManagerTest : public testing::Test
{
protected:
    void SetUp() override { g_counting = &m_mgr; }
    void TearDown() override
    {
        // The default must be back before the global is cleared and m_mgr is destroyed, or later
        // strings would ask for a manager that is gone.
        ORVA::set_string_manager(ORVA::default_string_manager);
        g_counting = nullptr;
    }
    counting_mgr m_mgr;
};
} // namespace

TEST(KernelString, ChangingACopyLeavesTheOriginal)
{
    const CStringW original(L"abc");
    CStringW a = original, b = original, c = original, d = original;
    EXPECT_EQ(a.GetString(), original.GetString()); // shared until written
    a.SetAt(0, L'x');
    b.Append(L"d");
    c.MakeUpper();
    // GetBuffer has to give d a block of its own before the write, since the pointer bypasses the
    // string's other members.
    d.GetBuffer()[1] = L'?';
    d.ReleaseBuffer();
    EXPECT_EQ(original, L"abc");
    EXPECT_EQ(a, L"xbc");
    EXPECT_EQ(b, L"abcd");
    EXPECT_EQ(c, L"ABC");
    EXPECT_EQ(d, L"a?c");
    // Five strings shared the block at first; each edit gave up one reference, which leaves the
    // original's own.
    EXPECT_EQ(refs(original), 1);
}

TEST(KernelString, CopiesOnEightThreadsKeepTheCountExact)
{
    const CStringW original(L"shared text that every thread copies");
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
    {
        threads.emplace_back(
            [&original, t]
            {
                for (int i = 0; i < 20000; ++i)
                {
                    CStringW copy(original);
                    CStringW other;
                    other = copy;
                    // Each thread writes in 200 of its 20000 rounds. The block is shared at that
                    // moment, so the append must move to a private one while other threads go on
                    // copying.
                    if (i % 100 == t)
                        other.AppendChar(L'!');
                }
            });
    }
    // The count is exact only once all threads have finished and their copies are gone.
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(original, L"shared text that every thread copies");
    EXPECT_EQ(refs(original), 1);
}

TEST_F(StringManagerTest, StringsAreFreedByTheManagerThatMadeThem)
{
    CStringW before(L"made by the default manager");
    ORVA::set_string_manager(counting_manager);
    {
        CStringW after(L"made by the counting manager");
        CStringA narrow("narrow too");
        EXPECT_EQ(after.GetManager(), &m_mgr);
        EXPECT_EQ(before.GetManager(), ORVA::default_string_manager());
        CStringW copy = before; // copies of an old string stay with its manager
        EXPECT_EQ(copy.GetManager(), ORVA::default_string_manager());
        after = before; // assignment copies into the target's own manager
        EXPECT_EQ(after.GetManager(), &m_mgr);
        EXPECT_EQ(after, before);
    }
    // Lives on the heap so that it outlasts the switch back to the default manager, which happens
    // while its block is still in use.
    auto *survivor = new CStringW(L"outlives its manager's reign");
    ORVA::set_string_manager(ORVA::default_string_manager);
    // The survivor's block is still out, so fewer blocks have been freed than allocated.
    EXPECT_LT(m_mgr.freed.load(), m_mgr.allocated.load());
    survivor->Append(L"!"); // grows within its own manager
    EXPECT_EQ(survivor->GetManager(), &m_mgr);
    // Must go before the fixture does, because freeing the block calls into m_mgr.
    delete survivor;
    EXPECT_GT(m_mgr.allocated.load(), 0);
    EXPECT_EQ(m_mgr.allocated.load(), m_mgr.freed.load());
    before.Append(L"!");
    EXPECT_EQ(before, L"made by the default manager!");
}

TEST_F(StringManagerTest, FailuresRaiseTheirResultCodes)
{
    const CStringW s(L"abc");
    constexpr HRESULT invalid = static_cast<HRESULT>(0x80070057u);
    // For a length of 3, indexes 0 to 3 may be read and -1, 4 and 5 raise. Writing stops one
    // earlier: SetAt refuses 3, which would overwrite the terminator.
    EXPECT_EQ(thrown_code([&] { return s.GetAt(-1); }), invalid);
    EXPECT_EQ(thrown_code([&] { return s.GetAt(4); }), invalid);
    EXPECT_EQ(thrown_code([&] { return s[5]; }), invalid);
    EXPECT_EQ(s.GetAt(3), L'\0'); // the terminator may be read
    EXPECT_EQ(thrown_code([&] { CStringW(s).SetAt(3, L'x'); }), invalid);
    EXPECT_EQ(thrown_code([&] { CStringW(s).Truncate(4); }), invalid);
    EXPECT_EQ(thrown_code([&] { CStringW(s).GetBuffer(-1); }), invalid);
    EXPECT_EQ(thrown_code([&] { CStringW(s).Append(nullptr, 2); }), invalid);
    EXPECT_EQ(thrown_code([&] { CStringW(L"x", -1); }), invalid);
    EXPECT_EQ(thrown_code(
                  [&]
                  {
                      CStringW t;
                      // %n would make a formatter write through its argument; here it raises as an
                      // invalid argument.
                      t.Format(L"%n", nullptr);
                  }),
              invalid);

    ORVA::set_string_manager(no_manager);
    // Even an empty string needs a manager, so constructing one without text raises too.
    EXPECT_EQ(thrown_code([] { CStringW t; }), static_cast<HRESULT>(0x80004005u));
    EXPECT_EQ(thrown_code([] { CStringA t("x"); }), static_cast<HRESULT>(0x80004005u));

    ORVA::set_string_manager(counting_manager);
    // Set only after the manager is installed. Allocate then returns null, and the string turns
    // that into the out-of-memory code.
    m_mgr.fail = true;
    EXPECT_EQ(thrown_code([] { CStringW t(L"x"); }), static_cast<HRESULT>(0x8007000Eu));
    m_mgr.fail = false;
}

TEST(KernelString, EditingMembers)
{
    CStringW s(L"  Hello, World  ");
    EXPECT_EQ(CStringW(s).Trim(), L"Hello, World");
    EXPECT_EQ(CStringW(s).TrimLeft(), L"Hello, World  ");
    EXPECT_EQ(CStringW(s).TrimRight(), L"  Hello, World");
    EXPECT_EQ(CStringW(L"\x3000x\t\n").Trim(), L"x"); // the C library's wide space class
    EXPECT_EQ(CStringW(L"xxabxx").Trim(L'x'), L"ab");
    EXPECT_EQ(CStringW(L"-+ab+-").TrimLeft(L"+-"), L"ab+-");
    // From here on s is "Hello, World" with 12 characters, and the positions below count in that
    // text: "o" stands at 4 and 8.
    s.Trim();
    EXPECT_EQ(s.Find(L'o'), 4);
    EXPECT_EQ(s.Find(L'o', 5), 8);
    EXPECT_EQ(s.Find(L"World"), 7);
    EXPECT_EQ(s.Find(L"World", 8), -1);
    EXPECT_EQ(s.Find(L'o', 99), -1);
    EXPECT_EQ(s.ReverseFind(L'o'), 8);
    EXPECT_EQ(s.Left(5), L"Hello");
    // Counts beyond the end are cut to the text, a negative start counts as 0 and a negative count
    // gives an empty string.
    EXPECT_EQ(s.Left(99), s);
    EXPECT_EQ(s.Mid(7), L"World");
    EXPECT_EQ(s.Mid(7, 2), L"Wo");
    EXPECT_EQ(s.Mid(-3, 2), L"He");
    EXPECT_EQ(s.Mid(99), L"");
    EXPECT_EQ(s.Right(5), L"World");
    EXPECT_EQ(s.Right(-1), L"");

    CStringW t(L"a.b.c");
    // Replace returns the number of replacements, Remove the number of characters taken out: two
    // "::" make 4.
    EXPECT_EQ(t.Replace(L'.', L'/'), 2);
    EXPECT_EQ(t, L"a/b/c");
    EXPECT_EQ(t.Replace(L"/", L"::"), 2);
    EXPECT_EQ(t, L"a::b::c");
    EXPECT_EQ(t.Remove(L':'), 4);
    EXPECT_EQ(t, L"abc");
    // Insert returns the new length and pulls the index into range: 99 appends and -5 goes to the
    // front, giving "<aXYbc!" with 7 characters.
    EXPECT_EQ(t.Insert(1, L"XY"), 5);
    EXPECT_EQ(t.Insert(99, L'!'), 6);
    EXPECT_EQ(t.Insert(-5, L'<'), 7);
    EXPECT_EQ(t, L"<aXYbc!");
    // Delete also returns the new length. Taking out "XY" leaves "<abc!", and the oversized count
    // then cuts everything from index 3.
    EXPECT_EQ(t.Delete(2, 2), 5);
    EXPECT_EQ(t.Delete(3, 99), 3);
    EXPECT_EQ(t, L"<ab");
    t.Truncate(1);
    EXPECT_EQ(t, L"<");
    t.Empty();
    EXPECT_TRUE(t.IsEmpty());

    CStringW u(L"ÄbcÉ");
    EXPECT_EQ(CStringW(u).MakeUpper(), L"ÄBCÉ");
    EXPECT_EQ(CStringW(u).MakeLower(), L"äbcé");
    EXPECT_EQ(u.CompareNoCase(L"äBCé"), 0);
    EXPECT_LT(CStringW(L"abc").Compare(L"abd"), 0);
    EXPECT_GT(CStringW(L"b").Compare(L"abc"), 0);
    EXPECT_TRUE(CStringW(L"a") < CStringW(L"b"));
    EXPECT_TRUE(L"a" != CStringW(L"b"));
    EXPECT_EQ(CStringW(L"a") + L"b" + CStringW(L"c") + L'd', L"abcd");
    EXPECT_EQ(L'x' + CStringW(L"y"), L"xy");
    CStringW v(L"a");
    v += v; // appends its own text
    v += L'b';
    EXPECT_EQ(v, L"aab");
}

TEST(KernelString, SelfReferencingEditsStayCorrect)
{
    CStringW s(L"abcdef");
    // The source is the string's own text, which the insertion moves or reallocates. The result
    // must be "abc", the old six characters, then "def".
    s.Insert(3, s.GetString());
    EXPECT_EQ(s, L"abcabcdefdef");
    s.SetString(s.GetString() + 3, 3);
    EXPECT_EQ(s, L"abc");
    // The replacement is the text being replaced in, "abc", so "b" becomes "abc" between "a" and
    // "c".
    s.Replace(L"b", s.GetString());
    EXPECT_EQ(s, L"aabcc");
}

TEST(KernelString, BuffersAndMoves)
{
    CStringW s;
    wchar_t *p = s.GetBuffer(10);
    std::wcscpy(p, L"hello");
    // Without a length, ReleaseBuffer looks for the terminator that wcscpy wrote, and so finds 5
    // of the 10 characters reserved.
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 5);
    EXPECT_EQ(s, L"hello");
    s.GetBufferSetLength(3);
    EXPECT_EQ(s, L"hel");
    s.Preallocate(100);
    EXPECT_EQ(s, L"hel");
    CStringW moved(std::move(s));
    EXPECT_EQ(moved, L"hel");
    EXPECT_TRUE(s.IsEmpty());
    s = std::move(moved);
    EXPECT_EQ(s, L"hel");
    EXPECT_TRUE(moved.IsEmpty());
}

TEST(KernelString, WidthsConvertThroughTheAnsiCodePage)
{
    const CStringW wide("\x93\xfa\x96\x7b"); // 日本 in CP932
    EXPECT_EQ(wide, L"日本");
    const CStringA narrow(L"C:\\日本");
    EXPECT_EQ(std::string(narrow.GetString()), "C:\\\x93\xfa\x96\x7b");
    CStringA assigned;
    assigned = L"ab";
    EXPECT_EQ(assigned, "ab");

    // Narrow case folding never touches the trail byte of a double-byte character.
    CStringA mixed("\x83\x61"
                   "b\x83\x41"
                   "C");
    // As single bytes 0x61 and 0x41 would be "a" and "A", but here they are second halves of
    // characters. Only the "b" may change now, and only "B" and "C" in the lowering that follows.
    mixed.MakeUpper();
    EXPECT_EQ(std::string(mixed.GetString()), "\x83\x61"
                                              "B\x83\x41"
                                              "C");
    mixed.MakeLower();
    EXPECT_EQ(std::string(mixed.GetString()), "\x83\x61"
                                              "b\x83\x41"
                                              "c");
}

TEST(KernelString, FormatsTheDialectAndAppends)
{
    CStringW s;
    // %S takes text of the other width, and %ld reads a 32-bit integer even where long has 64
    // bits.
    s.Format(L"%s=%S:%ld", L"値", "v", int32_t(-3));
    EXPECT_EQ(s, L"値=v:-3");
    s.AppendFormat(L"|%Iu", size_t(7));
    EXPECT_EQ(s, L"値=v:-3|7");

    // Longer than the stack buffer, with an argument that is the string itself.
    const std::wstring long_text(300, L'x');
    s = long_text.c_str();
    // The argument points into the block that is about to grow, so the output must be complete
    // before that block is given up: 300 + 1 + 300 characters.
    s.AppendFormat(L"-%s", s.GetString());
    EXPECT_EQ(s.GetLength(), 601);
    EXPECT_EQ(std::wstring(s.GetString()), long_text + L"-" + long_text);
    s.Format(L"%s%d", s.Left(2).GetString(), 1);
    EXPECT_EQ(s, L"xx1");

    CStringA n;
    n.Format("%s|%S", "a", L"浸水");
    EXPECT_EQ(std::string(n.GetString()), "a|\x90\x5a\x90\x85");
}

TEST(KernelString, LoadsStringResourcesByIdOrByPointerValue)
{
    // Only the address matters: it serves as the handle under which the table is registered.
    int fake_module = 0;
    const platform::string_resource table[] = {{40001, L"浸水"}};
    platform::add_string_resources(&fake_module, table, 1);

    EXPECT_EQ(ORVA::StrTraitORVA<wchar_t>::FindStringResourceInstance(40001), &fake_module);
    // The pointer is a resource number in disguise and must be looked up, not read as an address.
    const CStringW by_pointer(reinterpret_cast<const wchar_t *>(uintptr_t{40001}));
    EXPECT_EQ(by_pointer, L"浸水");
    CStringA narrow;
    EXPECT_TRUE(narrow.LoadString(40001));
    EXPECT_EQ(std::string(narrow.GetString()), "\x90\x5a\x90\x85");
    // A failed load leaves the old text, whereas constructing from an unknown number gives an
    // empty string.
    CStringW kept(L"kept");
    EXPECT_FALSE(kept.LoadString(40002));
    EXPECT_EQ(kept, L"kept");
    EXPECT_TRUE(CStringW(reinterpret_cast<const wchar_t *>(uintptr_t{40002})).IsEmpty());
    EXPECT_TRUE(CStringW(static_cast<const wchar_t *>(nullptr)).IsEmpty());
    // The table and the handle are locals, so the registration has to end before they do.
    platform::remove_string_resources(&fake_module);
}

namespace
{
// The same literal in the width under test.
template <class Ch> const Ch *pick(const char *narrow, const wchar_t *wide)
{
    // The branch is chosen at compile time; with an ordinary if, one of the two returns would have
    // the wrong pointer type.
    if constexpr (std::is_same_v<Ch, char>)
        return narrow;
    else
        return wide;
}
// Pastes an L in front of its argument, so it takes only a string literal, and it needs TypeParam
// from a typed test.
#define TXT(x) pick<TypeParam>(x, L##x)

template <class Ch> class StringMembers : public ::testing::Test
{
};
using BothWidths = ::testing::Types<char, wchar_t>;
TYPED_TEST_SUITE(StringMembers, BothWidths);
} // namespace

TYPED_TEST(StringMembers, TokenizeWalksTheRunsBetweenTokens)
{
    using S = ORVA::CStringT<TypeParam>;
    const S text(TXT("  a,,b ,"));
    std::vector<S> runs;
    int start = 0;
    // The loop watches start, not the run. The first call skips two spaces and gives "a", the
    // second skips the spare comma and gives "b", and the third finds only the last comma and sets
    // -1.
    for (S run = text.Tokenize(TXT(" ,"), start); start != -1; run = text.Tokenize(TXT(" ,"), start))
        runs.push_back(run);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_TRUE(runs[0] == TXT("a"));
    EXPECT_TRUE(runs[1] == TXT("b"));

    // Without tokens the rest comes once, and the next call ends the loop.
    start = 2;
    EXPECT_TRUE(text.Tokenize(TXT(""), start) == TXT("a,,b ,"));
    EXPECT_EQ(start, text.GetLength());
    EXPECT_TRUE(text.Tokenize(nullptr, start).IsEmpty());
    EXPECT_EQ(start, -1);

    // A run closed by the end leaves start one past the length.
    start = 0;
    EXPECT_TRUE(S(TXT("ab")).Tokenize(TXT(","), start) == TXT("ab"));
    EXPECT_EQ(start, 3);

    start = -1;
    try
    {
        text.Tokenize(TXT(","), start);
        FAIL() << "a negative start must raise";
    }
    catch (const CAtlException &e)
    {
        EXPECT_EQ(e.m_hr, platform::E_INVALIDARG);
    }
}

TYPED_TEST(StringMembers, SetsFindAndSpan)
{
    using S = ORVA::CStringT<TypeParam>;
    // The answer is the first place in the string that matches the set, so "b" at 1 counts
    // although "x" comes first in the set.
    EXPECT_EQ(S(TXT("abc")).FindOneOf(TXT("xb")), 1);
    EXPECT_EQ(S(TXT("abc")).FindOneOf(TXT("")), -1);
    EXPECT_EQ(S(TXT("abc")).FindOneOf(TXT("xyz")), -1);
    EXPECT_TRUE(S(TXT("abcab")).SpanIncluding(TXT("ab")) == TXT("ab"));
    EXPECT_TRUE(S(TXT("abcab")).SpanExcluding(TXT("c")) == TXT("ab"));
    EXPECT_TRUE(S(TXT("abcab")).SpanIncluding(TXT("")).IsEmpty());
    EXPECT_TRUE(S(TXT("abcab")).SpanExcluding(TXT("")) == TXT("abcab"));
}

TYPED_TEST(StringMembers, MakeReverseWritesItsOwnBlock)
{
    using S = ORVA::CStringT<TypeParam>;
    const S original(TXT("abc"));
    S copy(original);
    EXPECT_TRUE(copy.MakeReverse() == TXT("cba"));
    EXPECT_TRUE(original == TXT("abc"));
    EXPECT_TRUE(S().MakeReverse().IsEmpty());
}

TYPED_TEST(StringMembers, LockedBlocksAreNeverShared)
{
    using S = ORVA::CStringT<TypeParam>;
    S s(TXT("locked"));
    TypeParam *p = s.LockBuffer();
    const S copy(s);
    EXPECT_NE(copy.GetString(), s.GetString());
    // Writing through the locked pointer shows the separation: the earlier copy keeps "locked",
    // while the assignment made afterwards picks up "Locked".
    p[0] = 'L';
    EXPECT_TRUE(copy == TXT("locked"));
    S assigned;
    assigned = s;
    EXPECT_NE(assigned.GetString(), s.GetString());
    EXPECT_TRUE(assigned == TXT("Locked"));

    // After unlocking, a new copy shares the block again, so p must not be written through any
    // more.
    s.UnlockBuffer();
    const S shared(s);
    EXPECT_EQ(shared.GetString(), s.GetString());

    // A locked string that is dropped frees its block (the leak checker sees it otherwise).
    S dropped(TXT("gone"));
    dropped.LockBuffer();
}

TYPED_TEST(StringMembers, AllocLengthBoundsReleaseBufferSetLength)
{
    using S = ORVA::CStringT<TypeParam>;
    S s(TXT("abc"));
    s.Preallocate(100);
    EXPECT_GE(s.GetAllocLength(), 100);
    EXPECT_EQ(s.GetLength(), 3);
    TypeParam *p = s.GetBuffer(10);
    // This overwrites the old terminator. ReleaseBufferSetLength(4) then sets the length without
    // searching for an end, which would not be reliable here.
    p[3] = 'd';
    s.ReleaseBufferSetLength(4);
    EXPECT_TRUE(s == TXT("abcd"));
    s.GetBuffer();
    try
    {
        // One more than the block can hold is the smallest length that must be refused.
        s.ReleaseBufferSetLength(s.GetAllocLength() + 1);
        FAIL() << "a length beyond the block must raise";
    }
    catch (const CAtlException &e)
    {
        EXPECT_EQ(e.m_hr, platform::E_INVALIDARG);
    }
}
#undef TXT

TEST(KernelString, WideReverseAndNarrowDoubleByteCharacters)
{
    EXPECT_TRUE(CStringW(L"日本").MakeReverse() == L"本日");
    // In the ANSI code page (932) "日本" is two double-byte characters; each keeps its bytes.
    const char sjis[] = "\x93\xfa\x96\x7b";
    // Reversing byte by byte would give 7B 96 FA 93 and tear both characters apart.
    EXPECT_TRUE(CStringA(sjis).MakeReverse() == "\x96\x7b\x93\xfa");
    // The trail byte 0x7B is "{", which must not count as a member of the set.
    EXPECT_EQ(CStringA(sjis).FindOneOf("{"), -1);
}
