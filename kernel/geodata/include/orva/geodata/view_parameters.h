// Saved views: what one pane of the 3-D view shows (camera, imagery and vector category, elevation
// level, optionally surface transparency and vertical scale), and one such record per pane of the
// view's layout with the layout itself. Both read and write themselves as XML attributes; stored
// views carry neither transparency nor scale unless extra information is enabled.
#pragma once

#include <orva/geometry/values.h>
#include <orva/string_type.h>
#include <orva/xml_document.h>

#include <cstdint>

namespace ORVA
{
class CXmlAttributeReader;
class CXmlAttributeWriter;

// The camera of a pane. location: latitude and longitude in radians and the altitude as held;
// tilt and heading in radians; fovy in degrees. The six further values belong to the 3-D view,
// which fills and reads them; they are carried unchanged and never written to XML.
struct camera_parameter3d
{
    latlonalt location;
    double tilt = 0;
    double heading = 0;
    double fovy = 60;
    double extra[6] = {};
};

class CORVAViewParameter
{
public:
    CORVAViewParameter();
    // A valid record with z scale 1 and surface alpha 1.0.
    CORVAViewParameter(const camera_parameter3d &camera, const wchar_t *texture_category,
                       const wchar_t *vector_category, int32_t dem_level);

    explicit operator bool() const noexcept { return m_valid; }
    void Validate() noexcept { m_valid = true; }
    void Invalidate() noexcept { m_valid = false; }
    void EnableIoExtraInfo(bool enable) noexcept { m_extra_info = enable; }

    // Reads "location", "tilt", "heading", "fovy", "textureCategory", "vectorCategory" and
    // "demLevel" in that order and stops at the first that is missing or malformed: the fields
    // read so far keep their new values, and the record is valid only when "demLevel" was read.
    // With extra information, "surfaceAlpha" and "zScale" are read in any case, each keeping its
    // old value when missing or malformed. Returns the valid flag.
    bool Load(const CXmlAttributeReader &reader);
    bool Load(const xml::node_ptr &node);
    // Writes the attributes; false and nothing written when the record is not valid.
    bool Save(const CXmlAttributeWriter &writer) const;
    bool Save(xml::document_ptr &doc, const xml::node_ptr &node) const;

    const camera_parameter3d &camera() const noexcept { return m_camera; }
    const CStringW &texture_category() const noexcept { return m_texture_category; }
    const CStringW &vector_category() const noexcept { return m_vector_category; }
    int32_t dem_level() const noexcept { return m_dem_level; }
    int32_t z_scale() const noexcept { return m_z_scale; }
    float surface_alpha() const noexcept { return m_surface_alpha; }
    void set_z_scale(int32_t z) noexcept { m_z_scale = z; }
    void set_surface_alpha(float a) noexcept { m_surface_alpha = a; }

private:
    bool load_view(const CXmlAttributeReader &reader);

    camera_parameter3d m_camera;
    CStringW m_texture_category;
    CStringW m_vector_category;
    int32_t m_dem_level = 0;
    int32_t m_z_scale = 1;
    float m_surface_alpha = 1.0f;
    bool m_valid = false;
    bool m_extra_info = false;
};

// One record per pane of the layout, in the order in which the view lists its panes, and the
// layout number (the pane style).
class CORVAViewParameters
{
public:
    static constexpr int entry_count = 4;

    void Invalidate() noexcept;
    void EnableIoExtraInfo(bool enable) noexcept;

    // A "viewParameter" child element for each valid entry in order (invalid ones write nothing,
    // so the valid ones close up), then the node's "paneStyle". True.
    bool Save(xml::document_ptr &doc, const xml::node_ptr &node) const;
    // Every entry invalid, then entry i from the i-th "viewParameter" child (at most four); a
    // missing or malformed "paneStyle" gives 0. True.
    bool Load(const xml::node_ptr &node);

    CORVAViewParameter &operator[](int i) noexcept { return m_entries[i]; }
    const CORVAViewParameter &operator[](int i) const noexcept { return m_entries[i]; }
    int32_t pane_style() const noexcept { return m_pane_style; }
    void set_pane_style(int32_t style) noexcept { m_pane_style = style; }

private:
    CORVAViewParameter m_entries[entry_count];
    int32_t m_pane_style = 0;
};
} // namespace ORVA
