/*
 * Implements a reference-counted, copy-on-write string for narrow and wide characters. A string
 * points at its characters, and the header in front of them, reached with GetData, records the
 * manager, length, capacity and reference count. Copies share a block when its manager and lock
 * state permit; an edit first calls PrepareWrite, which forks a shared block or enlarges a small
 * one, and then SetLength, which stores the length and terminator. Most edits reach that pair
 * through Splice. Since PrepareWrite may replace the block, character pointers taken before an
 * edit must not be used after it.
 */
#include "text_length.h"

#include <orva/string_type.h>

#include <platform/codepage.h>
#include <platform/string_resources.h>
#include <platform/text_case.h>
#include <platform/text_format.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>
#include <string>
#include <utility>

namespace ORVA
{
// Failures in the string code leave through this function as an exception carrying the HRESULT. It
// does not return, so the code after a check can rely on the condition that was checked.
void AtlThrow(HRESULT hr)
{
    throw CAtlException(hr);
}

namespace
{
// The kernel's default manager: blocks on malloc. It has no destructor, so strings held by
// static objects stay valid however late those objects are destroyed.
class malloc_string_mgr final : public IAtlStringMgr
{
public:
    // The empty block's count starts at 2 with no string holding it. GetNilString adds a reference
    // for each holder, so balanced releases never bring the count to zero and the block never
    // reaches Free.
    constexpr malloc_string_mgr() : m_nil{{this, 0, 0, 2}, {0, 0}} {}

    CStringData *Allocate(int alloc_length, int char_size) noexcept override
    {
        const size_t bytes = block_size(alloc_length, char_size);
        // An invalid size arrives here as 0 and is treated like a failed allocation.
        auto *data = static_cast<CStringData *>(bytes ? std::malloc(bytes) : nullptr);
        if (data == nullptr)
            return nullptr;
        data->pStringMgr = this;
        data->nDataLength = 0;
        data->nAllocLength = alloc_length;
        // Memory from malloc holds no atomic object yet, so one is constructed in place. Its count
        // of 1 belongs to the caller.
        new (&data->nRefs) std::atomic<int>(1);
        return data;
    }

    void Free(CStringData *data) noexcept override { std::free(data); }

    // When realloc fails the old block stays allocated and unchanged, so the caller still owns it.
    // On success the old pointer must be dropped, because the block may have moved.
    CStringData *Reallocate(CStringData *data, int alloc_length, int char_size) noexcept override
    {
        const size_t bytes = block_size(alloc_length, char_size);
        auto *grown = static_cast<CStringData *>(bytes ? std::realloc(data, bytes) : nullptr);
        if (grown == nullptr)
            return nullptr;
        grown->nAllocLength = alloc_length;
        return grown;
    }

    CStringData *GetNilString() noexcept override
    {
        m_nil.header.AddRef();
        return &m_nil.header;
    }

    // Returning the same manager is what lets the copy constructor share blocks; a manager that
    // returns a different one forces a full copy.
    IAtlStringMgr *Clone() noexcept override { return this; }

private:
    // The length is widened before the terminator is added, so INT_MAX does not overflow. Ten
    // characters of 4 bytes need the header plus 44 bytes. A result of 0 marks a negative length
    // or a character size that is not positive.
    static size_t block_size(int alloc_length, int char_size)
    {
        if (alloc_length < 0 || char_size <= 0)
            return 0;
        return sizeof(CStringData) + (static_cast<size_t>(alloc_length) + 1) * static_cast<size_t>(char_size);
    }

