// The vector dataset: the generic tiled dataset over vector tiles, with drawable categories made in
// memory, the creation of polylines, areas and texts over every tile they touch, single objects
// handed out as standalone records, and enumeration over a range.
//
// Objects are placed on the tile grid of the category's first tile set at the chosen level: a
// latitude lat lies in row floor((pi/2 - lat) rows / pi) and a longitude lon in column
// floor((lon + pi) cols / (2 pi)), both clamped to the grid. An object over several tiles keeps
// its whole geometry and the tile list in its main tile (the longest piece, or the largest area;
// the later tile on a tie) and one piece per tile; every record carries the main tile's id.
#pragma once

#include <orva/geodata/dataset_impl.h>
#include <orva/geodata/vector_data.h>

namespace ORVA
{
struct vector_placement;

class vector_dataset_impl : public dataset_impl<vector_data, vector_dataset_interface>
{
public:
    explicit vector_dataset_impl(data_loader &loader);
    ~vector_dataset_impl() override;

    int make_drawable_category(const wchar_t *category, const wchar_t *metadata) override;
    bool check_polyline(const latlon_line_t &line, unsigned closed) override;
    bool check_polygon(const latlon_line_t &ring) override;
    bool check_text(const wchar_t *text, size_t length, const text_info &info) override;
    orvaerr create_polyline(const latlon_line_t &line, unsigned closed, const element_info &info,
                            vector_object_key &key) override;
    orvaerr create_polygon(const latlon_line_t &ring, const area_info &info, vector_object_key &key) override;
    orvaerr create_text(const latlon &anchor, const char *text, size_t length, const text_info &parameters,
                        const element_info &info, vector_object_key &key) override;
    // The limits count UTF-16 units, the form the text takes in the tile.
    orvaerr create_text(const latlon &anchor, const wchar_t *text, size_t length, const text_info &parameters,
                        const element_info &info, vector_object_key &key) override;
    bool get_object(const vector_object_key &key, xbuffer &out) override;
    bool set_changed_handler(vector_dataset_changed_handler *handler) override;
    vector_element_enumerator enumerate(category_id category, int32_t level, const latlon_range &range) override;

    uint32_t creation_count() const noexcept { return m_creation_count; }

private:
    // The first tile set of the info's category and level; err 1 or 2 without one, 4 when an own
    // style is out of range.
    intrusive_ptr<metadata_impl> resolve(const element_info &info, orvaerr &err) const;
    intrusive_ptr<metadata_impl> resolve(category_id category, int32_t level) const;
    // Appends the object's records to its tiles and tells the handler.
    orvaerr commit(const metadata_impl &set, const vector_placement &place, vobj_type type, const element_info &info,
                   vector_object_key &key);

    uint32_t m_creation_count = 0;
    vector_dataset_changed_handler *m_changed_handler = nullptr;
};
} // namespace ORVA
