// The overview map control on a 360 x 180 window of the headless table, read back from its
// picture: the cross, the graticule, a line over the 180-degree meridian, zooming, the modes, and
// the window points of the fifteen projections converted back.
#include "../frame/frame_fixture.h"

#include <orva/ui/index_map.h>

#include <cmath>

namespace ORVA::shell_tests
{
namespace
{
// Drives CORVAIndexMapCtrl through its methods and window messages, then checks its state or the
// pixels it painted. The fixture's open() makes a parent and the control, chooses the world
// picture and paints once; grab() copies the window into a picture whose words compare directly
// with rgb(). A change made afterwards reaches the pixels through another paint(), so the order is
// change, paint, grab. At the usual 360 x 180 the map has one pixel a degree in the starting
// projection, with latitude 0, longitude 0 at (180, 90). Angles are in radians, and this factor
// converts degrees to them.
constexpr double kMapDeg = M_PI / 180;

// The pixels of a window's picture, top row first, as 0x00RRGGBB words.
struct picture
{
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    // Does no range check: x and y must lie inside the picture, and pixels is empty when grab()
    // failed.
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Copies the window's client area into a 32-bit bitmap by BitBlt and reads the words from the
// bitmap's memory. On failure the size is set but pixels stays empty.
picture grab(HWND window)
{
    picture out;
    platform::ui::CDC source;
    RECT client{};
    window_table::current()->client_rect(window, client);
    out.width = client.right;
    out.height = client.bottom;
    platform::ui::CDC target;
    target.CreateCompatibleDC(nullptr);
    platform::ui::CBitmap bitmap;
    platform::ui::dib_layout layout;
    layout.width = out.width;
    layout.height = out.height;
    // Top-down rows make the first word in memory the top left pixel, as picture::at() expects.
    layout.bottom_up = false;
    void *memory = nullptr;
    if (!bitmap.CreateDIB(layout, nullptr, &memory) || !source.CreateWindowDC(window))
        return out;
    target.SelectObject(&bitmap);
    target.BitBlt(0, 0, out.width, out.height, &source, 0, 0, platform::ui::SRCCOPY);
    // GDI may still hold drawing calls in a batch; they must be finished before the bitmap's
    // memory is read directly.
    platform::ui::GdiFlush();
    const auto *p = static_cast<const uint32_t *>(memory);
    out.pixels.assign(p, p + static_cast<size_t>(out.width) * out.height);
    for (uint32_t &v : out.pixels)
        v &= 0xFFFFFF;
    return out;
}

// Red is in the high byte, as in the bitmap's words: rgb(164, 0, 0) is 0xA40000. A COLORREF has
// red in the low byte, so the two must not be mixed.
constexpr uint32_t rgb(int r, int g, int b)
{
    return static_cast<uint32_t>((r << 16) | (g << 8) | b);
}

// A world picture of one colour, so that what is drawn over it stands out.
image_buffer uniform_world(uint8_t r, uint8_t g, uint8_t b)
{
    image_buffer image;
    image.create24(size2i{64, 32});
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
        {
            // Each row starts at a multiple of scanline_bytes(), which may be more than 64 * 3.
            // Within a pixel the order is blue, green, red.
            unsigned char *p = image.pixels() + static_cast<size_t>(y) * image.scanline_bytes() + x * 3;
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    return image;
}

class IndexMapTest : public ::testing::Test
{
protected:
    void SetUp() override { load_view_texts(); }
    void TearDown() override
    {
        // The control goes before its parent window. The parent has no handle if a test never
        // opened it or its creation failed.
        ctrl.reset();
        if (parent.m_hWnd != nullptr)
            parent.DestroyWindow();
    }
    enum class world
    {
        uniform,
        library,
        none
    };
    // With world::library no picture is set, so the control uses its own. world::none sets an
    // empty image, which stands for one that could not be decoded.
    void open(int width = 360, int height = 180, world picture = world::uniform)
    {
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"", platform::WS_POPUP | platform::WS_VISIBLE,
                                    CRect(0, 0, width, height), nullptr, 0));
        ctrl = std::make_unique<CORVAIndexMapCtrl>();
        ASSERT_TRUE(ctrl->Create(platform::WS_CHILD | platform::WS_VISIBLE, CRect(0, 0, width, height), &parent, 7));
        if (picture == world::uniform)
            ctrl->set_world_image(uniform_world(20, 60, 120));
        else if (picture == world::none)
            ctrl->set_world_image(image_buffer());
        paint();
    }
    void paint()
    {
        // Invalidate() only marks the area; UpdateWindow() has it painted before the call returns,
        // so grab() can follow at once.
        ctrl->Invalidate(false);
        ctrl->UpdateWindow();
    }
    // Declared first and so destroyed last, after the control and the parent window.
    window_table table;
    CWnd parent;
    std::unique_ptr<CORVAIndexMapCtrl> ctrl;
};

TEST_F(IndexMapTest, CrossAtTheLocationIsTwoRunsOfFifteenPixels)
{
    open();
    EXPECT_EQ(ctrl->map_width(), 360);
    EXPECT_EQ(ctrl->map_height(), 180);
    ctrl->show_latlon_line(false);
    ASSERT_TRUE(ctrl->set_location(latlon(0, 0)));
    // 1.6 radians is beyond the pole at pi / 2, about 1.571, so the location is refused.
    EXPECT_FALSE(ctrl->set_location(latlon(1.6, 0)));
    ctrl->enable_location(true);
    paint();
    CPoint at;
    ASSERT_TRUE(ctrl->window_point(latlon(0, 0), at));
    EXPECT_EQ(at, CPoint(180, 90));
    const picture p = grab(ctrl->m_hWnd);
    const uint32_t cross = rgb(164, 0, 0);
    // Seven pixels on either side of the centre make fifteen. The checks at distance 8 fix the
    // ends of both runs, and the one at (+1, +1) shows that the lines are one pixel wide.
    for (int d = -7; d <= 7; ++d)
    {
        EXPECT_EQ(p.at(at.x + d, at.y), cross) << d;
        EXPECT_EQ(p.at(at.x, at.y + d), cross) << d;
    }
    EXPECT_NE(p.at(at.x - 8, at.y), cross);
    EXPECT_NE(p.at(at.x + 8, at.y), cross);
    EXPECT_NE(p.at(at.x, at.y - 8), cross);
    EXPECT_NE(p.at(at.x, at.y + 8), cross);
    EXPECT_NE(p.at(at.x + 1, at.y + 1), cross);
    EXPECT_EQ(p.at(20, 20), rgb(20, 60, 120));
}

TEST_F(IndexMapTest, GraticuleHasADarkRedEquator)
{
    open();
    ASSERT_TRUE(ctrl->is_latlon_line_visible());
    CPoint equator, parallel;
    // Longitude -100 is column 180 - 100 = 80. The equator is row 90 and the parallel of 30
    // degrees north is row 60.
    ASSERT_TRUE(ctrl->window_point(latlon(0, -100 * kMapDeg), equator));
    ASSERT_TRUE(ctrl->window_point(latlon(30 * kMapDeg, -100 * kMapDeg), parallel));
    const picture p = grab(ctrl->m_hWnd);
    EXPECT_EQ(p.at(equator.x, equator.y), rgb(64, 0, 0));
    EXPECT_EQ(p.at(parallel.x, parallel.y), rgb(64, 64, 64));
    ctrl->show_latlon_line(false);
    paint();
    EXPECT_EQ(grab(ctrl->m_hWnd).at(equator.x, equator.y), rgb(20, 60, 120));
}

TEST_F(IndexMapTest, LineOverTheAntimeridianMeetsBothEdgesAtOneLatitude)
{
    open();
    ctrl->show_latlon_line(false);
    // The short way between the points crosses the 180-degree meridian and spans 20 degrees; the
    // long way round would pass through the middle of the map.
    latlon_line_t line;
    line.push_back(latlon(10 * kMapDeg, 170 * kMapDeg));
    line.push_back(latlon(20 * kMapDeg, -170 * kMapDeg));
    ASSERT_TRUE(ctrl->set_line(line));
    paint();
    const picture p = grab(ctrl->m_hWnd);
    const uint32_t blue = rgb(0, 0, 255);
    const auto rows_in = [&](int x) {
        // Rows are collected from the top, so front() is the northernmost blue pixel of the
        // column. It needs a column that is not empty, which the assertions below make sure of
        // first.
        std::vector<int> rows;
        for (int y = 0; y < p.height; ++y)
            if (p.at(x, y) == blue)
                rows.push_back(y);
        return rows;
    };
    const std::vector<int> left = rows_in(0), right = rows_in(p.width - 1), middle = rows_in(p.width / 2);
    ASSERT_FALSE(left.empty());
    ASSERT_FALSE(right.empty());
    // A blue pixel in the middle column would mean that the line was drawn the long way, across
    // the whole map.
    EXPECT_TRUE(middle.empty());
    EXPECT_LE(std::abs(left.front() - right.front()), 1);
    // The crossing latitude of the great circle, about 15 degrees north, is row 90 - 15.
    EXPECT_NEAR(left.front(), 75, 2);
    EXPECT_TRUE(write_window_png(table, ctrl->m_hWnd, "IndexMapTest.LineOverTheAntimeridian"));
}

TEST_F(IndexMapTest, WheelZoomsByTenthsUpTo8192AndNeverBelowTheWindow)
{
    // A window this wide puts both limits within one wheel step: 7500 * 1.1 = 8250 is cut to 8192,
    // and 8192 * 0.9 is raised to 7500.
    open(7500, 40);
    EXPECT_EQ(ctrl->map_width(), 7500);
    // The wheel delta is the high word of WPARAM. Going through uint16_t makes -120 the word
    // 0xFF88, without sign bits above it. A negative delta enlarges the map, and the message
    // returns 1 even when a limit holds the width.
    EXPECT_EQ(ctrl->SendMessage(platform::WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint16_t>(-120)) << 16, 0), 1);
    EXPECT_EQ(ctrl->map_width(), 8192);
    EXPECT_EQ(ctrl->SendMessage(platform::WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint16_t>(-120)) << 16, 0), 1);
    EXPECT_EQ(ctrl->map_width(), 8192);
    // Out by a tenth would be 7373, narrower than the window.
    EXPECT_EQ(ctrl->SendMessage(platform::WM_MOUSEWHEEL, static_cast<WPARAM>(120) << 16, 0), 1);
    EXPECT_EQ(ctrl->map_width(), 7500);
    ctrl->SendMessage(platform::WM_MOUSEWHEEL, static_cast<WPARAM>(120) << 16, 0);
    EXPECT_EQ(ctrl->map_width(), 7500);
}

