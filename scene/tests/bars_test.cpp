// Bars and bar texts: the pixel scale, the font step-down and the label layout as tables, the
// handles, and bars drawn at 160 x 120 by a pane camera whose window matrix puts the anchor at the
// window's centre (40 pixels a metre, east to the right, north up).
#include "gl_recorder.h"
#include "gl_test_kit.h"
#include "packaged_fonts.h"
#include "recording_view.h"

#include "objects/bars.h"
#include "shapes/draping_passes.h"

#include <orva/geometry/earth_frame.h>
#include <orva/scene/camera.h>
#include <orva/scene/draw_context.h>
#include <orva/scene/gl_context.h>
#include <orva/scene/view_resources.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace bars_tests
{
using namespace ORVA;
using namespace ORVA::detail;
using scene_test::rgba;

namespace
{
using bar_record = glsBar::bar_dataT<glsBar::bar_item>;
const rgba kBlack{0, 0, 0, 255};
const rgba kRed{255, 0, 0, 255};
const rgba kBlue{0, 0, 255, 255};

glsBar::text_item label(int32_t x, int32_t y, int32_t h_align, int32_t v_align)
{
    glsBar::text_item t;
    t.x = x;
    t.y = y;
    t.text = L"label";
    t.h_align = h_align;
    t.v_align = v_align;
    return t;
}

// A black 160 x 120 frame, and the pane camera that puts the anchor at latitude 0, longitude 0
// (world (R, 0, 0)) at window (80, 60), depth 0.5, from 1000 m above it, looking down steeply.
void begin_bar_frame(camera_state &camera)
{
    glClearColor(0, 0, 0, 1);
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(0, 0, 160, 120);
    const int viewport[4] = {0, 0, 160, 120};
    std::copy(viewport, viewport + 4, camera.viewport);
    std::copy(viewport, viewport + 4, camera.window_rect);
    camera.world_to_window = matrix4{{0, 40, 0, 80, 0, 0, -40, 60, 0, 0, 0, 0.5, 0, 0, 0, 1}};
    camera.eye = point_3<double>{earth_radius + 1000, 0, 0};
    camera.frame_pose.tilt = 1.5;
}

// Draw contexts on the resources with the camera, and tiles around the anchor, kept until the test ends.
class bar_tiles
{
public:
    tile_overlay_context &make(view_resources &resources, camera_state &camera, int phase)
    {
        m_contexts.push_back(std::make_unique<draw_context>(&resources, point_3<double>{earth_radius, 0, 0}, false));
        draw_context &dc = *m_contexts.back();
        dc.camera = &camera;
        dc.pass = phase;
        m_tiles.push_back(std::make_unique<tile_overlay_context>());
        tile_overlay_context &c = *m_tiles.back();
        c.context = &dc;
        c.range = latlon_range{-0.01, -0.01, 0.01, 0.01};
        return c;
    }

private:
    std::vector<std::unique_ptr<draw_context>> m_contexts;
    std::vector<std::unique_ptr<tile_overlay_context>> m_tiles;
};

class Bars : public scene_test::gl_test
{
protected:
    void SetUp() override
    {
        gl_test::SetUp();
        load_gl_extensions(0);
        begin_bar_frame(camera);
    }
    tile_overlay_context &tile(int phase = 2) { return m_tiles.make(resources, camera, phase); }
    // One absolute record at the centre with the items; full size up to the map scale 1000 at 1000 m.
    static bar_record record(std::vector<glsBar::bar_item> items, double full_size_scale = 1000)
    {
        bar_record r;
        r.absolute = true;
        r.full_size_scale = full_size_scale;
        r.items = std::move(items);
        return r;
    }

    view_resources resources;
    camera_state camera;

private:
    bar_tiles m_tiles;
};
} // namespace

TEST(BarRules, ScaleRoundingAndFontStepDown)
{
    EXPECT_EQ(bar_round(2.5), 3);
    EXPECT_EQ(bar_round(2.49), 2);
    EXPECT_EQ(bar_round(-2.5), -2) << "truncated after adding a half";
    EXPECT_EQ(bar_round(-0.4), 0);

    struct scale_row
    {
        int32_t ppi;
        double full, w, factor, g;
    };
    const scale_row scales[] = {
        {96, 1000, 1000, 1, 1}, {96, 1000, 2000, 1, 0.5}, {144, 1000, 500, 1, 1.5},
        {144, 1000, 4000, 1, 0.375}, {96, 1000, 1000, 2, 0.5},
    };
    for (const scale_row &r : scales)
        EXPECT_DOUBLE_EQ(bar_scale(r.ppi, r.full, r.w, r.factor), r.g) << r.w << " m at " << r.ppi;

    struct font_row
    {
        font_type type;
        double g;
        int32_t ppi;
        font_type result;
    };
    const font_row fonts[] = {
        {8, 0.5, 96, 4},  // 18 < 30, 18 < 21, 18 >= 16
        {9, 0.5, 96, 5},  // the bold steps: 36 -> 24 -> 18
        {8, 1, 96, 8},    // full size keeps the type
        {8, 1.5, 144, 8},
        {0, 0.4, 96, -1},  // 4 < 10 / 2: not drawn
        {0, 0.45, 96, 0},  // round(4.5) = 5 >= 5: type 0 stays
        {2, 0.25, 96, -1}, // 4: down to type 0, then too small
        {12, 0.5, 96, -1}, // no such type
    };
    for (const font_row &r : fonts)
        EXPECT_EQ(shrink_font(r.type, r.g, r.ppi), r.result) << "type " << r.type << " at " << r.g;
}

TEST(BarRules, LabelLayout)
{
    // Every label measures 20 x 10 pixels about its reference point: (0, -8) to (20, 2).
    const auto measure = [](const glsBar::text_item &) { return rect2i{0, -8, 20, 2}; };
    struct row
    {
        const char *what;
        std::vector<glsBar::text_item> in;
        std::vector<point2i> out;
    };
    const row rows[] = {
        // Widened by 2: (-2, -10) to (22, 4); left: x - (-2); above: y - 4.
        {"left, above", {label(0, 0, 0, 0)}, {{2, -4}}},
        {"centred both ways", {label(0, 0, 1, 1)}, {{-10, 3}}},
        {"right, below", {label(0, 0, 2, 2)}, {{-22, 10}}},
        // The second of two at one place (rectangle -14 to 0): the gap above gives the top -28 with
        // score |2t - u - y| = 0, the gap below the top 0 with score y - t = 14: it moves up.
        {"two at one offset", {label(0, 0, 0, 0), label(0, 0, 0, 0)}, {{2, -4}, {2, -18}}},
        // Half overlapping (-7 to 7): the gap above gives the top -28, score |-14 - 7 + 28| = 7; the gap
        // below the top 0, score 0 - (-7) = 7. The upper one wins the tie.
        {"equal scores take the upper gap", {label(0, 0, 0, 0), label(0, 7, 0, 0)}, {{2, -4}, {2, -18}}},
        {"a label clear of the first stays", {label(0, 0, 0, 0), label(0, 30, 0, 0)}, {{2, -4}, {2, 26}}},
        {"a rectangle left of the new one leaves the set", {label(0, 0, 0, 0), label(30, 0, 0, 0)},
         {{2, -4}, {32, -4}}},
        {"three stacked", {label(0, 0, 0, 0), label(0, 0, 0, 0), label(0, 0, 0, 0)}, {{2, -4}, {2, -18}, {2, -32}}},
    };
    for (const row &r : rows)
    {
        SCOPED_TRACE(r.what);
        std::vector<glsBar::text_item> labels = r.in;
        layout_labels(labels, measure);
        ASSERT_EQ(labels.size(), r.out.size());
        for (size_t i = 0; i < labels.size(); ++i)
        {
            EXPECT_EQ(labels[i].x, r.out[i].x) << i;
            EXPECT_EQ(labels[i].y, r.out[i].y) << i;
        }
    }
}

TEST(BarHandles, EmptyHandlesAndTheTextRecords)
{
    gls_bar bar;
    gls_bar_text text;
    EXPECT_FALSE(bar.set_data(nullptr, {}));
    EXPECT_FALSE(bar.clear());
    EXPECT_FALSE(bar.set_grid_color({1, 2, 3, 4}));
    EXPECT_FALSE(text.clear());
    EXPECT_FALSE(text.set_linestyle(shape_line_style{}));
    ASSERT_TRUE(bar.create());
    ASSERT_TRUE(text.create());
    EXPECT_EQ(bar.impl()->list_byte, 0);
    EXPECT_EQ(text.impl()->list_byte, 2);
    auto &b = *static_cast<gls_bar_impl *>(bar.impl());
    EXPECT_EQ(b.grid_color.a, 128);
    EXPECT_EQ(b.line.width, 1);
    EXPECT_EQ(b.line.colour.a, 255);
    EXPECT_TRUE(bar.set_grid_color({1, 2, 3, 4}));
    EXPECT_EQ(b.grid_color.g, 2);

    glsBar::bar_dataT<glsBar::text_item> r;
    r.position = {0.1, 0.2};
    r.items = {label(1, 2, 0, 0), label(3, 4, 0, 0)};
    r.items[0].font = 12;
    r.items[1].font = 7;
    ASSERT_TRUE(text.set_data(nullptr, {r}));
    const auto &t = *static_cast<gls_bar_text_impl *>(text.impl());
    ASSERT_EQ(t.records.size(), 1u);
    EXPECT_EQ(t.records[0].items[0].font, 2) << "types above 9 are stored as 2";
    EXPECT_EQ(t.records[0].items[1].font, 7);
    EXPECT_EQ(t.records[0].items[1].x, 3) << "no view: no layout";
    EXPECT_EQ(t.bounds.south, 0.1);
    EXPECT_TRUE(text.clear());
    EXPECT_TRUE(t.records.empty());
}

TEST_F(Bars, QuadsAtTheirOffsetsHalfSizeFarAway)
{
    gls_bar bar;
    ASSERT_TRUE(bar.create());
    auto &s = *static_cast<gls_bar_impl *>(bar.impl());
    s.grid_color = {0, 0, 0, 0};
    // A red bar right of and above the anchor, a blue one left of it; an item of zero width.
    const bar_record r = record({{10, -30, 30, 0, {255, 0, 0, 255}},
                                 {-30, -10, -10, 10, {0, 0, 255, 255}},
                                 {5, -40, 5, 40, {0, 255, 0, 255}}});
    ASSERT_TRUE(bar.set_data(nullptr, {r}));

    {
        tile_overlay_context &opaque = tile(1);
        scene_test::gl_recorder recorder;
        s.draw(opaque);
        EXPECT_TRUE(recorder.calls.empty()) << "not drawn in the opaque phase";
    }
    s.draw(tile(2));
    scene_test::image img = win().read();
    save(img, "_full");
    // Window y from the top 60 - 30 .. 60 is image rows 60 .. 90 from the bottom.
    EXPECT_TRUE(img.near(80 + 20, 60 + 15, kRed, 2));
    EXPECT_TRUE(img.near(80 + 11, 60 + 1, kRed, 2));
    EXPECT_TRUE(img.near(80 + 28, 60 + 27, kRed, 2));
    EXPECT_TRUE(is_clear(img, 80 + 20, 60 - 15, kBlack)) << "y counts downwards";
    EXPECT_TRUE(is_clear(img, 80 + 35, 60 + 15, kBlack));
    EXPECT_TRUE(img.near(80 - 20, 60, kBlue, 2));
    EXPECT_EQ(img.count(rgba{0, 255, 0, 255}, 2), 0) << "x0 = x1 is never drawn";
    EXPECT_NEAR(img.count(kRed, 2), 20 * 30, 60);

    // 2000 m away: twice the full-size scale, G = 0.5.
    camera.eye = point_3<double>{earth_radius + 2000, 0, 0};
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    s.draw(tile(2));
    img = win().read();
    save(img, "_half");
    EXPECT_TRUE(img.near(80 + 10, 60 + 7, kRed, 2));
    EXPECT_TRUE(is_clear(img, 80 + 20, 60 + 20, kBlack));
    EXPECT_NEAR(img.count(kRed, 2), 10 * 15, 30);
}

TEST_F(Bars, OutlinesInTheGridColourAndLeaders)
{
    gls_bar bar;
    ASSERT_TRUE(bar.create());
    auto &s = *static_cast<gls_bar_impl *>(bar.impl());
    s.grid_color = {255, 255, 255, 255};
    s.line = shape_line_record{0, 1, {0, 255, 0, 255}};
    bar_record r = record({{-20, -20, 20, 20, {0, 0, 255, 255}}});
    r.offset_x = 60;
    r.offset_y = 0;
    ASSERT_TRUE(bar.set_data(nullptr, {r}));
    s.draw(tile(2));
    const scene_test::image img = win().read();
    save(img);
    EXPECT_TRUE(img.near(80, 60 + 10, kBlue, 2)) << "the inside keeps the bar's colour";
    int white = 0;
    for (int y = 35; y <= 85; ++y)
        white += img.near(80 - 20, y, rgba{255, 255, 255, 255}, 60) || img.near(80 - 21, y, rgba{255, 255, 255, 255}, 60);
    EXPECT_GE(white, 30) << "the left outline";
    // A smoothed line of width 1 spreads over two rows.
    const auto green_near = [](const scene_test::image &i, int x, int y) {
        return i.at(x, y - 1).g > 100 || i.at(x, y).g > 100 || i.at(x, y + 1).g > 100;
    };
    EXPECT_TRUE(green_near(img, 80 + 50, 60)) << "the leader to the offset point";
    EXPECT_FALSE(green_near(img, 80 + 65, 60)) << "it ends at the offset";

    // Style 5: no leader.
    s.line.style = line_none;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    s.draw(tile(2));
    EXPECT_FALSE(green_near(win().read(), 80 + 50, 60));
}

TEST_F(Bars, LabelsAtTheirOffsetsAndShrunkAway)
{
    scene_test::use_packaged_fonts();
    resources.build_fonts(96, 0);
    gls_bar_text text;
    ASSERT_TRUE(text.create());
    auto &s = *static_cast<gls_bar_text_impl *>(text.impl());
    glsBar::bar_dataT<glsBar::text_item> r;
    r.absolute = true;
    r.full_size_scale = 1000;
    // Right of and above the anchor (no view: no layout, the offsets stand as given).
    glsBar::text_item l = label(10, -30, 0, 0);
    l.text = L"MMMM";
    l.font = 4;
    l.color = {255, 0, 0, 255};
    r.items = {l, label(0, 0, 0, 0)};
    r.items[1].text.clear();
    ASSERT_TRUE(text.set_data(nullptr, {r}));

    s.draw(tile(0));
    scene_test::image img = win().read();
    save(img, "_full");
    int right_above = 0, elsewhere = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            if (img.at(x, y).r > 128 && img.at(x, y).g < 64)
                (x >= 88 && y >= 60 ? right_above : elsewhere)++;
    EXPECT_GT(right_above, 50) << "the label right of and above the anchor";
    EXPECT_EQ(elsewhere, 0);

    // 20 km away, G = 0.05: c = round(18 x 0.05) = 1, below half of type 0's 10 pixels: not drawn.
    camera.eye = point_3<double>{earth_radius + 20000, 0, 0};
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    {
        tile_overlay_context &c = tile(0);
        scene_test::gl_recorder recorder;
        s.draw(c);
        EXPECT_TRUE(recorder.calls.empty()) << "no label left: nothing drawn";
    }
}

// --- labels laid out and drawn with a view's fonts ---

namespace
{
using text_record = glsBar::bar_dataT<glsBar::text_item>;

class BarTextView : public scene_test::shape_view_fixture
{
protected:
    void SetUp() override
    {
        shape_view_fixture::SetUp();
        begin_bar_frame(camera);
    }
    tile_overlay_context &tile(int phase = 0) { return m_tiles.make(view->resources, camera, phase); }
    glfont_impl *font(font_type type) const { return view->resources.fonts[type].horizontal.sets[0].get(); }
    // The font's bounds turned to y downwards: the text stands on its reference point.
    rect2i cell(font_type type, const std::wstring &text) const
    {
        const rect2i up = font(type)->get_bounds(text.c_str(), text.size());
        return rect2i{up.left, -up.bottom, up.right, -up.top};
    }
    scene_test::image frame(gls_bar_text &text)
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        static_cast<gls_bar_text_impl *>(text.impl())->draw(tile());
        return scene_test::read_framebuffer(160, 120);
    }
    static text_record text_record_of(std::vector<glsBar::text_item> items)
    {
        text_record r;
        r.absolute = true;
        r.full_size_scale = 1000;
        r.items = std::move(items);
        return r;
    }

    camera_state camera;

private:
    bar_tiles m_tiles;
};

// The box of the pixels whose red is above 128 and green below 64 (a red label), in window rows from
// the top.
struct ink_box
{
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1, count = 0;
};
ink_box red_ink(const scene_test::image &img, int x_from = 0, int x_to = 160)
{
    ink_box b;
    for (int y = 0; y < img.height; ++y)
        for (int x = x_from; x < x_to; ++x)
        {
            const rgba c = img.at(x, y);
            if (c.r > 128 && c.g < 64)
            {
                const int row = img.height - 1 - y;
                b.x0 = std::min(b.x0, x);
                b.x1 = std::max(b.x1, x);
                b.y0 = std::min(b.y0, row);
                b.y1 = std::max(b.y1, row);
                ++b.count;
            }
        }
    return b;
}
} // namespace

