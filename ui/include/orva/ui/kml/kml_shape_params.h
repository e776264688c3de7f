// The states handed down a KML feature tree: CShapeParams while the shapes of a document are
// built (each child gets its own copy, which its styles then change) and CListStyles while its
// tree items are built. Both share one style table, filled by the documents of the tree with the
// ids of their style selectors and consulted by the "#id" references of the features below them.
// A table is never changed while it may be shared: a document that registers styles makes its own
// copy first.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/scene/gllod.h>
#include <orva/ui/kml/kml_objects.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ORVA
{
class vector_shape_sink;
}

namespace ORVA::KML
{
class CImageSource;

// Style selectors by id (ordinal, case-sensitive).
class style_table : public reference_counter_impl<style_table>
{
public:
    std::map<std::wstring, intrusive_ptr<StyleSelector>> selectors;
};

template <class Params> class CStyleParamsBase
{
public:
    // Applies the selector that a "#id" reference names in the table; any other reference, an id
    // the table does not hold and a selector already being applied further up this reference
    // chain apply nothing (a style map whose pair leads back to itself ends there).
    void apply_style_url(const CStringW &url)
    {
        if (url.IsEmpty() || url[0] != L'#' || !style_map)
            return;
        const auto found = style_map->selectors.find(std::wstring(url.GetString() + 1));
        if (found == style_map->selectors.end() || !found->second)
            return;
        const StyleSelector *selector = found->second.get();
        for (const StyleSelector *active : m_resolving)
            if (active == selector)
                return;
        m_resolving.push_back(selector);
        selector->update_style(static_cast<Params &>(*this));
        m_resolving.pop_back();
    }

    intrusive_ptr<style_table> style_map;

private:
    std::vector<const StyleSelector *> m_resolving;
};

// Filled by the placemark that holds the geometry asked for, which ends the walk.
struct icon_attribute_request
{
    const Geometry *geometry = nullptr;
    bool found = false;
    KmlIconAttributes attributes;
};

class CShapeParams : public CStyleParamsBase<CShapeParams>
{
public:
    CShapeParams();

    vector_shape_sink *compound = nullptr;
    CImageSource *image_source = nullptr;
    intrusive_ptr<view3d> view;
    const Geometry *target = nullptr;
    int32_t line_pattern = 0;
    int32_t line_width = 1;
    kml_color line_color = kOpaqueWhite;
    int32_t fill_pattern[2] = {0, 0};
    kml_color poly_color = kOpaqueWhite;
    kml_color label_color = kOpaqueWhite;
    float label_scale = 1.0f;
    kml_color icon_color = kOpaqueWhite;
    double icon_scale = 1.0;
    double heading = 0;
    CStringW href;
    vec2 hotspot;
    bool outline = true;
    bool fill = true;
    bool visible = true;
    bool target_only = false;
    glLOD lod;
    intrusive_ptr<BalloonStyle> balloon_style;
    // Set only by the icon-attribute lookup of the document.
    icon_attribute_request *request = nullptr;

    // The request has its answer: nothing more is walked.
    bool done() const noexcept { return request != nullptr && request->found; }
};

// The height of a position under an altitude mode: the altitude itself for "absolute", else the
// terrain elevation there (the application's elevation data at level 12, no data counting as 0),
// plus the altitude for "relativeToGround".
double absolute_height(const latlonalt &position, int32_t altitude_mode);
// The terrain elevation at a position; dem_no_data where there is none.
using terrain_source = std::function<double(const latlon &)>;
// Replaces where the elevations come from (an empty source: the application's elevation data);
// returns the previous source. For tests.
terrain_source set_terrain_source(terrain_source source);

class CListStyles : public CStyleParamsBase<CListStyles>
{
public:
    int32_t own_item_type = listItemType_check;
    int32_t item_type = listItemType_check;
};
} // namespace ORVA::KML
