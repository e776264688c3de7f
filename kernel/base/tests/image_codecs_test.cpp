/*
 * Checks what image_buffer makes of PNG, JPEG, TIFF and GIF bytes built in memory, and drives the
 * GIF and bitmap row sources directly. Buffer tests call load, then read depth and type from the
 * headers and samples through pixel; where the error code matters, the last error is cleared
 * before a load that must fail. Source tests set up a jpeg_host, run the start step once and then
 * fetch rows one at a time, as the start step sets the sizes that the rows depend on. A fatal
 * condition in a source arrives as a thrown jpeg_error_mgr, which helpers turn into a message
 * code.
 */
#include "image_fixtures.h"
#include "image_test_util.h"
#include "jpeg_host.h"

#include <orva/crt_stdio_stream.h>
#include <orva/image_buffer.h>

#include <platform/last_error.h>
#include <platform/win32_codes.h>

#include <gtest/gtest.h>

using namespace image_fixtures;
using ORVA::image_buffer;

namespace
{
// These are the columns of the expectation tables below, in this order. 13 is 8 + 4 + 1, so the
// last column tries three flags together. Another value here needs another column in every table,
// because the arrays have a fixed length of 5.
constexpr int kFlags[5] = {0, 1, 2, 8, 13};

bool load(image_buffer &im, const std::string &bytes, int flags)
{
    // The length is passed along because the encoded bytes contain zeros, which must not end the
    // data.
    return im.load(bytes.data(), bytes.size(), flags);
}

// by_flags[i] is the result wanted for kFlags[i]. The ASSERT leaves this helper at the first load
// that fails, since the headers would then say nothing, but it does not end the calling test,
// which goes on to its next table.
void expect_results(const char *name, const std::string &file, const result (&by_flags)[5])
{
    for (int i = 0; i < 5; ++i)
    {
        // A fresh buffer for each flag value keeps a result of the previous round from being
        // mistaken for this one.
        image_buffer im;
        ASSERT_TRUE(load(im, file, kFlags[i])) << name << " flags " << kFlags[i];
        // The unary plus hands the macro a promoted copy of the header field instead of a
        // reference to it.
        EXPECT_EQ(+im.bi()->biBitCount, by_flags[i].bits) << name << " flags " << kFlags[i];
        EXPECT_EQ(+im.bf()->bfType, by_flags[i].type) << name << " flags " << kFlags[i];
    }
}

// 4 by 2 sample rows of n channels: pixel i has samples 10 i + c + 1 ... kept apart by 10s.
std::vector<std::string> sample_rows(int channels, int width = 4, int height = 2)
{
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y)
    {
        std::string r;
        // The remainder is taken of 10 * (y * width + x), so sample c of pixel i is 40 c + 10 (i
        // mod 4) + 1; pixel 5 in channel 2 gives 80 + 10 + 1 = 91. Channels stay in separate bands
        // of 40, and four of them reach 151 at most. With a width that is a multiple of 4 all rows
        // are equal, so these samples cannot show a picture that is upside down.
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                r += static_cast<char>(40 * c + 10 * (y * width + x) % 40 + 1);
        rows.push_back(r);
    }
    return rows;
}

// --- PNG ------------------------------------------------------------------------------------

TEST(PngDecoder, ResultsByFlags)
{
    const std::vector<png_color> plte = {{255, 0, 0}, {0, 255, 0}};
    // Grey is widened to three equal samples unless the flag value contains 1, which keeps it at 8
    // bits.
    expect_results("grey", png(4, 2, 8, PNG_COLOR_TYPE_GRAY, sample_rows(1)),
                   {{24, BM}, {8, BM}, {24, BM}, {24, BM}, {8, BM}});
    // Flag 2 drops the alpha sample, 32 bits becoming 24, while 1 and 13 keep grey and alpha as a
    // pair of 16 bits.
    expect_results("grey alpha", png(4, 2, 8, PNG_COLOR_TYPE_GRAY_ALPHA, sample_rows(2)),
                   {{32, BM}, {16, BM}, {24, BM}, {32, BM}, {16, BM}});
    // Each row is one byte with four 1-bit indices in its upper half. None of the five flag values
    // changes the result for a palette picture, neither its depth nor its order.
    expect_results("palette", png(4, 2, 1, PNG_COLOR_TYPE_PALETTE, {"\x50", "\xA0"}, false, plte),
                   {{24, BM}, {24, BM}, {24, BM}, {24, BM}, {24, BM}});
    // The type MB goes with red-first samples. It appears where the flag value contains 8 and the
    // source has full colour samples.
    expect_results("colour", png(4, 2, 8, PNG_COLOR_TYPE_RGB, sample_rows(3)),
                   {{24, BM}, {24, BM}, {24, BM}, {24, MB}, {24, MB}});
    expect_results("colour alpha", png(4, 2, 8, PNG_COLOR_TYPE_RGB_ALPHA, sample_rows(4)),
                   {{32, BM}, {32, BM}, {24, BM}, {32, MB}, {32, MB}});
}