TEST_F(BarTextView, LabelsOfOneRecordAvoidEachOtherWithTheViewsFonts)
{
    gls_bar_text text;
    ASSERT_TRUE(text.create());
    const std::wstring word = L"Tide";
    glsBar::text_item l = label(0, 0, 1, 0);
    l.text = word;
    l.font = 4;
    text_record a = text_record_of({l, l});
    text_record b = text_record_of({l});
    b.position = {0.001, 0.001};
    ASSERT_TRUE(text.set_data(as_view(), {a, b}));
    const auto &s = *static_cast<gls_bar_text_impl *>(text.impl());
    ASSERT_EQ(s.records.size(), 2u);
    // Centred above the point: the text's widened cell ends at the point.
    const rect2i m = cell(4, word);
    ASSERT_LT(m.top, m.bottom);
    const int32_t x = -((m.left - 2 + m.right + 2) / 2), y = -(m.bottom + 2);
    EXPECT_EQ(s.records[0].items[0].x, x);
    EXPECT_EQ(s.records[0].items[0].y, y);
    // The second one moves up by its own height: into the gap above, the nearest free place.
    const int32_t h = m.bottom - m.top + 4;
    EXPECT_EQ(s.records[0].items[1].x, x);
    EXPECT_EQ(s.records[0].items[1].y, y - h);
    // The other record's label does not see them.
    EXPECT_EQ(s.records[1].items[0].y, y);
}

