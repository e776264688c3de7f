// The DIB section's files (their bytes, what file(1) and the kernel's decoder make of them, a
// failed save keeping the old file) and the alpha image drawing onto 24-bit sections.
#include <orva/ui/dib_section.h>

#include <orva/xbuffer.h>

#include <platform/binary_resources.h>
#include <platform/utf.h>

#include <gtest/gtest.h>

#include "locked_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace dib_section_tests
{
using namespace ORVA;

// Checks DIB sections by saving them into new temporary folders and reading the files back as raw
// bytes, through file(1) and through the image decoder. Other tests draw through device contexts
// and read pixels. The ImageResources fixture turns saved sections into resources of a made-up
// module, from which CORVAImageDraw loads and draws them. Rows lie bottom first in memory, so the
// helpers and tests turn row numbers round whenever they address bits directly.
std::string scratch()
{
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array.
    // Failure is reported as an empty string.
    char pattern[] = "/tmp/orva_dib_XXXXXX";
    return mkdtemp(pattern) != nullptr ? std::string(pattern) : std::string();
}

std::vector<unsigned char> read_all(const std::string &path)
{
    // A file that cannot be opened yields an empty vector, which the callers' size or content
    // checks then catch.
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

std::string file_says(const std::string &path)
{
    std::string out;
    // The -b option leaves the file name out of the answer. If the command cannot start, the
    // result is empty and the searches in it fail.
    if (FILE *p = ::popen(("file -b '" + path + "'").c_str(), "r"))
    {
        char line[512];
        while (std::fgets(line, sizeof line, p) != nullptr)
            out += line;
        ::pclose(p);
    }
    return out;
}

// The blue-green-red colour of a decoded pixel (rows from the top), through the palette when
// the image has one.
uint32_t decoded_colour(const image_buffer &img, int x, int y)
{
    const BITMAPINFOHEADER *h = img.bi();
    // Picture row 0 is the last row in memory: with a height of 2, y = 0 picks memory row 1.
    const unsigned char *row = img.pixels() + static_cast<size_t>(std::abs(h->biHeight) - 1 - y) * img.scanline_bytes();
    // The colour table begins right behind the header.
    const auto *palette = reinterpret_cast<const RGBQUAD *>(reinterpret_cast<const unsigned char *>(h) + h->biSize);
    auto from = [](const RGBQUAD &q) { return uint32_t(q.rgbBlue) | uint32_t(q.rgbGreen) << 8 | uint32_t(q.rgbRed) << 16; };
    switch (h->biBitCount)
    {
    case 1:
        // The leftmost of eight pixels is the highest bit. For the byte 0xA0 and x = 2 the shift
        // is 5, which leaves 5, whose lowest bit is 1.
        return from(palette[(row[x / 8] >> (7 - x % 8)) & 1]);
    case 8:
        return from(palette[row[x]]);
    case 24:
        // Bytes lie as blue, green, red, so blue ends up in the low byte and pure red reads
        // 0xFF0000.
        return row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16;
    default:
        return row[4 * x] | row[4 * x + 1] << 8 | row[4 * x + 2] << 16;
    }
}

image_buffer decode(const std::string &path)
{
    xbuffer bytes;
    image_buffer img;
    // A function that returns a value cannot use the ASSERT macros, so failures are only recorded
    // here and callers test the image for being empty.
    EXPECT_TRUE(bytes.load(platform::from_utf8(path).c_str()));
    EXPECT_TRUE(img.load(bytes, 0));
    return img;
}

// Covers a 24-bit file, a 1-bit file with its palette, and a second save of the 24-bit section
// after drawing on it.
TEST(DibSection, FilesHaveTheBitmapLayoutAndDecodeBack)
{
    const std::string dir = scratch();
    ASSERT_FALSE(dir.empty());

    CORVADIBSection rgb;
    ASSERT_TRUE(rgb.create24(CSize(3, 2)));
    // Three pixels take 9 bytes, and rows are padded to a multiple of 4.
    EXPECT_EQ(rgb.stride(), 12u);
    auto *p = static_cast<unsigned char *>(rgb.bits());
    // Memory row 0 is the bottom row: blue there, red on top; the last column green.
    for (int x = 0; x < 3; ++x)
    {
        const bool last = x == 2;
        p[3 * x] = last ? 0 : 255;
        p[3 * x + 1] = last ? 255 : 0;
        // Offset 12 starts the second memory row. Only its red bytes are written, so the expected
        // pure red also relies on a new section being zeroed.
        p[12 + 3 * x + 2] = 255;
    }
    const std::string rgb_path = dir + "/rgb.bmp";
    ASSERT_TRUE(rgb.save(platform::from_utf8(rgb_path).c_str()));
    const std::vector<unsigned char> bytes = read_all(rgb_path);
    // 14 bytes of file header, 40 of info header and 2 rows of 12 make 78.
    ASSERT_EQ(bytes.size(), 78u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    // The low byte of the file size; offset 10 then holds the start of the pixels, 14 + 40 = 54,
    // and offset 14 the info header's size.
    EXPECT_EQ(bytes[2], 78);
    EXPECT_EQ(bytes[10], 54);
    EXPECT_EQ(bytes[14], 40);
    const std::string says = file_says(rgb_path);
    EXPECT_NE(says.find("PC bitmap"), std::string::npos) << says;
    EXPECT_NE(says.find("3 x 2"), std::string::npos) << says;
    const image_buffer back = decode(rgb_path);
    ASSERT_FALSE(back.empty());
    // Red at the top left and blue below it show that the rows were not swapped; green at the
    // right end checks the columns.
    EXPECT_EQ(decoded_colour(back, 0, 0), 0xFF0000u);
    EXPECT_EQ(decoded_colour(back, 0, 1), 0x0000FFu);
    EXPECT_EQ(decoded_colour(back, 2, 1), 0x00FF00u);

    CORVADIBSection mono;
    const RGBQUAD colours[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    ASSERT_TRUE(mono.create1(CSize(10, 1), colours));
    static_cast<unsigned char *>(mono.bits())[0] = 0xA0; // columns 0 and 2 white
    const std::string mono_path = dir + "/mono.bmp";
    ASSERT_TRUE(mono.save(platform::from_utf8(mono_path).c_str()));
    const std::vector<unsigned char> mono_bytes = read_all(mono_path);
    // The palette adds 2 x 4 bytes and ten 1-bit pixels fill one padded row of 4, so 54 + 8 + 4 =
    // 66, with the pixels starting at 62.
    ASSERT_EQ(mono_bytes.size(), 66u);
    EXPECT_EQ(mono_bytes[10], 62);
    const std::vector<unsigned char> palette(mono_bytes.begin() + 54, mono_bytes.begin() + 62);
    EXPECT_EQ(palette, (std::vector<unsigned char>{0, 0, 0, 0, 255, 255, 255, 0}));
    const std::string mono_says = file_says(mono_path);
    EXPECT_NE(mono_says.find("PC bitmap"), std::string::npos) << mono_says;
    EXPECT_NE(mono_says.find("10 x 1"), std::string::npos) << mono_says;
    const image_buffer mono_back = decode(mono_path);
    ASSERT_FALSE(mono_back.empty());
    // Columns 8 and 9 come from the second byte of the row, so the loop crosses a byte border.
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(decoded_colour(mono_back, x, 0), (x == 0 || x == 2) ? 0xFFFFFFu : 0u) << x;

    // Drawing through the drawing context lands in the bits before the save.
    platform::ui::CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&rgb);
    // A COLORREF has red in its low byte, whereas decoded_colour has blue there, so this blue is
    // expected below as 0x0000FF.
    dc.FillSolidRect(1, 0, 1, 1, platform::ui::RGB(0, 0, 255));
    ASSERT_TRUE(rgb.save(platform::from_utf8(rgb_path).c_str()));
    EXPECT_EQ(decoded_colour(decode(rgb_path), 1, 0), 0x0000FFu);
    // The left neighbour and the pixel underneath keep their colours, so the fill covered one
    // pixel only.
    EXPECT_EQ(decoded_colour(decode(rgb_path), 0, 0), 0xFF0000u);
    EXPECT_EQ(decoded_colour(decode(rgb_path), 1, 1), 0x0000FFu);
    // The folder can be removed only once it is empty.
    std::remove(rgb_path.c_str());
    std::remove(mono_path.c_str());
    ::rmdir(dir.c_str());
}

// Saves over an existing file in a folder that refuses changes, and expects the old contents to
// survive.
TEST(DibSection, AFailedSaveKeepsThePreviousFile)
{
    const std::string dir = scratch();
    ASSERT_FALSE(dir.empty());
    const std::string target = dir + "/kept.bmp";
    {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the first save.
        std::ofstream(target) << "previous contents";
    }
    CORVADIBSection dib;
    EXPECT_FALSE(dib.save(platform::from_utf8(target).c_str())); // no bitmap yet
    ASSERT_TRUE(dib.create24(CSize(4, 4)));
    bool refused = false;
    {
        // The block ends the lock object's life before the clean-up below has to delete the file.
        const orva_test::locked_folder lock(dir);
        // Remembers whether the lock took hold; without it a save could succeed and would prove
        // nothing.
        refused = lock.locked();
        if (refused)
        {
            EXPECT_FALSE(dib.save(platform::from_utf8(target).c_str()));
            const std::vector<unsigned char> kept = read_all(target);
            EXPECT_EQ(std::string(kept.begin(), kept.end()), "previous contents");
        }
    }
    std::remove(target.c_str());
    ::rmdir(dir.c_str());
    // GTEST_SKIP leaves the function, so it has to follow the clean-up.
    if (!refused)
        GTEST_SKIP() << "root and a file system without the immutable flag: no folder refuses the save";
}

TEST(DibSection, RefusesSizesBeforeAllocating)
{
    CORVADIBSection dib;
    EXPECT_FALSE(dib.create32(CSize(0, 5)));
    EXPECT_FALSE(dib.create32(CSize(-3, 5)));
    // 40000 x 40000 pixels of 4 bytes are 6.4 thousand million bytes, more than 32 bits can count.
    EXPECT_FALSE(dib.create32(CSize(40000, 40000)));
    EXPECT_EQ(dib.bits(), nullptr);
    EXPECT_EQ(dib.bih().biWidth, 40000); // the header was filled before the refusal
    // A refusal leaves the object usable: a valid size still succeeds, and DeleteObject clears the
    // bits pointer again.
    EXPECT_TRUE(dib.create32(CSize(2, 2)));
    EXPECT_TRUE(dib.DeleteObject());
    EXPECT_EQ(dib.bits(), nullptr);
}

TEST(DibSection, AContextKeepsTheMemoryOfASectionThatWent)
{
    platform::ui::CDC dc;
    dc.CreateCompatibleDC(nullptr);
    {
        CORVADIBSection dib;
        ASSERT_TRUE(dib.create32(CSize(8, 8)));
        // The section is destroyed at the closing brace while still selected, so the context alone
        // has to keep the pixels alive.
        dc.SelectObject(&dib);
    }
    dc.FillSolidRect(0, 0, 8, 8, platform::ui::RGB(10, 20, 30));
    platform::ui::GdiFlush();
    // The last pixel of the 8 x 8 area shows that the fill reached the far end of that memory.
    EXPECT_EQ(dc.GetPixel(7, 7), platform::ui::RGB(10, 20, 30));
}

TEST(DibSection, StretchDIBitsDrawsThePictureUpright)
{
    CORVADIBSection dib;
    ASSERT_TRUE(dib.create24(CSize(2, 2)));
    // Two pixels take 6 bytes, padded to a stride of 8.
    auto *p = static_cast<unsigned char *>(dib.bits());
    // Memory row 1 is the top: red at its left; the bottom row blue.
    p[dib.stride() + 2] = 255;
    // The blue bytes of both pixels in the bottom row.
    p[0] = p[3] = 255;
    CORVAScreenDC screen;
    ASSERT_TRUE(screen.create(CSize(4, 4)));
    EXPECT_EQ(StretchDIBits(screen.GetSafeHdc(), 0, 0, 4, 4, 0, 0, 2, 2, dib.bits(), &dib.bi(),
                            platform::ui::DIB_RGB_COLORS, platform::ui::SRCCOPY),
              2);
    // Each source pixel covers 2 x 2 on the screen: (1, 1) shows the red top left, (3, 1) the
    // black top right and (0, 3) the blue bottom left.
    EXPECT_EQ(screen.GetPixel(1, 1), platform::ui::RGB(255, 0, 0));
    EXPECT_EQ(screen.GetPixel(3, 1), platform::ui::RGB(0, 0, 0));
    EXPECT_EQ(screen.GetPixel(0, 3), platform::ui::RGB(0, 0, 255));
    // 1:1 from a source corner counted from the bottom: the bottom-right pixel.
    EXPECT_EQ(SetDIBitsToDevice(screen.GetSafeHdc(), 0, 0, 1, 1, 1, 0, 0, 1, dib.bits(), &dib.bi(),
                                platform::ui::DIB_RGB_COLORS),
              1);
    // The stretch had left red here, so blue proves that the second call wrote the pixel.
    EXPECT_EQ(screen.GetPixel(0, 0), platform::ui::RGB(0, 0, 255));
}

// Resources of a module of the test's own, made from the DIB section's files.
class ImageResources : public ::testing::Test
{
protected:
    // The address of a static member serves as a module handle that no other object in the process
    // shares.
    HMODULE module = reinterpret_cast<HMODULE>(&module_tag);
    // Owns the bytes that the entries point to, so it must stay unchanged from publish until
    // TearDown.
    std::vector<std::pair<uint16_t, std::vector<unsigned char>>> files;
    std::vector<platform::binary_resource_entry> entries;
    static inline char module_tag = 0;

    void add(uint16_t id, std::vector<unsigned char> bytes)
    {
        files.emplace_back(id, std::move(bytes));
    }
    // Call once after the last add: entries are built here from the finished list, and resources
    // added later would not be seen.
    void publish()
    {
        entries.clear();
        // The type is given by name and the resource by number, matching the id and L"IMAGE"
        // passed to LoadImageW.
        for (const auto &[id, bytes] : files)
            entries.push_back({{L"IMAGE", 0}, {nullptr, id}, bytes.data(), bytes.size()});
        platform::add_binary_resources(module, entries.data(), entries.size());
    }
    // Runs after a failed assertion too, and before the fixture's vectors are destroyed, so no
    // entry stays registered with freed bytes.
    void TearDown() override { platform::remove_binary_resources(module); }

    // The BMP file of a section.
    static std::vector<unsigned char> file_of(const CORVADIBSection &dib)
    {
        const std::string dir = scratch();
        const std::string path = dir + "/r.bmp";
        EXPECT_TRUE(dib.save(platform::from_utf8(path).c_str()));
        std::vector<unsigned char> bytes = read_all(path);
        std::remove(path.c_str());
        ::rmdir(dir.c_str());
        return bytes;
    }
    // A 32-bit picture of width x height from a pixel function of (x, row from the top).
    template <class F> static std::vector<unsigned char> picture(int width, int height, F pixel)
    {
        CORVADIBSection dib;
        EXPECT_TRUE(dib.create32(CSize(width, height)));
        // A 32-bit row needs no padding, so the bits can be indexed as width words per row;
        // picture row 0 goes to the last memory row.
        auto *words = static_cast<uint32_t *>(dib.bits());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                words[(height - 1 - y) * width + x] = pixel(x, y);
        return file_of(dib);
    }
};

// Tries a 24-bit file, a plain 32-bit file and a packed one, each with the unpacking flag that
// suits it or does not.
TEST_F(ImageResources, LoadsOnly32BitImages)
{
    CORVADIBSection rgb;
    ASSERT_TRUE(rgb.create24(CSize(4, 4)));
    add(100, file_of(rgb));
    add(101, picture(4, 4, [](int, int) { return 0xFF102030u; }));
    xbuffer packed;
    const std::vector<unsigned char> plain = picture(4, 4, [](int, int) { return 0xFF405060u; });
    ASSERT_TRUE(packed.deflate(plain.data(), plain.size()));
    add(102, std::vector<unsigned char>(packed.cdata(), packed.cdata() + packed.size()));
    publish();

    CORVAImageDraw image;
    EXPECT_FALSE(image.LoadImageW(module, 100, L"IMAGE", false));
    CORVADIBSection target;
    ASSERT_TRUE(target.create24(CSize(4, 4)));
    EXPECT_FALSE(image.Draw(target, 0, 0, 4, 4, 0, 0, 1.0f)); // a refused image draws nothing
    EXPECT_TRUE(image.LoadImageW(module, 101, L"IMAGE", false));
    EXPECT_FALSE(image.LoadImageW(module, 102, L"IMAGE", false)); // gzip bytes are no image
    EXPECT_TRUE(image.LoadImageW(module, 102, L"IMAGE", true));
    // The word 0xFF405060 is stored low byte first, so the first byte is its blue, 0x60.
    EXPECT_EQ(image.image().pixels()[0], 0x60);
    // No resource was added under 103, so the lookup fails.
    EXPECT_FALSE(image.LoadImageW(module, 103, L"IMAGE", false));
    EXPECT_FALSE(image.LoadImageW(module, 101, L"IMAGE", true)); // not gzip
}

// Checks blending, the skipped pixels and clipping with a 2 x 1 picture, then stretching with one
// whose colours encode their own position.
TEST_F(ImageResources, DrawBlendsAndStretchRepeatsTheMiddle)
{
    // Pixel (b 200, g 100, r 50, alpha 255); column 1 has blue 0.
    add(100, picture(2, 1, [](int x, int) { return x == 0 ? 0xFF3264C8u : 0xFF808000u; }));
    // 16 x 7: blue 10 + column, green the row.
    add(101, picture(16, 7, [](int x, int y) { return 0xFF000000u | uint32_t(y) << 8 | uint32_t(10 + x); }));
    publish();

    CORVAImageDraw image;
    ASSERT_TRUE(image.LoadImageW(module, 100, L"IMAGE", false));
    CORVADIBSection target;
    ASSERT_TRUE(target.create24(CSize(40, 7)));
    auto *t = static_cast<unsigned char *>(target.bits());
    // A white target makes untouched bytes recognisable as 255.
    std::fill(t, t + target.stride() * 7, 255);
    ASSERT_TRUE(image.Draw(target, 5, 0, 2, 1, 0, 0, 0.5f));
    // The target is 7 rows high and stored bottom first, so picture row 0 is memory row 6.
    const unsigned char *top = t + 6 * target.stride(); // picture row 0
    // Byte 15 is the blue of column 5. Half opacity turns alpha 255 into 127, so the sum is 58040
    // / 255, rounded down to 227.
    EXPECT_EQ(top[15], 227); // (200 x 127 + 255 x 128) / 255
    EXPECT_EQ(top[16], (100 * 127 + 255 * 128) / 255);
    // Column 6 would get the second source pixel, which is opaque with green 128, yet its zero
    // blue leaves it undrawn.
    EXPECT_EQ(top[18], 255); // blue 0: the destination stays
    EXPECT_EQ(top[19], 255);
    // Only inside the destination: beyond its right edge and above its top nothing is written.
    EXPECT_TRUE(image.Draw(target, 39, -1, 2, 2, 0, -1, 1.0f));
    EXPECT_EQ(top[3 * 39], 200);

    ASSERT_TRUE(image.LoadImageW(module, 101, L"IMAGE", false));
    // Clearing removes the earlier drawing, so the next checks see the stretched picture alone.
    std::fill(t, t + target.stride() * 7, 0);
    image.DrawStretch(target, CRect(0, 0, 16, 7), CRect(0, 0, 40, 7), 1.0f);
    for (int y = 0; y < 7; ++y)
    {
        const unsigned char *row = t + static_cast<size_t>(6 - y) * target.stride();
        for (int x = 0; x < 40; ++x)
        {
            // The outer 8 columns on either side keep their size and source column 8 fills the 24
            // between: x = 31 reads column 8, x = 32 also 8 and x = 39 reads 15.
            const int source = x < 8 ? x : x >= 32 ? x - 24 : 8;
            // Blue gives the source column and green the row, so a misplaced pixel shows where it
            // came from; ASSERT stops at the first one.
            ASSERT_EQ(row[3 * x], 10 + source) << x << "," << y;
            ASSERT_EQ(row[3 * x + 1], y) << x << "," << y;
        }
    }
}
} // namespace dib_section_tests
