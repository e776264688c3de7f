/*
 * Checks how xaligned_buffer sizes, shares and recycles its page-aligned blocks by comparing
 * capacities, reference counts and data addresses. The expected capacities are whole 4096-byte
 * pages less 32 bytes. Unlike with xbuffer, a write through one copy shows in the other until a
 * resize separates them. The cache test needs its first buffer released before the second is made,
 * which the inner scope ensures.
 */
#include <orva/xbuffer.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <string>

using ORVA::xaligned_buffer;
using ORVA::xbuffer;

namespace
{
// A block's header lies at the start of its first page.
bool page_aligned(const xaligned_buffer &b)
{
    return (reinterpret_cast<uintptr_t>(b.cdata()) - 24) % 4096 == 0;
}

TEST(XAlignedBuffer, BlocksAreWholePages)
{
    const struct
    {
        size_t size;
        size_t capacity;
    } cases[] = {{1, 4064}, {4064, 4064}, {4065, 8160}, {65536 - 32, 65504}, {1 << 20, (1 << 20) + 4064}};
    for (const auto &c : cases)
    {
        const xaligned_buffer b(c.size);
        EXPECT_EQ(b.size(), c.size);
        EXPECT_EQ(b.capacity(), c.capacity) << c.size;
        EXPECT_TRUE(page_aligned(b));
    }
    const xaligned_buffer empty;
    EXPECT_FALSE(empty);
    EXPECT_EQ(empty.refcount(), 0);
    EXPECT_NE(empty.cdata(), xbuffer().cdata());

    // Growth adds the old capacity (at most 16 MiB) and is at least the new size.
    xaligned_buffer g(10);
    g.resize(4065);
    EXPECT_EQ(g.capacity(), 8160u);
    // Doubling the old capacity gives 8160 + 8160 = 16320, too little, so the new size decides:
    // 100000 + 32 needs 25 pages, and 102400 - 32 is 102368.
    g.resize(100000);
    EXPECT_EQ(g.capacity(), 102368u);
    g.reserve(102368);
    EXPECT_EQ(g.capacity(), 102368u);
    g.reserve(102369);
    EXPECT_EQ(g.capacity(), 106464u);
    EXPECT_EQ(g.size(), 100000u);
    EXPECT_THROW(g.resize(0x80000000u), std::bad_alloc);
}

TEST(XAlignedBuffer, CopiesShareWritesUntilOneIsResized)
{
    xaligned_buffer a;
    a.append("abc", 3);
    xaligned_buffer b(a);
    b.data()[0] = 'X';
    b[1] = 'Y';
    EXPECT_EQ(std::string(a.cdata(), a.size()), "XYc");
    EXPECT_EQ(a.refcount(), 2);

    b.resize(4);
    b[3] = 'd';
    EXPECT_EQ(std::string(a.cdata(), a.size()), "XYc");
    EXPECT_EQ(std::string(b.cdata(), b.size()), "XYcd");
    EXPECT_EQ(a.refcount(), 1);

    b.append(b.cdata(), b.size());
    b += 'e';
    EXPECT_EQ(std::string(b.cdata(), b.size()), "XYcdXYcde");

    xbuffer source;
    source.append("from an xbuffer", 15);
    xaligned_buffer c(a);
    c = source;
    EXPECT_EQ(std::string(c.cdata(), c.size()), "from an xbuffer");
    EXPECT_EQ(std::string(a.cdata(), a.size()), "XYc");

    const char *block = c.cdata();
    // Resizing to zero keeps a private block, so the buffer still tests true afterwards; clear
    // gives the block up.
    c.resize(0);
    EXPECT_TRUE(c);
    EXPECT_EQ(c.cdata(), block);
    c.clear();
    EXPECT_FALSE(c);
}

TEST(XAlignedBuffer, ReleasedBlocksComeBackFromTheCache)
{
    const char *first;
    {
        const xaligned_buffer a(65536 - 32);
        first = a.cdata();
    }
    const xaligned_buffer b(65536 - 32);
    EXPECT_EQ(b.cdata(), first);
    // A block of another size comes from another list.
    const xaligned_buffer c(65536);
    EXPECT_NE(c.cdata(), first);
}
} // namespace
