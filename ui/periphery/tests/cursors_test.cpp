// The cursors and the push pin of the view library, and the formats of the pictures drawn for it
// at build time.
#include <orva/ui/cursors.h>
#include <orva/ui/view_resources.h>
#include <orva/xbuffer.h>

#include <platform/binary_resources.h>
#include <platform/ui/cursors.h>
#include <platform/ui/window_table.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace ORVA;

namespace
{
// Checks the view library's built-in pictures against fixed expectations: cursors through a table
// of loaders, the push pin through its cached image, and two compressed bitmaps through their raw
// bytes. Each table row pairs a loader with the resource id, hot spot and colour depth that its
// handle must report. The bitmaps are unpacked by one helper and then read at byte offsets by two
// others, which do no bounds checks, so the tests assert the size first.
struct loader_row
{
    HCURSOR (*load)();
    int id;
    int hot_x, hot_y, bits;
};

// A row reads loader, resource id, hot spot x and y, bits per pixel. A new cursor needs a row here
// to be covered by the loop below.
const loader_row kLoaders[] = {
    {LoadArrowMinusCursor, 100, 3, 6, 1},       {LoadArrowNormalCursor, 101, 3, 6, 4},
    {LoadArrowPlusCursor, 102, 3, 6, 1},        {LoadArrowCrossCursor, 103, 3, 6, 1},
    {LoadBlackArrowCursor, 104, 14, 9, 1},      {LoadCrossCursor, 105, 12, 12, 1},
    {LoadMoverCursor, 106, 15, 11, 1},          {LoadMoverArrowCursor, 107, 10, 10, 1},
    {LoadMoverBlackArrowCursor, 108, 15, 11, 1}, {LoadPointMoverOffCursor, 109, 11, 13, 1},
    {LoadPointMoverOnCursor, 110, 11, 13, 1},   {LoadPointSelectorCursor, 111, 12, 13, 1},
    {LoadPlusCursor, 112, 12, 12, 1},           {LoadSPlusCursor, 113, 10, 9, 1},
    {LoadThickPlusCursor, 114, 12, 12, 1},      {LoadSplitHorz, 115, 12, 12, 1},
    {LoadFingerCursor, 116, 13, 3, 8},          {LoadGripOnCursor, 117, 13, 3, 8},
    {LoadGripOffCursor, 118, 13, 3, 8},         {LoadLPlusCursor, 119, 13, 12, 1},
    {LoadSizeWECursor, 120, 10, 10, 1},         {LoadArrowNormalMoveCursor, 121, 3, 6, 4},
    {LoadArrowNormalCopyCursor, 122, 3, 6, 4},  {LoadArrowNormalLinkCursor, 123, 3, 6, 4},
    {LoadArrowNormalRemoveCursor, 124, 3, 6, 4}, {LoadArrowNormalCrossCursor, 125, 3, 6, 4},
    {LoadSizeNSCursor, 2024, 10, 10, 1},        {LoadSizeNESWCursor, 2025, 8, 8, 1},
    {LoadSizeNWSECursor, 2026, 9, 8, 1},
};

// A failed load or inflate is recorded but does not stop the test, so the result may be too short;
// callers must assert its size before reading from it.
xbuffer inflated(unsigned id)
{
    xbuffer packed, out;
    EXPECT_TRUE(packed.load(view_module_handle(), static_cast<int>(id), L"GZ"));
    EXPECT_TRUE(packed.inflate(out));
    return out;
}

// Copying the bytes avoids a misaligned read: header offsets such as 14, 18 and 22 are not
// multiples of four. The caller guarantees that offset + 4 is within the buffer.
int32_t at32(const xbuffer &b, size_t offset)
{
    int32_t v;
    std::memcpy(&v, b.cdata() + offset, 4);
    return v;
}
uint16_t at16(const xbuffer &b, size_t offset)
{
    uint16_t v;
    std::memcpy(&v, b.cdata() + offset, 2);
    return v;
}
} // namespace

TEST(Cursors, EachLoaderHandsOutOneHandleWithTheTablesPicture)
{
    for (const auto &row : kLoaders)
    {
        SCOPED_TRACE(row.id);
        const HCURSOR first = row.load();
        ASSERT_NE(first, nullptr);
        // A second call must return the same handle, not load the picture again under a new one.
        EXPECT_EQ(row.load(), first);
        const auto *info = platform::ui::cursor_info(first);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->module, view_module_handle());
        EXPECT_EQ(info->resource_id, row.id);
        EXPECT_EQ(info->hot_spot.x, row.hot_x);
        EXPECT_EQ(info->hot_spot.y, row.hot_y);
        EXPECT_EQ(info->bits_per_pixel, row.bits);
        EXPECT_EQ(info->width, 32);
        EXPECT_EQ(info->height, 32);
    }
    // The size cursor of the 2000 series, not of the renderer's 100 series.
    EXPECT_EQ(platform::ui::cursor_info(LoadSizeNSCursor())->resource_id, 2024);
}