    // The shared empty block; the characters after the header are a terminator of either width.
    struct nil_block
    {
        CStringData header;
        wchar_t terminator[2];
    } m_nil;
};

// Constant initialization makes the manager usable by strings that are constructed during the
// static initialization of other source files.
constinit malloc_string_mgr g_default_string_mgr;

IAtlStringMgr *get_default_manager() noexcept
{
    return &g_default_string_mgr;
}

// The function pointer is read on each call, so replacing it affects strings constructed
// afterwards, while existing ones keep the manager recorded in their block. A null function and a
// null manager both raise E_FAIL.
template <class Ch> IAtlStringMgr *current_default_manager()
{
    IAtlStringMgr *(*get)() = StrTraitORVA<Ch>::GetDefaultManager;
    IAtlStringMgr *manager = get ? get() : nullptr;
    if (manager == nullptr)
        AtlThrow(platform::E_FAIL);
    return manager;
}

// Turns the manager's null result into an exception, so callers get a block they can fill at once.
// The block carries one reference, which passes to the string that attaches it.
CStringData *allocate(IAtlStringMgr *manager, int length, int char_size)
{
    if (length < 0)
        AtlThrow(platform::E_INVALIDARG);
    CStringData *data = manager->Allocate(length, char_size);
    if (data == nullptr)
        AtlThrow(platform::E_OUTOFMEMORY);
    return data;
}

int checked_length(size_t n)
{
    if (n > static_cast<size_t>(INT_MAX))
        AtlThrow(platform::E_INVALIDARG);
    return static_cast<int>(n);
}

// Compares before adding, because signed overflow is undefined. For a = 2147483640 and b = 10,
// only 7 remain below INT_MAX and the call throws. The first argument must not be negative, or the
// subtraction itself could overflow.
int checked_sum(int a, int b)
{
    if (b > INT_MAX - a)
        AtlThrow(platform::E_INVALIDARG);
    return a + b;
}

// A resource id passed where a text is expected: a non-null pointer value below 0x10000.
bool is_resource_id(const void *p)
{
    return p != nullptr && reinterpret_cast<uintptr_t>(p) < 0x10000;
}
} // namespace

IAtlStringMgr *default_string_manager() noexcept
{
    return &g_default_string_mgr;
}

// Both character types start with the same manager function. The pointers are initialized with a
// constant address, so they are set before any dynamic initializer constructs a string.
template <> IAtlStringMgr *(*StrTraitORVA<wchar_t>::GetDefaultManager)() = get_default_manager;
template <> IAtlStringMgr *(*StrTraitORVA<char>::GetDefaultManager)() = get_default_manager;

template <class Ch> HINSTANCE StrTraitORVA<Ch>::FindStringResourceInstance(uint32_t id)
{
    return platform::find_string_resource_module(id);
}

// ---- construction and assignment ----

template <class Ch> CStringT<Ch>::CStringT()
{
    Attach(current_default_manager<Ch>()->GetNilString());
}

template <class Ch> CStringT<Ch>::CStringT(IAtlStringMgr *manager)
{
    if (manager == nullptr)
        AtlThrow(platform::E_FAIL);
    Attach(manager->GetNilString());
}

// Shares the source block when its manager clones to itself and the block is not locked. Otherwise
// the characters are copied, so a holder of a locked buffer can go on writing without changing
// this string.
template <class Ch> CStringT<Ch>::CStringT(const CStringT &other)
{
    CStringData *src = other.GetData();
    IAtlStringMgr *manager = src->pStringMgr->Clone();
    if (manager == src->pStringMgr && !src->IsLocked())
    {
        src->AddRef();
        Attach(src);
        return;
    }
    CStringData *data = allocate(manager, src->nDataLength, sizeof(Ch));
    // The extra character copies the terminator along with the text.
    std::memcpy(data->data(), other.m_pszData, (static_cast<size_t>(src->nDataLength) + 1) * sizeof(Ch));
    data->nDataLength = src->nDataLength;
    Attach(data);
}

// Takes the block over without touching its count and gives the source the manager's empty block,
// so the source stays a valid string that can be assigned or destroyed.
template <class Ch> CStringT<Ch>::CStringT(CStringT &&other) noexcept : m_pszData(other.m_pszData)
{
    other.Attach(GetData()->pStringMgr->GetNilString());
}

template <class Ch> CStringT<Ch>::CStringT(PCXSTR text) : CStringT()
{
    if (!CheckImplicitLoad(text))
        SetString(text);
}

template <class Ch> CStringT<Ch>::CStringT(PCYSTR text) : CStringT()
{
    if (!CheckImplicitLoad(text))
        AssignConverted(text, text ? checked_length(detail::text_length(text)) : 0);
}

template <class Ch> CStringT<Ch>::CStringT(PCXSTR text, int length) : CStringT()
{
    SetString(text, length);
}

template <class Ch> CStringT<Ch>::CStringT(PCYSTR text, int length) : CStringT()
{
    AssignConverted(text, length);
}

// The string is bound to the given manager first, and the text is then stored through it. A null
// manager throws before the text is examined.
template <class Ch> CStringT<Ch>::CStringT(PCXSTR text, IAtlStringMgr *manager) : CStringT(manager)
{
    if (!CheckImplicitLoad(text))
        SetString(text);
}

template <class Ch>
CStringT<Ch>::CStringT(PCXSTR text, int length, IAtlStringMgr *manager) : CStringT(manager)
{
    SetString(text, length);
}

template <class Ch> CStringT<Ch>::~CStringT()
{
    GetData()->Release();
}

template <class Ch> CStringT<Ch> &CStringT<Ch>::operator=(const CStringT &other)
{
    CStringData *src = other.GetData();
    CStringData *old = GetData();
    if (src == old)
        return *this;
    if (src->pStringMgr != old->pStringMgr)
    {
        // Strings of another manager are copied into a block of this string's own manager.
        SetString(other.m_pszData, other.GetLength());
        return *this;
    }
    // The copy is made before anything changes, so an exception leaves this string as it was.
    // After the swap the copy holds the old block and releases it at the end of the scope.
    CStringT copy(other);
    std::swap(m_pszData, copy.m_pszData);
    return *this;
}

// Adopts the source's block together with its manager, whereas copy assignment keeps this string's
// own manager. The self-move test is needed because the later steps would otherwise replace the
// text with the empty block and release the old one.
template <class Ch> CStringT<Ch> &CStringT<Ch>::operator=(CStringT &&other) noexcept
{
    if (this != &other)
    {
        CStringData *old = GetData();
        m_pszData = other.m_pszData;
        other.Attach(GetData()->pStringMgr->GetNilString());
        old->Release();
    }
    return *this;
}

template <class Ch> CStringT<Ch> &CStringT<Ch>::operator=(PCXSTR text)
{
    SetString(text);
    return *this;
}

template <class Ch> CStringT<Ch> &CStringT<Ch>::operator=(PCYSTR text)
{
    AssignConverted(text, text ? checked_length(detail::text_length(text)) : 0);
    return *this;
}

template <class Ch> CStringT<Ch> &CStringT<Ch>::operator=(Ch c)
{
    SetString(&c, 1);
    return *this;
}

template <class Ch> CStringT<Ch> &CStringT<Ch>::operator+=(const CStringT &other)
{
    Append(other);
    return *this;
}

template <class Ch> CStringT<Ch> &CStringT<Ch>::operator+=(PCXSTR text)
{
    Append(text);
    return *this;
}

template <class Ch> CStringT<Ch> &CStringT<Ch>::operator+=(Ch c)
{
    AppendChar(c);
    return *this;
}

// Converts through the ANSI code page into a temporary, since the converted text can have a
// different number of units than the input. Null text counts as empty for any length that is not
// negative, while SetString throws for null text with a positive length.
template <class Ch> void CStringT<Ch>::AssignConverted(PCYSTR text, int length)
{
    if (length < 0)
        AtlThrow(platform::E_INVALIDARG);
    if (text == nullptr || length == 0)
    {
        Empty();
        return;
    }
    std::basic_string<Ch> converted;
    if constexpr (std::is_same_v<Ch, wchar_t>)
        platform::append_decoded(platform::CP_ACP, std::string_view(text, static_cast<size_t>(length)),
                                 converted);
    else
        platform::append_encoded(platform::CP_ACP, std::wstring_view(text, static_cast<size_t>(length)),
                                 converted);
    SetString(converted.data(), checked_length(converted.size()));
}

// Returns true whenever the value is a resource id, even if the load fails, so the constructors
// never read it as a text address. For the value 101 they load string 101, and a failed load
// leaves the new string empty. The assignment operators do not make this test.
template <class Ch> bool CStringT<Ch>::CheckImplicitLoad(const void *text)
{
    if (!is_resource_id(text))
        return false;
    LoadString(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(text)));
    return true;
}