TEST_F(IndexMapTest, ModesExcludeEachOtherAndGoodeHasNoReference)
{
    open();
    EXPECT_TRUE(ctrl->set_reference_mode(true));
    // Asking for a mode that is already on returns false; the mode itself stays on.
    EXPECT_FALSE(ctrl->set_reference_mode(true));
    EXPECT_TRUE(ctrl->set_location_mode(true));
    EXPECT_FALSE(ctrl->is_reference_mode());
    EXPECT_TRUE(ctrl->set_reference_mode(true));
    EXPECT_FALSE(ctrl->is_location_mode());
    ctrl->reset_mode();
    // The fifteen projections are numbered 0 to 14, so 15 is the first value refused.
    EXPECT_FALSE(ctrl->set_projection_type(15));
    ASSERT_TRUE(ctrl->set_projection_type(PROJ_GOODE));
    EXPECT_FALSE(ctrl->is_reference_enabled());
    EXPECT_FALSE(ctrl->set_reference_mode(true));
    EXPECT_FALSE(ctrl->is_reference_mode());
}

TEST_F(IndexMapTest, ReferenceClicksOffTheMapBeepAndChangeNothing)
{
    open();
    ASSERT_TRUE(ctrl->set_projection_type(PROJ_MOLLWEIDE));
    paint();
    const latlon before = ctrl->reference();
    ASSERT_TRUE(ctrl->set_reference_mode(true));
    // Counted before the click, so that only the beep it causes is compared.
    const size_t beeps = table.beeps().size();
    // The corner lies outside the Mollweide ellipse.
    ctrl->SendMessage(platform::WM_LBUTTONUP, 0, (2 << 16) | 2);
    EXPECT_EQ(table.beeps().size(), beeps + 1);
    EXPECT_TRUE(ctrl->is_reference_mode());
    EXPECT_TRUE(ctrl->reference() == before);
    // On the map the click becomes the reference and the mode ends.
    ctrl->SendMessage(platform::WM_LBUTTONUP, 0, (60 << 16) | 200);
    EXPECT_FALSE(ctrl->is_reference_mode());
    EXPECT_FALSE(ctrl->reference() == before);
}

