// The records that travel with vector map objects: object ids, tile numbers, object data, the
// element, area and text descriptions the creating operations take, the key they hand back, and
// their result codes. They are plain values shared by the kernel, the renderer and the plug-in.
#pragma once

#include <orva/geodata/shape_style.h>
#include <orva/geometry/values.h>
#include <orva/xbuffer.h>

#include <cstdint>

namespace ORVA
{
// The object kinds the creating operations write; tiles from files may hold others.
enum vobj_type : uint16_t
{
    vobj_polyline = 1,
    vobj_closed_polyline = 2,
    vobj_area = 3,
    vobj_area_values = 4, // two 16-bit values before the points
    vobj_area_code = 5,   // a 16-byte code before the points
    vobj_text = 6,
};

// Results of the creating operations.
using orvaerr = int32_t;
inline constexpr orvaerr orvaerr_success = 0;
inline constexpr orvaerr orvaerr_no_category = 1;
inline constexpr orvaerr orvaerr_no_metadata = 2;
inline constexpr orvaerr orvaerr_rejected = 3;     // geometry rejected or a size limit exceeded
inline constexpr orvaerr orvaerr_bad_style = 4;    // own style out of range
inline constexpr orvaerr orvaerr_bad_attributes = 5; // area attributes or text rejected
inline constexpr orvaerr orvaerr_no_tile = 6;      // the object touches no tile
inline constexpr orvaerr orvaerr_tile_missing = 7; // a tile is not available
inline constexpr orvaerr orvaerr_no_serial = 8;

// An object: x and y of its main tile, its layer number and its serial among the objects of the
// same tile and layer (from 1).
struct vobj_id
{
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t layer = 0;
    uint32_t serial = 0;

    bool operator==(const vobj_id &o) const noexcept
    {
        return x == o.x && y == o.y && layer == o.layer && serial == o.serial;
    }
    bool operator!=(const vobj_id &o) const noexcept { return !(*this == o); }
};

// One tile an object spans.
struct vobj_meshnum
{
    uint32_t x = 0;
    uint32_t y = 0;
};

// The data bytes of an object or of one tile's piece of it; the low 16 bits of kind are stored.
struct object_data
{
    uint32_t kind = 0;
    xbuffer bytes;
    latlon_range bounds{0, 0, 0, 0};
};

// What the creator says about a new object. level -1 is the category's deepest level.
struct element_info
{
    static constexpr uint32_t has_range_from = 1;
    static constexpr uint32_t has_range_to = 2;
    static constexpr uint32_t has_line_style = 4;
    static constexpr uint32_t has_fill_style = 8;
    // Area attributes (area_info).
    static constexpr uint32_t has_value_b = 0x10;
    static constexpr uint32_t has_value_a = 0x20;
    static constexpr uint32_t has_code = 0x40;

    uint32_t flags = 0;
    int32_t category = 0;
    int32_t level = -1;
    uint32_t layer = 0;
    int64_t range_from = 0;
    int64_t range_to = 0;
    shape_line_style line_style;
    shape_fill_style fill_style;
};

struct area_info : element_info
{
    int32_t value_a = 0;
    int32_t value_b = 0;
    const char *code = nullptr; // narrow, at most 16 characters
};

// The five text parameters; stored as one byte, one byte (the font), 16 bits, one byte, one byte.
struct text_info
{
    int32_t param1 = 0; // positive
    int32_t font = 0;   // 0 the layer's font, 1 to 9 a font type; up to 10 accepted
    int32_t param3 = 0; // below 3600
    int32_t param4 = 0;
    int32_t param5 = 0;
};

// Where a created object lives: the tile set's category and level and the object's id.
struct vector_object_key
{
    int32_t category = 0;
    int32_t level = 0;
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t layer = 0;
    uint32_t serial = 0;

    vobj_id id() const noexcept { return {x, y, layer, serial}; }
};
} // namespace ORVA
