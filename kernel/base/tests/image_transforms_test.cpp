// Scaling, cutting, rotating and icons of images.
#include <orva/image_buffer.h>

#include <platform/icons.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

using ORVA::image_buffer;

namespace
{
constexpr double kPi = 3.14159265358979323846;

int bytes_of(const image_buffer &im)
{
    return im.bi()->biBitCount / 8;
}

// Pixel (x, y) in row order (row 0 at the bottom).
const unsigned char *at(const image_buffer &im, int x, int y)
{
    return im.pixels() + static_cast<size_t>(y) * im.scanline_bytes() + static_cast<size_t>(x) * bytes_of(im);
}

std::vector<int> pixel(const image_buffer &im, int x, int y)
{
    const unsigned char *p = at(im, x, y);
    return std::vector<int>(p, p + bytes_of(im));
}

// An image whose every byte differs from its neighbours'.
image_buffer numbered(int width, int height, int bytes)
{
    image_buffer im;
    EXPECT_TRUE(im.create(ORVA::size2i{width, height}, bytes));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int b = 0; b < bytes; ++b)
                im.pixels()[static_cast<size_t>(y) * im.scanline_bytes() + static_cast<size_t>(x * bytes + b)] =
                    static_cast<unsigned char>(1 + x * 16 + y * 3 + b * 50);
    return im;
}

ORVA::angle_2<double> radians(double a)
{
    return ORVA::angle_2<double>{a};
}

const ORVA::color_4<unsigned char> kWhite{255, 255, 255, 255};
} // namespace

TEST(ImageTransforms, BilinearScalingBlendsAndKeepsEdges)
{
    image_buffer src;
    ASSERT_TRUE(src.create24(ORVA::size2i{2, 2}));
    const unsigned char values[12] = {10, 20, 31, 50, 60, 71, 90, 101, 110, 131, 140, 151};
    for (int y = 0; y < 2; ++y)
        std::memcpy(src.pixels() + y * src.scanline_bytes(), values + 6 * y, 6);

    const image_buffer big = src.resize_image(4, 4);
    ASSERT_FALSE(big.empty());
    ASSERT_EQ(big.bi()->biWidth, 4);
    ASSERT_EQ(big.bi()->biHeight, 4);
    ASSERT_EQ(big.buffer().size(), 54u + 12 * 4);
    // (1, 1) samples (0.5, 0.5): the mean of the four, rounded down.
    for (int b = 0; b < 3; ++b)
        EXPECT_EQ(pixel(big, 1, 1)[b], (values[b] + values[3 + b] + values[6 + b] + values[9 + b]) / 4) << b;
    // (3, 3) samples (1.5, 1.5): the last pixel blends with itself.
    EXPECT_EQ(pixel(big, 3, 3), pixel(src, 1, 1));
    EXPECT_EQ(pixel(big, 0, 0), pixel(src, 0, 0));

    EXPECT_TRUE(src.resize_image(0, 10).empty());
    EXPECT_TRUE(src.resize_image(10, 0).empty());
    EXPECT_TRUE(image_buffer().resize_image(4, 4).empty());
    image_buffer one_bit = numbered(8, 2, 1);
    one_bit.bi()->biBitCount = 1;
    EXPECT_TRUE(one_bit.resize_image(4, 4).empty());
}

TEST(ImageTransforms, NewImagesKeepTheSourceHeadersAndPalette)
{
    image_buffer src = numbered(5, 3, 1);
    unsigned char *block = reinterpret_cast<unsigned char *>(src.bf());
    for (int i = 0; i < 1024; ++i)
        block[54 + i] = static_cast<unsigned char>(i * 37);
    src.bf()->bfSize = 12345;
    src.bi()->biXPelsPerMeter = 2835;
    src.bi()->biClrImportant = 9;
    const std::string before(src.buffer().cdata(), 1078);

    const image_buffer results[] = {src.resize_image(7, 2), src.resize_image(1, 1, 2, 2, 3, 3),
                                    src.trim(1, 1, 2, 2), src.rotate(radians(0.3), kWhite)};
    for (const image_buffer &r : results)
    {
        ASSERT_FALSE(r.empty());
        std::string header(r.buffer().cdata(), 1078);
        std::memcpy(&header[18], &before[18], 8); // biWidth and biHeight may differ
        EXPECT_EQ(header, before);
        EXPECT_EQ(r.buffer().size(), 1078u + r.scanline_bytes() * static_cast<size_t>(r.bi()->biHeight));
    }
}