// ---- block management ----

template <class Ch> void CStringT<Ch>::Fork(int capacity)
{
    CStringData *old = GetData();
    const int length = old->nDataLength;
    const bool locked = old->IsLocked();
    // Allocation comes first, so if it throws, the string still holds its old block and reference.
    CStringData *data = allocate(old->pStringMgr->Clone(), capacity, sizeof(Ch));
    const int keep = length < capacity ? length : capacity;
    std::memcpy(data->data(), m_pszData, static_cast<size_t>(keep) * sizeof(Ch));
    static_cast<Ch *>(data->data())[keep] = 0;
    data->nDataLength = keep;
    if (locked)
        data->Lock(); // a locked empty block that grows stays locked
    old->Release();
    Attach(data);
}

// Enlarges a block that this string alone holds. A shared block must go through Fork instead,
// because reallocation may move it and leave the other holders with a stale pointer.
template <class Ch> void CStringT<Ch>::Grow(int capacity)
{
    CStringData *old = GetData();
    if (old->nAllocLength >= capacity)
        return;
    if (old->nAllocLength == 0)
    {
        // The nil block belongs to the manager and is never reallocated.
        Fork(capacity);
        return;
    }
    CStringData *data = old->pStringMgr->Reallocate(old, capacity, sizeof(Ch));
    if (data == nullptr)
        AtlThrow(platform::E_OUTOFMEMORY);
    Attach(data);
}

// Returns characters that may be written, with room for the given length plus a terminator. The
// recorded length is not set to the requested one, so a caller that changes the length must follow
// with SetLength or ReleaseBuffer.
template <class Ch> typename CStringT<Ch>::PXSTR CStringT<Ch>::PrepareWrite(int length)
{
    if (length < 0)
        AtlThrow(platform::E_INVALIDARG);
    CStringData *old = GetData();
    const bool shared = old->IsShared();
    if (shared || old->nAllocLength < length)
    {
        // Growth by half again keeps repeated appends linear.
        int capacity = length;
        if (old->nAllocLength < length)
        {
            // A full block of 100 asked for 101 grows to 150, while a request for 400 gets exactly
            // 400. Up to a capacity of 1431655764 the sum reaches at most INT_MAX - 1; above it
            // the sum could overflow, so the limit is used directly.
            const int grown =
                old->nAllocLength > INT_MAX / 3 * 2 ? INT_MAX - 1 : old->nAllocLength + old->nAllocLength / 2;
            if (grown > capacity)
                capacity = grown;
        }
        if (shared)
        {
            // The fork keeps the whole old text even when a shorter one is requested. Deleting the
            // first 8 of 10 shared characters asks for 2, yet Splice still has to read characters
            // 8 and 9 from the new block.
            const int keep = old->nDataLength > capacity ? old->nDataLength : capacity;
            Fork(keep);
        }
        else
        {
            Grow(capacity);
        }
    }
    return m_pszData;
}

// Writes into the block without any check, so it must be private and have a capacity of at least
// length. The terminator has its own place beyond that capacity.
template <class Ch> void CStringT<Ch>::SetLength(int length)
{
    GetData()->nDataLength = length;
    m_pszData[length] = 0;
}

// Replaces count characters at start with length characters of text; the range must lie within the
// string. For "abcdef", start 1, count 2 and "XYZ", the new length is 7, the tail "def" moves from
// 3 to 4, and the result is "aXYZdef".
template <class Ch> void CStringT<Ch>::Splice(int start, int count, PCXSTR text, int length)
{
    const int old_length = GetLength();
    const int new_length = checked_sum(old_length - count, length);
    // The addresses are compared as integers because the language does not define an order between
    // pointers into unrelated objects.
    const auto at = reinterpret_cast<uintptr_t>(text);
    const auto own = reinterpret_cast<uintptr_t>(m_pszData);
    if (length > 0 && at >= own && at <= own + static_cast<uintptr_t>(old_length) * sizeof(Ch))
    {
        // The text lies in this string's block, which the write may move: copy it first.
        const std::basic_string<Ch> copy(text, static_cast<size_t>(length));
        // The copy lies outside the block, so this second call takes the direct path and the
        // recursion stops there.
        Splice(start, count, copy.data(), length);
        return;
    }
    PXSTR p = PrepareWrite(new_length);
    // The tail moves before the new text is written, otherwise a longer insertion would overwrite
    // it. Source and destination can overlap, which rules out memcpy.
    std::memmove(p + start + length, p + start + count,
                 static_cast<size_t>(old_length - start - count) * sizeof(Ch));
    // Deletion passes null text with length 0, and the test keeps that null away from memcpy.
    if (length > 0)
        std::memcpy(p + start, text, static_cast<size_t>(length) * sizeof(Ch));
    SetLength(new_length);
}

