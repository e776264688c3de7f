// Bitmaps that own their bytes: layouts, opening BMP byte images from outside, saving BMP, JPEG
// and PNG files (read back through the image layer's decoders and checked with file(1) and
// pngcheck), reduction to 256 colours, and the row reader of BMP files on disk.
#include "files_test_util.h"
#include "image_fixtures.h"
#include "scratch_folder.h"

#include <orva/bmp_io.h>
#include <orva/image_buffer.h>
#include <orva/pathname.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

using ORVA::bmp_io;
using ORVA::image_buffer;
using ORVA::RGBQUAD;
using files_test::present;
using files_test::read_file;
using files_test::write_file;

namespace
{
// What an outside tool prints for a file; the tools come with the project's set-up script.
std::string tool_output(const std::string &command)
{
    std::string out;
    if (std::FILE *p = ::popen((command + " 2>&1").c_str(), "r"))
    {
        char buf[512];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        // A non-zero exit status is marked in the text itself, so callers can search for
        // "(failed)". If popen fails the result is empty, and the searches for expected words fail
        // as well.
        if (::pclose(p) != 0)
            out += "\n(failed)";
    }
    return out;
}

std::string file_says(const std::string &path)
{
    return tool_output("file -b '" + path + "'");
}

// A 24-bit bitmap whose pixels all differ: blue, green, red of pixel (x, y) from the top.
bmp_io distinct_rgb(int width, int height)
{
    bmp_io b;
    b.create_rgb(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Rows are stored bottom-up, so picture row y lies at stored row height - 1 - y: in a
            // 3-row bitmap the top row starts at 2 * scanline_bytes().
            unsigned char *p = b.bits() + (height - 1 - y) * b.scanline_bytes() + 3 * x;
            p[0] = static_cast<unsigned char>(7 * x + 1);
            p[1] = static_cast<unsigned char>(11 * y + 2);
            p[2] = static_cast<unsigned char>(x * 13 + y * 29 + 3);
        }
    return b;
}

// A smooth picture for pictures up to 40 pixels a side, every sample away from black: channel c
// of pixel (x, y) from the top.
int smooth_sample(int x, int y, int c)
{
    // At the far corner (39, 39) the four channels are 157, 196, 44 and 168, so no sample falls
    // below 40 or wraps when stored in a byte.
    const int s = c == 0 ? 40 + 3 * x : c == 1 ? 40 + 4 * y : c == 2 ? 200 - 2 * (x + y) : 90 + 2 * x;
    return s;
}

bmp_io smooth(int width, int height, bool rgba = false)
{
    bmp_io b;
    const int bytes = rgba ? 4 : 3;
    if (rgba)
        b.create_rgba(width, height);
    else
        b.create_rgb(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < bytes; ++c)
                b.bits()[(height - 1 - y) * b.scanline_bytes() + bytes * x + c] =
                    static_cast<unsigned char>(smooth_sample(x, y, c));
    return b;
}

// The largest difference of the pixel bytes of a decoded image and a bitmap of the same layout.
int max_difference(const image_buffer &im, const bmp_io &b, int bytes)
{
    int worst = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width() * bytes; ++x)
        {
            // Each side is indexed with its own stride, and x stops at width * bytes, so padding
            // at the row ends is not compared. Both are taken to have the same row order.
            const int a = im.pixels()[y * im.scanline_bytes() + x];
            const int e = b.bits()[y * b.scanline_bytes() + x];
            worst = std::max(worst, std::abs(a - e));
        }
    return worst;
}

// A block of exactly the bytes' size, so that AddressSanitizer sees any read beyond the data.
ORVA::xbuffer buffer_of(const std::string &bytes)
{
    ORVA::xbuffer b(bytes.size(), 1);
    if (!bytes.empty())
        std::memcpy(b.data(), bytes.data(), bytes.size());
    return b;
}
} // namespace

// --- Creating ----------------------------------------------------------------------------------