TEST(ImageTransforms, ScalingARectangleSamplesItsPixels)
{
    const image_buffer src = numbered(8, 8, 3);
    // At the same size every sample lands on a pixel: the rectangle's own bytes.
    const image_buffer same = src.resize_image(2, 1, 4, 3, 4, 3);
    const image_buffer cut = src.trim(2, 1, 4, 3);
    ASSERT_FALSE(same.empty());
    ASSERT_EQ(cut.bi()->biWidth, 4);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(pixel(same, x, y), pixel(cut, x, y)) << x << "," << y;
    // Halving: pixel (1, 0) samples (2 + 2, bottom row + 0) of the source.
    const image_buffer half = src.resize_image(2, 1, 4, 4, 2, 2);
    EXPECT_EQ(pixel(half, 1, 0), pixel(src, 4, 8 - 1 - 4));
}

TEST(ImageTransforms, TrimClipsToTheImage)
{
    const image_buffer src = numbered(8, 8, 3);
    const image_buffer cut = src.trim(5, 0, 10, 10);
    ASSERT_EQ(cut.bi()->biWidth, 3);
    ASSERT_EQ(cut.bi()->biHeight, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(pixel(cut, x, y), pixel(src, 5 + x, y));

    // y counts from the top: rows 1 and 2 from the top are stored rows 6 and 5.
    const image_buffer band = src.trim(0, 1, 8, 2);
    ASSERT_EQ(band.bi()->biHeight, 2);
    EXPECT_EQ(pixel(band, 3, 1), pixel(src, 3, 6));
    EXPECT_EQ(pixel(band, 3, 0), pixel(src, 3, 5));

    const image_buffer right = src.trim(8, 0, 4, 4);
    EXPECT_EQ(right.bi()->biWidth, 0);
    EXPECT_EQ(right.buffer().size(), 54u);
    const image_buffer below = src.trim(0, 9, 4, 4);
    EXPECT_EQ(below.bi()->biHeight, 0);
    EXPECT_EQ(below.buffer().size(), 54u);
    EXPECT_TRUE(src.trim(0, 0, 0, 4).empty());
    EXPECT_TRUE(image_buffer().trim(0, 0, 4, 4).empty());
}

TEST(ImageTransforms, RotationSizesAndUncoveredPixels)
{
    image_buffer src;
    ASSERT_TRUE(src.create24(ORVA::size2i{100, 50}));
    // 100 |cos| + 50 |sin| comes out a little above 50 at the double nearest pi / 2.
    const image_buffer quarter = src.rotate(radians(kPi / 2), kWhite);
    EXPECT_EQ(quarter.bi()->biWidth, 51);
    EXPECT_EQ(quarter.bi()->biHeight, 100);
    const image_buffer half = src.rotate(radians(kPi), kWhite);
    EXPECT_EQ(half.bi()->biWidth, 100);
    EXPECT_EQ(half.bi()->biHeight, 51);

    image_buffer opaque;
    ASSERT_TRUE(opaque.create32(ORVA::size2i{20, 20}));
    std::memset(opaque.pixels(), 0xFF, 20 * 80);
    const image_buffer turned = opaque.rotate(radians(kPi / 4), kWhite);
    const int w = turned.bi()->biWidth, h = turned.bi()->biHeight;
    ASSERT_EQ(w, 29);
    const std::vector<int> clear(4, 0);
    EXPECT_EQ(pixel(turned, 0, 0), clear);
    EXPECT_EQ(pixel(turned, w - 1, 0), clear);
    EXPECT_EQ(pixel(turned, 0, h - 1), clear);
    EXPECT_EQ(pixel(turned, w - 1, h - 1), clear);
    EXPECT_EQ(pixel(turned, w / 2, h / 2), std::vector<int>(4, 255));

    EXPECT_TRUE(src.rotate(radians(std::nan("")), kWhite).empty());
    EXPECT_TRUE(src.rotate(radians(INFINITY), kWhite).empty());
}

TEST(ImageTransforms, RotationTurnsCounterClockwise)
{
    const image_buffer src = numbered(6, 4, 1);
    const image_buffer same = src.rotate(radians(0), kWhite);
    ASSERT_EQ(same.bi()->biWidth, 6);
    EXPECT_EQ(std::string(same.buffer().cdata(), same.buffer().size()),
              std::string(src.buffer().cdata(), src.buffer().size()));

    // The left half of the picture bright: a quarter turn to the left brings it to the bottom.
    image_buffer halves;
    ASSERT_TRUE(halves.create8(ORVA::size2i{8, 8}));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            halves.pixels()[y * 8 + x] = x < 4 ? 200 : 0;
    const image_buffer turned = halves.rotate(radians(kPi / 2), kWhite);
    ASSERT_EQ(turned.bi()->biHeight, 8);
    for (int x = 1; x < 7; ++x)
    {
        EXPECT_GE(pixel(turned, x, 1)[0], 190) << x;
        EXPECT_LE(pixel(turned, x, 6)[0], 10) << x;
    }
}

TEST(ImageTransforms, HugeTargetsRaiseTheOutOfMemoryException)
{
    const image_buffer src = numbered(2, 2, 4);
    EXPECT_THROW(src.resize_image(0xFFFFFFFFu, 0xFFFFFFFFu), std::bad_alloc);
    EXPECT_THROW(src.resize_image(0x40000000u, 2), std::bad_alloc);
    EXPECT_THROW(src.resize_image(0, 0, 1, 1, 0x80000000u, 1), std::bad_alloc);
}

namespace
{
struct recorded_icon
{
    std::string bytes;
    uint32_t cx = 0, cy = 0;
    int calls = 0;
};
recorded_icon g_icon;
int g_handle;

platform::HICON recording_factory(const unsigned char *resource, uint32_t length, uint32_t cx, uint32_t cy)
{
    g_icon.bytes.assign(reinterpret_cast<const char *>(resource), length);
    g_icon.cx = cx;
    g_icon.cy = cy;
    ++g_icon.calls;
    return &g_handle;
}

platform::HICON throwing_factory(const unsigned char *, uint32_t, uint32_t, uint32_t)
{
    throw std::bad_alloc();
}

class IconFactory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_icon = recorded_icon{};
        m_previous = platform::set_icon_factory(recording_factory);
    }
    void TearDown() override { platform::set_icon_factory(m_previous); }

private:
    platform::icon_factory m_previous = nullptr;
};
} // namespace