// ---- simple accessors and edits ----

template <class Ch> void CStringT<Ch>::Empty() noexcept
{
    CStringData *old = GetData();
    if (old->nDataLength == 0)
        return;
    // The manager is read before the release, because the release may free the header. The text's
    // capacity is given up too: a later append starts from the empty block.
    IAtlStringMgr *manager = old->pStringMgr;
    old->Release();
    Attach(manager->GetNilString());
}

template <class Ch> Ch CStringT<Ch>::GetAt(int index) const
{
    // An index equal to the length is accepted and reads the terminator. SetAt refuses it, since
    // writing there would destroy the terminator.
    if (index < 0 || index > GetLength())
        AtlThrow(platform::E_INVALIDARG);
    return m_pszData[index];
}

template <class Ch> void CStringT<Ch>::SetAt(int index, Ch c)
{
    if (index < 0 || index >= GetLength())
        AtlThrow(platform::E_INVALIDARG);
    const int length = GetLength();
    // A shared block is forked here, so the change does not show in other strings.
    PrepareWrite(length)[index] = c;
}

// Appending a string to itself works, because Splice detects text in its own block and copies it
// before the block can move.
template <class Ch> void CStringT<Ch>::Append(const CStringT &other)
{
    Splice(GetLength(), 0, other.m_pszData, other.GetLength());
}

// Null text is ignored here, whereas the overload with a length throws for null text if the length
// is positive.
template <class Ch> void CStringT<Ch>::Append(PCXSTR text)
{
    if (text != nullptr)
        Splice(GetLength(), 0, text, checked_length(detail::text_length(text)));
}

template <class Ch> void CStringT<Ch>::Append(PCXSTR text, int length)
{
    if (length < 0)
        AtlThrow(platform::E_INVALIDARG);
    if (text == nullptr && length > 0)
        AtlThrow(platform::E_INVALIDARG);
    Splice(GetLength(), 0, text, length);
}

template <class Ch> void CStringT<Ch>::AppendChar(Ch c)
{
    const int length = GetLength();
    // The room is requested with the growth rule of PrepareWrite, so most single-character appends
    // in a long run need no new block.
    PXSTR p = PrepareWrite(checked_sum(length, 1));
    p[length] = c;
    SetLength(length + 1);
}

template <class Ch> int CStringT<Ch>::Insert(int index, Ch c)
{
    return Insert(index, CStringT(&c, 1).GetString());
}

template <class Ch> int CStringT<Ch>::Insert(int index, PCXSTR text)
{
    const int length = GetLength();
    // Positions outside the text are moved to its nearest end: index 99 in a text of 5 characters
    // inserts at 5.
    index = index < 0 ? 0 : index > length ? length : index;
    if (text != nullptr)
        Splice(index, 0, text, checked_length(detail::text_length(text)));
    return GetLength();
}

template <class Ch> int CStringT<Ch>::Delete(int index, int count)
{
    const int length = GetLength();
    index = index < 0 ? 0 : index;
    count = count < 0 ? 0 : count;
    if (index >= length)
        return length;
    // Comparing with the remainder avoids the overflow that index + count could cause. For
    // "abcdef", index 4 and count 10, the count becomes 2. A negative index was set to 0 without
    // shortening the count, so index -2 with count 3 deletes three characters.
    if (count > length - index)
        count = length - index;
    if (count > 0)
        Splice(index, count, nullptr, 0);
    return GetLength();
}

template <class Ch> int CStringT<Ch>::Remove(Ch c)
{
    const int length = GetLength();
    int found = 0;
    // Counting first lets a text without the character return unchanged and keep sharing its
    // block.
    for (int i = 0; i < length; ++i)
        found += m_pszData[i] == c;
    if (found == 0)
        return 0;
    PXSTR p = PrepareWrite(length);
    int out = 0;
    // Compacts in place: out never passes i, so a character is read before its place can be
    // overwritten. Removing 'a' from "banana" leaves "bnn" and returns 3.
    for (int i = 0; i < length; ++i)
        if (p[i] != c)
            p[out++] = p[i];
    SetLength(out);
    return found;
}

template <class Ch> int CStringT<Ch>::Replace(Ch old_char, Ch new_char)
{
    const int length = GetLength();
    int found = 0;
    for (int i = 0; i < length; ++i)
        found += m_pszData[i] == old_char;
    // Replacing a character by itself still reports the number of matches, but does not write and
    // so does not fork a shared block.
    if (found == 0 || old_char == new_char)
        return found;
    PXSTR p = PrepareWrite(length);
    for (int i = 0; i < length; ++i)
        if (p[i] == old_char)
            p[i] = new_char;
    return found;
}

// Builds the answer in a second string, so both arguments may point into this one and an exception
// leaves it unchanged. With no match the result is dropped and the block stays as it was.
template <class Ch> int CStringT<Ch>::Replace(PCXSTR old_text, PCXSTR new_text)
{
    const int old_length = old_text ? checked_length(detail::text_length(old_text)) : 0;
    if (old_length == 0)
        return 0;
    const int new_length = new_text ? checked_length(detail::text_length(new_text)) : 0;
    CStringT result(GetManager());
    int count = 0;
    int from = 0;
    // The search resumes after the match in the original text, so inserted text is not searched
    // again. Replacing "a" by "aa" in "aaa" gives six characters and a count of 3; replacing "aa"
    // in "aaaa" counts 2.
    for (int at = Find(old_text, 0); at >= 0; at = Find(old_text, at + old_length))
    {
        result.Append(m_pszData + from, at - from);
        result.Append(new_text, new_length);
        from = at + old_length;
        ++count;
    }
    if (count > 0)
    {
        result.Append(m_pszData + from, GetLength() - from);
        *this = std::move(result);
    }
    return count;
}