TEST_F(BarTextView, LabelsDrawWhereTheyWereLaidOutAndStepDownWhenFar)
{
    gls_bar_text text;
    ASSERT_TRUE(text.create());
    const std::wstring word = L"MMMM";
    glsBar::text_item l = label(0, 0, 1, 0);
    l.text = word;
    l.font = 4;
    l.color = {255, 0, 0, 255};
    ASSERT_TRUE(text.set_data(as_view(), {text_record_of({l, l})}));
    scene_test::image img = frame(text);
    scene_test::save_test_image(img, "_stacked");
    // The anchor is at window (80, 60), rows counted from the top. Both labels lie within 2 pixels
    // around x = 80 and above row 60, the second over the first without touching it.
    const rect2i m = cell(4, word);
    const int h = m.bottom - m.top + 4;
    const ink_box low = red_ink(img);
    ASSERT_GT(low.count, 0);
    EXPECT_NEAR((low.x0 + low.x1) / 2.0, 80, 2);
    EXPECT_LE(low.y1, 60) << "above the anchor";
    EXPECT_GE(low.y1, 60 - 2 - h / 2) << "close above it";
    int rows_with_ink = 0;
    for (int row = low.y0; row <= low.y1; ++row)
    {
        bool any = false;
        for (int x = 0; x < 160; ++x)
        {
            const rgba c = img.at(x, img.height - 1 - row);
            any = any || (c.r > 128 && c.g < 64);
        }
        rows_with_ink += any;
    }
    EXPECT_LT(rows_with_ink, low.y1 - low.y0 + 1) << "a free band between the two labels";
    EXPECT_GE(low.y1 - low.y0, h) << "two labels stacked";

    // One label of type 8 at G = 0.5 draws as type 4 at full size does.
    l.font = 4;
    ASSERT_TRUE(text.set_data(as_view(), {text_record_of({l})}));
    const ink_box type4 = red_ink(frame(text));
    l.font = 8;
    ASSERT_TRUE(text.set_data(as_view(), {text_record_of({l})}));
    const ink_box type8 = red_ink(frame(text));
    camera.eye = point_3<double>{earth_radius + 2000, 0, 0};
    img = frame(text);
    scene_test::save_test_image(img, "_half");
    const ink_box shrunk = red_ink(img);
    ASSERT_GT(shrunk.count, 0);
    EXPECT_GT(type8.x1 - type8.x0, type4.x1 - type4.x0 + 10) << "type 8 is larger";
    EXPECT_EQ(shrunk.x1 - shrunk.x0, type4.x1 - type4.x0);
    EXPECT_EQ(shrunk.y1 - shrunk.y0, type4.y1 - type4.y0);
    EXPECT_EQ(shrunk.count, type4.count);
}

} // namespace bars_tests