TEST_F(IndexMapTest, AnUndecodableWorldPictureLeavesTheMapUndrawn)
{
    open(360, 180, world::none);
    // State 2 stands for a picture that failed, 1 for one in use. In state 2 even the middle of
    // the window converts to no location.
    EXPECT_EQ(ctrl->image_state(), 2);
    latlon position;
    EXPECT_FALSE(ctrl->get_location_from_point(CPoint(180, 90), position));
    // A new projection and another paint must not bring the map back while the picture is missing.
    ctrl->set_projection_type(PROJ_HAMMER);
    paint();
    EXPECT_EQ(ctrl->image_state(), 2);
    EXPECT_FALSE(ctrl->get_location_from_point(CPoint(180, 90), position));
}

TEST_F(IndexMapTest, WindowPointsOfEveryProjectionConvertBack)
{
    open(360, 180, world::library);
    ASSERT_EQ(ctrl->image_state(), 1); // the library's world picture
    bmp_io montage;
    // Five columns by three rows hold one 360 x 180 picture for each projection.
    ASSERT_TRUE(montage.create_rgb(5 * 360, 3 * 180));
    const latlon points[] = {{0, 0}, {45 * kMapDeg, 90 * kMapDeg}, {-30 * kMapDeg, -120 * kMapDeg}};
    for (int type = 0; type < PROJ_COUNT; ++type)
    {
        SCOPED_TRACE(type);
        ASSERT_TRUE(ctrl->set_projection_type(type));
        paint();
        for (const latlon &q : points)
        {
            CPoint at;
            ASSERT_TRUE(ctrl->window_point(q, at));
            latlon back;
            ASSERT_TRUE(ctrl->get_location_from_point(at, back));
            // One pixel's angle there: how far the positions of the neighbouring pixels lie,
            // along either axis or diagonally (the window point is truncated in both).
            double pixel = 0;
            for (const CPoint step : {CPoint(1, 0), CPoint(0, 1), CPoint(1, 1), CPoint(-1, -1), CPoint(1, -1), CPoint(-1, 1)})
            {
                latlon next;
                // A neighbour off the map has no location and is skipped. The largest step among
                // the others is the tolerance, so it adapts to how strongly the projection
                // stretches at that point.
                if (ctrl->get_location_from_point(CPoint(at.x + step.x, at.y + step.y), next))
                    pixel = std::max(pixel, std::hypot(next.latitude - back.latitude,
                                                       std::remainder(next.longitude - back.longitude, 2 * M_PI)));
            }
            // Without one neighbour on the map the tolerance would be 0 and the comparison would
            // mean nothing.
            ASSERT_GT(pixel, 0);
            // std::remainder brings the difference in longitude into -pi to pi: 179 against -179
            // degrees counts as 2 degrees, not 358. The factor 1.0001 leaves room for rounding.
            EXPECT_LE(std::hypot(back.latitude - q.latitude, std::remainder(back.longitude - q.longitude, 2 * M_PI)),
                      pixel * 1.0001);
        }
        const picture p = grab(ctrl->m_hWnd);
        // Type 7, for example, goes to column 2 and row 1 of the sheet, at ox = 720 and oy = 180.
        const int ox = (type % 5) * 360, oy = (type / 5) * 180;
        for (int y = 0; y < 180; ++y)
            for (int x = 0; x < 360; ++x)
            {
                // The rows of the sheet are stored bottom up: the top row of type 0 goes to row
                // 539 and that of type 7 to row 359. The three bytes of a pixel are blue, green
                // and red.
                unsigned char *d = montage.bits() + static_cast<size_t>(3 * 180 - 1 - (oy + y)) * montage.scanline_bytes() +
                                   static_cast<size_t>(ox + x) * 3;
                const uint32_t v = p.at(x, y);
                d[0] = v & 0xFF;
                d[1] = (v >> 8) & 0xFF;
                d[2] = (v >> 16) & 0xFF;
            }
    }
    const std::string path = png_folder() + "/IndexMapTest.FifteenProjections.png";
    EXPECT_TRUE(montage.save_png(CStringW(path.c_str()).GetString()));
}
} // namespace
} // namespace ORVA::shell_tests