template <class Ch> int CStringT<Ch>::Find(Ch c, int start) const noexcept
{
    const int length = GetLength();
    if (start < 0)
        start = 0;
    for (int i = start; i < length; ++i)
        if (m_pszData[i] == c)
            return i;
    return -1;
}

// Compares memory over the recorded length, so it also searches beyond an embedded null. An empty
// text is found at the start position, including a start equal to the length.
template <class Ch> int CStringT<Ch>::Find(PCXSTR text, int start) const noexcept
{
    const int length = GetLength();
    if (text == nullptr || start > length)
        return -1;
    if (start < 0)
        start = 0;
    const size_t n = detail::text_length(text);
    // Besides ruling out a text that is too long, this makes the cast of n to int and the sum in
    // the loop safe from overflow.
    if (n > static_cast<size_t>(length - start))
        return -1;
    for (int i = start; i + static_cast<int>(n) <= length; ++i)
        if (std::memcmp(m_pszData + i, text, n * sizeof(Ch)) == 0)
            return i;
    return -1;
}

template <class Ch> int CStringT<Ch>::ReverseFind(Ch c) const noexcept
{
    for (int i = GetLength() - 1; i >= 0; --i)
        if (m_pszData[i] == c)
            return i;
    return -1;
}

namespace
{
// The units of the character at p[i]: 2 for a narrow double-byte character whose trail byte is
// there, else 1, so that narrow sets and reversals never split such a character.
template <class Ch> int char_units(const Ch *p, int i, int length)
{
    // A lead byte in the last position counts as one unit, so no caller steps past the end of the
    // text.
    if constexpr (std::is_same_v<Ch, char>)
        if (i + 1 < length && platform::is_lead_byte(platform::CP_ACP, static_cast<unsigned char>(p[i])))
            return 2;
    return 1;
}

// Whether the character of n units at c is one of the set's characters.
template <class Ch> bool in_char_set(const Ch *c, int n, const Ch *set)
{
    // A null set contains nothing, so FindOneOf returns -1 for it, SpanExcluding returns the whole
    // text and SpanIncluding an empty one.
    if (set == nullptr)
        return false;
    const int set_length = static_cast<int>(detail::text_length(set));
    for (int j = 0; j < set_length;)
    {
        const int m = char_units(set, j, set_length);
        // Both size and bytes must match, so a single-byte character is not mistaken for the trail
        // byte of a double-byte one in the set.
        if (m == n && std::memcmp(set + j, c, static_cast<size_t>(n) * sizeof(Ch)) == 0)
            return true;
        j += m;
    }
    return false;
}

// The units of the leading run of p whose characters are (including) or are not in the set.
template <class Ch> int char_span(const Ch *p, int length, const Ch *set, bool including)
{
    int i = 0;
    while (i < length)
    {
        const int n = char_units(p, i, length);
        if (in_char_set(p + i, n, set) != including)
            break;
        i += n;
    }
    return i;
}
} // namespace

template <class Ch> int CStringT<Ch>::FindOneOf(PCXSTR char_set) const noexcept
{
    const int length = GetLength();
    // The run of characters outside the set ends at the first member; a run over the whole text
    // means there is none.
    const int at = char_span(m_pszData, length, char_set, false);
    return at < length ? at : -1;
}

template <class Ch> CStringT<Ch> CStringT<Ch>::SpanIncluding(PCXSTR char_set) const
{
    return Left(char_span(m_pszData, GetLength(), char_set, true));
}

template <class Ch> CStringT<Ch> CStringT<Ch>::SpanExcluding(PCXSTR char_set) const
{
    return Left(char_span(m_pszData, GetLength(), char_set, false));
}

// Returns the next token and moves start past it; -1 in start marks the end and must not be passed
// in again. For "a,b" with ",", start 0 returns "a" and becomes 2, then "b" is returned and start
// becomes 4, and the third call returns an empty string with -1. Delimiters in a row are skipped
// together, so no empty token appears between them.
template <class Ch> CStringT<Ch> CStringT<Ch>::Tokenize(PCXSTR tokens, int &start) const
{
    if (start < 0)
        AtlThrow(platform::E_INVALIDARG);
    const int length = GetLength();
    if (tokens == nullptr || tokens[0] == 0)
    {
        if (start < length)
        {
            // Without delimiters the remaining text is one token. Setting start to the length
            // makes the following call report the end.
            CStringT rest = Mid(start);
            start = length;
            return rest;
        }
    }
    else if (start < length)
    {
        const int from = start + char_span(m_pszData + start, length - start, tokens, true);
        if (from < length)
        {
            const int run = char_span(m_pszData + from, length - from, tokens, false);
            const int end = from + run;
            // One whole delimiter is stepped over, with both bytes if it is a double-byte
            // character. At the end of the text, start goes beyond the length, so the last token
            // is still returned and the next call ends the walk.
            start = end < length ? end + char_units(m_pszData, end, length) : length + 1;
            return Mid(from, run);
        }
    }
    start = -1;
    return CStringT(GetManager());
}

template <class Ch> CStringT<Ch> CStringT<Ch>::Left(int count) const
{
    if (count < 0)
        count = 0;
    // Asking for the whole text returns a copy of this string, which can share the block instead
    // of duplicating the characters.
    if (count >= GetLength())
        return *this;
    return CStringT(m_pszData, count, GetManager());
}