TEST(PngDecoder, SampleOrders)
{
    image_buffer im;
    // Sample c of pixel x of the top row: 40 c + 10 x + 1.
    const std::string rgba = png(4, 2, 8, PNG_COLOR_TYPE_RGB_ALPHA, sample_rows(4));
    ASSERT_TRUE(load(im, rgba, 0));
    // Stored as red 11, green 51, blue 91 and alpha 131; the default order swaps red and blue and
    // leaves alpha last.
    EXPECT_EQ(pixel(im, 1, 0), (std::vector<int>{91, 51, 11, 131}));
    ASSERT_TRUE(load(im, rgba, ORVA::load_rgb_order | ORVA::load_no_alpha));
    EXPECT_EQ(pixel(im, 1, 0), (std::vector<int>{11, 51, 91}));
    // Row 1 equals row 0 because pixel 5 has the same samples as pixel 1 (50 mod 40 = 10).
    EXPECT_EQ(pixel(im, 1, 1), (std::vector<int>{11, 51, 91}));

    const std::string grey_alpha = png(4, 2, 8, PNG_COLOR_TYPE_GRAY_ALPHA, sample_rows(2));
    ASSERT_TRUE(load(im, grey_alpha, 0));
    // Grey 21 is repeated for blue, green and red, and alpha 61 follows.
    EXPECT_EQ(pixel(im, 2, 0), (std::vector<int>{21, 21, 21, 61}));
    ASSERT_TRUE(load(im, grey_alpha, ORVA::load_gray8));
    EXPECT_EQ(pixel(im, 2, 0), (std::vector<int>{21, 61}));
    ASSERT_TRUE(load(im, grey_alpha, ORVA::load_gray8 | ORVA::load_no_alpha));
    EXPECT_EQ(pixel(im, 2, 0), (std::vector<int>{21}));

    // Palette transparency is ignored; the bits index the palette most significant first.
    const std::vector<png_color> plte = {{255, 0, 0}, {0, 255, 0}};
    ASSERT_TRUE(load(im, png(4, 2, 1, PNG_COLOR_TYPE_PALETTE, {"\x50", "\xA0"}, false, plte), 0));
    // 0x50 is 0101 in its upper four bits, so pixel 0 has index 0 (red, stored as 0, 0, 255) and
    // pixel 1 has index 1 (green).
    EXPECT_EQ(pixel(im, 0, 0), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(pixel(im, 1, 0), (std::vector<int>{0, 255, 0}));
    // With load_palette_indices the indices stay, the palette becomes the colour table (blue,
    // green, red, 0) and the entries beyond it are black; other kinds are not touched.
    ASSERT_TRUE(load(im, png(4, 2, 1, PNG_COLOR_TYPE_PALETTE, {"\x50", "\xA0"}, false, plte),
                     ORVA::load_palette_indices));
    ASSERT_EQ(+im.bi()->biBitCount, 8);
    EXPECT_EQ(pixel(im, 0, 0), (std::vector<int>{0}));
    EXPECT_EQ(pixel(im, 1, 0), (std::vector<int>{1}));
    // The second row is 0xA0, 1010 in its upper bits, and so starts with index 1.
    EXPECT_EQ(pixel(im, 0, 1), (std::vector<int>{1}));
    // The colour table follows the 14-byte file header and the 40-byte info header, hence 54.
    // Twelve bytes cover three entries: red, green and the first entry beyond the palette, which
    // must be black.
    const unsigned char *table = reinterpret_cast<const unsigned char *>(im.bf()) + 54;
    EXPECT_EQ(std::vector<int>(table, table + 12), (std::vector<int>{0, 0, 255, 0, 0, 255, 0, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(load(im, png(4, 2, 8, PNG_COLOR_TYPE_RGB, sample_rows(3)), ORVA::load_palette_indices));
    EXPECT_EQ(+im.bi()->biBitCount, 24);

    // Grey below 8 bits is unpacked, not rescaled.
    ASSERT_TRUE(load(im, png(4, 1, 2, PNG_COLOR_TYPE_GRAY, {"\x1B"}), ORVA::load_gray8));
    // 0x1B is 00 01 10 11, the values 0 to 3. Rescaling to 8 bits would have turned the 3 into
    // 255, which is what the TIFF tests below expect of their grey samples.
    EXPECT_EQ(pixel(im, 0, 0), (std::vector<int>{0}));
    EXPECT_EQ(pixel(im, 1, 0), (std::vector<int>{1}));
    EXPECT_EQ(pixel(im, 3, 0), (std::vector<int>{3}));

    // 16-bit samples keep their high byte.
    ASSERT_TRUE(load(im, png(1, 1, 16, PNG_COLOR_TYPE_RGB, {std::string("\x12\x34\x56\x78\x9A\xBC", 6)}), 0));
    // The samples are 0x1234, 0x5678 and 0x9ABC; their high bytes come out blue first.
    EXPECT_EQ(pixel(im, 0, 0), (std::vector<int>{0x9A, 0x56, 0x12}));
}

TEST(PngDecoder, TextureSizesInterlacingAndDamage)
{
    image_buffer im;
    const std::string big = png(256, 128, 8, PNG_COLOR_TYPE_RGB_ALPHA, sample_rows(4, 256, 128));
    // Both sides are powers of two, 256 and 128, so the size condition contained in 13 is met
    // without the picture being square.
    ASSERT_TRUE(load(im, big, 13));
    EXPECT_EQ(+im.bi()->biBitCount, 32);
    EXPECT_EQ(+im.bf()->bfType, MB);
    EXPECT_EQ(pixel(im, 3, 0), (std::vector<int>{31, 71, 111, 151}));

    // Cleared so that the code read after the load must come from that load.
    platform::set_last_error(0);
    // 100 is not a power of two; the same kind of picture loads at 256 by 128 above.
    EXPECT_FALSE(load(im, png(100, 100, 8, PNG_COLOR_TYPE_RGB_ALPHA, sample_rows(4, 100, 100)), 13));
    EXPECT_EQ(platform::get_last_error(), platform::ERROR_BAD_FORMAT);
    // The size and samples are those of a picture that loads in the tests above; interlacing alone
    // makes it refused.
    EXPECT_FALSE(load(im, png(4, 2, 8, PNG_COLOR_TYPE_RGB, sample_rows(3), true), 0));
    EXPECT_FALSE(load(im, big.substr(0, big.size() / 2), 0));
    // Six bytes are fewer than the eight of the PNG signature.
    EXPECT_FALSE(load(im, big.substr(0, 6), 0));
    std::string corrupt = big;
    // The signature takes 8 bytes and the header chunk 25, so the next chunk begins at 33 with a
    // 4-byte length and its type fills 37 to 40. This damages the last letter of that type.
    corrupt[40] ^= 0x55;
    EXPECT_FALSE(load(im, corrupt, 0));
}

// --- JPEG -----------------------------------------------------------------------------------

TEST(JpegDecoder, ResultsAndSamples)
{
    // Flat pictures survive quality-100 coding within a level or two.
    auto flat = [](int channels, std::vector<int> samples) {
        // One row of eight pixels with the channels interleaved, repeated eight times, which makes
        // a picture of a single JPEG block in size.
        std::string row;
        for (int x = 0; x < 8; ++x)
            for (int c = 0; c < channels; ++c)
                row += static_cast<char>(samples[static_cast<size_t>(c)]);
        return std::vector<std::string>(8, row);
    };
    const std::string grey = jpeg(8, 8, JCS_GRAYSCALE, 1, flat(1, {100}));
    const std::string colour = jpeg(8, 8, JCS_RGB, 3, flat(3, {200, 100, 50}));
    const std::string cmyk = jpeg(8, 8, JCS_CMYK, 4, flat(4, {10, 80, 160, 240}));
    expect_results("grey", grey, {{24, BM}, {8, BM}, {24, BM}, {24, BM}, {8, BM}});
    expect_results("colour", colour, {{24, BM}, {24, BM}, {24, BM}, {24, MB}, {24, MB}});
    // The fourth CMYK sample is ink and not alpha, so flag 2 leaves the picture at 32 bits, unlike
    // the PNG and TIFF pictures with alpha.
    expect_results("cmyk", cmyk, {{32, BM}, {32, BM}, {32, BM}, {32, MB}, {32, MB}});

    // Compares sample by sample with a tolerance of 2, because JPEG colour conversion and coding
    // round even at quality 100.
    auto near = [](std::vector<int> got, std::vector<int> want) {
        for (size_t i = 0; i < want.size(); ++i)
            if (std::abs(got[i] - want[i]) > 2)
                return false;
        return got.size() == want.size();
    };
    image_buffer im;
    ASSERT_TRUE(load(im, grey, 0));
    const std::vector<int> g = pixel(im, 5, 6);
    EXPECT_TRUE(near(g, {100, 100, 100}));
    // The level may be off by the tolerance, but the three samples are copies of one grey value
    // and must agree exactly.
    EXPECT_TRUE(g[0] == g[1] && g[1] == g[2]);
    ASSERT_TRUE(load(im, grey, ORVA::load_gray8));
    // 14 + 40 bytes of headers and a grey table of 256 entries of 4 bytes: 54 + 1024 = 1078.
    EXPECT_EQ(+im.bf()->bfOffBits, 1078u);
    EXPECT_TRUE(near(pixel(im, 5, 6), {100}));
    ASSERT_TRUE(load(im, colour, 0));
    EXPECT_TRUE(near(pixel(im, 1, 1), {50, 100, 200}));
    ASSERT_TRUE(load(im, colour, ORVA::load_rgb_order));
    EXPECT_TRUE(near(pixel(im, 1, 1), {200, 100, 50}));
    ASSERT_TRUE(load(im, cmyk, 0));
    // The default order swaps the first and third ink as it swaps red and blue; the fourth stays
    // last. With load_rgb_order the stored order 10, 80, 160, 240 returns.
    EXPECT_TRUE(near(pixel(im, 2, 3), {160, 80, 10, 240}));
    ASSERT_TRUE(load(im, cmyk, ORVA::load_rgb_order));
    EXPECT_TRUE(near(pixel(im, 2, 3), {10, 80, 160, 240}));
}

TEST(JpegDecoder, TruncatedAndEmptyStreams)
{
    std::vector<std::string> rows;
    // Each row is 16 levels brighter than the one above, from 0 to 240, so the coded data has
    // detail to lose when its tail is cut.
    for (int y = 0; y < 16; ++y)
        rows.push_back(std::string(16, static_cast<char>(16 * y)));
    const std::string grey = jpeg(16, 16, JCS_GRAYSCALE, 1, rows);
    image_buffer im;
    // The missing tail gets an end marker; the picture keeps its size.
    ASSERT_TRUE(load(im, grey.substr(0, grey.size() - 40), 0));
    EXPECT_EQ(+im.bi()->biWidth, 16);
    EXPECT_EQ(+im.bi()->biHeight, 16);

    platform::set_last_error(0);
    // A start marker followed by zeros has no frame header to take a size from, so this fails
    // where the cut file above still loads.
    EXPECT_FALSE(load(im, std::string("\xFF\xD8") + std::string(64, '\0'), 0));
    EXPECT_EQ(platform::get_last_error(), platform::ERROR_BAD_FORMAT);
    // 16 by 16 passes the size condition; in the 8 by 6 picture the height alone breaks it.
    EXPECT_TRUE(load(im, grey, ORVA::load_texture_size));
    EXPECT_FALSE(load(im, jpeg(8, 6, JCS_GRAYSCALE, 1, std::vector<std::string>(6, std::string(8, 'x'))),
                      ORVA::load_texture_size));
}

// --- TIFF -----------------------------------------------------------------------------------

TEST(TiffDecoder, ResultsByFlags)
{
    tiff_options grey;
    tiff_options white = grey;
    white.photometric = PHOTOMETRIC_MINISWHITE;
    tiff_options rgb{PHOTOMETRIC_RGB, 8, 3};
    tiff_options rgba{PHOTOMETRIC_RGB, 8, 4};
    tiff_options pal{PHOTOMETRIC_PALETTE, 4, 1};
    // The colour map holds 16 reds, then 16 greens, then 16 blues. The 0x7F added to each 16-bit
    // entry is a low byte that must not show in the 8-bit result.
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 16; ++i)
            pal.colormap.push_back(static_cast<uint16_t>((c == 0 ? i * 0x1000 : c == 1 ? 0x8000 : 0xFF00) + 0x7F));
    expect_results("grey", tiff_file(4, 2, grey, sample_rows(1)), {{24, BM}, {8, BM}, {24, BM}, {24, BM}, {8, BM}});
    expect_results("white", tiff_file(4, 2, white, sample_rows(1)), {{24, BM}, {8, BM}, {24, BM}, {24, BM}, {8, BM}});
    expect_results("rgb", tiff_file(4, 2, rgb, sample_rows(3)), {{24, BM}, {24, BM}, {24, BM}, {24, MB}, {24, MB}});
    // Only flag 2 removes the alpha sample; the fourth sample counts as alpha because tiff_file
    // marks it so.
    expect_results("rgba", tiff_file(4, 2, rgba, sample_rows(4)), {{32, BM}, {32, BM}, {24, BM}, {32, MB}, {32, MB}});
    expect_results("palette", tiff_file(4, 2, pal, {"\x01\x23", "\x45\x67"}),
                   {{24, BM}, {24, BM}, {24, BM}, {24, BM}, {24, BM}});
}

TEST(TiffDecoder, SampleMappings)
{
    image_buffer im;
    tiff_options grey;
    // The length is given because the first byte is zero and would otherwise end the string.
    const std::vector<std::string> ramp = {std::string("\x00\x80\xFF\x01", 4)};
    ASSERT_TRUE(load(im, tiff_file(4, 1, grey, ramp), ORVA::load_gray8));
    EXPECT_EQ(pixel(im, 0, 0), (std::vector<int>{0}));
    EXPECT_EQ(pixel(im, 2, 0), (std::vector<int>{255}));
    tiff_options white = grey;
    white.photometric = PHOTOMETRIC_MINISWHITE;
    ASSERT_TRUE(load(im, tiff_file(4, 1, white, ramp), 0));
    EXPECT_EQ(pixel(im, 0, 0), (std::vector<int>{255, 255, 255}));
    // White-is-zero samples are inverted: 0x80 is 128, and 255 - 128 = 127.
    EXPECT_EQ(pixel(im, 1, 0), (std::vector<int>{127, 127, 127}));
    EXPECT_EQ(pixel(im, 2, 0), (std::vector<int>{0, 0, 0}));

    // 4-bit: v x 255 / 15; 1-bit white-is-zero: 0 is white.
    tiff_options four{PHOTOMETRIC_MINISBLACK, 4, 1};
    ASSERT_TRUE(load(im, tiff_file(2, 1, four, {"\x3F"}), ORVA::load_gray8));
    // 0x3F holds 3 and 15, the high half first: 3 x 255 / 15 = 51 and 15 x 255 / 15 = 255.
    EXPECT_EQ(pixel(im, 0, 0), (std::vector<int>{51}));
    EXPECT_EQ(pixel(im, 1, 0), (std::vector<int>{255}));
    tiff_options one{PHOTOMETRIC_MINISWHITE, 1, 1};
    ASSERT_TRUE(load(im, tiff_file(2, 1, one, {"\x40"}), ORVA::load_gray8));
    // 0x40 starts with the bits 0 and 1. Scaled they are 0 and 255, and inverting gives 255 and 0.
    EXPECT_EQ(pixel(im, 0, 0), (std::vector<int>{255}));
    EXPECT_EQ(pixel(im, 1, 0), (std::vector<int>{0}));

    tiff_options pal{PHOTOMETRIC_PALETTE, 4, 1};
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 16; ++i)
            pal.colormap.push_back(static_cast<uint16_t>((c == 0 ? i * 0x1000 : c == 1 ? 0x8000 : 0xFF00) + 0x7F));
    ASSERT_TRUE(load(im, tiff_file(2, 1, pal, {"\x2A"}), 0));
    // Index 2 has red 0x2000 + 0x7F, whose high byte is 0x20; green 0x80 and blue 0xFF are the
    // same for all indices. The second pixel has index 10 and so red 0xA0.
    EXPECT_EQ(pixel(im, 0, 0), (std::vector<int>{0xFF, 0x80, 0x20}));
    EXPECT_EQ(pixel(im, 1, 0), (std::vector<int>{0xFF, 0x80, 0xA0}));

    tiff_options rgba{PHOTOMETRIC_RGB, 8, 4};
    const std::string four_samples = tiff_file(4, 2, rgba, sample_rows(4));
    ASSERT_TRUE(load(im, four_samples, 0));
    EXPECT_EQ(pixel(im, 1, 1), (std::vector<int>{91, 51, 11, 131}));
    ASSERT_TRUE(load(im, four_samples, ORVA::load_no_alpha | ORVA::load_rgb_order));
    EXPECT_EQ(+im.bi()->biBitCount, 24);
    // When alpha is dropped from a TIFF the red-first request has no effect: the type stays BM and
    // the samples come blue first. The PNG test with the same two flags gets them red first.
    EXPECT_EQ(+im.bf()->bfType, BM);
    EXPECT_EQ(pixel(im, 1, 1), (std::vector<int>{91, 51, 11}));
}

TEST(TiffDecoder, RefusedFiles)
{
    image_buffer im;
    tiff_options planes{PHOTOMETRIC_RGB, 8, 3, PLANARCONFIG_SEPARATE};
    // Two rows for each of three planes, four bytes a row.
    std::vector<std::string> plane_rows(6, std::string(4, 'x'));
    const std::string separate = tiff_file(4, 2, planes, plane_rows);
    // An empty string would also be refused, and the check below would then say nothing about
    // separate planes.
    ASSERT_FALSE(separate.empty());
    platform::set_last_error(0);
    EXPECT_FALSE(load(im, separate, 0));
    EXPECT_EQ(platform::get_last_error(), platform::ERROR_BAD_FORMAT);
    tiff_options two_bits{PHOTOMETRIC_MINISBLACK, 2, 1};
    // Grey TIFF samples of 1, 4 and 8 bits load in the tests above; 2 bits are refused, although
    // the PNG decoder takes them.
    EXPECT_FALSE(load(im, tiff_file(4, 1, two_bits, {"\x1B"}), 0));
    const std::string good = tiff_file(4, 2, tiff_options{}, sample_rows(1));
    // Twelve bytes hold the 8-byte file header and little else; the two bytes of the next case are
    // just a byte-order mark.
    EXPECT_FALSE(load(im, good.substr(0, 12), 0));
    EXPECT_FALSE(load(im, "II", 0));
    // An uncompressed strip shorter than the rows the header claims (one row of 3,000).
    EXPECT_FALSE(load(im, tiff_file(400, 3000, tiff_options{}, {std::string(400, 'x')}), 0));
}

// A compressed picture is made only when its strips can give it: large pictures of one colour
// (the best any codec does) still load, and a header claiming 24,579 by 18,760 RGB pixels over 18
// bytes of fax code is refused before the picture is made (it once asked for 1.4 GB).
TEST(TiffDecoder, CompressedPicturesBoundedByTheirBytes)
{
    // One picture of a single colour whose coded size is far below its decoded size: 4096 by 4096
    // samples of 1 bit are 2 MB before deflate. A bound on the size has to let these through.
    struct blank
    {
        const char *name;
        uint16_t compression, photometric, bits;
        uint32_t width, height;
    };
    const blank blanks[] = {
        {"deflate", COMPRESSION_ADOBE_DEFLATE, PHOTOMETRIC_MINISBLACK, 1, 4096, 4096},
        {"lzw", COMPRESSION_LZW, PHOTOMETRIC_MINISBLACK, 8, 3000, 3000},
        {"packbits", COMPRESSION_PACKBITS, PHOTOMETRIC_MINISBLACK, 8, 2000, 2000},
        {"fax page at 200 dpi", COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, 1, 1728, 2200},
    };
    for (const blank &b : blanks)
    {
        tiff_options o{b.photometric, b.bits, 1};
        o.compression = b.compression;
        // The row length is rounded up to whole bytes, 1728 bits being 216 bytes. tiff_file puts
        // all rows into one strip, so that strip alone has to account for the whole picture.
        const std::string file =
            tiff_file(b.width, b.height, o, std::vector<std::string>(b.height, std::string((b.width * b.bits + 7) / 8, 0)));
        image_buffer im;
        ASSERT_TRUE(load(im, file, 0)) << b.name << ", " << file.size() << " bytes";
        EXPECT_EQ(im.bi()->biWidth, static_cast<int32_t>(b.width)) << b.name;
        EXPECT_EQ(im.bi()->biHeight, static_cast<int32_t>(b.height)) << b.name;
    }

    static const unsigned char fax_rgb[] = {
        0x49, 0x49, 0x2a, 0x00, 0x08, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00,
        0x03, 0x60, 0x00, 0x00, 0x01, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x48, 0x49, 0x00, 0x00, 0x02, 0x01,
        0x03, 0x00, 0x03, 0x00, 0x00, 0x00, 0x7a, 0x00, 0x00, 0x00, 0x03, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00,
        0x04, 0x00, 0x00, 0x00, 0x06, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x11, 0x01,
        0x04, 0x00, 0x01, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x15, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00,
        0x03, 0x00, 0x00, 0x00, 0x16, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x17, 0x01,
        0x04, 0x00, 0x01, 0x00, 0x00, 0x00, 0x12, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x08, 0x00,
        0x08, 0x00, 0x00, 0x07, 0x05, 0x15, 0x1c, 0x23, 0x32, 0x2a, 0x46, 0x3f, 0x5b, 0x39, 0x4d, 0x54, 0x62, 0x69,
        0x70};
    image_buffer im;
    // Gives the buffer a known picture of width 4, which the last check of this test looks for
    // after the refusal.
    ASSERT_TRUE(load(im, tiff_file(4, 2, tiff_options{}, sample_rows(1)), 0));
    platform::set_last_error(0);
    EXPECT_FALSE(im.load(fax_rgb, sizeof fax_rgb, 0));
    EXPECT_EQ(platform::get_last_error(), platform::ERROR_BAD_FORMAT);
    // The refused file left the picture before it alone.
    EXPECT_EQ(im.bi()->biWidth, 4);
}

// --- GIF ------------------------------------------------------------------------------------

// Opens a GIF reader over the bytes and runs its start step.
struct gif_reader
{
    // The host has to outlive the source, because both steps of the reader take its cinfo and the
    // image size is read from there.
    ORVA::jpeg_host host;
    ORVA::intl::crt_stdio_stream stream;
    ORVA::gif_source *source = nullptr;

    explicit gif_reader(const std::string &bytes)
    {
        source = ORVA::jinit_read_gif(&host.cinfo);
        // The input must be attached before the start step, which already reads the header and the
        // colour tables.
        source->input_file = stream.init(bytes.data(), static_cast<int>(bytes.size()));
        (*source->start_input)(&host.cinfo, source);
    }
    std::vector<int> next_row()
    {
        (*source->get_pixel_rows)(&host.cinfo, source);
        // A row holds one palette index per pixel, so its length is image_width even though
        // input_components is 3. The colours have to be looked up in colormap.
        return std::vector<int>(source->buffer[0], source->buffer[0] + host.cinfo.image_width);
    }
};

// Returns the message code of the first fatal error, or 0 when the whole picture could be read.
// The constructor covers errors in the header and tables, the loop those in the image data.
int fatal_code(const std::string &bytes)
{
    try
    {
        gif_reader r(bytes);
        for (JDIMENSION y = 0; y < r.host.cinfo.image_height; ++y)
            r.next_row();
    }
    catch (const jpeg_error_mgr &e)
    {
        return e.msg_code;
    }
    return 0;
}

TEST(GifSource, HeaderBlocksAndColourTables)
{
    gif_options o;
    o.global_entries = 256;
    // Bit 0 of the flags says that the index, here 7, is the transparent one.
    o.before_image = graphic_control(0x01, 7);
    const std::string pixels = literal_lzw({0, 3, 4, 255});
    {
        gif_reader r(gif(4, 1, o, pixels));
        EXPECT_EQ(r.source->transparent_index, 7);
        EXPECT_EQ(r.host.cinfo.image_width, 4u);
        EXPECT_EQ(r.host.cinfo.input_components, 3);
        EXPECT_EQ(r.host.cinfo.in_color_space, JCS_RGB);
        EXPECT_EQ(r.next_row(), (std::vector<int>{0, 3, 4, 255}));
    }
    // After the control block come an extension with one sub-block of three bytes and a stray byte
    // 0x99, which begins no known block; the reader has to step over both. The literal is split
    // before abc because those letters are hex digits and would extend the escape \x03.
    o.before_image = graphic_control(0x00, 7) + "!\x01\x03" "abc" + std::string(1, '\0') + "\x99";
    o.local_entries = 4;
    o.version = "88a";
    {
        gif_reader r(gif(4, 1, o, pixels));
        // The index 7 is still in the control block, but with bit 0 clear it does not count and -1
        // stands for none.
        EXPECT_EQ(r.source->transparent_index, -1);
        // The local table overwrites entries 0 to 3 of the global one.
        EXPECT_EQ(r.source->colormap[0][3], 0x80);
        EXPECT_EQ(r.source->colormap[2][3], 3);
        EXPECT_EQ(r.source->colormap[0][4], 0);
        EXPECT_EQ(r.source->colormap[2][4], 4);
        EXPECT_EQ(r.source->colormap[2][255], 255);
    }
    // Too short for a signature is reported as not being a GIF, not as an early end of input.
    EXPECT_EQ(fatal_code("GIF8"), ORVA::msg_gif_not);
    EXPECT_EQ(fatal_code("PNG89a" + std::string(20, '\0')), ORVA::msg_gif_not);
    // The flag byte 0x80 announces a table of two colours, but the data ends right after the 13
    // header bytes.
    EXPECT_EQ(fatal_code(std::string("GIF89a\x04\x00\x01\x00\x80\x00\x00", 13)), ORVA::msg_input_eof);
    // Here no table is announced and the trailer follows at once, so the file is well formed up to
    // its end but has no image.
    EXPECT_EQ(fatal_code(std::string("GIF89a\x04\x00\x01\x00\x00\x00\x00;", 14)), ORVA::msg_gif_no_image);
    std::string bad_size = gif(4, 1, gif_options{}, pixels);
    // Without tables the signature takes 6 bytes, the screen descriptor 7 and the image descriptor
    // 10, so byte 23 is the initial code size. A 12 there would make the first codes 13 bits wide,
    // while GIF codes end at 12.
    bad_size[6 + 7 + 10] = 12;
    EXPECT_EQ(fatal_code(bad_size), ORVA::msg_gif_codesize);
    const std::string whole = gif(4, 1, gif_options{}, pixels);
    // The four bytes cut off are the trailer, the terminator and the last two bytes of the
    // sub-block, whose length byte still promises seven.
    EXPECT_EQ(fatal_code(whole.substr(0, whole.size() - 4)), ORVA::msg_input_eof);
}

TEST(GifSource, LzwCodesAndEarlyEnds)
{
    // Initial size 2: clear 4, end 5; "1 1 1 1 1 1" as 4 1 6 7 at 3 bits, then end 5 at 4 bits
    // (the table reaches 8 entries with code 7).
    const std::string runs = std::string(1, '\x02') + lzw_blocks({{4, 3}, {1, 3}, {6, 3}, {7, 3}, {5, 4}});
    gif_options o;
    o.global_entries = 4;
    {
        gif_reader r(gif(3, 2, o, runs));
        // Code 1 gives one pixel. Codes 6 and 7 each name the entry that is just being made, the
        // previous string plus its own first pixel, and so give two and three: 1 + 2 + 3 = 6
        // pixels.
        EXPECT_EQ(r.next_row(), (std::vector<int>{1, 1, 1}));
        EXPECT_EQ(r.next_row(), (std::vector<int>{1, 1, 1}));
    }
    {
        // The sub-blocks end after two pixels: the rest is index 0.
        gif_reader r(gif(3, 2, o, std::string(1, '\x02') + lzw_blocks({{4, 3}, {2, 3}, {3, 3}})));
        // Three codes of 3 bits leave 7 zero bits in the second byte. Read as codes they give
        // index 0 too, so the result does not depend on where exactly the reader stops.
        EXPECT_EQ(r.next_row(), (std::vector<int>{2, 3, 0}));
        EXPECT_EQ(r.next_row(), (std::vector<int>{0, 0, 0}));
    }
    {
        // A code beyond the next free one reads as that one ("3 3") and is kept as code 0; then
        // an end code before the last pixel.
        gif_reader r(gif(3, 2, o, std::string(1, '\x02') + lzw_blocks({{4, 3}, {3, 3}, {7, 3}, {5, 3}})));
        // Pixel 3 comes from the first code. The next free code is 6, so 7 is read as 6 and gives
        // two more.
        EXPECT_EQ(r.next_row(), (std::vector<int>{3, 3, 3}));
        EXPECT_EQ(r.next_row(), (std::vector<int>{0, 0, 0}));
    }
}

// A size the image data cannot code (no LZW code gives more than 4096 pixels, none is shorter than
// 3 bits) is refused before the picture is made; data that ends early is not decoded pixel by
// pixel for the rest of the picture.
TEST(GifSource, SizesBeyondTheDataAndEarlyEndsCostNothing)
{
    gif_options o;
    o.global_entries = 4;
    const std::string no_data = std::string(1, '\x02') + lzw_blocks({});
    EXPECT_EQ(fatal_code(gif(24576, 18176, o, no_data)), ORVA::msg_input_eof);
    // One byte of codes holds two codes of 3 bits, at most 8192 pixels by the rule above, against
    // 4,000,000 claimed.
    EXPECT_EQ(fatal_code(gif(2000, 2000, o, std::string(1, '\x02') + lzw_blocks({{4, 3}, {2, 3}}))),
              ORVA::msg_input_eof);
    image_buffer im;
    EXPECT_FALSE(load(im, gif(24576, 18176, gif_options{}, no_data), 0));
    // 65535 by 65535 is 4,294,836,225 pixels, which just fits 32 unsigned bits; a byte count at
    // three bytes per pixel no longer does.
    EXPECT_FALSE(load(im, gif(65535, 65535, o, literal_lzw({1, 2, 3})), 0));

    // Within what the data could code, an early end still gives zero indices, and the reader warns
    // of it once instead of for every missing pixel.
    gif_reader r(gif(64, 64, o, std::string(1, '\x02') + lzw_blocks({{4, 3}, {2, 3}, {3, 3}})));
    // The 64 by 64 picture passes the size rule: its two bytes could hold five codes of 3 bits,
    // 20,480 pixels at 4096 each, and 4096 are needed.
    std::vector<int> first = r.next_row();
    EXPECT_EQ(first[0], 2);
    EXPECT_EQ(first[1], 3);
    first.erase(first.begin(), first.begin() + 2);
    EXPECT_EQ(first, std::vector<int>(62, 0));
    for (int y = 1; y < 64; ++y)
        ASSERT_EQ(r.next_row(), std::vector<int>(64, 0)) << y;
    // Nearly all of the 4096 pixels are missing, so a warning per pixel would be far above this
    // bound.
    EXPECT_LE(r.host.err.num_warnings, 2);
}

TEST(GifSource, InterlacedRowsComeInPictureOrder)
{
    std::vector<uint8_t> indices;
    // Both pixels of a row carry its position in the file, so the first index of a returned row
    // tells which stored row it was.
    for (int stored = 0; stored < 10; ++stored)
        indices.insert(indices.end(), 2, static_cast<uint8_t>(stored));
    gif_options o;
    o.global_entries = 16;
    o.interlaced = true;
    gif_reader r(gif(2, 10, o, literal_lzw(indices)));
    std::vector<int> order;
    for (int y = 0; y < 10; ++y)
        order.push_back(r.next_row()[0]);
    // The passes store rows 0 and 8, then 4, then 2 and 6, then the odd ones. Row 1 is therefore
    // the sixth stored row, index 5, and row 8 the second, index 1.
    EXPECT_EQ(order, (std::vector<int>{0, 5, 3, 6, 2, 7, 4, 8, 1, 9}));
}

TEST(GifDecoder, TransparencyAndResults)
{
    gif_options o;
    o.global_entries = 8;
    // Entry i is red 0x10, green 0x20 and blue i, so a pixel shows both its index and the order of
    // its samples.
    o.global_base = 0x102000;
    const std::string plain = gif(4, 2, o, literal_lzw({0, 1, 2, 3, 4, 5, 6, 7}));
    expect_results("plain", plain, {{24, BM}, {24, BM}, {24, BM}, {24, BM}, {24, BM}});
    o.before_image = graphic_control(0x01, 5);
    const std::string transparent = gif(4, 2, o, literal_lzw({0, 1, 2, 3, 4, 5, 6, 7}));
    // A transparent index adds an alpha sample except where flag 2 forbids it. The type stays BM
    // even with 8 in the flags.
    expect_results("transparent", transparent, {{32, BM}, {32, BM}, {24, BM}, {32, BM}, {32, BM}});

    image_buffer im;
    ASSERT_TRUE(load(im, transparent, 0));
    EXPECT_EQ(pixel(im, 2, 0), (std::vector<int>{2, 0x20, 0x10, 255}));
    // Pixel 1 of row 1 has the transparent index 5. It keeps its palette colour and gets alpha 0;
    // the others get 255.
    EXPECT_EQ(pixel(im, 1, 1), (std::vector<int>{5, 0x20, 0x10, 0}));
    EXPECT_EQ(pixel(im, 0, 1), (std::vector<int>{4, 0x20, 0x10, 255}));
    ASSERT_TRUE(load(im, transparent, ORVA::load_no_alpha));
    EXPECT_EQ(pixel(im, 1, 1), (std::vector<int>{5, 0x20, 0x10}));

    platform::set_last_error(0);
    // The 13 header bytes are followed by 7 of the 24 bytes that the table of eight colours needs.
    EXPECT_FALSE(load(im, transparent.substr(0, 20), 0));
    EXPECT_EQ(platform::get_last_error(), platform::ERROR_BAD_FORMAT);
    // The width 3 is not a power of two; the data itself is complete for 3 by 2.
    EXPECT_FALSE(load(im, gif(3, 2, o, literal_lzw({0, 1, 2, 3, 4, 5})), ORVA::load_texture_size));
    EXPECT_FALSE(load(im, gif(0, 2, o, literal_lzw({})), 0));
}

// --- Bitmap source ---------------------------------------------------------------------------

// An info header followed by masks or a palette, and the pixel rows of a 2 by 2 bitmap.
struct dib_fixture
{
    // The source is given pointers into both strings, so the fixture must live until the last row
    // has been read.
    std::string header;
    std::string rows;
};

std::vector<std::vector<int>> read_dib(const dib_fixture &f, int *precision = nullptr, int *components = nullptr)
{
    ORVA::jpeg_host host;
    auto *info = reinterpret_cast<const ORVA::BITMAPINFOHEADER *>(f.header.data());
    // Both rows must have the same stored length, padding included. Twice two padded rows of 8
    // bytes, for example, give 16 / 2 = 8.
    const uint32_t stride = static_cast<uint32_t>(f.rows.size() / 2);
    ORVA::dib_source *s = ORVA::jinit_read_dib(&host.cinfo, info, f.rows.data(), f.rows.size(), stride);
    (*s->start_input)(&host.cinfo, s);
    // Precision and component count are read after the start step, which fills them in.
    if (precision)
        *precision = host.cinfo.data_precision;
    if (components)
        *components = host.cinfo.input_components;
    std::vector<std::vector<int>> out;
    for (int y = 0; y < 2; ++y)
    {
        (*s->get_pixel_rows)(&host.cinfo, s);
        // Unlike the GIF rows, these hold all components of a pixel side by side: 2 pixels of 3
        // give 6 values, and palette bitmaps have 1 component and give 2.
        const int n = static_cast<int>(host.cinfo.image_width) * host.cinfo.input_components;
        out.emplace_back(s->buffer[0], s->buffer[0] + n);
    }
    (*s->finish_input)(&host.cinfo, s);
    return out;
}

// Returns the message code of a fatal error in any of the three steps, or 0 when both rows were
// read.
int dib_fatal(const dib_fixture &f)
{
    try
    {
        read_dib(f);
    }
    catch (const jpeg_error_mgr &e)
    {
        return e.msg_code;
    }
    return 0;
}

TEST(DibSource, RowsTopFirstAsRgbSamples)
{
    int precision = 0, components = 0;
    // 24 bits: the bottom row is stored first.
    dib_fixture f24{info_header(2, 2, 24, 0), padded(std::string("\x01\x02\x03\x04\x05\x06", 6)) +
                                                  padded(std::string("\x0A\x0B\x0C\x0D\x0E\x0F", 6))};
    const auto rows24 = read_dib(f24, &precision, &components);
    // The top row is the second one stored, 0x0A to 0x0F. Its blue, green, red triples are turned
    // round, so 10, 11, 12 reads as 12, 11, 10.
    EXPECT_EQ(rows24[0], (std::vector<int>{12, 11, 10, 15, 14, 13}));
    EXPECT_EQ(rows24[1], (std::vector<int>{3, 2, 1, 6, 5, 4}));
    EXPECT_EQ(precision, 8);
    EXPECT_EQ(components, 3);

    // 16 bits 5-5-5 by default: 31 gives 255, 16 gives 16 x 255 / 31 = 131.
    std::string r16;
    put16(r16, 0x7C00);
    put16(r16, 16);
    put16(r16, 0x03E0);
    put16(r16, 0);
    const auto rows16 = read_dib({info_header(2, 2, 16, 0), r16}, &precision);
    EXPECT_EQ(rows16[0], (std::vector<int>{0, 255, 0, 0, 0, 0}));
    EXPECT_EQ(rows16[1], (std::vector<int>{255, 0, 0, 0, 0, 131}));
    // The samples are already scaled to 0 to 255, while data_precision still tells the 5 bits they
    // came from.
    EXPECT_EQ(precision, 5);

    // 32 bits with stored masks: alpha from the remaining bits.
    std::string h32 = info_header(2, 2, 32, 3);
    // The masks put red in the lowest byte, the reverse of the usual order, so a source that
    // ignored them would swap red and blue.
    put32(h32, 0x000000FF);
    put32(h32, 0x0000FF00);
    put32(h32, 0x00FF0000);
    std::string r32;
    put32(r32, 0x80030201);
    put32(r32, 0xFF000000);
    put32(r32, 0x00000000);
    put32(r32, 0x40302010);
    const auto rows32 = read_dib({h32, r32}, &precision, &components);
    EXPECT_EQ(rows32[0], (std::vector<int>{0, 0, 0, 0, 0x10, 0x20, 0x30, 0x40}));
    // 0x80030201 gives red 1, green 2 and blue 3 by the masks, and the byte that no mask covers,
    // 0x80, becomes alpha.
    EXPECT_EQ(rows32[1], (std::vector<int>{1, 2, 3, 0x80, 0, 0, 0, 255}));
    EXPECT_EQ(components, 4);

    // Palette bitmaps: rows as stored, the colour map from the palette.
    const dib_fixture f8{info_header(2, 2, 8, 0, 2) + palette({0x112233, 0x445566}),
                         padded(std::string("\x00\x01", 2)) + padded(std::string("\x01\x00", 2))};
    const auto rows8 = read_dib(f8, &precision, &components);
    // The indices are passed on without a lookup, and the two padding bytes of each row are left
    // out.
    EXPECT_EQ(rows8[0], (std::vector<int>{1, 0}));
    EXPECT_EQ(rows8[1], (std::vector<int>{0, 1}));
    EXPECT_EQ(precision, 8);
    EXPECT_EQ(components, 1);
}

TEST(DibSource, FatalConditions)
{
    std::string zero_red = info_header(2, 2, 16, 3);
    // An empty red mask has no bits to take a sample from; the green and blue masks are ordinary
    // 5-bit ones.
    put32(zero_red, 0);
    put32(zero_red, 0x03E0);
    put32(zero_red, 0x001F);
    EXPECT_EQ(dib_fatal({zero_red, std::string(8, '\0')}), ORVA::msg_dib_masks);
    // 4-bit indices reach 16 colours, so a count of 17 is refused even though all 68 bytes of the
    // palette are there.
    EXPECT_EQ(dib_fatal({info_header(2, 2, 4, 0, 17) + std::string(68, '\0'), std::string(8, '\0')}),
              ORVA::msg_dib_colors);
    // Four bytes make a stride of 2, but a row of two 24-bit pixels takes 6 bytes, or 8 with
    // padding.
    EXPECT_EQ(dib_fatal({info_header(2, 2, 24, 0), std::string(4, '\0')}), ORVA::msg_input_eof);
}
} // namespace
