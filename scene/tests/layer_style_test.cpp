// Layer style records, layer objects and the view's layer table, against layers made here.
#include <orva/geodata/layer.h>
#include <orva/geodata/world.h>
#include <orva/scene/layer_style.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace layer_style_tests
{
using namespace ORVA;
using detail::layer_table;
using detail::scale_range;
using detail::style_record;

namespace
{
// The value a style record holds for an open upper end; a layer entry says the same with a
// scale_max of 0.
constexpr double kNoMaximum = std::numeric_limits<double>::max();

// The rows are made before any layer object exists, because such an object takes the size of its
// style table from the layer once, when it is constructed.
intrusive_ptr<layer_impl> make_layer()
{
    intrusive_ptr<layer_impl> layer(new layer_impl, true);
    layer->resize(layer_impl::row_count);
    return layer;
}

// All six colour channels have different values, so a swapped channel or a mix-up of line and fill
// shows in the checks. The fill is opaque, which matters for blending.
layer_entry entry(uint32_t no)
{
    layer_entry e;
    e.no = no;
    e.line_style = {0, 2, {10, 20, 30, 255}};
    e.fill_style = {0, 3, {40, 50, 60, 255}};
    e.font = 3;
    e.flags = layer_entry::visible;
    return e;
}
} // namespace

TEST(ScaleRange, FadesOverTheOuterHalves)
{
    // An open range must give full strength at both extremes, including a detail of 0, where a
    // ratio of minimum to detail would divide by zero.
    const scale_range open{0, kNoMaximum};
    for (double detail : {0.0, 1.0, 1e6, 1e300, kNoMaximum})
        EXPECT_EQ(open.fade(detail, 1), 1.0) << detail;
    // With a minimum alone the fade rises from 0 at 1000 to 1 at twice that, 2000; at 1500 it is 2
    // x (1 - 2/3) = 0.667.
    const scale_range from1000{1000, kNoMaximum};
    EXPECT_NEAR(from1000.fade(1500, 1), 2 * (1 - 1000.0 / 1500), 1e-12);
    EXPECT_NEAR(from1000.fade(1500, 1), 0.667, 5e-4);
    EXPECT_EQ(from1000.fade(500, 1), 0.0);
    EXPECT_EQ(from1000.fade(2000, 1), 1.0);
    // At 2999 the lower ramp would give 2 x (1 - 1000/2999), about 1.33, and is capped at 1. At
    // 4000 the upper ramp gives 2 x (1 - 0.8) = 0.4.
    const scale_range both{1000, 5000};
    // The midpoint is 3000: below it the lower end fades, above it the upper end.
    EXPECT_EQ(both.fade(2999, 1), 1.0);
    EXPECT_NEAR(both.fade(4000, 1), 2 * (1 - 4000.0 / 5000), 1e-12);
    EXPECT_EQ(both.fade(6000, 1), 0.0);
    EXPECT_NEAR(both.fade(4000, 2), 1.0, 1e-12) << "the tilt factor widens the range";
}

TEST(StyleRecord, StatesAndAssignment)
{
    style_record r;
    // The states and materials have to exist before assign, which writes into them.
    r.create_states();
    for (const auto *s : {r.line_state.get(), r.fill_state.get()})
    {
        // The record is the only owner of each state at this point.
        EXPECT_EQ(s->get_ref_count(), 1);
        EXPECT_EQ(s->mask, 0x200Au);
        // Lines and fills are tested against the depth buffer but do not write to it.
        EXPECT_EQ(s->depth_mask, 0);
        EXPECT_EQ(s->depth_func, 3);
        EXPECT_TRUE(s->enable_bits & detail::kCapBlend);
        EXPECT_TRUE(s->enable_bits & detail::kCapDepthTest);
        EXPECT_TRUE(s->disable_bits & detail::kCapLighting);
    }
    EXPECT_TRUE(r.fill_state->disable_bits & detail::kCapCullFace);
    EXPECT_FALSE(r.line_state->disable_bits & detail::kCapCullFace);
    EXPECT_NE(r.line_material->serial, r.fill_material->serial);

    layer_entry e = entry(1);
    e.line_style.style = 5;
    e.fill_style.kind = 2;
    e.fill_style.pattern = 17;
    // A maximum of 0 stands for no maximum and must become kNoMaximum in the record; taken as it
    // is, it would hide the layer at every scale.
    e.scale_max = 0;
    e.scale_min = 250;
    // The top bit is not stored: 0x8000000B becomes 0xB in the record.
    e.flags = 0x8000000B;
    r.assign(e);
    // An opaque fill switches blending off for fills only.
    EXPECT_TRUE(r.fill_state->disable_bits & detail::kCapBlend);
    EXPECT_TRUE(r.line_state->enable_bits & detail::kCapBlend);
    EXPECT_TRUE(r.fill_state->enable_bits & detail::kCapPolygonStipple);
    EXPECT_EQ(r.fill_state->polygon_stipple, 17);
    EXPECT_EQ(r.line_state->line_stipple_pattern, 0xFFFF) << "line type 5 keeps the solid pattern";
    EXPECT_EQ(r.line_state->line_stipple_factor, 2);
    EXPECT_FLOAT_EQ(r.line_state->line_width, 2);
    EXPECT_FLOAT_EQ(r.fill_material->color[0], 40 / 255.0f);
    EXPECT_FLOAT_EQ(r.faded_line_material->color[2], 30 / 255.0f);
    EXPECT_EQ(r.scale.max_scale, kNoMaximum);
    EXPECT_EQ(r.scale.min_scale, 250);
    EXPECT_EQ(r.flags, 0xBu);
    // The record must count as equal to the entry it came from although two values were converted
    // on the way, the maximum of 0 and the flags. Otherwise an unchanged entry would look changed
    // each time.
    EXPECT_TRUE(r.same_as(e));

    e.fill_style.colour.a = 100;
    e.fill_style.kind = 0;
    e.line_style.style = 3;
    // The second assign reuses the same states, so it has to undo the first: an alpha of 100
    // brings blending back, and fill kind 0 switches the polygon stipple off explicitly.
    r.assign(e);
    EXPECT_TRUE(r.fill_state->enable_bits & detail::kCapBlend);
    EXPECT_TRUE(r.fill_state->disable_bits & detail::kCapPolygonStipple);
    EXPECT_EQ(r.line_state->line_stipple_pattern, 0xEB5A);

    // What needs new tile geometry, and what does not.
    struct change
    {
        const char *what;
        void (*apply)(layer_entry &);
        bool plain;
        bool extruded;
    };
    // Each case changes one field of the entry assigned last, which has line type 3, fill kind 0,
    // alpha 100 and flags with bits 1, 2 and 8 set. Colour, width and pattern live in the states
    // and materials, so they leave the tile geometry valid.
    const change changes[] = {
        {"line colour", [](layer_entry &x) { x.line_style.colour.r = 99; }, false, false},
        {"line width", [](layer_entry &x) { x.line_style.width = 4; }, false, false},
        {"fill pattern", [](layer_entry &x) { x.fill_style.pattern = 2; }, false, false},
        {"line type to 5", [](layer_entry &x) { x.line_style.style = 5; }, true, true},
        {"maximum 0 to 50000", [](layer_entry &x) { x.scale_max = 50000; }, true, true},
        {"minimum", [](layer_entry &x) { x.scale_min = 1; }, true, true},
        {"fill hidden", [](layer_entry &x) { x.fill_style.kind = 1; }, true, true},
        {"fill alpha 0", [](layer_entry &x) { x.fill_style.colour.a = 0; }, true, true},
        {"plain bit", [](layer_entry &x) { x.flags ^= 1; }, true, false},
        {"extruded bit", [](layer_entry &x) { x.flags ^= 2; }, false, true},
        {"frame bit", [](layer_entry &x) { x.flags ^= 8; }, false, false},
    };
    for (const change &c : changes)
    {
        // A fresh copy for each case keeps the changes from adding up.
        layer_entry changed = e;
        c.apply(changed);
        // The second argument names the variant, 1 for plain and 2 for extruded, the same values
        // as the flag bits that affect only that variant.
        EXPECT_EQ(r.needs_rebuild(changed, 1), c.plain) << c.what;
        EXPECT_EQ(r.needs_rebuild(changed, 2), c.extruded) << c.what;
        // Even a change that needs no new geometry makes the record differ, so it still has to be
        // assigned.
        EXPECT_FALSE(r.same_as(changed)) << c.what;
    }
}

TEST(LayerObject, MirrorsTheLayerAndMarksGeometryChanges)
{
    const intrusive_ptr<layer_impl> layer = make_layer();
    intrusive_ptr<gllayer_impl> object(new gllayer_impl(layer), true);
    ASSERT_EQ(object->styles().size(), layer_impl::row_count);
    // Row 7 has not been defined yet; these are the defaults of a record, with its states already
    // made.
    const style_record &fresh = object->styles()[7];
    EXPECT_EQ(fresh.scale.max_scale, kNoMaximum);
    EXPECT_EQ(fresh.font_size, 2);
    EXPECT_EQ(fresh.flags, 1u);
    EXPECT_EQ(fresh.line_width, 1);
    ASSERT_NE(fresh.line_state, nullptr);
    EXPECT_EQ(object->plain_revision(), 0);

    // A first definition makes the fill visible: a change of both variants.
    std::vector<layer_entry> rows = {entry(7)};
    // The object observes the layer, so its records and revisions are up to date as soon as
    // set_layer_data returns.
    ASSERT_TRUE(layer->set_layer_data(rows));
    EXPECT_EQ(object->plain_revision(), 1);
    EXPECT_EQ(object->extruded_revision(), 1);
    // Reading the mark clears it, so the second call gives false. The revisions are not affected
    // by reading.
    EXPECT_TRUE(object->take_changed());
    EXPECT_FALSE(object->take_changed());

    // A colour change updates the record and marks nothing.
    rows[0].line_style.colour.g = 77;
    ASSERT_TRUE(layer->set_layer_data(rows));
    EXPECT_EQ(object->styles()[7].line_color.g, 77);
    EXPECT_FLOAT_EQ(object->styles()[7].line_material->color[1], 77 / 255.0f);
    EXPECT_EQ(object->plain_revision(), 1);
    EXPECT_FALSE(object->take_changed());

    // Line type 5 marks a plain change; two changed entries bump each revision once.
    rows[0].line_style.style = 5;
    // Going from line type 0 to 5 needs new geometry in both variants, so both revisions move.
    ASSERT_TRUE(layer->set_layer_data(rows));
    EXPECT_EQ(object->plain_revision(), 2);
    EXPECT_EQ(object->extruded_revision(), 2);
    EXPECT_TRUE(object->take_changed());
    std::vector<layer_entry> two = {entry(8), entry(9)};
    two[0].scale_max = 100;
    two[1].scale_max = 200;
    ASSERT_TRUE(layer->set_layer_data(two));
    EXPECT_EQ(object->plain_revision(), 3);
    EXPECT_EQ(object->extruded_revision(), 3);
    EXPECT_TRUE(object->take_changed());
    EXPECT_EQ(object->styles()[9].scale.max_scale, 200);
}

TEST(LayerObject, IgnoresEntriesOutsideTheTable)
{
    // The table has the layer's size when the object is made; rows the layer grows later, and
    // row 0, name no record.
    intrusive_ptr<layer_impl> layer(new layer_impl, true);
    layer->resize(5);
    intrusive_ptr<gllayer_impl> object(new gllayer_impl(layer), true);
    ASSERT_EQ(object->styles().size(), 5u);
    // The layer now has rows 5 to 7, but the object's table keeps its five records, 0 to 4;
    // entries beyond it must be skipped and not written past the end.
    layer->resize(8);
    std::vector<layer_entry> rows = {entry(4), entry(5), entry(6)};
    ASSERT_TRUE(layer->set_layer_data(rows));
    EXPECT_EQ(object->styles().size(), 5u);
    EXPECT_EQ(object->styles()[4].line_color.b, 30);
    EXPECT_EQ(object->styles()[0].line_color.b, 0);
    EXPECT_EQ(object->plain_revision(), 1) << "row 4 alone";
    // An entry without a record must not move a revision either, even with a change that would
    // otherwise need new geometry.
    rows = {entry(5)};
    rows[0].line_style.style = 5;
    ASSERT_TRUE(layer->set_layer_data(rows));
    EXPECT_EQ(object->plain_revision(), 1);
    // The mark left by row 4 has not been read yet: the first call takes it and the second must
    // find nothing.
    EXPECT_FALSE(object->take_changed() && object->take_changed());
}

TEST(LayerObject, ASecondObjectFindsTheObserverTaken)
{
    const intrusive_ptr<layer_impl> layer = make_layer();
    intrusive_ptr<gllayer_impl> first(new gllayer_impl(layer), true);
    {
        // A layer has room for one observer. The second object is made while the first holds that
        // place, and must not push it out.
        intrusive_ptr<gllayer_impl> second(new gllayer_impl(layer), true);
        std::vector<layer_entry> rows = {entry(3)};
        rows[0].line_style.style = 5;
        ASSERT_TRUE(layer->set_layer_data(rows));
        EXPECT_EQ(first->plain_revision(), 1);
        EXPECT_EQ(second->plain_revision(), 0) << "the second object is no observer";
    }
    // Destroying the second object leaves the first observing.
    std::vector<layer_entry> rows = {entry(3)};
    // Row 3 goes back from line type 5 to 0, a geometry change, so the first object's revision
    // shows whether it still gets the news.
    ASSERT_TRUE(layer->set_layer_data(rows));
    EXPECT_EQ(first->plain_revision(), 2);
    // The only look at the observer here is to detach it, which removes it from the layer; it is
    // attached again so that the first object is destroyed in its normal state.
    EXPECT_EQ(layer->detach(), first.get());
    layer->attach(first.get());
}

namespace
{
// A data folder with one vector dataset of two categories and a layer list of three layers, of
// which two draw a category.
class LayerTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name and the process number keep tests that run at the same time in separate
        // folders.
        dir = std::filesystem::temp_directory_path() /
              (std::string("orva_layer_table_") + info->name() + "_" + std::to_string(::getpid()));
        // Process numbers come round again, so a folder left by an earlier run is removed first.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "data");
        write("main.def", "[metadataList]\na\nb\n"
                          "[a]\ndataType = vector\ncategory = roads\nlevel = 0\nlocation = " +
                              (dir / "data").string() +
                              "/\n"
                              "[b]\ndataType = vector\ncategory = rivers\nlevel = 0\nlocation = " +
                              (dir / "data").string() + "/\n");
        for (const char *name : {"A", "B", "C"})
            write(std::string(name) + ".txt", "1,0,1,0,1,1,0,0,1,0,0,row\n");
        // Roads are drawn by A, index 0, and rivers by C, index 2. B, index 1, belongs to no
        // category and is the layer without an object in the test below.
        write("layers.ini", "[layers]\nA=A.txt\nB=B.txt\nC=C.txt\n[datasetLayers]\nvector.roads=A\nvector.rivers=C\n");
        ASSERT_TRUE(earth.initialize());
        datasets = earth.load_dataset(pathname((dir / "main.def").wstring().c_str()), nullptr);
        ASSERT_TRUE(datasets);
        manager = intrusive_ptr<layer_manager_impl>(
            new layer_manager_impl(pathname(((dir / "local").wstring() + L"/").c_str())), true);
        ASSERT_TRUE(manager->load(datasets, pathname((dir / "layers.ini").wstring().c_str())));
        ASSERT_EQ(manager->layer_size(), 3u);
    }
    // Runs after a failed assertion as well, so the folder does not stay behind.
    void TearDown() override { std::filesystem::remove_all(dir); }

    void write(const std::string &name, const std::string &text)
    {
        std::ofstream out(dir / name, std::ios::binary);
        out << text;
    }

    std::filesystem::path dir;
    // Members are destroyed in reverse order, so the manager and the datasets are released before
    // the world that loaded them.
    world earth;
    intrusive_ptr<dataset_manager_interface> datasets;
    intrusive_ptr<layer_manager_impl> manager;
};
} // namespace

