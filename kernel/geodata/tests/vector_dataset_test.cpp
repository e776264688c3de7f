// The vector dataset over level-0 tiles served by the "test:" source: object creation across
// tiles, serials, the checks, the changed handler, single objects, enumeration and drawable
// categories.
#include "tile_fixtures.h"
#include "vector_tile_writer.h"

#include <orva/geodata/vector_dataset.h>
#include <orva/geodata/world.h>
#include <orva/geometry/lines.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace vector_test
{
namespace
{
using tile_test::blob_store;
using tile_test::cp932;

constexpr double degree = latlon_pi / 180;

latlon at(double lat_deg, double lon_deg)
{
    return latlon(lat_deg * degree, lon_deg * degree);
}

struct recording_changes : vector_dataset_changed_handler
{
    void objects_created(const std::vector<intrusive_ptr<vector_data>> &tiles, const vobj_id &id) override
    {
        calls.push_back({});
        for (const auto &t : tiles)
            calls.back().push_back(t->id());
        last = id;
        if (fail)
            throw std::runtime_error("the view is gone");
    }
    std::vector<std::vector<datum_id>> calls;
    vobj_id last;
    bool fail = false;
};

class VectorDataset : public ::testing::Test
{
protected:
    void SetUp() override
    {
        blob_store::get().reset();
        // Every tile of level 0 (10 by 5) holds its header only.
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 5; ++y)
                blob_store::get().put(L"test:v/" + std::to_wstring(x) + L"_" + std::to_wstring(y), file_header());
        blob_store::get().put(L"test:w/main.def",
                              cp932(L"[metadataList]\nv\n[v]\ndataType = vector\nlevel = 0\nbounds = whole\n"
                                    L"location = test:v\n"));
        ASSERT_TRUE(earth.initialize());
        manager = earth.load_dataset(L"test:w/main.def", nullptr);
        ASSERT_TRUE(manager);
        dataset = manager->vector_dataset();
        ASSERT_TRUE(dataset);
        info.layer = 7;
    }

    intrusive_ptr<vector_data> tile(uint32_t x, uint32_t y) { return dataset->get_datum(0, datum_id(0, x, y)); }
    std::vector<const vobj_header *> records(uint32_t x, uint32_t y)
    {
        std::vector<const vobj_header *> out;
        const intrusive_ptr<vector_data> t = tile(x, y);
        const vector_data &c = *t;
        for (const vobj_header *r = c.begin(); r < c.end(); r = r->next())
            out.push_back(r);
        return out;
    }

    tile_test::scratch folder;
    world earth;
    intrusive_ptr<dataset_manager_interface> manager;
    intrusive_ptr<vector_dataset_interface> dataset;
    element_info info;
    vector_object_key key;
};

TEST_F(VectorDataset, PolylinesOverOneAndSeveralTiles)
{
    // Tile (5, 1) covers latitudes 18 to 54 and longitudes 0 to 36.
    const latlon_line_t inside{at(30, 10), at(40, 20)};
    ASSERT_EQ(dataset->create_polyline(inside, 0, info, key), orvaerr_success);
    EXPECT_EQ(key.category, 0);
    EXPECT_EQ(key.level, 0);
    EXPECT_EQ(key.x, 5u);
    EXPECT_EQ(key.y, 1u);
    EXPECT_EQ(key.serial, 1u);
    auto in_tile = records(5, 1);
    ASSERT_EQ(in_tile.size(), 1u);
    EXPECT_EQ(in_tile[0]->flags(), 0u);
    EXPECT_EQ(in_tile[0]->data_offset(), 112u);
    EXPECT_EQ(in_tile[0]->type(), vobj_polyline);
    EXPECT_EQ(in_tile[0]->sequence(), 1u);
    EXPECT_TRUE(tile(5, 1)->is_modified());

    // Along latitude 30 from longitude 10 to 100: 26, 36 and 28 degrees in tiles 5, 6 and 7.
    const latlon_line_t across{at(30, 10), at(30, 100)};
    ASSERT_EQ(dataset->create_polyline(across, 0, info, key), orvaerr_success);
    EXPECT_EQ(key.x, 6u);
    EXPECT_EQ(key.serial, 1u);
    const vobj_id id{6, 1, 7, 1};
    const auto west = records(5, 1), main = records(6, 1), east = records(7, 1);
    ASSERT_EQ(west.size(), 2u);
    ASSERT_EQ(main.size(), 1u);
    ASSERT_EQ(east.size(), 1u);
    for (const vobj_header *r : {west[1], east[0]})
    {
        EXPECT_EQ(r->flags(), 2u);
        EXPECT_EQ(r->data_offset(), 112u);
        EXPECT_EQ(r->id(), id);
        EXPECT_EQ(r->sequence(), 2u);
    }
    const vobj_header *m = main[0];
    EXPECT_EQ(m->flags(), 1u);
    EXPECT_EQ(m->id(), id);
    EXPECT_EQ(m->tile_count(), 3u);
    EXPECT_EQ(m->tile(0).x, 5u);
    EXPECT_EQ(m->tile(2).x, 7u);
    EXPECT_EQ(m->data_offset(), 152u + 24);
    EXPECT_NEAR(m->bounds().west, 36 * degree, 1e-12);
    EXPECT_NEAR(m->bounds().east, 72 * degree, 1e-12);
    EXPECT_NEAR(m->whole_bounds().east, 100 * degree, 1e-12);
    EXPECT_EQ(get_at<uint32_t>(m->bytes() + m->whole_offset(), 0), 2u) << "the whole line";

    // Serials count per main tile and layer.
    const latlon_line_t again{at(31, 40), at(32, 41)};
    ASSERT_EQ(dataset->create_polyline(again, 0, info, key), orvaerr_success);
    EXPECT_EQ(key.serial, 2u);
    info.layer = 8;
    ASSERT_EQ(dataset->create_polyline(again, 0, info, key), orvaerr_success);
    EXPECT_EQ(key.serial, 1u);
    EXPECT_EQ(static_cast<vector_dataset_impl &>(*dataset).creation_count(), 4u);
}

TEST_F(VectorDataset, CreationChecksAndResults)
{
    const latlon_line_t line{at(30, 10), at(40, 20)};
    element_info bad = info;
    bad.category = 3;
    EXPECT_EQ(dataset->create_polyline(line, 0, bad, key), orvaerr_no_category);
    bad = info;
    bad.level = 4;
    EXPECT_EQ(dataset->create_polyline(line, 0, bad, key), orvaerr_no_metadata);
    bad = info;
    bad.flags = element_info::has_line_style;
    bad.line_style = {0, 6, {}};
    EXPECT_EQ(dataset->create_polyline(line, 0, bad, key), orvaerr_bad_style);
    bad.flags = element_info::has_fill_style;
    bad.fill_style = {0, 42, {}};
    EXPECT_EQ(dataset->create_polyline(line, 0, bad, key), orvaerr_bad_style);
    EXPECT_EQ(dataset->create_polyline(latlon_line_t{at(30, 10), at(30, 10)}, 0, info, key), orvaerr_rejected);
    EXPECT_EQ(dataset->create_polyline(line, 1, info, key), orvaerr_rejected) << "a ring needs three points";

    // Orientation -1 is counter-clockwise on the map; the other sense is refused.
    const latlon_line_t ring{at(20, 10), at(20, 20), at(30, 20), at(30, 10)};
    ASSERT_EQ(ring.orientation(), sign_negative);
    const latlon_line_t reversed(ring.rbegin(), ring.rend());
    ASSERT_EQ(reversed.orientation(), sign_positive);
    area_info area;
    area.layer = 2;
    EXPECT_EQ(dataset->create_polygon(reversed, area, key), orvaerr_rejected);
    EXPECT_TRUE(dataset->check_polygon(ring));
    EXPECT_FALSE(dataset->check_polygon(reversed));

    struct row
    {
        const char *name;
        uint32_t flags;
        int32_t a, b;
        const char *code;
        orvaerr result;
        uint16_t type;
    } rows[] = {
        {"plain", 0, 0, 0, nullptr, orvaerr_success, vobj_area},
        {"values", 0x30, 300, 7, nullptr, orvaerr_success, vobj_area_values},
        {"negative value", 0x20, -1, 0, nullptr, orvaerr_bad_attributes, 0},
        {"code", 0x40, 0, 0, "ABCDEFGHIJKLMNOP", orvaerr_success, vobj_area_code},
        {"code of 17", 0x40, 0, 0, "ABCDEFGHIJKLMNOPQ", orvaerr_bad_attributes, 0},
        {"empty code", 0x40, 0, 0, "", orvaerr_bad_attributes, 0},
        {"values and code", 0x50, 0, 0, "A", orvaerr_bad_attributes, 0},
    };
    for (const row &r : rows)
    {
        area.flags = r.flags;
        area.value_a = r.a;
        area.value_b = r.b;
        area.code = r.code;
        ASSERT_EQ(dataset->create_polygon(ring, area, key), r.result) << r.name;
        if (r.result != orvaerr_success)
            continue;
        xbuffer object;
        ASSERT_TRUE(dataset->get_object(key, object)) << r.name;
        const auto &h = *reinterpret_cast<const vobj_header *>(object.cdata());
        EXPECT_EQ(h.type(), r.type) << r.name;
        EXPECT_EQ(h.kind(), 0u) << r.name << ": a convex ring";
    }

    text_info text;
    EXPECT_EQ(dataset->create_text(at(30, 10), L"abc", 3, text, info, key), orvaerr_rejected) << "first parameter 0";
    text.param1 = 1;
    text.param3 = 3600;
    EXPECT_EQ(dataset->create_text(at(30, 10), L"abc", 3, text, info, key), orvaerr_rejected);
    text.param3 = 3599;
    text.font = 10;
    ASSERT_EQ(dataset->create_text(at(30, 10), L"ab\U0001F600", 3, text, info, key), orvaerr_success);
    xbuffer object;
    ASSERT_TRUE(dataset->get_object(key, object));
    const auto &h = *reinterpret_cast<const vobj_header *>(object.cdata());
    EXPECT_EQ(h.type(), vobj_text);
    EXPECT_EQ(get_at<uint16_t>(h.data(), 0), 4u) << "UTF-16 units";
    EXPECT_EQ(get_at<uint8_t>(h.data(), 3), 10u);
    EXPECT_EQ(get_at<uint16_t>(h.data(), 4), 3599u);
    EXPECT_EQ(h.bounds().south, h.bounds().north);
    EXPECT_EQ(dataset->create_text(at(30, 10), L"", 0, text, info, key), orvaerr_rejected);
    EXPECT_EQ(dataset->create_text(at(30, 10), "\x93\xb9", 2, text, info, key), orvaerr_success) << "CP932 text";
    EXPECT_EQ(dataset->create_text(at(30, 10), std::wstring(65536, L'a').c_str(), 65536, text, info, key),
              orvaerr_rejected);

    // A tile that cannot be had.
    blob_store::get().fail(L"test:v/9_4");
    EXPECT_EQ(dataset->create_text(at(-80, 170), L"a", 1, text, info, key), orvaerr_tile_missing);
}

TEST_F(VectorDataset, HandlerAndSingleObjects)
{
    recording_changes changes;
    recording_changes second;
    EXPECT_TRUE(dataset->set_changed_handler(&changes));
    EXPECT_FALSE(dataset->set_changed_handler(&second));
    changes.fail = true;
    const latlon_line_t across{at(30, 10), at(30, 100)};
    ASSERT_EQ(dataset->create_polyline(across, 0, info, key), orvaerr_success) << "the handler's failure is its own";
    ASSERT_EQ(changes.calls.size(), 1u);
    ASSERT_EQ(changes.calls[0].size(), 3u);
    EXPECT_EQ(changes.calls[0][0], datum_id(0, 5, 1));
    EXPECT_EQ(changes.calls[0][2], datum_id(0, 7, 1));
    EXPECT_EQ(changes.last, (vobj_id{6, 1, 7, 1}));

    // The main tile hands out the whole object as one record.
    xbuffer object;
    ASSERT_TRUE(dataset->get_object(key, object));
    const vobj_header *main = records(6, 1)[0];
    const uint32_t whole = main->size() - main->whole_offset();
    const auto &h = *reinterpret_cast<const vobj_header *>(object.cdata());
    EXPECT_EQ(object.size(), 112u + whole);
    EXPECT_EQ(h.size(), 112u + whole);
    EXPECT_EQ(h.flags() & 1u, 0u);
    EXPECT_EQ(h.data_offset(), 112u);
    EXPECT_EQ(h.kind(), main->whole_kind());
    EXPECT_EQ(h.bounds(), main->whole_bounds());
    EXPECT_EQ(std::memcmp(h.data(), main->bytes() + main->whole_offset(), whole), 0);

    EXPECT_TRUE(dataset->set_changed_handler(nullptr));
    EXPECT_TRUE(dataset->set_changed_handler(&second));
    const latlon_line_t inside{at(30, 10), at(40, 20)};
    ASSERT_EQ(dataset->create_polyline(inside, 0, info, key), orvaerr_success);
    EXPECT_EQ(changes.calls.size(), 1u);
    EXPECT_EQ(second.calls.size(), 1u);
    ASSERT_TRUE(dataset->get_object(key, object));
    const vobj_header *single = tile(5, 1)->find_object(key.id());
    ASSERT_NE(single, nullptr);
    ASSERT_EQ(object.size(), single->size());
    EXPECT_EQ(std::memcmp(object.cdata(), single->bytes(), object.size()), 0);

    key.serial = 99;
    EXPECT_FALSE(dataset->get_object(key, object));
    dataset->set_changed_handler(nullptr);
}

TEST_F(VectorDataset, EnumerationOverRanges)
{
    const latlon_line_t across{at(30, 10), at(30, 100)};
    ASSERT_EQ(dataset->create_polyline(across, 0, info, key), orvaerr_success);
    const latlon_line_t inside{at(30, 10), at(40, 20)};
    ASSERT_EQ(dataset->create_polyline(inside, 0, info, key), orvaerr_success);

    // Rows 0 to 2, columns 4 to 8: header-only tiles are passed over.
    vector_element_enumerator e =
        dataset->enumerate(0, -1, latlon_range(-10 * degree, -30 * degree, 80 * degree, 140 * degree));
    std::vector<vobj_id> seen;
    while (const vobj_header *r = e.next())
        seen.push_back(r->id());
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].serial, 1u);
    EXPECT_EQ(seen[0].x, 6u) << "the piece in tile 5";
    EXPECT_EQ(seen[1].x, 5u) << "then the line inside tile 5";
    EXPECT_EQ(e.next(), nullptr);
    EXPECT_EQ(e.next(), nullptr);
    e.reset();
    EXPECT_NE(e.next(), nullptr);

    vector_element_enumerator empty =
        dataset->enumerate(0, -1, latlon_range(-10 * degree, 140 * degree, 80 * degree, -30 * degree));
    EXPECT_EQ(empty.next(), nullptr);
    EXPECT_EQ(empty.next(), nullptr);
    EXPECT_EQ(dataset->enumerate(5, -1, latlon_range(0, 0, 1, 1)).next(), nullptr) << "no such category";
    EXPECT_EQ(vector_element_enumerator().next(), nullptr);
}

