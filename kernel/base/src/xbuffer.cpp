// xbuffer: blocks, sharing and growth, module resources and text conversion.
#include "xbuffer_limits.h"

#include <orva/binary_resource.h>
#include <orva/frame.h>
#include <orva/xbuffer.h>

#include <platform/codepage.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace ORVA
{
namespace detail
{
// One block stands for every buffer without bytes and is recognised by its address: add_ref() and
// release() leave its count alone, and it is never freed. constinit makes it ready before any
// dynamic initialisation, so static buffers may point at it.
constinit empty_block xbuffer_empty_block{};

bool buffer_handle::holds(const void *p) const noexcept
{
    // The spare bytes count as part of the block, but a block without capacity holds nothing.
    const char *begin = m_rep->bytes();
    const char *q = static_cast<const char *>(p);
    return m_rep->capacity != 0 && q >= begin && q < begin + m_rep->capacity + kSpareBytes;
}
} // namespace detail

using detail::xbuffer_rep;

// --- Blocks ---------------------------------------------------------------------------------

xbuffer_rep *xbuffer::allocate(uint64_t old_capacity, uint64_t new_size, size_t hint)
{
    // Passing this test also keeps the sums below far from 64-bit overflow.
    if (new_size >= kMaxBufferSize)
        no_memory();
    uint64_t capacity;
    if (hint == 0)
    {
        // From capacity 0 to size 100, n goes 40, 80, 160 and the capacity becomes 120; growing
        // that to 121 gives 320 - 40 = 280. Appending byte by byte thus copies rarely.
        uint64_t n = old_capacity + kGrowthSlack;
        while (n < new_size + kGrowthSlack)
            n *= 2;
        capacity = n - kGrowthSlack;
    }
    else if (hint == 1)
        capacity = new_size;
    else
        capacity = std::min<uint64_t>(new_size + std::min<uint64_t>(hint, kMaxBufferSize), kMaxBufferSize);
    void *memory = std::malloc(sizeof(xbuffer_rep) + capacity + kSpareBytes);
    if (memory == nullptr)
        no_memory();
    // The count starts at zero because take() adds the owner. The size is set already, though the
    // caller still has to fill the bytes.
    xbuffer_rep *rep = ::new (memory) xbuffer_rep{{0}, capacity, new_size};
    // These zeros follow the capacity, not the size: with size 5 and capacity 120 they lie at 120
    // to 127.
    std::memset(rep->bytes() + capacity, 0, kSpareBytes);
    return rep;
}

void xbuffer::add_ref() noexcept
{
    // Relaxed order is enough, as the caller already has a handle that keeps the block alive.
    if (m_rep != &detail::xbuffer_empty_block.rep)
        m_rep->refcount.fetch_add(1, std::memory_order_relaxed);
}

void xbuffer::release() noexcept
{
    if (m_rep == &detail::xbuffer_empty_block.rep)
        return;
    // The last owner must see the other owners' finished accesses before it frees the block, hence
    // acquire and release.
    if (m_rep->refcount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        m_rep->~xbuffer_rep();
        std::free(m_rep);
    }
}

// Counts a new block and lets go of the old one.
void xbuffer::take(xbuffer_rep *rep) noexcept
{
    rep->refcount.fetch_add(1, std::memory_order_relaxed);
    // This may free the old block, so callers copy what they need out of it before calling take().
    release();
    m_rep = rep;
}

void xbuffer::tidy()
{
    // A count of one means that no other handle can see a write. The acquire load pairs with the
    // decrement in another handle's release().
    if (m_rep->refcount.load(std::memory_order_acquire) != 1)
        tidy1();
}

void xbuffer::tidy1()
{
    // Hint 1 allocates just the size, so room kept for growth is lost: size 100 in capacity 280
    // becomes capacity 100.
    xbuffer_rep *rep = allocate(0, m_rep->size, 1);
    std::memcpy(rep->bytes(), m_rep->bytes(), m_rep->size);
    take(rep);
}

void xbuffer::empty_output() noexcept
{
    // A sole owner keeps its capacity for the next output; a shared block is left to its other
    // owners unchanged.
    if (m_rep->refcount.load(std::memory_order_acquire) == 1)
        m_rep->size = 0;
    else
        clear();
}

// --- Values ---------------------------------------------------------------------------------

xbuffer::xbuffer(size_t size, size_t hint) : xbuffer()
{
    resize(size, hint);
}

xbuffer::xbuffer(const xbuffer &other) noexcept : buffer_handle(other.m_rep)
{
    add_ref();
}

xbuffer::xbuffer(xbuffer &&other) noexcept : buffer_handle(other.m_rep)
{
    // The reference moves with the pointer, so no count changes and the source becomes an empty
    // buffer.
    other.m_rep = &detail::xbuffer_empty_block.rep;
}

xbuffer &xbuffer::operator=(const xbuffer &other) noexcept
{
    // Comparing blocks covers self-assignment too, where release() could free the block before
    // add_ref() counted it again.
    if (m_rep != other.m_rep)
    {
        release();
        m_rep = other.m_rep;
        add_ref();
    }
    return *this;
}

xbuffer &xbuffer::operator=(xbuffer &&other) noexcept
{
    if (this != &other)
    {
        release();
        m_rep = other.m_rep;
        other.m_rep = &detail::xbuffer_empty_block.rep;
    }
    return *this;
}

void xbuffer::swap(xbuffer &other) noexcept
{
    std::swap(m_rep, other.m_rep);
}

// Gives the block to this buffer alone before handing out a pointer for writing. A later copy
// shares the block again, so call this again before writing more.
char *xbuffer::data()
{
    tidy();
    return m_rep->bytes();
}

void xbuffer::clear() noexcept
{
    release();
    m_rep = &detail::xbuffer_empty_block.rep;
}

char *xbuffer::reserve(size_t capacity, size_t hint)
{
    if (m_rep->capacity < capacity)
    {
        xbuffer_rep *rep = allocate(m_rep->capacity, capacity, hint);
        // allocate() recorded the requested capacity as the size; reserving must leave the size as
        // it was.
        rep->size = m_rep->size;
        std::memcpy(rep->bytes(), m_rep->bytes(), m_rep->size);
        take(rep);
    }
    return m_rep->bytes();
}

char *xbuffer::resize(size_t size, size_t hint)
{
    const uint64_t old_size = m_rep->size;
    // Only a sole owner may change the size in place, since the size lies in the block that all
    // sharers read.
    if (m_rep->refcount.load(std::memory_order_acquire) == 1 && m_rep->capacity >= size)
    {
        // Bytes left from an earlier, longer content must not reappear when the buffer grows
        // again.
        if (size > old_size)
            std::memset(m_rep->bytes() + old_size, 0, size - old_size);
        m_rep->size = size;
        return m_rep->bytes();
    }
    if (size == 0)
    {
        clear();
        return m_rep->bytes();
    }
    // Growth starts from the old capacity even when a shared block shrinks: with hint 0, capacity
    // 120 and size 10 give a new block of capacity 120.
    xbuffer_rep *rep = allocate(m_rep->capacity, size, hint);
    const uint64_t kept = std::min<uint64_t>(old_size, size);
    std::memcpy(rep->bytes(), m_rep->bytes(), kept);
    if (size > kept)
        std::memset(rep->bytes() + kept, 0, size - kept);
    take(rep);
    return m_rep->bytes();
}

void xbuffer::append(char byte)
{
    const uint64_t at = m_rep->size;
    resize(at + 1)[at] = byte;
}

void xbuffer::append(const void *bytes, size_t count)
{
    if (count == 0)
        return;
    // Checked before the addition below, so a huge count cannot wrap the new size.
    if (count >= kMaxBufferSize)
        no_memory();
    // Bytes of this buffer's own block stay alive while a larger block takes their place.
    const xbuffer keep = holds(bytes) ? *this : xbuffer();
    // While keep shares the block its count is at least two, so resize() copies to a new block and
    // bytes still points at unchanged data.
    const uint64_t at = m_rep->size;
    std::memmove(resize(at + count) + at, bytes, count);
}

void xbuffer::deep_copy(const xbuffer &other)
{
    // Copies even when sharing would do. The old block goes last, so copying a buffer onto itself
    // works.
    xbuffer_rep *rep = allocate(0, other.m_rep->size, 0);
    std::memcpy(rep->bytes(), other.m_rep->bytes(), other.m_rep->size);
    take(rep);
}

// --- Module resources -----------------------------------------------------------------------

bool xbuffer::load(const binary_resource &resource)
{
    // A missing resource leaves the present content alone.
    if (!resource)
        return false;
    // The bytes lie in a module's image, never in this buffer's block.
    clear();
    append(resource.data(), resource.size());
    return true;
}

bool xbuffer::load(HMODULE module, const char *name, const char *type)
{
    // The temporary resource lives until load() has returned, by which time its bytes are copied.
    return load(binary_resource(module, name, type));
}

bool xbuffer::load(HMODULE module, const wchar_t *name, const wchar_t *type)
{
    return load(binary_resource(module, name, type));
}

bool xbuffer::load(HMODULE module, int id, const char *type)
{
    return load(binary_resource(module, id, type));
}

bool xbuffer::load(HMODULE module, int id, const wchar_t *type)
{
    return load(binary_resource(module, id, type));
}

// --- Text -----------------------------------------------------------------------------------

bool xbuffer::towcs(xbuffer &out, uint32_t code_page) const
{
    if (size() > kMaxTextSource)
        return false;
    // Decoding into a local string lets out be this same buffer. Too large a source leaves out
    // untouched, while a failed conversion clears it.
    std::wstring text;
    if (!platform::append_decoded(code_page, std::string_view(cdata(), size()), text))
    {
        out.clear();
        return false;
    }
    const size_t bytes = text.size() * sizeof(wchar_t);
    out.resize(bytes);
    std::memcpy(out.data(), text.data(), bytes);
    return true;
}

bool xbuffer::tombs(xbuffer &out, uint32_t code_page) const
{
    if (size() > kMaxTextSource)
        return false;
    // Bytes that do not fill a last character are dropped: with a four-byte wchar_t, 10 bytes give
    // 2 characters.
    std::wstring text(size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), cdata(), text.size() * sizeof(wchar_t));
    std::string bytes;
    if (!platform::append_encoded(code_page, text, bytes))
    {
        out.clear();
        return false;
    }
    out.resize(bytes.size());
    std::memcpy(out.data(), bytes.data(), bytes.size());
    return true;
}
} // namespace ORVA