template <class Ch> CStringT<Ch> CStringT<Ch>::Mid(int first) const
{
    return Mid(first, INT_MAX);
}

template <class Ch> CStringT<Ch> CStringT<Ch>::Mid(int first, int count) const
{
    const int length = GetLength();
    if (first < 0)
        first = 0;
    if (count < 0)
        count = 0;
    if (first > length)
        first = length;
    // The limit is computed by subtraction because Mid(first) passes INT_MAX as the count. With a
    // length of 10 and first 3, the count becomes 7.
    if (count > length - first)
        count = length - first;
    if (first == 0 && count == length)
        return *this;
    return CStringT(m_pszData + first, count, GetManager());
}

template <class Ch> CStringT<Ch> CStringT<Ch>::Right(int count) const
{
    const int length = GetLength();
    if (count < 0)
        count = 0;
    if (count >= length)
        return *this;
    return CStringT(m_pszData + length - count, count, GetManager());
}

// ---- trimming ----

namespace
{
template <class Ch> struct space_class
{
    bool operator()(Ch c) const { return platform::is_space(c); }
};
template <class Ch> struct one_char
{
    Ch target;
    bool operator()(Ch c) const { return c == target; }
};
template <class Ch> struct char_set
{
    const Ch *targets;
    bool operator()(Ch c) const
    {
        // The null character ends the target list and so cannot be a member of it; an embedded
        // null in the text stops the trimming.
        if (targets == nullptr || c == 0)
            return false;
        for (const Ch *t = targets; *t; ++t)
            if (*t == c)
                return true;
        return false;
    }
};

// Measures both ends before editing, since an edit may move the block that p, and possibly the
// targets, point into. For "  ab " begin is 2 and end is 4: the end is cut first, which leaves
// begin valid, and then two characters are deleted. A text with nothing to trim is not written and
// stays shared.
template <class Ch, class Pred> void trim_text(CStringT<Ch> &s, Pred pred, bool left, bool right)
{
    const Ch *p = s.GetString();
    int begin = 0;
    int end = s.GetLength();
    if (left)
        while (begin < end && pred(p[begin]))
            ++begin;
    if (right)
        while (end > begin && pred(p[end - 1]))
            --end;
    if (end < s.GetLength())
        s.Truncate(end);
    if (begin > 0)
        s.Delete(0, begin);
}
} // namespace

template <class Ch> CStringT<Ch> &CStringT<Ch>::Trim()
{
    trim_text(*this, space_class<Ch>{}, true, true);
    return *this;
}
template <class Ch> CStringT<Ch> &CStringT<Ch>::Trim(Ch target)
{
    trim_text(*this, one_char<Ch>{target}, true, true);
    return *this;
}
template <class Ch> CStringT<Ch> &CStringT<Ch>::Trim(PCXSTR targets)
{
    trim_text(*this, char_set<Ch>{targets}, true, true);
    return *this;
}
template <class Ch> CStringT<Ch> &CStringT<Ch>::TrimLeft()
{
    trim_text(*this, space_class<Ch>{}, true, false);
    return *this;
}
template <class Ch> CStringT<Ch> &CStringT<Ch>::TrimLeft(Ch target)
{
    trim_text(*this, one_char<Ch>{target}, true, false);
    return *this;
}
template <class Ch> CStringT<Ch> &CStringT<Ch>::TrimLeft(PCXSTR targets)
{
    trim_text(*this, char_set<Ch>{targets}, true, false);
    return *this;
}
template <class Ch> CStringT<Ch> &CStringT<Ch>::TrimRight()
{
    trim_text(*this, space_class<Ch>{}, false, true);
    return *this;
}
template <class Ch> CStringT<Ch> &CStringT<Ch>::TrimRight(Ch target)
{
    trim_text(*this, one_char<Ch>{target}, false, true);
    return *this;
}
template <class Ch> CStringT<Ch> &CStringT<Ch>::TrimRight(PCXSTR targets)
{
    trim_text(*this, char_set<Ch>{targets}, false, true);
    return *this;
}

// ---- case ----

namespace
{
// Narrow folding changes ASCII letters only, by the distance of 32 between the cases: 'a' is 97
// and becomes 65. Other bytes stay as they are, and wide characters use the platform's mapping.
template <class Ch> Ch fold(Ch c, bool upper)
{
    if constexpr (std::is_same_v<Ch, wchar_t>)
    {
        return upper ? platform::to_upper(c) : platform::to_lower(c);
    }
    else
    {
        if (upper && c >= 'a' && c <= 'z')
            return static_cast<char>(c - 32);
        if (!upper && c >= 'A' && c <= 'Z')
            return static_cast<char>(c + 32);
        return c;
    }
}

// Applies fn to every character position of a narrow text that is not the trail byte of a
// double-byte character in the ANSI code page (trail bytes may look like ASCII letters).
template <class Ch, class Fn> void for_each_char(Ch *p, int length, Fn fn)
{
    for (int i = 0; i < length; ++i)
    {
        // The lead byte test below sees the changed byte. Folding alters only ASCII letters, so a
        // lead byte is still recognized afterwards.
        fn(p[i]);
        if constexpr (std::is_same_v<Ch, char>)
            if (platform::is_lead_byte(platform::CP_ACP, static_cast<unsigned char>(p[i])) && i + 1 < length)
                ++i;
    }
}

template <class Ch> void make_case(CStringT<Ch> &s, bool upper)
{
    const int length = s.GetLength();
    if (length == 0)
        return;
    Ch *p = s.GetBuffer(length);
    for_each_char(p, length, [upper](Ch &c) { c = fold(c, upper); });
    // The length is passed explicitly, because scanning for a terminator would cut the text at an
    // embedded null.
    s.ReleaseBuffer(length);
}
} // namespace