TEST(BmpIo, IndexedLayouts)
{
    struct row
    {
        int colors;
        bool ok;
        int entries;
        uint32_t offset;
        uint32_t clr_used;
    };
    // The offsets are 14 + 40 header bytes plus 4 per palette entry: 16 colours give 54 + 64 =
    // 118, and 1 gives 58. A count of 0 means a full palette of 256 entries, 54 + 1024 = 1078,
    // with biClrUsed left at 0.
    const row rows[] = {{0, true, 256, 1078, 0},  {16, true, 16, 118, 16}, {256, true, 256, 1078, 0},
                        {1, true, 1, 58, 1},      {257, false, 0, 0, 0},   {-1, false, 0, 0, 0}};
    std::vector<RGBQUAD> given(256);
    for (int i = 0; i < 256; ++i)
        given[i] = RGBQUAD{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 7, 0};
    for (const row &r : rows)
    {
        bmp_io b;
        // The bitmap starts with contents so that a refused create_index has something to
        // preserve; the pointer is compared afterwards.
        b.create_rgb(2, 2);
        const unsigned char *before = b.bits();
        ASSERT_EQ(b.create_index(5, 3, given.data(), r.colors), r.ok) << r.colors;
        if (!r.ok)
        {
            EXPECT_EQ(b.bits(), before) << "a refused call leaves the bitmap as it was";
            continue;
        }
        EXPECT_EQ(b.palette_size(), r.entries) << r.colors;
        EXPECT_EQ(b.bf()->bfOffBits, r.offset) << r.colors;
        EXPECT_EQ(b.bi()->biClrUsed, r.clr_used) << r.colors;
        EXPECT_EQ(b.bits() - reinterpret_cast<const unsigned char *>(b.buffer().cdata()), r.offset);
        // Five one-byte pixels are padded to a stride of 8, and three rows make 24 bytes.
        EXPECT_EQ(b.size(), 8 * 3);
        EXPECT_EQ(b.bf()->bfSize, r.offset + 24);
        EXPECT_EQ(b.buffer().size(), r.offset + 24);
        EXPECT_EQ(std::memcmp(b.palette(), given.data(), 4 * static_cast<size_t>(r.entries)), 0);

        bmp_io cleared;
        // Without given colours the palette must be zeroed, not left with whatever the new block
        // held.
        ASSERT_TRUE(cleared.create_index(5, 3, nullptr, r.colors));
        const std::string zeros(4 * static_cast<size_t>(r.entries), '\0');
        EXPECT_EQ(std::memcmp(cleared.palette(), zeros.data(), zeros.size()), 0);
    }
}

TEST(BmpIo, RgbAndRgbaLayouts)
{
    bmp_io rgb;
    ASSERT_TRUE(rgb.create_rgb(3, 2));
    // Three pixels take 9 bytes, padded to 12; two rows make 24, and with 54 header bytes the file
    // size is 78.
    EXPECT_EQ(rgb.scanline_bytes(), 12);
    EXPECT_EQ(rgb.size(), 24);
    EXPECT_EQ(rgb.bf()->bfSize, 78u);
    EXPECT_EQ(rgb.bf()->bfOffBits, 54u);
    // A bitmap without a palette reports -1, while an empty bmp_io reports 0, as checked at the
    // end of this test.
    EXPECT_EQ(rgb.palette_size(), -1);
    EXPECT_EQ(rgb.palette(), nullptr);
    EXPECT_EQ(rgb.bi()->biBitCount, 24);
    EXPECT_TRUE(rgb);

    bmp_io rgba;
    ASSERT_TRUE(rgba.create_rgba(platform::SIZE{3, 2}));
    // Three 4-byte pixels fill 12 bytes exactly, so the sizes equal those of the padded 24-bit
    // bitmap and the bit count is what tells them apart.
    EXPECT_EQ(rgba.size(), 24);
    EXPECT_EQ(rgba.bf()->bfSize, 78u);
    EXPECT_EQ(rgba.bi()->biBitCount, 32);
    EXPECT_EQ(rgba.width(), 3);
    EXPECT_EQ(rgba.height(), 2);

    bmp_io none;
    EXPECT_FALSE(none);
    EXPECT_EQ(none.palette_size(), 0);
    EXPECT_EQ(none.scanline_bytes(), 0);
}