TEST_F(VectorDataset, DrawableCategoriesStayInMemory)
{
    EXPECT_EQ(dataset->make_drawable_category(L"", L"m"), -1);
    const int c = dataset->make_drawable_category(L"edits", L"memory");
    ASSERT_EQ(c, 1);
    EXPECT_EQ(dataset->make_drawable_category(L"edits", L"memory"), 1);
    EXPECT_FALSE(dataset->get_metadata(c, 0, 1)) << "one tile set";
    manager->purge(systime(systime::current_time().value() + 60000), false);
    const intrusive_ptr<vector_data> t = dataset->cached_datum(c, datum_id(0, 0, 0));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->begin(), t->end());

    element_info in_memory = info;
    in_memory.category = c;
    const latlon_line_t across{at(30, 10), at(30, 100)};
    ASSERT_EQ(dataset->create_polyline(across, 0, in_memory, key), orvaerr_success);
    EXPECT_EQ(key.category, c);
    EXPECT_EQ(key.x, 0u);
    EXPECT_EQ(t->begin()->flags(), 0u) << "one tile";
    manager->purge(systime(systime::current_time().value() + 60000), false);
    EXPECT_TRUE(dataset->cached_datum(c, datum_id(0, 0, 0)));
}
} // namespace
} // namespace vector_test
