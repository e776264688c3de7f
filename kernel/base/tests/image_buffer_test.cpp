/*
 * Builds bitmaps, icons and run-length data byte by byte, loads them through image_buffer and
 * compares the resulting header fields and pixels with values worked out by hand. The builders
 * return whole files as strings, so a test can cut or patch single bytes before loading. Builders
 * write rows bottom first, as BMP stores them, while pixel() counts from the top left and gives
 * the channels as blue, green, red and, at 32 bits, alpha. Refusals are checked through the last
 * error as well as the return value. The closing tests cover the other sources of bytes: module
 * resources, files on disk and a stdio stream over memory.
 */
#include "image_fixtures.h"
#include "image_test_util.h"
#include "scratch_folder.h"

#include <orva/crt_stdio_stream.h>
#include <orva/image_buffer.h>
#include <orva/pathname.h>

#include <platform/binary_resources.h>
#include <platform/last_error.h>
#include <platform/win32_codes.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

using namespace image_fixtures;
using ORVA::image_buffer;
using ORVA::size2i;
using ORVA::xbuffer;

namespace
{
// The last error is cleared first, so a code left behind by an earlier call cannot match. The
// error is read only after load has returned false, which makes an unexpected success fail the
// check whatever the code is.
bool fails_with(image_buffer &im, const std::string &bytes, int flags, uint32_t code)
{
    platform::set_last_error(0);
    return !im.load(bytes.data(), bytes.size(), flags) && platform::get_last_error() == code;
}

// --- Bitmaps --------------------------------------------------------------------------------

TEST(ImageBuffer, CreateWritesTheBmpLayout)
{
    // Rows are padded to a multiple of 4 bytes: 3 pixels of 3 bytes are 9, padded to 12. Two rows
    // make 24, and with 14 + 40 bytes of headers the block is 78. The unary plus hands EXPECT_EQ a
    // value instead of a reference into the header block.
    image_buffer im;
    EXPECT_TRUE(im.empty());
    ASSERT_TRUE(im.create24({3, 2}));
    EXPECT_EQ(im.scanline_bytes(), 12u);
    EXPECT_EQ(im.buffer().size(), 78u);
    EXPECT_EQ(+im.bf()->bfType, BM);
    EXPECT_EQ(+im.bf()->bfSize, 78u);
    EXPECT_EQ(+im.bf()->bfOffBits, 54u);
    EXPECT_EQ(+im.bi()->biSize, 40u);
    EXPECT_EQ(+im.bi()->biWidth, 3);
    EXPECT_EQ(+im.bi()->biHeight, 2);
    EXPECT_EQ(+im.bi()->biPlanes, 1);
    EXPECT_EQ(+im.bi()->biBitCount, 24);
    EXPECT_EQ(+im.bi()->biClrUsed, 0u);

    // An 8-bit image carries 256 palette entries of 4 bytes, so the pixels start at 54 + 1024 =
    // 1078. Two rows of 3 bytes padded to 4 bring the block to 1086.
    ASSERT_TRUE(im.create8({3, 2}));
    EXPECT_EQ(im.scanline_bytes(), 4u);
    EXPECT_EQ(im.buffer().size(), 1086u);
    EXPECT_EQ(+im.bf()->bfOffBits, 1078u);
    // The palette follows the two headers directly. Entry i holds i in its three colour bytes and
    // 0 in the fourth, so a pixel value is its own grey level.
    const unsigned char *ramp = reinterpret_cast<const unsigned char *>(im.buffer().cdata()) + 54;
    for (int i : {0, 1, 127, 255})
        EXPECT_EQ(std::vector<int>(ramp + 4 * i, ramp + 4 * i + 4), (std::vector<int>{i, i, i, 0}));

    // 3 pixels of 2 bytes are 6, padded to 8; at 4 bytes a pixel the 12 bytes need no padding.
    ASSERT_TRUE(im.create16({3, 1}));
    EXPECT_EQ(im.scanline_bytes(), 8u);
    ASSERT_TRUE(im.create32({3, 1}));
    EXPECT_EQ(im.scanline_bytes(), 12u);

    // Refused requests keep the image.
    EXPECT_FALSE(im.create({3, 1}, 5));
    EXPECT_FALSE(im.create({-1, 1}, 3));
    // 0x10000 x 0x10000 is 2^32 pixels, a count that is 0 in 32 bits, so the size has to be
    // checked in a wider type.
    EXPECT_FALSE(im.create({0x10000, 0x10000}, 4));
    // 32 is the depth left by create32 above, which shows that the three refused calls did not
    // touch the image.
    EXPECT_EQ(+im.bi()->biBitCount, 32);
}

TEST(ImageBuffer, SharedBlocksSplitOnWrite)
{
    image_buffer a;
    ASSERT_TRUE(a.create24({2, 2}));
    // 16 bytes are the whole pixel area: 2 pixels take 6 bytes, padded to 8, for 2 rows.
    std::memset(a.pixels(), 7, 16);
    image_buffer b = a;
    EXPECT_EQ(a.buffer(), b.buffer());
    // Copying shares one block; asking b for writable pixels is what gives it a block of its own.
    // Without the split the write of 99 would show up in a as well.
    b.pixels()[0] = 99;
    EXPECT_NE(a.buffer(), b.buffer());
    EXPECT_EQ(a.pixels()[0], 7);
    EXPECT_EQ(b.pixels()[0], 99);
    image_buffer c = std::move(b);
    EXPECT_EQ(c.pixels()[0], 99);
}

TEST(ImageBuffer, TextureSizes)
{
    // The accepted pairs are two powers of two, or two powers of two each plus 2: 10 x 6 is 8 + 2
    // by 4 + 2, and 3 x 34 is 1 + 2 by 32 + 2. Both sides have to follow the same form, so 8 x 6
    // and 6 x 8 are refused, as are a zero side and 5 x 5.
    struct
    {
        uint32_t w, h;
        bool ok;
    } cases[] = {{256, 128, true}, {1, 1, true}, {10, 6, true}, {3, 34, true}, {8, 6, false},
                 {6, 8, false},    {0, 4, false}, {12, 6, false}, {5, 5, false}};
    for (auto c : cases)
        EXPECT_EQ(image_buffer::is_texture_size(c.w, c.h), c.ok) << c.w << "x" << c.h;
}

// --- Format detection and BMP files ----------------------------------------------------------

// 4 by 2 images; the top row is red, green, blue, white, the bottom row grey levels.
const std::vector<uint32_t> kColours = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x101010, 0x202020, 0x303030, 0x404040};