TEST(BmpIo, HeaderFunctionsGiveTheHeadersCreateWrites)
{
    const int colors[] = {0, 16, 256};
    // Kinds 0 and 1 are the 32-bit and 24-bit layouts; kinds 2 to 4 pick colors[0] to colors[2],
    // hence kind - 2 below.
    for (int kind = 0; kind < 5; ++kind)
    {
        ORVA::BITMAPFILEHEADER bf{};
        ORVA::BITMAPINFOHEADER bi{};
        std::memset(&bi, 0xA5, sizeof bi); // every field must be written
        bmp_io b;
        if (kind == 0)
        {
            bmp_io::init_rgba_header(bf, bi, 7, 5);
            b.create_rgba(7, 5);
        }
        else if (kind == 1)
        {
            bmp_io::init_rgb_header(bf, bi, 7, 5);
            b.create_rgb(7, 5);
        }
        else
        {
            bmp_io::init_index_header(bf, bi, 7, 5, colors[kind - 2]);
            b.create_index(7, 5, nullptr, colors[kind - 2]);
        }
        EXPECT_EQ(std::memcmp(&bf, b.bf(), sizeof bf), 0) << kind;
        // Whole structs are compared, so a field that init_*_header skipped would still hold 0xA5
        // bytes and differ from the header written by create.
        EXPECT_EQ(std::memcmp(&bi, b.bi(), sizeof bi), 0) << kind;
    }
}

TEST(BmpIo, SizesBeyondTheBufferLimitGoToTheOutOfMemoryHandler)
{
    bmp_io b;
    // Each would wrap to a small block in 32-bit arithmetic.
    EXPECT_THROW(b.create_rgba(0x40000000, 4), std::bad_alloc);
    EXPECT_THROW(b.create_rgb(0x7FFFFFFF, 0x7FFFFFFF), std::bad_alloc);
    // A negative width ends in the same exception as an oversized one, whereas a colour count out
    // of range makes create_index return false.
    EXPECT_THROW(b.create_index(-1, 1, nullptr, 0), std::bad_alloc);
    // None of the throwing calls may leave a half-made bitmap behind.
    EXPECT_FALSE(b);
}

// --- Opening -----------------------------------------------------------------------------------

TEST(BmpIo, OpenSharesOrCopiesTheBlock)
{
    // Each row is 9 bytes of pixels padded to 12, which gives the 24 bytes expected from size().
    // The two rows differ, so a swapped order would show.
    const std::string rows = image_fixtures::padded(std::string(9, '\x11')) + image_fixtures::padded("abcdefghi");
    const std::string file = image_fixtures::bmp(3, 2, 24, 0, "", rows);

    ORVA::xbuffer held = buffer_of(file);
    bmp_io copied;
    ASSERT_TRUE(copied.open(held));
    EXPECT_NE(copied.buffer(), held) << "the caller still holds its block";
    EXPECT_EQ(copied.width(), 3);
    EXPECT_EQ(copied.height(), 2);
    EXPECT_EQ(copied.size(), 24);
    EXPECT_EQ(copied.palette_size(), -1);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(copied.bits()), 24), rows);

    ORVA::xbuffer given = buffer_of(file);
    // The address is noted before the move, because given hands over its block. Equal addresses
    // afterwards prove that open took the block without copying.
    const char *block = given.cdata();
    bmp_io shared;
    ASSERT_TRUE(shared.open(std::move(given)));
    EXPECT_EQ(shared.buffer().cdata(), block);

    const std::string palette = image_fixtures::palette({0x112233, 0x445566});
    bmp_io indexed;
    // The string needs its explicit length of 4, since the indices 1, 0, 1, 0 contain null
    // characters. The last argument gives the palette two entries instead of the full 256.
    ASSERT_TRUE(indexed.open(buffer_of(image_fixtures::bmp(4, 1, 8, 0, palette, std::string("\x01\x00\x01\x00", 4), 2))));
    EXPECT_EQ(indexed.palette_size(), 2);
    EXPECT_EQ(indexed.palette()[1].rgbRed, 0x44);
}