TEST_F(IconFactory, IconResourcesCarryTheScaledImageAndAMask)
{
    const image_buffer src = numbered(32, 32, 3);
    ASSERT_EQ(src.create_icon(16), &g_handle);
    ASSERT_EQ(g_icon.bytes.size(), 872u);
    EXPECT_EQ(g_icon.cx, 16u);
    EXPECT_EQ(g_icon.cy, 16u);
    ORVA::BITMAPINFOHEADER info;
    std::memcpy(&info, g_icon.bytes.data(), sizeof info);
    EXPECT_EQ(info.biWidth, 16);
    EXPECT_EQ(info.biHeight, 32);
    const image_buffer scaled = src.resize_image(16, 16);
    EXPECT_EQ(g_icon.bytes.substr(40, 768), std::string(scaled.buffer().cdata() + 54, 768));
    EXPECT_EQ(g_icon.bytes.substr(808), std::string(64, '\0'));
    EXPECT_EQ(src.bi()->biHeight, 32) << "the source keeps its header";

    const image_buffer rgba = numbered(16, 16, 4);
    ASSERT_EQ(rgba.create_icon(16, 16), &g_handle);
    ASSERT_EQ(g_icon.bytes.size(), 40u + 1024);
    EXPECT_EQ(g_icon.bytes.substr(40), std::string(rgba.buffer().cdata() + 54, 1024)) << "no scaling, no mask";

    EXPECT_EQ(image_buffer().create_icon(16), nullptr);
    EXPECT_EQ(src.create_icon(0), nullptr);
    EXPECT_EQ(g_icon.calls, 2);

    platform::set_icon_factory(throwing_factory);
    EXPECT_EQ(src.create_icon(16), nullptr);
    platform::set_icon_factory(nullptr);
    EXPECT_EQ(src.create_icon(16), nullptr);
}
