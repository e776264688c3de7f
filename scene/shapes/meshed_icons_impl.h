// The state of a meshed icon set: the header and scale-limit table of its "index.bin", the cells
// in memory and the registered pictures.
#pragma once

#include <orva/scene/gls_meshed_icons.h>

#include "shapes/draping_passes.h"
#include "shapes/icon_cache.h"
#include "shapes/shape_base.h"

#include <cwchar>
#include <map>

namespace ORVA
{
class gls_meshed_icons_impl : public glshape_impl
{
public:
    using cell_key = std::pair<int32_t, int32_t>;

    gls_meshed_icons_impl() noexcept : glshape_impl(flag_byte(false, 0))
    {
        level_min = 9;
        level_max = 15;
    }
    ~gls_meshed_icons_impl() override
    {
        if (index_loaded)
            store_index();
    }

    void draw(detail::tile_overlay_context &c) override;

    void open_index();
    bool store_index();
    intrusive_ptr<detail::icon_cell> get_cell(int32_t column, int32_t row);
    pathname file_of(const wchar_t *name) const
    {
        pathname p(folder);
        p.append(name);
        return p;
    }
    pathname cell_file(int32_t column, int32_t row) const
    {
        wchar_t name[32];
        std::swprintf(name, 32, L"%d_%d.imgbin", column, row);
        return file_of(name);
    }
    // Saves a cell; a cell file that cannot be written is logged.
    bool save_cell(const detail::icon_cell &cell);
    void append_record(detail::icon_cell &cell, const latlon &position, short image_id, long scale_limit, vobj_id &id);
    // The cell's records without the id's; false when none matched.
    static bool drop_record(detail::icon_cell &cell, const vobj_id &id);
    void sync_bounds() { bounds = header.bounds; }

    detail::icon_index_header header;
    pathname folder;
    std::map<int16_t, image_buffer> images;
    std::map<cell_key, intrusive_ptr<detail::icon_cell>> cells;
    double fade_factor = 1.0;
    std::map<int32_t, int32_t> scale_limits;
    bool index_loaded = false;
};
} // namespace ORVA
