// The kernel string: a reference-counted, copy-on-write text in a wide (wchar_t) and a narrow
// (char) form. Every interface between deliverables passes text as this type, and all strings are
// built and freed through the kernel, so a program, a library and a plug-in can hand strings to
// one another.
//
// Each text is one heap block: a CStringData header followed by the characters and a terminator.
// The header records the manager that allocated the block, so a string is always freed by its own
// manager even after the default manager has been replaced. Copies share the block (the count is
// atomic, so copies may be made and dropped on several threads); a writing operation first makes
// the block private. A text of the other width is converted through the ANSI code page.
//
// Failures raise CAtlException: E_FAIL when there is no default manager, E_OUTOFMEMORY when the
// manager cannot allocate, E_INVALIDARG for an invalid index or length or a refused format.
#pragma once

#include <platform/win32_codes.h>

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <type_traits>

namespace ORVA
{
using platform::HINSTANCE;
using platform::HRESULT;

class CAtlException
{
public:
    explicit CAtlException(HRESULT hr = platform::E_FAIL) noexcept : m_hr(hr) {}
    operator HRESULT() const noexcept { return m_hr; }

    HRESULT m_hr;
};

[[noreturn]] void AtlThrow(HRESULT hr);

class IAtlStringMgr;

// The header of a string block; the characters follow it directly.
struct CStringData
{
    IAtlStringMgr *pStringMgr; // the manager that allocated the block and frees it
    int nDataLength;           // characters in use, without the terminator
    int nAllocLength;          // characters the block holds, without the terminator
    std::atomic<int> nRefs;    // strings sharing the block; -1 while the block is locked