TEST(BmpIo, CraftedFilesFailAndLeaveTheBitmapEmpty)
{
    using image_fixtures::bmp;
    std::string short_header = bmp(1, 1, 24, 0, "", std::string(4, 'x')).substr(0, 54);
    std::string low_offset = bmp(1, 1, 24, 0, "", std::string(4, 'x'));
    // Byte 10 is the low byte of bfOffBits. An offset of 40 would place the pixels inside the 54
    // bytes of headers.
    low_offset[10] = 40;
    std::string foreign_type = bmp(1, 1, 24, 0, "", std::string(4, 'x'));
    foreign_type[0] = 'M';
    foreign_type[1] = 'B';
    // Several sizes are chosen so that a wrapped product would look acceptable: a stride of 4
    // times 0x40000001 rows is 4 in 32-bit arithmetic, well within the 16 bytes given. The short
    // pixel data has 20 bytes where two rows of 12 need 24.
    const struct
    {
        const char *name;
        std::string bytes;
    } cases[] = {
        {"54 bytes", short_header},
        // 32 x 0x08000000 bits per row wrap to a stride of 0 in 32-bit arithmetic.
        {"stride wraps", bmp(0x08000000, 1, 32, 0, "", std::string(16, 'x'))},
        {"rows x stride wrap", bmp(1, 0x40000001, 24, 0, "", std::string(16, 'x'))},
        {"palette beyond the pixels", bmp(2, 1, 8, 0, image_fixtures::palette({1, 2}), std::string(4, 1), 3)},
        {"huge palette", bmp(2, 1, 8, 0, "", std::string(4, 1), 0x40000000)},
        {"short pixel data", bmp(3, 2, 24, 0, "", std::string(20, 'x'))},
        {"negative height", bmp(1, -1, 24, 0, "", std::string(4, 'x'))},
        {"zero width", bmp(0, 1, 24, 0, "", std::string(4, 'x'))},
        {"pixel offset inside the headers", low_offset},
        {"not BM", foreign_type},
    };
    for (const auto &c : cases)
    {
        bmp_io b;
        // Starting from a filled bitmap shows that a failed open also drops the old contents,
        // unlike a refused create_index, which keeps them.
        b.create_rgb(2, 2);
        EXPECT_FALSE(b.open(buffer_of(c.bytes))) << c.name;
        EXPECT_FALSE(b) << c.name;
        EXPECT_EQ(b.bf(), nullptr) << c.name;
        EXPECT_EQ(b.width(), 0) << c.name;
        EXPECT_EQ(b.size(), 0) << c.name;
        EXPECT_TRUE(b.buffer().empty()) << c.name;
    }
}

TEST(BmpIo, OpenReadsFiles)
{
    platform_test::scratch_folder dir;
    ASSERT_FALSE(dir.path().empty());
    // One pixel of 3 bytes plus one byte of padding. The explicit length keeps the final null in
    // the string; byte 2 is the red sample checked below.
    const std::string file = image_fixtures::bmp(1, 1, 24, 0, "", std::string("\x01\x02\x03\x00", 4));
    write_file("one.bmp", file);
    bmp_io b;
    ASSERT_TRUE(b.open(L"one.bmp"));
    EXPECT_EQ(b.bits()[2], 3);
    // b still holds the picture just opened, so this also checks that a missing file empties it.
    EXPECT_FALSE(b.open(ORVA::pathname(L"missing.bmp")));
    EXPECT_FALSE(b);
}

// --- Saving as BMP -----------------------------------------------------------------------------

TEST(BmpIo, SaveWritesTheBlockByteForByte)
{
    platform_test::scratch_folder dir;
    ASSERT_FALSE(dir.path().empty());

    // 9 MiB of pixels: three pieces of at most 4 MiB.
    bmp_io big;
    big.create_rgb(1024, 3072);
    // The term i * 7 alone repeats every 256 bytes, so pieces written in the wrong order could go
    // unnoticed. Adding i / 4099 shifts the pattern: byte 0 is 0, while the byte at 4 MiB is 1023
    // modulo 256 = 255.
    for (int i = 0; i < big.size(); ++i)
        big.bits()[i] = static_cast<unsigned char>(i * 7 + i / 4099);
    ASSERT_TRUE(big.save(L"big.bmp"));
    const std::string written = read_file("big.bmp");
    ASSERT_EQ(written.size(), big.buffer().size());
    // Comparing inside EXPECT_TRUE keeps a failure from printing both 9 MiB strings.
    EXPECT_TRUE(written == std::string(big.buffer().cdata(), big.buffer().size()));

    bmp_io small = distinct_rgb(5, 3);
    ASSERT_TRUE(small.save(ORVA::pathname(L"small.bmp")));
    const std::string says = file_says(dir.path() + "/small.bmp");
    EXPECT_NE(says.find("PC bitmap, Windows 3.x format, 5 x 3 x 24"), std::string::npos) << says;
    // The 15 pixel bytes of a row are padded to 16, so the file has 54 + 3 * 16 = 102 bytes.
    EXPECT_NE(says.find("cbSize 102"), std::string::npos) << says;
    image_buffer back;
    ASSERT_TRUE(back.load(ORVA::pathname(L"small.bmp"), 0));
    EXPECT_EQ(max_difference(back, small, 3), 0);
}

