// The shapefile and laser point objects on a view and in the object tree: picking on a view that
// projects degrees to pixels, highlights, and the tree items with the legend glyphs drawn into a
// picture written as PNG.
#include "png_canvas.h"
#include "recording_view3d.h"
#include "shapefile_writer.h"

#include "http_test_util.h"

#include <orva/ui/pointdata/lp_data.h>
#include <orva/ui/shapefile/shapefile.h>

#include <gtest/gtest.h>

#include <cmath>

namespace shapefile_tree_tests
{
using namespace ORVA;
using namespace ORVA::SHP;
using shp_test::record;
using shp_test::xyz;

// Widens the path one byte at a time, so the text must be plain ASCII; a multi-byte character
// would come out as several wrong ones.
pathname tree_wide(const std::string &text)
{
    return pathname(std::wstring(text.begin(), text.end()).c_str());
}

// Ten pixels per degree, east to the right and north up, around (0, 0) at pixel (500, 500).
class projecting_view : public ui_test::recording_view3d
{
public:
    // The incoming position is in radians and is turned back into degrees before scaling. Window y
    // grows downward, hence the minus sign for latitude: 20 north, 20 east lands on pixel (700,
    // 300). Every point counts as being in front, and the caller may pass null for that flag.
    bool project_point(const latlon &point, point2i *out, int, bool *front) override
    {
        out->x = 500 + static_cast<int>(std::lround(point.longitude * 180 / M_PI * 10));
        out->y = 500 - static_cast<int>(std::lround(point.latitude * 180 / M_PI * 10));
        if (front != nullptr)
            *front = true;
        return true;
    }
};

// Takes degrees and fills in both forms of the cursor, radians and pixels. The pixel formula has
// to stay the same as in projecting_view, otherwise the two would name different places.
gls_hittest_info pick_at(double lat_deg, double lon_deg, double tolerance_deg = 0.5)
{
    gls_hittest_info info{};
    info.position = latlon(lat_deg * M_PI / 180, lon_deg * M_PI / 180);
    info.window_point = point2i{500 + static_cast<int>(std::lround(lon_deg * 10)),
                                500 - static_cast<int>(std::lround(lat_deg * 10))};
    // At ten pixels per degree the default of 0.5 degrees equals 5 pixels.
    info.tolerance = tolerance_deg * M_PI / 180;
    info.pane = 0;
    return info;
}

class ShapefileTree : public ::testing::Test
{
protected:
    std::string at(const std::string &name) const { return folder.path() + "/" + name; }
    // Writes the .shp and .shx under one base name and loads them. EXPECT is used because ASSERT
    // cannot return from a function that yields a value. The geographic system makes x a longitude
    // and y a latitude, both in degrees.
    intrusive_ptr<Shape> load_set(const std::string &base, const std::vector<record> &records, int32_t type)
    {
        const shp_test::file_set set = shp_test::build(records, type);
        shp_test::write(at(base + ".shp"), set.shp);
        shp_test::write(at(base + ".shx"), set.shx);
        intrusive_ptr<Shape> shape(new Shape);
        EXPECT_TRUE(shape->load(tree_wide(at(base + ".shp")), nullptr));
        shape->set_cs(CoordinateSystem(CoordinateSystemGeogGrs, 0));
        return shape;
    }
    http_test::temp_dir folder;
};

TEST_F(ShapefileTree, PickingPointsLinesAndPolygons)
{
    // Each ring repeats its first point to close, so the outer one takes five points and the hole
    // starts at index 5 of the joined list. Both rings run in the same direction, so the hole
    // cannot be recognised by opposite winding.
    const std::vector<xyz> outer{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    const std::vector<xyz> hole{{4, 4, 0}, {6, 4, 0}, {6, 6, 0}, {4, 6, 0}, {4, 4, 0}};
    std::vector<xyz> rings(outer);
    rings.insert(rings.end(), hole.begin(), hole.end());
    intrusive_ptr<Shape> shape =
        load_set("pick",
                 {record{1, {}, {{20, 20, 0}}}, record{3, {0}, {{30, 0, 0}, {40, 0, 0}}},
                  record{5, {0, 5}, rings}, record{13, {0}, {{50, 0, 0}, {60, 0, 5}}}},
                 1);
    const intrusive_ptr<view3d> view(new projecting_view);
    shape->create_shape(view);
    struct pick_case
    {
        const char *name;
        double lat, lon;
        long want;
    };
    // The wanted value is the record's index in the list above, or -1 for no hit. The edge case
    // lies 4 pixels off on both axes, at (696, 296) against (700, 300), and hits although the
    // straight distance is about 5.7; 5 pixels off on one axis misses. The hole is probed 1 degree
    // from its nearest edge, beyond the tolerance. The last probe lies exactly on the 3-D line in
    // plan and still finds nothing.
    const pick_case cases[] = {
        {"point centre", 20, 20, 0},
        {"point edge (4 pixels)", 20.4, 19.6, 0},
        {"beside the point", 20.5, 20, -1},
        {"on the line", 0.2, 35, 1},
        {"off the line", 1, 35, -1},
        {"inside the polygon", 2, 2, 2},
        {"inside the hole", 5, 5, -1},
        {"outside everything", -5, -5, -1},
        {"3-D lines are never picked", 0, 55, -1},
    };
    for (const pick_case &c : cases)
        EXPECT_EQ(shape->hittest(view, pick_at(c.lat, c.lon)), c.want) << c.name;

    // A hollow fill picks along the rings only.
    shape->set_fill_style(shape_fill_style{0, 0, {0, 0, 0, 0}});
    // Builds the shapes again so that they take up the new fill style.
    shape->create_shape(view);
    EXPECT_EQ(shape->hittest(view, pick_at(2, 2)), -1);
    EXPECT_EQ(shape->hittest(view, pick_at(0.1, 5)), 2);
    // Latitude 4.1 is 0.1 degrees from the hole's southern edge, so the inner ring can be picked
    // too and yields the same record.
    EXPECT_EQ(shape->hittest(view, pick_at(4.1, 5)), 2);
    // Hiding takes effect on picking at once, without another create_shape; the same probe hit
    // record 0 before.
    shape->set_visible(false);
    EXPECT_EQ(shape->hittest(view, pick_at(20, 20)), -1);

    // The view is asked to look at the drawn range, in the active pane.
    auto &recorder = static_cast<projecting_view &>(*view);
    // Drops the calls made so far, so that the count below covers lookat alone. The shape is still
    // hidden here, and the view is expected to be asked all the same.
    recorder.clear_calls();
    EXPECT_FALSE(shape->lookat(view, true)); // the recording view answers false
    // Has to stop the test on failure, because front() below needs a recorded entry.
    ASSERT_EQ(recorder.count("look_at_range"), 1u);
    EXPECT_NE(recorder.texts({"look_at_range"}).front().find("-2)"), std::string::npos)
        << recorder.texts({"look_at_range"}).front();
}

TEST_F(ShapefileTree, HighlightingTwiceKeepsOneSet)
{
    // Record 0 has two parts, starting at points 0 and 2, which gives the two highlights expected
    // below.
    intrusive_ptr<Shape> shape =
        load_set("hl",
                 {record{3, {0, 2}, {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}}}, record{1, {}, {{5, 5, 0}}},
                  record{13, {0}, {{0, 0, 1}, {1, 1, 1}}}},
                 3);
    const intrusive_ptr<view3d> view(new projecting_view);
    shape->create_shape(view);
    const color_4<unsigned char> yellow{255, 255, 0, 255};
    EXPECT_TRUE(shape->highlight(view, 0, true, yellow, 2));
    // The repeated call must replace the first set; adding to it would make the count 4.
    EXPECT_TRUE(shape->highlight(view, 0, true, yellow, 2));
    EXPECT_EQ(shape->highlight_count(0), 2u); // one per drawn part
    EXPECT_TRUE(shape->highlight(view, 1, true, yellow, 2));
    EXPECT_EQ(shape->highlight_count(1), 1u);
    // A 3-D line is a valid index, so the call succeeds, yet nothing is highlighted for it. Index
    // 3 is past the last record and fails instead.
    EXPECT_TRUE(shape->highlight(view, 2, true, yellow, 2));
    EXPECT_FALSE(shape->is_highlighted(2));
    EXPECT_FALSE(shape->highlight(view, 3, true, yellow, 2));
    // Switching one record off leaves the highlight of record 1 in place, until clear_highlight
    // removes the rest.
    EXPECT_TRUE(shape->highlight(view, 0, false, yellow, 2));
    EXPECT_FALSE(shape->is_highlighted(0));
    EXPECT_TRUE(shape->is_highlighted(1));
    shape->clear_highlight();
    EXPECT_FALSE(shape->is_highlighted(1));
}

TEST_F(ShapefileTree, TreeItemsOfTheFileAndItsLegend)
{
    // No .shx is written this time, so the load has to manage without the index file.
    const shp_test::file_set set =
        shp_test::build({record{3, {0}, {{0, 0, 0}, {1, 1, 0}}}, record{3, {0}, {{1, 1, 0}, {2, 2, 0}}}}, 3);
    shp_test::write(at("roads.shp"), set.shp);
    shp_test::write(at("roads.dbf"), shp_test::dbf({{"KIND", 'C', 8}}, {{"main"}, {"side"}}));
    // The attribute file names KIND as the deciding column and gives each of its two values a line
    // colour; these become the two legend rows under the file's item.
    shp_test::write(at("roads.atr"),
                    "[DefaultAttributes]\r\nparticularAttributeName=KIND\r\n[KIND]\r\ncount=2\r\n"
                    "value0=main\r\nlineColor0=220,40,40,255\r\nvalue1=side\r\nlineColor1=40,80,220,255\r\n");
    intrusive_ptr<Shape> shape(new Shape);
    ASSERT_TRUE(shape->load(tree_wide(at("roads.shp")), nullptr));
    shape->init_legend();
    shp_test::write(at("cloud.txt"), "35 135 10\n");
    shp_test::write(at("cloud.def"),
                    "[Settings]\r\ncsType=0\r\nzone=0\r\nindices0=0\r\nindices1=1\r\nindices2=2\r\n"
                    "indices3=-1\r\nindices4=-1\r\nindices5=-1\r\n");
    intrusive_ptr<LPData> cloud(new LPData);
    LPData::CLoadState state;
    ASSERT_TRUE(cloud->load(tree_wide(at("cloud.txt")), state, nullptr));

    platform::ui::window_table table;
    CWnd parent;
    parent.CreateEx(0, platform::ui::STATIC_CLASS, L"", platform::WS_POPUP | platform::WS_VISIBLE,
                    platform::RECT{0, 0, 240, 120}, nullptr, 0);
    IconIndices indices;
    for (int i = 0; i < IconIndices::count; ++i)
        indices.entries[i] = 100 + i;
    CORVAShapeItemTreeCtrl tree{&tree, &indices};
    tree.Create(platform::WS_CHILD | platform::WS_VISIBLE | platform::TVS_CHECKBOXES,
                platform::RECT{0, 0, 240, 120}, &parent, 1);
    // The indent leaves room to the left of the text for the glyph, which is looked for there at
    // the end.
    tree.SendMessage(platform::TVM_SETINDENT, 24);
    shape->set_tree_ctrl(tree);

    const CORVATreeItem root(platform::TVI_ROOT, &tree);
    const CORVATreeItem item = shape->refresh_tree(root);
    const CORVATreeItem cloud_item = cloud->refresh_tree(root);
    ASSERT_TRUE(item.IsItem());
    ASSERT_TRUE(cloud_item.IsItem());
    EXPECT_EQ(tree.GetItemText(item), CStringW(L"roads"));
    EXPECT_EQ(tree.GetItemText(cloud_item), CStringW(L"cloud"));
    EXPECT_EQ(tree.ShapeItem(item), shape.get());
    EXPECT_EQ(tree.ShapeItem(cloud_item), cloud.get());
    // Collects the rows from top to bottom: the file, its two legend values, then the cloud. The
    // size check protects the fixed indices used from here on.
    std::vector<HTREEITEM> rows{item};
    for (HTREEITEM child = tree.GetChildItem(item); child != nullptr; child = tree.GetNextSiblingItem(child))
        rows.push_back(child);
    rows.push_back(cloud_item);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(tree.GetItemText(rows[1]), CStringW(L"main"));
    EXPECT_EQ(tree.ShapeItem(rows[2]), shape->legend_items().back().get());
    EXPECT_NE(tree.GetItemState(item, platform::TVIS_EXPANDED) & platform::TVIS_EXPANDED, 0u);

    // Drawn as the tree view draws: the shapefile and its values as line glyphs, the point cloud
    // with its icon.
    ui_test::png_canvas canvas(240, 120);
    ASSERT_TRUE(canvas.ok());
    platform::ui::CFont font;
    ASSERT_TRUE(canvas.select_ui_font(font));
    std::vector<LRESULT> answers;
    for (HTREEITEM row : rows)
    {
        // Plays the part of the control by sending the custom draw stages in their usual order;
        // the post-paint stage follows only when the item's answer asked for it.
        platform::ui::NMTVCUSTOMDRAW d{};
        d.nmcd.hdr.code = platform::NM_CUSTOMDRAW;
        d.nmcd.hdc = canvas.dc.GetSafeHdc();
        d.nmcd.dwItemSpec = reinterpret_cast<uintptr_t>(row);
        LRESULT result = 0;
        d.nmcd.dwDrawStage = platform::CDDS_PREPAINT;
        tree.OnNMCustomDraw(&d.nmcd.hdr, &result);
        d.nmcd.dwDrawStage = platform::CDDS_ITEMPREPAINT;
        tree.OnNMCustomDraw(&d.nmcd.hdr, &result);
        // Stored before the post-paint call, which gets the same variable and may overwrite it.
        answers.push_back(result);
        if (result == platform::CDRF_NOTIFYPOSTPAINT)
        {
            d.nmcd.dwDrawStage = platform::CDDS_ITEMPOSTPAINT;
            tree.OnNMCustomDraw(&d.nmcd.hdr, &result);
        }
        // TVM_GETITEMRECT expects the item handle in the first bytes of the rectangle it will
        // fill, and the 1 asks for the bounds of the text only.
        RECT r{};
        *reinterpret_cast<HTREEITEM *>(&r) = row;
        tree.SendMessage(platform::TVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
        canvas.dc.TextOut(r.left + 2, r.top + 2, tree.GetItemText(row).GetString());
    }
    canvas.write();
    EXPECT_EQ(answers[0], platform::CDRF_NOTIFYPOSTPAINT); // a line glyph in the default colour
    EXPECT_EQ(answers[1], platform::CDRF_NOTIFYPOSTPAINT);
    EXPECT_EQ(answers[3], platform::CDRF_DODEFAULT); // the icon of entry 10
    RECT main_row{};
    *reinterpret_cast<HTREEITEM *>(&main_row) = rows[1];
    tree.SendMessage(platform::TVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&main_row));
    // Searches the 16 pixel wide strip left of the text for 0xDC2828, which is 220, 40, 40, the
    // colour given to "main" in the attribute file. One matching pixel is enough.
    EXPECT_GT(canvas.count(main_row.left - 19, main_row.top, main_row.left - 3, main_row.bottom, 0xDC2828u),
              0);

    // The child goes first, since destroying the parent would take its child windows along.
    tree.DestroyWindow();
    parent.DestroyWindow();
    CWnd::DeleteTempMap();
}
} // namespace shapefile_tree_tests