    void *data() noexcept { return this + 1; }
    void AddRef() noexcept { nRefs.fetch_add(1, std::memory_order_relaxed); }
    inline void Release() noexcept;
    bool IsShared() const noexcept { return nRefs.load(std::memory_order_acquire) > 1; }
    // A locked block belongs to one string only: copies of that string get blocks of their own.
    bool IsLocked() const noexcept { return nRefs.load(std::memory_order_acquire) < 0; }
    void Lock() noexcept { nRefs.store(-1, std::memory_order_release); }
    void Unlock() noexcept { nRefs.store(1, std::memory_order_release); }
};

// A string manager. Allocate and Reallocate return a block for at least nAllocLength characters
// of nCharSize bytes (plus the terminator), with pStringMgr set, nRefs 1 and, for Allocate,
// nDataLength 0; null when memory runs out. GetNilString returns the manager's shared empty
// block with one more reference taken. Clone returns the manager new copies are made with.
class IAtlStringMgr
{
public:
    virtual CStringData *Allocate(int nAllocLength, int nCharSize) noexcept = 0;
    virtual void Free(CStringData *pData) noexcept = 0;
    virtual CStringData *Reallocate(CStringData *pData, int nAllocLength, int nCharSize) noexcept = 0;
    virtual CStringData *GetNilString() noexcept = 0;
    virtual IAtlStringMgr *Clone() noexcept = 0;

protected:
    ~IAtlStringMgr() = default;
};

inline void CStringData::Release() noexcept
{
    if (nRefs.fetch_sub(1, std::memory_order_acq_rel) <= 1)
        pStringMgr->Free(this);
}

// The kernel's string trait. GetDefaultManager gives the manager of every string made without
// one; it starts as the kernel's manager on malloc and is replaced by set_string_manager.
// FindStringResourceInstance returns the first registered module (the kernel first) that holds
// a non-empty string resource of the id, null when none does.
template <class Ch> struct StrTraitORVA
{
    static IAtlStringMgr *(*GetDefaultManager)();
    static HINSTANCE FindStringResourceInstance(uint32_t id);
};
template <> IAtlStringMgr *(*StrTraitORVA<wchar_t>::GetDefaultManager)();
template <> IAtlStringMgr *(*StrTraitORVA<char>::GetDefaultManager)();

// The kernel's default manager on malloc.
IAtlStringMgr *default_string_manager() noexcept;

template <class Ch> class CStringT
{
public:
    static_assert(std::is_same_v<Ch, wchar_t> || std::is_same_v<Ch, char>);
    using XCHAR = Ch;
    using YCHAR = std::conditional_t<std::is_same_v<Ch, wchar_t>, char, wchar_t>;
    using PXSTR = Ch *;
    using PCXSTR = const Ch *;
    using PCYSTR = const YCHAR *;

    CStringT();
    explicit CStringT(IAtlStringMgr *manager);
    CStringT(const CStringT &other);
    CStringT(CStringT &&other) noexcept;
    // A pointer value below 0x10000 is a string resource id and loads that string.
    CStringT(PCXSTR text);
    CStringT(PCYSTR text);
    CStringT(PCXSTR text, int length);
    CStringT(PCYSTR text, int length);
    CStringT(PCXSTR text, IAtlStringMgr *manager);
    CStringT(PCXSTR text, int length, IAtlStringMgr *manager);
    ~CStringT();

    CStringT &operator=(const CStringT &other);
    CStringT &operator=(CStringT &&other) noexcept;
    CStringT &operator=(PCXSTR text);
    CStringT &operator=(PCYSTR text);
    CStringT &operator=(Ch c);
    CStringT &operator+=(const CStringT &other);
    CStringT &operator+=(PCXSTR text);
    CStringT &operator+=(Ch c);

    int GetLength() const noexcept { return GetData()->nDataLength; }
    bool IsEmpty() const noexcept { return GetLength() == 0; }
    void Empty() noexcept;
    PCXSTR GetString() const noexcept { return m_pszData; }
    operator PCXSTR() const noexcept { return m_pszData; }

    // GetAt and operator[] accept 0 to GetLength() (the terminator); SetAt 0 to GetLength() - 1.
    Ch GetAt(int index) const;
    void SetAt(int index, Ch c);
    Ch operator[](int index) const { return GetAt(index); }

    void Append(const CStringT &other);
    void Append(PCXSTR text);
    void Append(PCXSTR text, int length);
    void AppendChar(Ch c);
    // Insert and Delete clamp the index to the text and return the new length.
    int Insert(int index, Ch c);
    int Insert(int index, PCXSTR text);
    int Delete(int index, int count = 1);
    // Remove and Replace return the number of characters or texts removed or replaced.
    int Remove(Ch c);
    int Replace(Ch old_char, Ch new_char);
    int Replace(PCXSTR old_text, PCXSTR new_text);

    // Index of the first match at or after start, -1 when there is none.
    int Find(Ch c, int start = 0) const noexcept;
    int Find(PCXSTR text, int start = 0) const noexcept;
    int ReverseFind(Ch c) const noexcept;
    // Index of the first character that is in the set, -1 when none is (or the set is empty).
    int FindOneOf(PCXSTR char_set) const noexcept;
    // The leading run of characters that are in, or not in, the set.
    CStringT SpanIncluding(PCXSTR char_set) const;
    CStringT SpanExcluding(PCXSTR char_set) const;

    // The next token from start: characters of the token set are skipped, and the run up to the
    // next token character (or the end) is returned, with start set one past that character.
    // When nothing is left the result is empty and start becomes -1. A null or empty token set
    // returns the rest of the text and sets start to the length, so that a loop ends on the next
    // call. A negative start raises E_INVALIDARG.
    CStringT Tokenize(PCXSTR tokens, int &start) const;

    CStringT Left(int count) const;
    CStringT Mid(int first) const;
    CStringT Mid(int first, int count) const;
    CStringT Right(int count) const;

    // Without an argument, trimming removes the C library's space class.
    CStringT &Trim();
    CStringT &Trim(Ch target);
    CStringT &Trim(PCXSTR targets);
    CStringT &TrimLeft();
    CStringT &TrimLeft(Ch target);
    CStringT &TrimLeft(PCXSTR targets);
    CStringT &TrimRight();
    CStringT &TrimRight(Ch target);
    CStringT &TrimRight(PCXSTR targets);

    // Case folding is independent of the host's locale; narrow texts fold ASCII letters only,
    // never the trail byte of a double-byte character.
    CStringT &MakeUpper();
    CStringT &MakeLower();
    // Reverses the characters in place; a narrow double-byte character keeps its two bytes in order.
    CStringT &MakeReverse();

    // Ordinal comparison: negative, 0 or positive.
    int Compare(PCXSTR text) const noexcept;
    int CompareNoCase(PCXSTR text) const noexcept;

    // The kernel's printf dialect (platform/text_format.h).
    void Format(PCXSTR format, ...);
    void FormatV(PCXSTR format, va_list args);
    void AppendFormat(PCXSTR format, ...);
    void AppendFormatV(PCXSTR format, va_list args);

    // Loads a string resource; false, with the text unchanged, when there is none.
    bool LoadString(uint32_t id);
    bool LoadString(HINSTANCE module, uint32_t id);

    // Direct access to the characters: the buffer is private to this string and holds at least
    // min_length characters; ReleaseBuffer sets the length (-1: up to the first terminator).
    PXSTR GetBuffer();
    PXSTR GetBuffer(int min_length);
    PXSTR GetBufferSetLength(int length);
    void ReleaseBuffer(int new_length = -1);
    // ReleaseBuffer with a length that must lie in 0 to GetAllocLength(), else E_INVALIDARG.
    void ReleaseBufferSetLength(int new_length);
    void Preallocate(int length);
    void Truncate(int length);
    // The characters the block holds, without the terminator.
    int GetAllocLength() const noexcept { return GetData()->nAllocLength; }

    // Makes the block private and locks it, so that the characters stay where they are while the
    // caller writes them: copies of a locked string get blocks of their own. UnlockBuffer lets
    // copies share the block again.
    PXSTR LockBuffer();
    void UnlockBuffer() noexcept;

    void SetString(PCXSTR text);
    void SetString(PCXSTR text, int length);

    IAtlStringMgr *GetManager() const noexcept;

    friend CStringT operator+(const CStringT &a, const CStringT &b)
    {
        return concat(a, b.GetString(), b.GetLength());
    }
    friend CStringT operator+(const CStringT &a, PCXSTR b) { return concat(a, b, -1); }
    friend CStringT operator+(PCXSTR a, const CStringT &b)
    {
        CStringT s(a, b.GetManager());
        s.Append(b);
        return s;
    }
    friend CStringT operator+(const CStringT &a, Ch b) { return concat(a, &b, 1); }
    friend CStringT operator+(Ch a, const CStringT &b)
    {
        CStringT s(&a, 1, b.GetManager());
        s.Append(b);
        return s;
    }

    friend bool operator==(const CStringT &a, const CStringT &b) noexcept { return a.Compare(b) == 0; }
    friend bool operator==(const CStringT &a, PCXSTR b) noexcept { return a.Compare(b) == 0; }
    friend bool operator==(PCXSTR a, const CStringT &b) noexcept { return b.Compare(a) == 0; }
    friend bool operator!=(const CStringT &a, const CStringT &b) noexcept { return a.Compare(b) != 0; }
    friend bool operator!=(const CStringT &a, PCXSTR b) noexcept { return a.Compare(b) != 0; }
    friend bool operator!=(PCXSTR a, const CStringT &b) noexcept { return b.Compare(a) != 0; }
    friend bool operator<(const CStringT &a, const CStringT &b) noexcept { return a.Compare(b) < 0; }
    friend bool operator<(const CStringT &a, PCXSTR b) noexcept { return a.Compare(b) < 0; }
    friend bool operator<(PCXSTR a, const CStringT &b) noexcept { return b.Compare(a) > 0; }
    friend bool operator>(const CStringT &a, const CStringT &b) noexcept { return a.Compare(b) > 0; }
    friend bool operator>(const CStringT &a, PCXSTR b) noexcept { return a.Compare(b) > 0; }
    friend bool operator>(PCXSTR a, const CStringT &b) noexcept { return b.Compare(a) < 0; }
    friend bool operator<=(const CStringT &a, const CStringT &b) noexcept { return a.Compare(b) <= 0; }
    friend bool operator<=(const CStringT &a, PCXSTR b) noexcept { return a.Compare(b) <= 0; }
    friend bool operator<=(PCXSTR a, const CStringT &b) noexcept { return b.Compare(a) >= 0; }
    friend bool operator>=(const CStringT &a, const CStringT &b) noexcept { return a.Compare(b) >= 0; }
    friend bool operator>=(const CStringT &a, PCXSTR b) noexcept { return a.Compare(b) >= 0; }
    friend bool operator>=(PCXSTR a, const CStringT &b) noexcept { return b.Compare(a) <= 0; }

private:
    CStringData *GetData() const noexcept { return reinterpret_cast<CStringData *>(m_pszData) - 1; }
    void Attach(CStringData *data) noexcept { m_pszData = static_cast<PXSTR>(data->data()); }
    static CStringT concat(const CStringT &a, PCXSTR b, int length);
    void AssignConverted(PCYSTR text, int length);
    void Fork(int capacity);
    void Grow(int capacity);
    PXSTR PrepareWrite(int length);
    void SetLength(int length);
    // Replaces count characters from start with length characters of text (which may lie in
    // this string's own block).
    void Splice(int start, int count, PCXSTR text, int length);
    bool CheckImplicitLoad(const void *text);

    PXSTR m_pszData;
};

extern template class CStringT<wchar_t>;
extern template class CStringT<char>;
extern template struct StrTraitORVA<wchar_t>;
extern template struct StrTraitORVA<char>;

using CStringW = CStringT<wchar_t>;
using CStringA = CStringT<char>;
using CString = CStringW;
} // namespace ORVA
