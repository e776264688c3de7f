// xaligned_buffer: buffers whose blocks are whole pages of anonymous memory, recycled through a
// cache of free lists, one per block size from 4 KiB to 512 KiB, so that the renderer's frequent
// buffer turnover seldom reaches the system.
#include "aligned_block_cache.h"

#include <orva/frame.h>
#include <orva/xbuffer.h>

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

namespace ORVA
{
namespace detail
{
constinit empty_block xaligned_empty_block{};

namespace
{
constexpr size_t kPage = 4096;
constexpr size_t kLists = 128;
constexpr size_t kLargestCached = kLists * kPage;
constexpr uint64_t kCacheLimit = 0x1400000; // 20 MiB
constexpr uint64_t kMaxBlock = 0x80000000ull;
constexpr uint64_t kMaxGrowthStep = 16 * 1024 * 1024;
constexpr uint64_t kBlockOverhead = 32; // header and spare bytes

// Trivially destructible, so that releases after the kernel's statics are gone still find it.
struct block_cache
{
    std::mutex lock;
    void *lists[kLists] = {}; // each free block's first word links to the next
    uint64_t total = 0;
    bool closed = false;
};
constinit block_cache g_cache;

size_t list_index(size_t bytes)
{
    return bytes / kPage - 1;
}
} // namespace

void *acquire_aligned_block(size_t bytes)
{
    if (bytes <= kLargestCached)
    {
        const std::lock_guard<std::mutex> guard(g_cache.lock);
        void *&head = g_cache.lists[list_index(bytes)];
        if (head != nullptr)
        {
            void *block = head;
            std::memcpy(&head, block, sizeof(void *));
            g_cache.total -= bytes;
            return block;
        }
    }
    void *block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        no_memory();
    return block;
}

void release_aligned_block(void *block, size_t bytes) noexcept
{
    if (bytes >= kPage && bytes <= kLargestCached)
    {
        const std::lock_guard<std::mutex> guard(g_cache.lock);
        if (!g_cache.closed && g_cache.total + bytes < kCacheLimit)
        {
            void *&head = g_cache.lists[list_index(bytes)];
            std::memcpy(block, &head, sizeof(void *));
            head = block;
            g_cache.total += bytes;
            return;
        }
    }
    ::munmap(block, bytes);
}

void close_aligned_block_cache() noexcept
{
    const std::lock_guard<std::mutex> guard(g_cache.lock);
    g_cache.closed = true;
    for (size_t i = 0; i < kLists; ++i)
    {
        while (void *block = g_cache.lists[i])
        {
            std::memcpy(&g_cache.lists[i], block, sizeof(void *));
            ::munmap(block, (i + 1) * kPage);
        }
    }
    g_cache.total = 0;
}
} // namespace detail

using detail::xaligned_buffer_rep;

xaligned_buffer_rep *xaligned_buffer::allocate(uint64_t capacity, uint64_t size)
{
    const uint64_t need = std::max(capacity, size) + detail::kBlockOverhead;
    if (need >= detail::kMaxBlock)
        no_memory();
    const uint64_t bytes = (need + detail::kPage - 1) / detail::kPage * detail::kPage;
    if (bytes >= detail::kMaxBlock)
        no_memory();
    void *block = detail::acquire_aligned_block(bytes);
    return ::new (block) xaligned_buffer_rep{{0}, bytes - detail::kBlockOverhead, size};
}

void xaligned_buffer::add_ref() noexcept
{
    if (m_rep != &detail::xaligned_empty_block.rep)
        m_rep->refcount.fetch_add(1, std::memory_order_relaxed);
}

void xaligned_buffer::release() noexcept
{
    if (m_rep == &detail::xaligned_empty_block.rep)
        return;
    if (m_rep->refcount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        const size_t bytes = m_rep->capacity + detail::kBlockOverhead;
        m_rep->~xaligned_buffer_rep();
        detail::release_aligned_block(m_rep, bytes);
    }
}

void xaligned_buffer::take(xaligned_buffer_rep *rep) noexcept
{
    rep->refcount.fetch_add(1, std::memory_order_relaxed);
    release();
    m_rep = rep;
}

xaligned_buffer::xaligned_buffer(size_t size) : xaligned_buffer()
{
    resize(size);
}

xaligned_buffer::xaligned_buffer(const xaligned_buffer &other) noexcept : buffer_handle(other.m_rep)
{
    add_ref();
}

xaligned_buffer &xaligned_buffer::operator=(const xaligned_buffer &other) noexcept
{
    if (m_rep != other.m_rep)
    {
        release();
        m_rep = other.m_rep;
        add_ref();
    }
    return *this;
}

xaligned_buffer &xaligned_buffer::operator=(const xbuffer &other)
{
    std::memcpy(resize(other.size()), other.cdata(), other.size());
    return *this;
}

void xaligned_buffer::clear() noexcept
{
    release();
    m_rep = &detail::xaligned_empty_block.rep;
}

char *xaligned_buffer::reserve(size_t capacity, size_t)
{
    if (m_rep->capacity < capacity)
    {
        xaligned_buffer_rep *rep = allocate(capacity, m_rep->size);
        std::memcpy(rep->bytes(), m_rep->bytes(), m_rep->size);
        take(rep);
    }
    return m_rep->bytes();
}

char *xaligned_buffer::resize(size_t size, size_t)
{
    if (m_rep->refcount.load(std::memory_order_acquire) == 1 && m_rep->capacity >= size)
    {
        m_rep->size = size;
        return m_rep->bytes();
    }
    if (size == 0)
    {
        clear();
        return m_rep->bytes();
    }
    const uint64_t old = m_rep->capacity;
    xaligned_buffer_rep *rep = allocate(old + std::min(old, detail::kMaxGrowthStep), size);
    std::memcpy(rep->bytes(), m_rep->bytes(), std::min<uint64_t>(m_rep->size, size));
    take(rep);
    return m_rep->bytes();
}

void xaligned_buffer::append(char byte)
{
    const uint64_t at = m_rep->size;
    resize(at + 1)[at] = byte;
}

void xaligned_buffer::append(const void *bytes, size_t count)
{
    if (count == 0)
        return;
    if (count >= detail::kMaxBlock)
        no_memory();
    const xaligned_buffer keep = holds(bytes) ? *this : xaligned_buffer();
    const uint64_t at = m_rep->size;
    std::memmove(resize(at + count) + at, bytes, count);
}
} // namespace ORVA