TEST(Cursors, SettingACursorGoesToTheWindowTableWithItsModule)
{
    platform::ui::window_table table;
    EXPECT_TRUE(platform::ui::set_module_cursor(LoadCrossCursor()));
    EXPECT_EQ(table.module_cursor(), std::make_pair(view_module_handle(), 105));
    // The renderer's numbered cursor is a separate setting.
    EXPECT_EQ(table.cursor(), 0);
    // Neither a null cursor nor an unknown id replaces the current setting, which is why 105 is
    // still expected afterwards.
    EXPECT_FALSE(platform::ui::set_module_cursor(nullptr));
    EXPECT_FALSE(table.set_module_cursor(view_module_handle(), 4321));
    EXPECT_EQ(table.module_cursor().second, 105);
    // A module without the picture has no cursor.
    EXPECT_EQ(platform::ui::load_module_cursor(platform::main_module(), 105), nullptr);
}

TEST(PushPin, PresentPictureDecodesTo32By32)
{
    const ImageResourceInfo &info = LoadDefaultPushPinImage();
    // Comparing addresses shows that both calls return the same object, not equal copies.
    EXPECT_EQ(&LoadDefaultPushPinImage(), &info);
    EXPECT_EQ(info.value1, 25);
    EXPECT_EQ(info.value2, 2);
    ASSERT_FALSE(info.image.empty());
    EXPECT_EQ(info.image.bi()->biWidth, 32);
    // A bitmap's height is negative when its rows are stored top-down, so only the magnitude is
    // compared.
    EXPECT_EQ(std::abs(info.image.bi()->biHeight), 32);
}

TEST(PushPin, MissingPictureGivesAnEmptyImageAndIsNotTriedAgain)
{
    ImageResourceInfo info;
    detail::load_push_pin(info, platform::main_module());
    EXPECT_TRUE(info.image.empty());
    // The two values are filled in even though the picture was not found, and they are what marks
    // the load as done.
    EXPECT_EQ(info.value1, 25);
    EXPECT_EQ(info.value2, 2);
    // The values are set: even a module that has the picture is not read any more.
    detail::load_push_pin(info, view_module_handle());
    EXPECT_TRUE(info.image.empty());
}

TEST(BuiltPictures, SliderSpriteAndSplashBackgroundHaveTheirFormats)
{
    const xbuffer sprite = inflated(2014);
    // 54 bytes are the 14-byte file header plus the 40-byte info header; 64 x 16 pixels of 4 bytes
    // add 4096, so at least 4150 bytes are needed.
    ASSERT_GE(sprite.size(), 54u + 64 * 16 * 4);
    EXPECT_EQ(std::memcmp(sprite.cdata(), "BM", 2), 0);
    EXPECT_EQ(at32(sprite, 14), 40);
    EXPECT_EQ(at32(sprite, 18), 64);
    EXPECT_EQ(at32(sprite, 22), 16);
    EXPECT_EQ(at16(sprite, 28), 32);
    // The corner pixel lies outside both areas: white, fully transparent.
    const auto *corner = reinterpret_cast<const unsigned char *>(sprite.cdata()) + at32(sprite, 10);
    // With a positive height the first stored pixel is the bottom-left one. Its bytes run blue,
    // green, red, alpha.
    EXPECT_EQ(corner[0], 255);
    EXPECT_EQ(corner[1], 255);
    EXPECT_EQ(corner[2], 255);
    EXPECT_EQ(corner[3], 0);
    // The thumb's middle is opaque; the groove's middle hollow. Rows are stored bottom-up.
    auto pixel = [&](int x, int y) {
        // A row is 64 * 4 = 256 bytes and y counts from the top. pixel(25, 5) is thus stored row
        // 10, at 10 * 256 + 25 * 4 = 2660 bytes into the pixel data.
        return reinterpret_cast<const unsigned char *>(sprite.cdata()) + at32(sprite, 10) + (15 - y) * 256 + x * 4;
    };
    EXPECT_EQ(pixel(25, 5)[3], 255);
    EXPECT_EQ(pixel(8, 5)[3], 0);
    // The groove's edge is neither hollow nor opaque, so its alpha is only bounded on both sides.
    EXPECT_GT(pixel(8, 2)[3], 0);
    EXPECT_LT(pixel(8, 2)[3], 200);
    EXPECT_EQ(pixel(40, 5)[3], 0);

    const xbuffer splash = inflated(107);
    // A row of 480 * 3 = 1440 bytes is already a multiple of four, so there is no row padding to
    // count.
    ASSERT_GE(splash.size(), 54u + 480 * 360 * 3);
    EXPECT_EQ(at32(splash, 14), 40);
    EXPECT_EQ(at32(splash, 18), 480);
    EXPECT_EQ(at32(splash, 22), 360);
    EXPECT_EQ(at16(splash, 26), 1);
    EXPECT_EQ(at16(splash, 28), 24);
    // Zero in the compression field means plain uncompressed pixels.
    EXPECT_EQ(at32(splash, 30), 0);
}