TEST(BmpIo, SaveOfAFileFromElsewhereKeepsToTheBlock)
{
    platform_test::scratch_folder dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string rows = image_fixtures::padded("abc") + image_fixtures::padded("def");
    const std::string exact = image_fixtures::bmp(1, 2, 24, 0, "", rows);
    const struct
    {
        const char *name;
        uint32_t file_size;
        std::string tail;
        size_t expected;
    } cases[] = {
        {"file size 0", 0, "", exact.size()},
        {"file size beyond the data", 0x7FFFFFFF, "", exact.size()},
        {"trailing bytes after the file size", static_cast<uint32_t>(exact.size()), "junk", exact.size()},
    };
    for (const auto &c : cases)
    {
        std::string bytes = exact + c.tail;
        // Bytes 2 to 5 hold bfSize, lowest byte first. They are patched after the tail is added,
        // so the header disagrees with the real length in each case.
        for (int i = 0; i < 4; ++i)
            bytes[2 + i] = static_cast<char>((c.file_size >> (8 * i)) & 0xFF);
        bmp_io b;
        ASSERT_TRUE(b.open(buffer_of(bytes))) << c.name;
        ASSERT_TRUE(b.save(L"out.bmp")) << c.name;
        // The saved length follows the headers and pixels, 54 + 8 = 62 bytes here, not the claimed
        // size. The comparison includes the patched bfSize, so save must write that field back
        // unchanged.
        EXPECT_EQ(read_file("out.bmp"), bytes.substr(0, c.expected)) << c.name;
    }
}

// --- JPEG and PNG ------------------------------------------------------------------------------

TEST(BmpIo, PngRoundTripKeepsEveryPixelTopRowFirst)
{
    platform_test::scratch_folder dir;
    ASSERT_FALSE(dir.path().empty());
    const bmp_io b = distinct_rgb(5, 3);
    ASSERT_TRUE(b.save_png(L"odd.png"));
    image_buffer back;
    ASSERT_TRUE(back.load(ORVA::pathname(L"odd.png"), 0));
    ASSERT_EQ(back.bi()->biWidth, 5);
    ASSERT_EQ(back.bi()->biHeight, 3);
    ASSERT_EQ(back.bi()->biBitCount, 24);
    EXPECT_EQ(max_difference(back, b, 3), 0);

    const std::string path = dir.path() + "/odd.png";
    const std::string says = file_says(path);
    EXPECT_NE(says.find("PNG image data, 5 x 3, 8-bit/color RGB, non-interlaced"), std::string::npos) << says;
    const std::string check = tool_output("pngcheck '" + path + "'");
    // tool_output adds this mark when pngcheck exits with an error, so both the exit status and
    // the printed verdict are checked.
    EXPECT_EQ(check.find("(failed)"), std::string::npos) << check;
    EXPECT_NE(check.find("OK"), std::string::npos) << check;

    // The PNG libpng itself reads shows the top row of the picture first.
    const std::string bytes = read_file(path);
    png_image image{};
    // libpng's simplified reader requires a zeroed png_image with its version set before the first
    // call.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()));
    // The format must be set before PNG_IMAGE_SIZE is used, since the size depends on the number
    // of channels: 5 x 3 x 3 = 45 bytes here.
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    // Stored row 2 is the top of the 3-row bitmap. Its samples are blue, green, red, so the
    // indices run backwards against libpng's red, green, blue.
    const unsigned char *top_left = b.bits() + 2 * b.scanline_bytes();
    EXPECT_EQ(rgb[0], top_left[2]);
    EXPECT_EQ(rgb[1], top_left[1]);
    EXPECT_EQ(rgb[2], top_left[0]);
}