TEST_F(LayerTable, KeepsOneObjectPerDrawnLayerAndPollsTheirMarks)
{
    layer_table table;
    ASSERT_TRUE(table.set_manager(manager));
    ASSERT_EQ(table.layers().size(), 2u);
    // Keys in order of the data type, then the category.
    auto it = table.layers().begin();
    // Roads come first although rivers would in the alphabet, so the categories are not ordered by
    // name.
    const layer_manager_impl::data_key first = it->first;
    const layer_manager_impl::data_key second = std::next(it)->first;
    EXPECT_TRUE(first < second);
    EXPECT_EQ(it->second->layer(), manager->get_layer(0));
    EXPECT_EQ(std::next(it)->second->layer(), manager->get_layer(2));
    // The layer that draws nothing has no object and no observer left behind.
    EXPECT_EQ(manager->get_layer(1)->detach(), nullptr);
    // Making the objects does not count as a change; a mark comes only from a later edit of a
    // layer.
    EXPECT_FALSE(table.poll_changed());

    std::vector<layer_entry> rows = {entry(1)};
    rows[0].line_style.style = 5;
    ASSERT_TRUE(manager->set_layer_data(2, rows));
    EXPECT_TRUE(table.poll_changed());
    EXPECT_FALSE(table.poll_changed());

    // The same manager again: the new objects take over observing their layers.
    gllayer_impl *old = std::next(table.layers().begin())->second.get();
    ASSERT_TRUE(table.set_manager(manager));
    gllayer_impl *now = std::next(table.layers().begin())->second.get();
    EXPECT_NE(old, now);
    // Going back from 5 to 0 needs new geometry again. As a layer takes one observer, the poll is
    // true only if the old object gave up its place to the new one.
    rows[0].line_style.style = 0;
    ASSERT_TRUE(manager->set_layer_data(2, rows));
    EXPECT_TRUE(table.poll_changed());

    // Clearing drops the manager together with the objects, and each object detaches from its
    // layer as it goes.
    table.clear();
    EXPECT_TRUE(table.layers().empty());
    EXPECT_EQ(table.manager(), nullptr);
    EXPECT_EQ(manager->get_layer(0)->detach(), nullptr) << "released objects stop observing";
}

} // namespace layer_style_tests