std::string palette_bmp(int bits, bool grey)
{
    // index of pixel i: i (8 and 4 bits); 1 bit uses entries 0 and 1 only.
    std::vector<uint32_t> pal;
    const int entries = 1 << bits;
    // Grey levels are spread evenly from 0 to 255: steps of 255 for 2 entries, 17 for 16 and 1 for
    // 256. Multiplying by 0x010101 copies the level into all three channels. The coloured palette
    // takes kColours for its first 8 entries and black for the rest, so at 1 bit it is just red
    // and green.
    for (int i = 0; i < entries; ++i)
        pal.push_back(grey ? 0x010101u * static_cast<uint32_t>(i * 255 / (entries - 1))
                           : (i < 8 ? kColours[static_cast<size_t>(i)] : 0));
    std::string rows;
    for (int y = 1; y >= 0; --y) // bottom row first
    {
        std::string row;
        if (bits == 8)
            for (int x = 0; x < 4; ++x)
                row += static_cast<char>(y * 4 + x);
        else if (bits == 4)
            row = {static_cast<char>(((y * 4) << 4) | (y * 4 + 1)), static_cast<char>(((y * 4 + 2) << 4) | (y * 4 + 3))};
        else
            row = {static_cast<char>(y == 0 ? 0xA0 : 0x50)};
        rows += padded(row);
    }
    return bmp(4, 2, bits, 0, palette(pal), rows);
}