TEST(BmpIo, JpegRoundTripsWithinTolerance)
{
    platform_test::scratch_folder dir;
    ASSERT_FALSE(dir.path().empty());
    const struct
    {
        int width, height;
        bool cmyk;
    } cases[] = {{3, 5, false}, {24, 16, false}, {3, 5, true}, {24, 16, true}};
    for (const auto &c : cases)
    {
        // The CMYK cases use the 32-bit layout, with its four bytes per pixel serving as the four
        // components.
        const bmp_io b = smooth(c.width, c.height, c.cmyk);
        const std::wstring name = c.cmyk ? L"cmyk.jpg" : L"rgb.jpg";
        ASSERT_TRUE(c.cmyk ? b.save_jpegCMYK(name.c_str(), 95) : b.save_jpeg(name.c_str(), 95)) << c.width;
        image_buffer back;
        ASSERT_TRUE(back.load(ORVA::pathname(name.c_str()), 0)) << c.width;
        ASSERT_EQ(back.bi()->biWidth, c.width);
        ASSERT_EQ(back.bi()->biBitCount, c.cmyk ? 32 : 24);
        // JPEG is lossy, so a difference of up to 8 per sample is accepted at quality 95. Swapped
        // channels or flipped rows of the larger picture would exceed it.
        EXPECT_LE(max_difference(back, b, c.cmyk ? 4 : 3), 8) << c.width << (c.cmyk ? " CMYK" : " RGB");

        const std::string says = file_says(dir.path() + (c.cmyk ? "/cmyk.jpg" : "/rgb.jpg"));
        EXPECT_NE(says.find("JPEG image data"), std::string::npos) << says;
        EXPECT_NE(says.find(c.cmyk ? "components 4" : "components 3"), std::string::npos) << says;
    }
}

TEST(BmpIo, JpegQualityIsLimitedToOneToHundred)
{
    platform_test::scratch_folder dir;
    ASSERT_FALSE(dir.path().empty());
    const bmp_io b = smooth(16, 16);
    const int qualities[] = {0, 1, 100, 150};
    std::string files[4];
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_TRUE(b.save_jpeg(L"q.jpg", qualities[i]));
        files[i] = read_file("q.jpg");
    }
    // Quality 0 must give the same bytes as 1, and 150 the same as 100. The last check shows that
    // quality matters at all; without it, a save that ignored the argument would pass.
    EXPECT_EQ(files[0], files[1]);
    EXPECT_EQ(files[3], files[2]);
    EXPECT_NE(files[1], files[2]);
}

TEST(BmpIo, SavesRefuseOtherBitCountsAndMissingFolders)
{
    platform_test::scratch_folder dir;
    ASSERT_FALSE(dir.path().empty());
    bmp_io rgba, rgb, indexed, none;
    rgba.create_rgba(2, 2);
    rgb.create_rgb(2, 2);
    indexed.create_index(2, 2, nullptr, 0);
    EXPECT_FALSE(rgba.save_jpeg(L"a.jpg", 90));
    EXPECT_FALSE(rgb.save_jpegCMYK(L"b.jpg", 90));
    EXPECT_FALSE(indexed.save_png(L"c.png"));
    EXPECT_FALSE(none.save(L"d.bmp"));
    EXPECT_FALSE(none.save_png(L"e.png"));
    // A refusal must come before the file is created, so not even an empty file may remain.
    for (const char *name : {"a.jpg", "b.jpg", "c.png", "d.bmp", "e.png"})
        EXPECT_FALSE(present(name)) << name;

    // These bitmaps have the right bit count for each format, so the missing folder is what makes
    // the saves fail.
    EXPECT_FALSE(rgb.save(L"missing/x.bmp"));
    EXPECT_FALSE(rgb.save_jpeg(L"missing/x.jpg", 90));
    EXPECT_FALSE(rgba.save_jpegCMYK(L"missing/x.jpg", 90));
    EXPECT_FALSE(rgb.save_png(L"missing/x.png"));
}

// --- Quantizing --------------------------------------------------------------------------------

