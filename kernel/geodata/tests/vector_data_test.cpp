// Vector tiles: the header and record checks of load, the conversion of 84-byte headers, lookups,
// serials, appended records and the drawable tile.
#include "vector_tile_writer.h"

#include <gtest/gtest.h>

namespace vector_test
{
namespace
{
intrusive_ptr<vector_data> new_tile()
{
    return intrusive_ptr<vector_data>(new vector_data(datum_id(2, 3, 4), nullptr, nullptr));
}

bool loads(const std::string &bytes)
{
    return new_tile()->load(bytes_of(bytes));
}

TEST(VectorTile, HeaderChecks)
{
    struct row
    {
        const char *name;
        std::string bytes;
        bool loads;
    } rows[] = {
        {"header only", file_header(), true},
        {"39 bytes", file_header().substr(0, 39), false},
        {"west not below east", file_header(112, 0.1, 0.2, 0.4, 0.4), false},
        {"south not below north", file_header(112, 0.2, 0.2, 0.3, 0.4), false},
        {"version 100", file_header(100), false},
        {"version 84 header only", file_header(84), true},
        {"magic", std::string("\x41") + file_header().substr(1), false},
    };
    for (const row &r : rows)
        EXPECT_EQ(loads(r.bytes), r.loads) << r.name;

    const intrusive_ptr<vector_data> tile = new_tile();
    ASSERT_TRUE(tile->load(bytes_of(file_header())));
    EXPECT_TRUE(tile->is_initialized());
    EXPECT_EQ(tile->begin(), tile->end());
    EXPECT_EQ(tile->file_header().version(), 112u);
}

TEST(VectorTile, OldHeadersAreConvertedAndMemoryBitsCleared)
{
    const std::string whole = points(3);
    const std::string old = file_header(84) +
                            record(vobj_polyline, 0x80000000u, {1, 2, 3, 4}, points(2), 84) +
                            record(vobj_polyline, 0x40000001u, {1, 2, 3, 5}, points(2), 84, 2, whole);
    const intrusive_ptr<vector_data> tile = new_tile();
    ASSERT_TRUE(tile->load(bytes_of(old)));
    EXPECT_EQ(tile->buffer().size(), old.size() + 56);
    EXPECT_EQ(tile->file_header().version(), 112u);

    const vobj_header *first = tile->begin();
    const vobj_header *second = first->next();
    EXPECT_EQ(first->size(), 84 + points(2).size() + 28);
    EXPECT_EQ(first->data_offset(), 112u);
    EXPECT_EQ(first->flags(), 0u) << "the deleted mark is not kept";
    EXPECT_EQ(first->sequence(), 0u);
    EXPECT_EQ(second->flags(), 1u);
    EXPECT_EQ(second->data_offset(), 112u + 40 + 16);
    EXPECT_EQ(second->tile_count(), 2u);
    EXPECT_EQ(second->whole_offset(), second->data_offset() + points(2).size());
    EXPECT_EQ(second->whole_offset() + whole.size(), second->size());
    EXPECT_EQ(get_at<uint32_t>(second->bytes() + second->whole_offset(), 0), 3u);
    EXPECT_EQ(second->next(), tile->end());

    // The current form keeps its records, less the memory-only state.
    const std::string current = file_header() + record(vobj_polyline, 0xC0000004u, {1, 2, 3, 4}, points(2));
    ASSERT_TRUE(tile->load(bytes_of(current)));
    EXPECT_EQ(tile->begin()->flags(), 4u);
    EXPECT_EQ(tile->begin()->sequence(), 0u);
    EXPECT_EQ(tile->buffer().size(), current.size());
}

// Tiles that would make a walk loop, or read past the end, are refused whole.
TEST(VectorTile, CraftedRecordsAreRefused)
{
    const vobj_id id{1, 1, 1, 1};
    auto with = [](std::string r, size_t offset, uint32_t v) {
        put_at(r, offset, v);
        return r;
    };
    const std::string good = record(vobj_polyline, 0, id, points(2));
    const std::string text = [&] {
        std::string d(8, '\0');
        put_at<uint16_t>(d, 0, 3);
        d += std::string(6, 'a');
        return record(vobj_text, 0, id, d);
    }();
    struct row
    {
        const char *name;
        std::string record;
        bool loads;
    } rows[] = {
        {"sound", good, true},
        {"sound text", text, true},
        {"sound with flags", record(vobj_area, 0, id, points(3, true)), true},
        {"size 0", with(good, 0, 0), false},
        {"size below a header", with(good, 0, 100), false},
        {"size past the end", with(good, 0, uint32_t(good.size() + 1)), false},
        {"data offset beyond the size", with(good, 12, uint32_t(good.size() + 1)), false},
        {"data offset inside the header", with(good, 12, 40), false},
        {"point count beyond the piece", with(good, 112, 3), false},
        {"huge point count", with(good, 112, 0x10000001u), false},
        {"flag bytes beyond the piece", with(with(good, 6, 1), 0, uint32_t(good.size())), false},
        {"text beyond the piece", with(text, 112, 4), false},
        {"tile list beyond the data offset", with(record(vobj_polyline, 1, id, points(2), 112, 1, points(2)), 150, 2),
         false},
        {"whole offset beyond the size", with(record(vobj_polyline, 1, id, points(2), 112, 1, points(2)), 144, 999),
         false},
        {"whole points beyond the record", with(record(vobj_polyline, 1, id, points(2), 112, 1, points(2)),
                                                112 + 48 + 36, 9),
         false},
        {"unknown type keeps its bytes", with(good, 4, 77), true},
    };
    for (const row &r : rows)
    {
        EXPECT_EQ(loads(file_header() + r.record), r.loads) << r.name;
        EXPECT_EQ(loads(file_header() + good + r.record), r.loads) << r.name << " after a sound record";
    }
    EXPECT_FALSE(loads(file_header() + good.substr(0, 111))) << "a record cut short";
    EXPECT_FALSE(loads(file_header(84) + with(good.substr(0, 90), 0, 90).substr(0, 80))) << "old record cut short";
    EXPECT_FALSE(loads(file_header(84) + with(record(vobj_polyline, 0, id, points(2), 84), 0, 0)));
}

TEST(VectorTile, LookupsAndSerials)
{
    const intrusive_ptr<vector_data> tile = new_tile();
    ASSERT_TRUE(tile->load(bytes_of(file_header())));
    vobj_id id{5, 6, 7, 0};
    EXPECT_EQ(tile->new_object_id(id), orvaerr_success);
    EXPECT_EQ(id.serial, 1u);

    const std::string bytes = file_header() + record(vobj_polyline, 0, {5, 6, 7, 9}, points(2)) +
                              record(vobj_polyline, 0, {5, 6, 7, 3}, points(2)) +
                              record(vobj_polyline, 0, {5, 6, 8, 40}, points(2));
    ASSERT_TRUE(tile->load(bytes_of(bytes)));
    // A deleted mark made in memory hides the record from lookups but not from the serials.
    vobj_header *first = tile->begin();
    first->set_flags(first->flags() | vobj_header::flag_deleted);
    EXPECT_EQ(tile->find_object({5, 6, 7, 9}), nullptr);
    EXPECT_EQ(tile->find_object({5, 6, 7, 3}), first->next());
    id = {5, 6, 7, 0};
    EXPECT_EQ(tile->new_object_id(id), orvaerr_success);
    EXPECT_EQ(id.serial, 10u);
    id = {5, 6, 9, 0};
    EXPECT_EQ(tile->new_object_id(id), orvaerr_success);
    EXPECT_EQ(id.serial, 1u);

    ASSERT_TRUE(tile->load(bytes_of(file_header() + record(vobj_polyline, 0, {5, 6, 7, 0xFFFFFFFFu}, points(2)))));
    id = {5, 6, 7, 0};
    EXPECT_EQ(tile->new_object_id(id), orvaerr_no_serial);
}

TEST(VectorTile, CreatedRecordsAndTheirLimits)
{
    const intrusive_ptr<vector_data> tile = new_tile();
    tile->create_drawable();
    EXPECT_TRUE(tile->is_initialized());
    EXPECT_FALSE(tile->is_purgable());
    EXPECT_EQ(tile->begin(), tile->end());
    EXPECT_DOUBLE_EQ(tile->file_header().west(), -latlon_pi);
    EXPECT_DOUBLE_EQ(tile->file_header().north(), latlon_pi_2);

    object_data whole, piece;
    piece.bytes = bytes_of(points(2));
    piece.kind = 0x10000; // only the low 16 bits are kept
    piece.bounds = latlon_range(0.1, 0.2, 0.3, 0.4);
    whole.bytes = bytes_of(points(5));
    whole.kind = 2;
    element_info info;
    info.flags = element_info::has_range_from | element_info::has_line_style;
    info.range_from = -5;
    info.line_style = {2, 3, {1, 2, 3, 4}};

    const xbuffer before = tile->buffer();
    const std::vector<vobj_meshnum> too_many(65536);
    EXPECT_EQ(tile->create_object(info, {1, 2, 3, 4}, vobj_polyline, whole, piece, too_many, 1, 9), orvaerr_rejected);
    EXPECT_TRUE(tile->buffer() == before);
    EXPECT_FALSE(tile->is_modified());

    const std::vector<vobj_meshnum> tiles{{1, 2}, {3, 4}};
    EXPECT_EQ(tile->prepare_create(whole, piece, tiles, 1), orvaerr_success);
    EXPECT_EQ(tile->create_object(info, {1, 2, 3, 4}, vobj_polyline, whole, piece, tiles, 1, 9), orvaerr_success);
    EXPECT_EQ(tile->create_object(info, {1, 2, 3, 5}, vobj_polyline, whole, piece, tiles, 2, 10), orvaerr_success);
    EXPECT_TRUE(tile->is_modified());

    const vobj_header *main = tile->begin();
    EXPECT_EQ(main->size(), 152 + 16 + piece.bytes.size() + whole.bytes.size());
    EXPECT_EQ(main->kind(), 0u);
    EXPECT_EQ(main->flags(), 1u | vobj_header::flag_line_style);
    EXPECT_EQ(main->data_offset(), 168u);
    EXPECT_EQ(main->range_from(), -5);
    EXPECT_EQ(main->range_to(), INT64_MAX);
    EXPECT_EQ(main->sequence(), 9u);
    EXPECT_EQ(main->line_style().width, 3u);
    EXPECT_EQ(main->fill_style().pattern, 0);
    EXPECT_EQ(main->tile_count(), 2u);
    EXPECT_EQ(main->tile(1).x, 3u);
    EXPECT_EQ(main->whole_kind(), 2u);
    EXPECT_EQ(main->whole_offset(), 168u + piece.bytes.size());
    const vobj_header *other = main->next();
    EXPECT_EQ(other->flags(), 2u | vobj_header::flag_line_style);
    EXPECT_EQ(other->size(), 112 + piece.bytes.size());
    EXPECT_EQ(other->next(), tile->end());

    // What was created in memory passes the checks of a tile read from a file.
    EXPECT_TRUE(new_tile()->load(tile->buffer()));
}
} // namespace
} // namespace vector_test