template <class Ch> CStringT<Ch> &CStringT<Ch>::MakeUpper()
{
    make_case(*this, true);
    return *this;
}

template <class Ch> CStringT<Ch> &CStringT<Ch>::MakeLower()
{
    make_case(*this, false);
    return *this;
}

template <class Ch> CStringT<Ch> &CStringT<Ch>::MakeReverse()
{
    const int length = GetLength();
    if (length < 2)
        return *this;
    Ch *p = GetBuffer(length);
    if constexpr (std::is_same_v<Ch, char>)
    {
        // Swapping the bytes of each double-byte character first brings them back in order
        // when the whole text is reversed.
        for (int i = 0; i < length;)
        {
            // For the bytes A, L, T, where L and T form one character, this pass gives A, T, L,
            // and the full reversal then gives L, T, A with the pair intact.
            const int n = char_units(p, i, length);
            if (n == 2)
                std::swap(p[i], p[i + 1]);
            i += n;
        }
    }
    for (int i = 0, j = length - 1; i < j; ++i, --j)
        std::swap(p[i], p[j]);
    ReleaseBuffer(length);
    return *this;
}

// Treats null text as empty. The comparison ends at the first null character, so anything after an
// embedded null does not affect the result.
template <class Ch> int CStringT<Ch>::Compare(PCXSTR text) const noexcept
{
    static constexpr Ch no_text[1] = {0};
    if (text == nullptr)
        text = no_text;
    if constexpr (std::is_same_v<Ch, wchar_t>)
        return std::wcscmp(m_pszData, text);
    else
        return std::strcmp(m_pszData, text);
}

template <class Ch> int CStringT<Ch>::CompareNoCase(PCXSTR text) const noexcept
{
    static constexpr Ch no_text[1] = {0};
    if (text == nullptr)
        text = no_text;
    const Ch *a = m_pszData;
    const Ch *b = text;
    bool trail = false;
    for (;; ++a, ++b)
    {
        Ch ca = *a;
        Ch cb = *b;
        // Trail bytes are compared unfolded, since they may look like letters. One flag serves
        // both texts, because the loop goes on only while they agree and so both are at the same
        // place within a character.
        if (!trail)
        {
            ca = fold(ca, false);
            cb = fold(cb, false);
        }
        if (ca != cb || ca == 0)
        {
            using U = std::make_unsigned_t<Ch>;
            // The unsigned conversion places bytes from 0x80 up after ASCII even where char is
            // signed. Letters are compared in lower case, so "Z" against "a" gives 122 - 97 = 25.
            return static_cast<int>(static_cast<U>(ca)) - static_cast<int>(static_cast<U>(cb));
        }
        if constexpr (std::is_same_v<Ch, char>)
            trail = !trail && platform::is_lead_byte(platform::CP_ACP, static_cast<unsigned char>(*a));
    }
}

// ---- formatting ----

template <class Ch> void CStringT<Ch>::Format(PCXSTR format, ...)
{
    va_list args;
    va_start(args, format);
    // Formatting can throw, and va_end has to run on that path as well before the exception goes
    // on.
    try
    {
        FormatV(format, args);
    }
    catch (...)
    {
        va_end(args);
        throw;
    }
    va_end(args);
}

// Formats into a separate string and moves it in at the end, so arguments may point into the
// current text, and an exception leaves that text in place.
template <class Ch> void CStringT<Ch>::FormatV(PCXSTR format, va_list args)
{
    CStringT result(GetManager());
    result.AppendFormatV(format, args);
    *this = std::move(result);
}

template <class Ch> void CStringT<Ch>::AppendFormat(PCXSTR format, ...)
{
    va_list args;
    va_start(args, format);
    try
    {
        AppendFormatV(format, args);
    }
    catch (...)
    {
        va_end(args);
        throw;
    }
    va_end(args);
}

template <class Ch> void CStringT<Ch>::AppendFormatV(PCXSTR format, va_list args)
{
    // Most texts fit the stack buffer, which also keeps arguments that point into this string
    // valid while they are read.
    Ch local[256];
    const int length = GetLength();
    CStringT result(GetManager());
    const int n = platform::vformat_growing(
        local, sizeof local / sizeof local[0],
        [&](size_t added) {
            // Called when a larger buffer is wanted: it reserves room for the present text plus
            // the addition, copies the present text and returns the position behind it. This
            // string is not touched, so arguments pointing into it can still be read.
            PXSTR p = result.GetBuffer(checked_sum(length, static_cast<int>(added)));
            std::memcpy(p, m_pszData, static_cast<size_t>(length) * sizeof(Ch));
            return p + length;
        },
        format, args);
    if (n < 0)
        AtlThrow(platform::E_INVALIDARG);
    // With 255 characters and the terminator, local is exactly full and is appended from there.
    // From 256 characters on, the complete text is in result, which replaces this string.
    if (static_cast<size_t>(n) < sizeof local / sizeof local[0])
    {
        Append(local, n);
        return;
    }
    result.ReleaseBuffer(length + n);
    *this = std::move(result);
}

// ---- resources ----

template <class Ch> bool CStringT<Ch>::LoadString(uint32_t id)
{
    HINSTANCE module = StrTraitORVA<Ch>::FindStringResourceInstance(id);
    return module != nullptr && LoadString(module, id);
}