TEST(BmpIo, QuantizeModesGiveCloseIndexedPictures)
{
    // No sample of the picture is near black, so an index into the cleared, unused part of the
    // palette cannot pass the tolerance. The worst errors allowed: half a step of libjpeg's
    // one-pass colour cube (6 levels: 51 apart), a whole step when dithering, and little for
    // the two-pass palettes fitted to the picture.
    const int tolerance[5] = {26, 52, 52, 16, 24};
    // A width of 37 needs padding in both layouts: 111 bytes become 112 in the source and 37
    // become 40 in the indexed result. Mixing up the two strides would skew the comparison.
    const bmp_io source = smooth(37, 23);
    for (int mode = 0; mode < 5; ++mode)
    {
        bmp_io out;
        ASSERT_TRUE(source.quantize(out, static_cast<bmp_io::quantize_mode>(mode))) << mode;
        ASSERT_EQ(out.bi()->biBitCount, 8);
        EXPECT_EQ(out.palette_size(), 256);
        EXPECT_EQ(out.bf()->bfOffBits, 1078u);
        // The indexed pixels take 40 * 23 = 920 bytes, after 54 bytes of headers and a 1024-byte
        // palette.
        EXPECT_EQ(out.buffer().size(), static_cast<size_t>(out.size()) + 1078);
        int worst = 0;
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x)
            {
                // Each index is looked up in the palette and the colour compared with the source
                // pixel. Both bitmaps store their rows bottom-up, so the same y fits both.
                const RGBQUAD &q = out.palette()[out.bits()[y * out.scanline_bytes() + x]];
                const unsigned char *p = source.bits() + y * source.scanline_bytes() + 3 * x;
                worst = std::max({worst, std::abs(q.rgbBlue - p[0]), std::abs(q.rgbGreen - p[1]),
                                  std::abs(q.rgbRed - p[2])});
                EXPECT_EQ(q.rgbReserved, 0);
            }
        EXPECT_LE(worst, tolerance[mode]) << "mode " << mode;
    }
}

TEST(BmpIo, QuantizeRefusalsLeaveThePreparedOutput)
{
    const bmp_io rgb = smooth(4, 4), rgba = smooth(4, 4, true);
    const struct
    {
        const bmp_io *source;
        int mode;
    } cases[] = {{&rgb, 5}, {&rgb, -1}, {&rgba, 0}, {&rgba, 3}};
    for (const auto &c : cases)
    {
        bmp_io out;
        EXPECT_FALSE(c.source->quantize(out, static_cast<bmp_io::quantize_mode>(c.mode))) << c.mode;
        // A false result does not mean an empty output: quantize has already given out its size
        // and 256 zeroed palette entries, so callers must test the return value and not the
        // bitmap.
        ASSERT_TRUE(out);
        EXPECT_EQ(out.bi()->biBitCount, 8);
        EXPECT_EQ(out.palette_size(), 256);
        EXPECT_EQ(out.width(), 4);
        const std::string zeros(1024, '\0');
        EXPECT_EQ(std::memcmp(out.palette(), zeros.data(), zeros.size()), 0);
    }
}

// --- Reading rows from files -------------------------------------------------------------------

TEST(BmpIstream, ReadsChosenRowsOfPlainAndGzipFiles)
{
    platform_test::scratch_folder dir;
    ASSERT_FALSE(dir.path().empty());
    const bmp_io b = distinct_rgb(5, 4);
    ASSERT_TRUE(b.save(L"rows.bmp"));
    ORVA::xbuffer packed;
    ASSERT_TRUE(b.buffer().deflate(packed));
    ASSERT_TRUE(packed.save(L"rows.bmp.gz"));
    // Five pixels take 15 bytes, padded to 16, so the four rows fill 64 bytes and row n starts at
    // 16 * n.
    const int stride = b.scanline_bytes();
    const std::string stored(reinterpret_cast<const char *>(b.bits()), static_cast<size_t>(b.size()));

    const struct
    {
        const wchar_t *name;
        bool direct;
    } files[] = {{L"rows.bmp", true}, {L"rows.bmp", false}, {L"rows.bmp.gz", false}};
    for (const auto &f : files)
    {
        ORVA::bmp_istream in;
        ASSERT_TRUE(in.open(f.name, f.direct));
        EXPECT_EQ(in.width(), 5);
        EXPECT_EQ(in.height(), 4);
        ORVA::xbuffer out;
        ASSERT_TRUE(in.read_rows(out, 0, 1));
        // Row 0 is the first one stored, which is the bottom of the picture.
        EXPECT_EQ(std::string(out.cdata(), out.size()), stored.substr(0, stride)) << "the bottom row";
        ASSERT_TRUE(in.read_rows(out, 2, 2));
        EXPECT_EQ(std::string(out.cdata(), out.size()), stored.substr(2 * stride, 2 * stride));
        // The previous read ended at the last row, so row 1 lies behind the current position; the
        // gzip stream has to manage this too.
        ASSERT_TRUE(in.read_rows(out, 1, 1));
        EXPECT_EQ(std::string(out.cdata(), out.size()), stored.substr(stride, stride)) << "seeking back";
        // With four rows, 3 + 2 runs one past the end and 4 is the first row that does not exist.
        // For 0x7FFFFFFF, first + count would overflow an int, so the range check must not rely on
        // that sum.
        for (auto [first, count] : {std::pair{3, 2}, {4, 1}, {-1, 1}, {0, -1}, {0x7FFFFFFF, 1}})
            EXPECT_FALSE(in.read_rows(out, first, count)) << first << " " << count;
    }
}