// Passing masks also changes how 32-bit pixels are written, so masks and pixel order have to
// agree: callers give red 0xFF, green 0xFF00 and blue 0xFF0000 together with compression 3. The
// mask bytes go where a palette would, between the header and the rows.
std::string truecolour_bmp(int bits, uint32_t compression = 0, std::string masks = {})
{
    std::string rows;
    for (int y = 1; y >= 0; --y)
    {
        std::string row;
        for (int x = 0; x < 4; ++x)
        {
            const uint32_t c = kColours[static_cast<size_t>(y * 4 + x)];
            const uint32_t r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
            // Each channel keeps its upper 5 bits, so 0x10 becomes 2 and 0xFF becomes 31. At 32
            // bits, red is stored as 0x80FF0000 without masks and as 0x400000FF with them; the
            // different alpha values tell the two layouts apart in the pixel tests.
            if (bits == 16)
                put16(row, ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
            else if (bits == 24)
                row += {static_cast<char>(b), static_cast<char>(g), static_cast<char>(r)};
            else if (masks.empty())
                put32(row, (0x80u << 24) | c);
            else // red in the low byte, green, blue, alpha 0x40 in the high byte
                put32(row, (0x40u << 24) | (b << 16) | (g << 8) | r);
        }
        rows += padded(row);
    }
    return bmp(4, 2, bits, compression, masks, rows);
}

std::string masks(uint32_t r, uint32_t g, uint32_t b)
{
    std::string s;
    put32(s, r);
    put32(s, g);
    put32(s, b);
    return s;
}

TEST(ImageLoad, BmpResultsByFlags)
{
    // Flags 1 and 13 share bit 0, which gives 8 bits where the palette is wholly grey and changes
    // nothing for coloured palettes. Flag 2 turns the 32-bit results into 24-bit ones. In the
    // other cases palettes and 16-bit fields are widened to 24 bits.
    struct row
    {
        const char *name;
        std::string file;
        result by_flags[5]; // flags 0, 1, 2, 8, 13
    } table[] = {
        {"1-bit", palette_bmp(1, false), {{24, BM}, {24, BM}, {24, BM}, {24, BM}, {24, BM}}},
        {"1-bit grey", palette_bmp(1, true), {{24, BM}, {8, BM}, {24, BM}, {24, BM}, {8, BM}}},
        {"4-bit", palette_bmp(4, false), {{24, BM}, {24, BM}, {24, BM}, {24, BM}, {24, BM}}},
        {"8-bit grey", palette_bmp(8, true), {{24, BM}, {8, BM}, {24, BM}, {24, BM}, {8, BM}}},
        {"16-bit", truecolour_bmp(16), {{24, BM}, {24, BM}, {24, BM}, {24, BM}, {24, BM}}},
        {"24-bit", truecolour_bmp(24), {{24, BM}, {24, BM}, {24, BM}, {24, BM}, {24, BM}}},
        {"32-bit", truecolour_bmp(32), {{32, BM}, {32, BM}, {24, BM}, {32, BM}, {32, BM}}},
        {"32-bit fields", truecolour_bmp(32, 3, masks(0xFF, 0xFF00, 0xFF0000)),
         {{32, BM}, {32, BM}, {24, BM}, {32, BM}, {32, BM}}},
    };
    const int flags[5] = {0, 1, 2, 8, 13};
    for (const row &r : table)
        for (int i = 0; i < 5; ++i)
        {
            // A new object for each load keeps a result of the previous round from satisfying the
            // checks.
            image_buffer im;
            ASSERT_TRUE(im.load(r.file.data(), r.file.size(), flags[i])) << r.name << " flags " << flags[i];
            EXPECT_EQ(+im.bi()->biBitCount, r.by_flags[i].bits) << r.name << " flags " << flags[i];
            EXPECT_EQ(+im.bf()->bfType, r.by_flags[i].type) << r.name << " flags " << flags[i];
            EXPECT_EQ(+im.bi()->biWidth, 4);
            EXPECT_EQ(+im.bi()->biHeight, 2);
        }
}

TEST(ImageLoad, BmpPixels)
{
    image_buffer im;
    const std::string colour = palette_bmp(8, false);
    ASSERT_TRUE(im.load(colour.data(), colour.size(), 0));
    // Red is 0xFF0000 in kColours and reads back as 0, 0, 255 because blue comes first. Pixel (3,
    // 1) has index 1 * 4 + 3 = 7, the last grey.
    EXPECT_EQ(pixel(im, 0, 0), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(pixel(im, 2, 0), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(pixel(im, 3, 1), (std::vector<int>{0x40, 0x40, 0x40}));

    const std::string one = palette_bmp(1, false); // top 0xA0: 1 0 1 0; bottom 0x50: 0 1 0 1
    ASSERT_TRUE(im.load(one.data(), one.size(), 0));
    EXPECT_EQ(pixel(im, 0, 0), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ(pixel(im, 1, 0), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(pixel(im, 0, 1), (std::vector<int>{0, 0, 255}));

    const std::string grey = palette_bmp(8, true);
    ASSERT_TRUE(im.load(grey.data(), grey.size(), ORVA::load_gray8));
    // At 8 bits a pixel is a single value. In the grey palette entry i has level i, so the indices
    // 1 and 7 come back unchanged.
    EXPECT_EQ(pixel(im, 1, 0), (std::vector<int>{1}));
    EXPECT_EQ(pixel(im, 3, 1), (std::vector<int>{7}));

    // 5-5-5 fields: 31 x 255 / 31 = 255 for full channels, 0x10 >> 3 = 2 gives 2 x 255 / 31 = 16.
    const std::string f16 = truecolour_bmp(16);
    ASSERT_TRUE(im.load(f16.data(), f16.size(), 0));
    EXPECT_EQ(pixel(im, 0, 0), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(pixel(im, 0, 1), (std::vector<int>{16, 16, 16}));

    // 5-6-5 fields from the file.
    std::string rows;
    // Red and blue are full at 31, while green is 32 of 63, which scales to 32 * 255 / 63 = 129.
    // Reading these bits as 5-5-5 would give other colours. Two zero bytes pad the single 2-byte
    // pixel to a 4-byte row.
    put16(rows, 0xF800 | (32 << 5) | 0x1F);
    rows += std::string(2, '\0');
    const std::string f565 = bmp(1, 1, 16, 3, masks(0xF800, 0x07E0, 0x001F), rows);
    ASSERT_TRUE(im.load(f565.data(), f565.size(), 0));
    EXPECT_EQ(pixel(im, 0, 0), (std::vector<int>{255, 32 * 255 / 63, 255}));

    // Fields with red in the low byte: converted, alpha from the remaining bits.
    const std::string swapped = truecolour_bmp(32, 3, masks(0xFF, 0xFF00, 0xFF0000));
    ASSERT_TRUE(im.load(swapped.data(), swapped.size(), 0));
    EXPECT_EQ(pixel(im, 0, 0), (std::vector<int>{0, 0, 255, 0x40}));
    ASSERT_TRUE(im.load(swapped.data(), swapped.size(), ORVA::load_no_alpha));
    EXPECT_EQ(pixel(im, 2, 0), (std::vector<int>{255, 0, 0}));

    // The standard 32-bit layout keeps its stored alpha.
    const std::string plain = truecolour_bmp(32);
    ASSERT_TRUE(im.load(plain.data(), plain.size(), 0));
    EXPECT_EQ(pixel(im, 1, 0), (std::vector<int>{0, 255, 0, 0x80}));
}

TEST(ImageLoad, BmpBlocksAreAdoptedFromBuffersAndCopiedFromBytes)
{
    const std::string file = truecolour_bmp(24);
    xbuffer buffer;
    buffer.append(file.data(), file.size());
    image_buffer adopted, copied;
    ASSERT_TRUE(adopted.load(buffer, 0));
    // A 24-bit file already has the layout the image keeps, so the buffer passed in becomes the
    // image's own block.
    EXPECT_EQ(adopted.buffer(), buffer);
    ASSERT_TRUE(copied.load(file.data(), file.size(), 0));
    // The two blocks hold the same bytes, as the next check confirms, yet compare unequal: buffer
    // equality here means the same block, not the same contents.
    EXPECT_NE(copied.buffer(), buffer);
    EXPECT_EQ(std::string(copied.buffer().cdata(), copied.buffer().size()), file);
    EXPECT_EQ(pixel(copied, 3, 0), (std::vector<int>{255, 255, 255}));
}

TEST(ImageLoad, RefusedAndDamagedBmpFiles)
{
    image_buffer im;
    const uint32_t bad = platform::ERROR_BAD_FORMAT;
    EXPECT_TRUE(fails_with(im, "BM", 0, bad));
    EXPECT_TRUE(fails_with(im, "", 0, bad));
    EXPECT_TRUE(fails_with(im, "XY", 0, bad));
    // The rows are complete, so it is the negative height, BMP's sign for rows stored top first,
    // that gets the file refused.
    EXPECT_TRUE(fails_with(im, bmp(4, -2, 24, 0, "", std::string(24, '\0')), 0, bad));
    // The full file is 54 + 2 * 12 = 78 bytes; the cut at 70 leaves the headers whole and the last
    // row short.
    EXPECT_TRUE(fails_with(im, truecolour_bmp(24).substr(0, 70), 0, bad));
    // All 5 rows of 12 bytes are there, so only the size rule can refuse: 3 is 1 + 2, but 5 is
    // neither a power of two nor one plus 2.
    EXPECT_TRUE(fails_with(im, bmp(3, 5, 24, 0, "", std::string(60, '\0')), ORVA::load_texture_size, bad));
    EXPECT_TRUE(fails_with(im, bmp(1, 1, 24, 7, "", std::string(4, '\0')), 0, bad));
    // A red mask of zero selects no bits, so there is no field to scale red from.
    EXPECT_TRUE(fails_with(im, bmp(1, 1, 16, 3, masks(0, 0x3E0, 0x1F), std::string(4, '\0')), 0, bad));

    // A width whose 32-bit stride wraps to 4 bytes would pass a 32-bit size check.
    EXPECT_TRUE(fails_with(im, bmp(0x40000001, 1, 32, 0, "", std::string(8, '\0')), 0, bad));
    // A palette of 256 entries that the data do not hold.
    std::string short_palette = bmp(1, 1, 8, 0, "", "");
    // Byte 10 is the low byte of bfOffBits. With a used count of 0, an 8-bit file implies 256
    // entries, or 1024 bytes, while just 4 bytes follow the headers.
    short_palette[10] = 54; // the pixel offset points at the lone pixel byte
    short_palette += std::string(4, '\0');
    EXPECT_TRUE(fails_with(im, short_palette, 0, bad));
    // Bit-field masks past the end of the data.
    std::string short_masks = bmp(1, 1, 32, 3, "", std::string(4, '\0'));
    // Compression 3 calls for three 4-byte masks after the header, 12 bytes where the file has 4.
    EXPECT_TRUE(fails_with(im, short_masks, 0, bad));
    // Palette entries beyond the used count give black; a file with fewer entries than used
    // counts is read inside its data.
    std::string rows = padded(std::string{'\x00', '\x05'});
    // The used count is 1 and the pixels are indices 0 and 5. Index 0 gives 0x112233 as 0x33,
    // 0x22, 0x11; index 5 has no entry and must not be looked up in the pixel bytes that follow
    // the palette.
    const std::string few = bmp(2, 1, 8, 0, palette({0x112233}), rows, 1);
    ASSERT_TRUE(im.load(few.data(), few.size(), 0));
    EXPECT_EQ(pixel(im, 0, 0), (std::vector<int>{0x33, 0x22, 0x11}));
    EXPECT_EQ(pixel(im, 1, 0), (std::vector<int>{0, 0, 0}));
}

TEST(ImageLoad, RunLengthBmps)
{
    // Entry 1 is blue, 2 is green and 3 is red, so in the expected values they read 255, 0, 0,
    // then 0, 255, 0, then 0, 0, 255.
    const std::string pal = palette({0x000000, 0x0000FF, 0x00FF00, 0xFF0000});
    image_buffer im;
    // 8-bit: bottom row: two of 1, absolute 2 3 (padded: 3 pixels "2 3 1" + pad), end of line;
    // top row: delta right 2, one of 3, end of bitmap.
    const std::string rle8 = {2, 1, 0, 3, 2, 3, 1, 0, 0, 0, 0, 2, 2, 0, 1, 3, 0, 1};
    const std::string file8 = bmp(5, 2, 8, 1, pal, rle8, 4);
    ASSERT_TRUE(im.load(file8.data(), file8.size(), 0));
    EXPECT_EQ(+im.bi()->biBitCount, 24);
    // The run gives 1 1 and the absolute block 2 3 1, which fills the 5 pixels exactly. The
    // absolute block has an odd length, so one pad byte follows it; reading that byte as data
    // would shift everything after it.
    const std::vector<std::vector<int>> bottom = {
        {255, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 0, 0}};
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(pixel(im, x, 1), bottom[static_cast<size_t>(x)]) << x;
    // The delta moves 2 to the right without writing, so pixel (0, 0) stays black and the single
    // red pixel lands at x = 2.
    EXPECT_EQ(pixel(im, 0, 0), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(pixel(im, 2, 0), (std::vector<int>{0, 0, 255}));

    // 4-bit: a run of 3 alternating 1 and 2, then end of bitmap.
    const std::string rle4 = {3, 0x12, 0, 1};
    const std::string file4 = bmp(3, 1, 4, 2, pal, rle4, 4);
    ASSERT_TRUE(im.load(file4.data(), file4.size(), 0));
    // The byte 0x12 holds two indices used in turn, high half first, so a run of 3 gives 1, 2, 1.
    EXPECT_EQ(pixel(im, 0, 0), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(pixel(im, 1, 0), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ(pixel(im, 2, 0), (std::vector<int>{255, 0, 0}));

    // These four reuse the header and palette of the picture that loaded above, so the run data
    // alone cause the refusal. In the second, two ends of line use up both rows before the run of
    // one; in the third, 5 literal pixels are announced and 4 bytes remain.
    const uint32_t bad = platform::ERROR_BAD_FORMAT;
    EXPECT_TRUE(fails_with(im, bmp(5, 2, 8, 1, pal, {2, 1, 0, 0}, 4), 0, bad));          // no end escape
    EXPECT_TRUE(fails_with(im, bmp(5, 2, 8, 1, pal, {0, 0, 0, 0, 1, 1, 0, 1}, 4), 0, bad)); // a third row
    EXPECT_TRUE(fails_with(im, bmp(5, 2, 8, 1, pal, {0, 5, 1, 2, 0, 1}, 4), 0, bad));     // absolute past the data
    EXPECT_TRUE(fails_with(im, bmp(5, 2, 8, 1, pal, {0, 2, 1}, 4), 0, bad));              // delta past the data

    // The picture is made before the runs are read, so it is bounded by them: a blank picture of
    // 4000 rows (of 3999 pixels, so that a row ends before its padding) written as runs of 255 loads; one ended at once loads while it is small, and a
    // header claiming 5 x 83,886,083 pixels over a few bytes is refused before 1.3 GB are asked for.
    std::string runs;
    for (int y = 0; y < 4000; ++y)
    {
        // A row needs 16 runs: 15 of 255 make 3825 pixels, and the last covers the remaining 174.
        // With the end of line that is 34 bytes, so about 136 KB of runs describe 4000 rows of
        // 12,000 bytes, 48 MB of pixels.
        for (int x = 0; x < 3999; x += 255)
            runs += {static_cast<char>(std::min(255, 3999 - x)), 0};
        runs += {0, 0};
    }
    runs += {0, 1};
    const std::string blank_runs = bmp(3999, 4000, 8, 1, pal, runs, 4);
    ASSERT_TRUE(im.load(blank_runs.data(), blank_runs.size(), 0));
    EXPECT_EQ(im.bi()->biHeight, 4000);
    // The end escape comes at once, so no pixel is written and the corner checked below is black
    // from the start.
    const std::string ended = bmp(64, 64, 8, 1, pal, {0, 1}, 4);
    ASSERT_TRUE(im.load(ended.data(), ended.size(), 0));
    EXPECT_EQ(pixel(im, 63, 63), (std::vector<int>{0, 0, 0}));
    // The runs are well formed and end properly, so this refusal comes from the claimed height
    // being out of proportion to the data.
    EXPECT_TRUE(fails_with(im, bmp(5, 83886083, 8, 1, pal, {2, 1, 0, 0, 0, 1}, 4), 0, bad));
}

// --- Icons ------------------------------------------------------------------------------------

icon_image icon8(int size, uint32_t colour)
{
    // Every pixel has index 0, so the whole icon shows the one colour given, which lets a test
    // tell from a single pixel which image was chosen.
    icon_image im{size, size, 8, palette({colour, 0x808080}), "", ""};
    for (int y = 0; y < size; ++y)
        im.xor_rows += padded(std::string(static_cast<size_t>(size), '\0'));
    // The AND mask has 1 bit per pixel, rounded up to whole bytes and then padded: 48 pixels take
    // 6 bytes, stored as 8. Zero bits leave the pixels opaque.
    for (int y = 0; y < size; ++y)
        im.and_rows += padded(std::string(static_cast<size_t>((size + 7) / 8), '\0'));
    // Tops up the 2 entries given to the 256 that an 8-bit image has, at 4 bytes each.
    im.palette += std::string(4 * 254, '\0');
    return im;
}

icon_image icon_truecolour(int size, int bits)
{
    icon_image im{size, size, bits, "", "", ""};
    for (int y = 0; y < size; ++y)
    {
        std::string row;
        for (int x = 0; x < size; ++x)
            if (bits == 24)
                row += {'\x10', '\x20', '\x30'};
            else
                put32(row, 0x7F302010);
        // Both depths store the same colour, blue 0x10, green 0x20, red 0x30; the 32-bit form adds
        // alpha 0x7F, which marks it as the deeper image in the selection test.
        im.xor_rows += padded(row);
    }
    // A 32-bit image is written without AND rows, so it also tests that a missing mask is accepted
    // where the pixels bring their own alpha.
    if (bits != 32)
        for (int y = 0; y < size; ++y)
            im.and_rows += padded(std::string(static_cast<size_t>((size + 7) / 8), '\0'));
    return im;
}

TEST(ImageLoad, IconChoosesTheNearestSizeThenTheDeepestImage)
{
    image_buffer im;
    const std::string sizes = icon({icon8(16, 0x0000FF), icon8(32, 0x00FF00), icon8(48, 0xFF0000)});
    // The distance is the width difference plus the height difference: 28 for size 16, 4 for size
    // 32 and 36 for size 48, so 32 wins. The alpha of 255 comes from the clear AND mask, as the
    // palette image has none itself.
    ASSERT_TRUE(im.load(sizes.data(), sizes.size(), size2i{30, 30}, 0));
    EXPECT_EQ(+im.bi()->biWidth, 32);
    EXPECT_EQ(+im.bi()->biHeight, 32);
    EXPECT_EQ(pixel(im, 0, 0), (std::vector<int>{0, 255, 0, 255}));
    // Without a size the standard icon width of 32 applies.
    ASSERT_TRUE(im.load(sizes.data(), sizes.size(), 0));
    EXPECT_EQ(+im.bi()->biWidth, 32);
    ASSERT_TRUE(im.load(sizes.data(), sizes.size(), size2i{48, 0}, 0));
    EXPECT_EQ(+im.bi()->biWidth, 32) << "dw 16 + dh 0 beats dw 0 + dh 32";
    ASSERT_TRUE(im.load(sizes.data(), sizes.size(), size2i{48, 48}, 0));
    EXPECT_EQ(+im.bi()->biWidth, 48);

    // All three are the same size, so depth decides. The 32-bit image stands in the middle, so
    // taking the first or the last match would fail; alpha 0x7F identifies it.
    const std::string depths = icon({icon8(32, 0x0000FF), icon_truecolour(32, 32), icon_truecolour(32, 24)});
    ASSERT_TRUE(im.load(depths.data(), depths.size(), size2i{32, 32}, 0));
    EXPECT_EQ(pixel(im, 5, 5), (std::vector<int>{0x10, 0x20, 0x30, 0x7F}));
}

TEST(ImageLoad, IconResultsAndMasks)
{
    struct row
    {
        const char *name;
        icon_image image;
        result by_flags[5]; // flags 0, 1, 2, 3, 8
    };
    // Two palette entries plus 56 zero bytes make the 16 entries of a 4-bit image. The bottom row
    // has indices 0, 1, 1, 0 and the top row 1, 1, 0, 0.
    icon_image grey4{4, 2, 4, palette({0x000000, 0x111111}) + std::string(56, '\0'), "", ""};
    grey4.xor_rows = padded(std::string{'\x01', '\x10'}) + padded(std::string{'\x11', '\x00'});
    grey4.and_rows = padded(std::string{'\x80'}) + padded(std::string{'\x00'});
    // Asking for grey alone, flag 1, still gives 32 bits because an icon has alpha to keep. The
    // 8-bit result appears when flag 3 also drops the alpha, and then only for the image whose
    // palette is grey.
    const row table[] = {
        {"4-bit grey", grey4, {{32, BM}, {32, BM}, {24, BM}, {8, BM}, {32, BM}}},
        {"8-bit", icon8(4, 0x0000FF), {{32, BM}, {32, BM}, {24, BM}, {24, BM}, {32, BM}}},
        {"24-bit", icon_truecolour(4, 24), {{32, BM}, {32, BM}, {24, BM}, {24, BM}, {32, BM}}},
        {"32-bit", icon_truecolour(4, 32), {{32, BM}, {32, BM}, {24, BM}, {24, BM}, {32, BM}}},
    };
    const int flags[5] = {0, 1, 2, 3, 8};
    for (const row &r : table)
    {
        const std::string file = icon({r.image});
        for (int i = 0; i < 5; ++i)
        {
            image_buffer im;
            ASSERT_TRUE(im.load(file.data(), file.size(), flags[i])) << r.name << " flags " << flags[i];
            EXPECT_EQ(+im.bi()->biBitCount, r.by_flags[i].bits) << r.name << " flags " << flags[i];
            EXPECT_EQ(+im.bf()->bfType, r.by_flags[i].type) << r.name;
        }
    }
    // The AND mask's bit 7 of the bottom row clears the alpha of the bottom-left pixel only.
    image_buffer im;
    const std::string file = icon({grey4});
    ASSERT_TRUE(im.load(file.data(), file.size(), 0));
    EXPECT_EQ(pixel(im, 0, 1), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(pixel(im, 1, 1), (std::vector<int>{0x11, 0x11, 0x11, 255}));
    EXPECT_EQ(pixel(im, 0, 0), (std::vector<int>{0x11, 0x11, 0x11, 255}));
    // Without alpha the mask no longer matters, and pixel (1, 0), index 1, is reduced to its grey
    // level 0x11.
    ASSERT_TRUE(im.load(file.data(), file.size(), ORVA::load_gray8 | ORVA::load_no_alpha));
    EXPECT_EQ(pixel(im, 1, 0), (std::vector<int>{0x11}));
    // A 24-bit image with load_no_alpha is its own bitmap.
    const std::string deep = icon({icon_truecolour(4, 24)});
    ASSERT_TRUE(im.load(deep.data(), deep.size(), ORVA::load_no_alpha));
    EXPECT_EQ(pixel(im, 3, 3), (std::vector<int>{0x10, 0x20, 0x30}));
}

TEST(ImageLoad, DamagedIcons)
{
    image_buffer im;
    const uint32_t bad = platform::ERROR_BAD_FORMAT;
    const std::string good = icon({icon8(4, 0xFF)});
    // Removing one byte cuts into the last AND row, so the mask counts towards the size a file
    // must have.
    EXPECT_TRUE(fails_with(im, good.substr(0, good.size() - 1), 0, bad));
    std::string none = good;
    // Byte 4 is the low byte of the image count. With 0 there is nothing to choose from; with 100
    // the directory alone would need 6 + 100 * 16 = 1606 bytes, more than this one-image file
    // holds.
    none[4] = 0;
    EXPECT_TRUE(fails_with(im, none, 0, bad));
    std::string many = good;
    many[4] = 100;
    EXPECT_TRUE(fails_with(im, many, 0, bad));
    // A PNG stored in an icon.
    std::string png_icon = good.substr(0, 22);
    const std::string png_bytes = "\x89PNG\r\n\x1a\n" + std::string(60, 'x');
    // The first 22 bytes are the 6-byte header and one 16-byte entry, whose data size is at offset
    // 14. It is set to 68, the length of the PNG bytes, so the entry is consistent and the refusal
    // is due to the image data.
    png_icon.replace(14, 4, std::string{static_cast<char>(png_bytes.size()), 0, 0, 0});
    png_icon += png_bytes;
    EXPECT_TRUE(fails_with(im, png_icon, 0, bad));
    // Sizes whose XOR bitmap would wrap a 32-bit product.
    icon_image wide = icon8(4, 0xFF);
    std::string wrapped = icon({wide});
    // The image header starts at 22 and its width is 4 bytes in. The new width 0x40000001 pads to
    // 0x40000004 bytes a row, and 4 rows are 0x100000010, which wraps to 16, exactly the size of
    // the real XOR rows.
    wrapped.replace(22 + 4, 4, std::string{'\x01', '\x00', '\x00', '\x40'});
    EXPECT_TRUE(fails_with(im, wrapped, 0, bad));
}

// --- Sources of the bytes ---------------------------------------------------------------------

TEST(ImageLoad, ResourcesAndFiles)
{
    // The resource entries point into this string instead of holding copies, so it has to stay
    // alive while they are registered.
    static const std::string file = truecolour_bmp(24);
    static const platform::binary_resource_entry entries[] = {
        {{L"IMAGE", 0}, {L"SWATCH", 0}, reinterpret_cast<const unsigned char *>(file.data()), file.size()},
        {{L"IMAGE", 0}, {nullptr, 12}, reinterpret_cast<const unsigned char *>(file.data()), file.size()},
    };
    // The address of this variable serves as a module handle that no other object shares.
    static int module_tag;
    platform::HMODULE module = &module_tag;
    platform::add_binary_resources(module, entries, 2);
    image_buffer im;
    // Names and types are matched without regard to case, in wide and narrow form alike.
    EXPECT_TRUE(im.load(module, L"swatch", L"IMAGE", 0));
    EXPECT_TRUE(im.load(module, "SWATCH", "image", size2i{1, 1}, 0));
    EXPECT_TRUE(im.load(module, 12u, L"IMAGE", 0));
    // Only the low 16 bits of a numeric name count, so 0x1000C finds resource 12.
    EXPECT_TRUE(im.load(module, 12u + 0x10000u, "IMAGE", 0));
    EXPECT_EQ(pixel(im, 0, 0), (std::vector<int>{0, 0, 255}));
    platform::set_last_error(0);
    EXPECT_FALSE(im.load(module, L"MISSING", L"IMAGE", 0));
    // A missing resource is reported as a bad format, unlike the missing file at the end of this
    // test, which gives ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(platform::get_last_error(), platform::ERROR_BAD_FORMAT);
    platform::remove_binary_resources(module);

    platform_test::scratch_folder folder;
    {
        // The inner block closes the stream, which writes out its buffered bytes before the file
        // is loaded.
        std::ofstream out(folder.path() + "/swatch.bmp", std::ios::binary);
        out << file;
    }
    const ORVA::pathname path((std::wstring(folder.path().begin(), folder.path().end()) + L"/swatch.bmp").c_str());
    ASSERT_TRUE(im.load(path, 0));
    EXPECT_EQ(pixel(im, 1, 0), (std::vector<int>{0, 255, 0}));
    platform::set_last_error(0);
    const ORVA::pathname missing((std::wstring(folder.path().begin(), folder.path().end()) + L"/none.bmp").c_str());
    EXPECT_FALSE(im.load(missing, 0));
    EXPECT_EQ(platform::get_last_error(), platform::ERROR_FILE_NOT_FOUND);
}

TEST(CrtStdioStream, ReadsToTheEndThenReportsEndOfFile)
{
    const char data[] = "GIF89a";
    ORVA::intl::crt_stdio_stream stream;
    // The length 6 leaves out the terminating zero of the literal, so it must not be read back as
    // data.
    std::FILE *f = stream.init(data, 6);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(static_cast<std::FILE *>(stream), f);
    char got[8] = {};
    // Asking for 8 bytes where 6 remain gives a short read and sets the end-of-file flag. The
    // zeros left in got terminate the text for the comparison.
    EXPECT_EQ(std::fread(got, 1, 8, f), 6u);
    EXPECT_STREQ(got, "GIF89a");
    EXPECT_TRUE(std::feof(f));
    ASSERT_EQ(std::fseek(f, 3, SEEK_SET), 0);
    stream.clear_eof();
    EXPECT_FALSE(std::feof(f));
    EXPECT_EQ(std::fgetc(f), '8');
    // The same object can be initialised again. A length of 0 gives a valid stream that is at its
    // end on the first read, while a negative length gives null.
    ASSERT_NE(stream.init(data, 0), nullptr);
    EXPECT_EQ(std::fgetc(stream), EOF);
    EXPECT_EQ(stream.init(data, -1), nullptr);
}
} // namespace