// Returns false and leaves the string unchanged when the resource cannot be loaded. The narrow
// string converts the wide resource text to the ANSI code page, and its length is taken after that
// conversion.
template <class Ch> bool CStringT<Ch>::LoadString(HINSTANCE module, uint32_t id)
{
    std::wstring text;
    if (!platform::load_string_resource(module, id, text))
        return false;
    if constexpr (std::is_same_v<Ch, wchar_t>)
    {
        SetString(text.data(), checked_length(text.size()));
    }
    else
    {
        std::string bytes;
        platform::append_encoded(platform::CP_ACP, text, bytes);
        SetString(bytes.data(), checked_length(bytes.size()));
    }
    return true;
}

// ---- buffers ----

template <class Ch> typename CStringT<Ch>::PXSTR CStringT<Ch>::GetBuffer()
{
    // Forks a shared block, so the caller can write without affecting other strings. If the caller
    // changes the length of the text, ReleaseBuffer must follow to record it.
    return PrepareWrite(GetLength());
}

template <class Ch> typename CStringT<Ch>::PXSTR CStringT<Ch>::GetBuffer(int min_length)
{
    if (min_length < 0)
        AtlThrow(platform::E_INVALIDARG);
    // The request is never below the current length, so asking for a small buffer does not cut the
    // text.
    return PrepareWrite(min_length > GetLength() ? min_length : GetLength());
}

template <class Ch> typename CStringT<Ch>::PXSTR CStringT<Ch>::GetBufferSetLength(int length)
{
    if (length < 0)
        AtlThrow(platform::E_INVALIDARG);
    // When the length grows, the characters past the old text are not initialized, and the caller
    // has to fill them.
    PXSTR p = PrepareWrite(length);
    SetLength(length);
    return p;
}

// Records the length after direct writes to the buffer. A negative argument means to search for
// the terminator; if none is found, the length becomes the capacity. This call never enlarges the
// block, so a length above the capacity throws.
template <class Ch> void CStringT<Ch>::ReleaseBuffer(int new_length)
{
    CStringData *data = GetData();
    if (new_length < 0)
    {
        // Up to the first terminator, never beyond the block.
        int n = 0;
        while (n < data->nAllocLength && m_pszData[n] != 0)
            ++n;
        new_length = n;
    }
    if (new_length > data->nAllocLength)
        AtlThrow(platform::E_INVALIDARG);
    if (data->nAllocLength == 0)
        return; // the shared empty block is never written
    SetLength(new_length);
}

template <class Ch> void CStringT<Ch>::ReleaseBufferSetLength(int new_length)
{
    // Unlike ReleaseBuffer, this refuses a negative length instead of searching for the
    // terminator.
    if (new_length < 0 || new_length > GetAllocLength())
        AtlThrow(platform::E_INVALIDARG);
    ReleaseBuffer(new_length);
}

template <class Ch> typename CStringT<Ch>::PXSTR CStringT<Ch>::LockBuffer()
{
    // The buffer is made private before the lock is set, so the lock does not fall on a block that
    // other strings use. While it is set, copying this string duplicates the text.
    PXSTR p = GetBuffer();
    CStringData *data = GetData();
    if (!data->IsLocked())
        data->Lock();
    return p;
}

// Locks do not nest: LockBuffer sets the lock only once, so a single call here ends it however
// often LockBuffer was called.
template <class Ch> void CStringT<Ch>::UnlockBuffer() noexcept
{
    CStringData *data = GetData();
    if (data->IsLocked())
        data->Unlock();
}

// Only reserves capacity. The text and its length stay the same, and a length below the current
// one does not shrink the block.
template <class Ch> void CStringT<Ch>::Preallocate(int length)
{
    const int keep = GetLength();
    PrepareWrite(length > keep ? length : keep);
}

template <class Ch> void CStringT<Ch>::Truncate(int length)
{
    if (length < 0 || length > GetLength())
        AtlThrow(platform::E_INVALIDARG);
    // Leaving early avoids forking a shared block when nothing would be cut.
    if (length == GetLength())
        return;
    PrepareWrite(length);
    SetLength(length);
}

template <class Ch> void CStringT<Ch>::SetString(PCXSTR text)
{
    SetString(text, text ? checked_length(detail::text_length(text)) : 0);
}

// Null is accepted only with length 0, which empties the string. Other text replaces the whole
// content through Splice, so a private block that is large enough is reused and the text may be a
// part of this very string.
template <class Ch> void CStringT<Ch>::SetString(PCXSTR text, int length)
{
    if (length < 0 || (text == nullptr && length > 0))
        AtlThrow(platform::E_INVALIDARG);
    if (length == 0)
    {
        Empty();
        return;
    }
    Splice(0, GetLength(), text, length);
}

template <class Ch> IAtlStringMgr *CStringT<Ch>::GetManager() const noexcept
{
    return GetData()->pStringMgr->Clone();
}

// Joins both parts in a new string with the manager of a, reserving the total length once. A
// negative length means that b is measured, with null counting as empty. Neither source is
// written, so b may point into a.
template <class Ch> CStringT<Ch> CStringT<Ch>::concat(const CStringT &a, PCXSTR b, int length)
{
    if (length < 0)
        length = b ? checked_length(detail::text_length(b)) : 0;
    CStringT s(a.GetManager());
    PXSTR p = s.GetBuffer(checked_sum(a.GetLength(), length));
    std::memcpy(p, a.m_pszData, static_cast<size_t>(a.GetLength()) * sizeof(Ch));
    if (length > 0)
        std::memcpy(p + a.GetLength(), b, static_cast<size_t>(length) * sizeof(Ch));
    s.ReleaseBuffer(a.GetLength() + length);
    return s;
}

// The member bodies are defined in this source file, so they have to be instantiated here for
// other source files to link against them. These two character types are the ones provided.
template class CStringT<wchar_t>;
template class CStringT<char>;
template struct StrTraitORVA<wchar_t>;
template struct StrTraitORVA<char>;
} // namespace ORVA