TEST(BmpIstream, RowsBeyondTheFileCostNoMemoryAndLongReadsArriveWhole)
{
    platform_test::scratch_folder dir;
    ASSERT_FALSE(dir.path().empty());
    // A header whose one-bit rows are 245 MB each, in a file of a few dozen bytes.
    write_file("claims.bmp", image_fixtures::bmp(1962868741, 262144, 1, 0, "", std::string(40, 'r')));
    // 3 MB of rows, read in several pieces.
    std::string rows(3000 * 1000, '\0');
    // Rows are 3000 bytes and need no padding. Adding the row number makes neighbouring rows start
    // 9 apart, modulo 256, so a read that is off by one row is noticed.
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = static_cast<char>(i * 7 + i / 3000);
    const std::string big = image_fixtures::bmp(1000, 1000, 24, 0, "", rows);
    write_file("big.bmp", big);
    ORVA::xbuffer plain, packed;
    plain.append(big.data(), big.size());
    ASSERT_TRUE(plain.deflate(packed));
    ASSERT_TRUE(packed.save(L"big.bmp.gz"));
    for (bool direct : {true, false})
    {
        ORVA::bmp_istream claims;
        // Opening succeeds because the headers are consistent in themselves; the lack of data
        // shows when rows are read.
        ASSERT_TRUE(claims.open(L"claims.bmp", direct));
        ORVA::xbuffer out;
        EXPECT_FALSE(claims.read_rows(out, 0, 1));
        // The buffer may grow by no more than 2 MiB before the short file is noticed. Reserving
        // the claimed 245 MB up front would fail here.
        EXPECT_LE(out.capacity(), size_t{2} << 20) << direct;

        for (const wchar_t *name : {L"big.bmp", L"big.bmp.gz"})
        {
            if (direct && std::wstring(name).ends_with(L".gz"))
                continue;
            ORVA::bmp_istream in;
            ASSERT_TRUE(in.open(name, direct));
            ASSERT_TRUE(in.read_rows(out, 0, 1000));
            // out still has whatever the failed read or an earlier pass left in it, so read_rows
            // must replace the contents and not append to them.
            EXPECT_TRUE(std::string(out.cdata(), out.size()) == rows) << direct;
            ASSERT_TRUE(in.read_rows(out, 600, 400));
            // Rows 600 to 999 are the last 400, so the expected text runs from byte 1,800,000 to
            // the end.
            EXPECT_TRUE(std::string(out.cdata(), out.size()) == rows.substr(600 * 3000)) << direct;
        }
    }
}

TEST(BmpIstream, OpenRefusesOtherFiles)
{
    platform_test::scratch_folder dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string good = image_fixtures::bmp(1, 1, 24, 0, "", std::string(4, 'x'));
    std::string not_bm = good;
    not_bm[0] = 'X';
    write_file("not_bm.bmp", not_bm);
    // The headers take 54 bytes, so this file ends one byte too early.
    write_file("short.bmp", good.substr(0, 53));
    write_file("top_down.bmp", image_fixtures::bmp(1, -1, 24, 0, "", std::string(4, 'x')));
    for (const wchar_t *name : {L"not_bm.bmp", L"short.bmp", L"top_down.bmp", L"missing.bmp"})
        for (bool direct : {true, false})
        {
            ORVA::bmp_istream in;
            EXPECT_FALSE(in.open(name, direct));
            ORVA::xbuffer out;
            // After a refused open the stream must act as if nothing were open: no rows can be
            // read and the width is 0.
            EXPECT_FALSE(in.read_rows(out, 0, 1));
            EXPECT_EQ(in.width(), 0);
        }
}
