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
    // A cut reference chain has been logged for this table.
    bool chain_cut_logged = false;
};

// Says once per style table that a reference chain was cut: a reference back into the chain
// (cycle), or a chain deeper or larger than the bounds below, which the feature goes without.
void report_style_chain_cut(style_table &table, const CStringW &url, bool cycle);

template <class Params> class CStyleParamsBase
{
public:
    // Style maps nested deeper than this through their references are not followed.
    static constexpr size_t kMaxStyleDepth = 32;
    // At most this many selectors are applied for one reference (maps whose pairs share a map
    // below would otherwise grow the walk exponentially).
    static constexpr size_t kMaxStyleSteps = 4096;

    // Applies the selector that a "#id" reference names in the table; any other reference and an
    // id the table does not hold apply nothing. The walk through style maps is iterative. A
    // reference to a selector being applied further up the chain applies nothing (the rest of the
    // chain still applies); a chain that exceeds the bounds above applies nothing at all (the
    // feature keeps its inherited or default style). Either is logged once per table.
    void apply_style_url(const CStringW &url)
    {
        const StyleSelector *selector = lookup(url);
        if (selector == nullptr)
            return;
        bool cycle = false;
        const bool bounded = walk(selector, false, cycle);
        if (bounded)
            walk(selector, true, cycle);
        if (!bounded || cycle)
            report_style_chain_cut(*style_map, url, bounded);
    }

    intrusive_ptr<style_table> style_map;

private:
    const StyleSelector *lookup(const CStringW &url) const
    {
        if (url.IsEmpty() || url[0] != L'#' || !style_map)
            return nullptr;
        const auto found = style_map->selectors.find(std::wstring(url.GetString() + 1));
        if (found == style_map->selectors.end() || !found->second)
            return nullptr;
        return found->second.get();
    }

    // One walk from a selector: with apply set the styles are applied, else the chain is only
    // checked against the bounds. False when they cut it; cycle is set when a reference led back.
    bool walk(const StyleSelector *first, bool apply, bool &cycle)
    {
        struct step
        {
            const StyleSelector *selector; // a selector to enter, or
            const Style *style;            // an inline style to apply, or neither: leave a map
        };
        const size_t base = m_resolving.size();
        std::vector<step> work{{first, nullptr}};
        size_t steps = 0;
        bool ok = true;
        while (!work.empty())
        {
            const step next = work.back();
            work.pop_back();
            if (next.style != nullptr)
            {
                if (apply)
                    next.style->update_style(static_cast<Params &>(*this));
                continue;
            }
            if (next.selector == nullptr)
            {
                m_resolving.pop_back();
                continue;
            }
            bool repeated = false;
            for (const StyleSelector *active : m_resolving)
                repeated = repeated || active == next.selector;
            if (repeated)
            {
                cycle = true;
                continue;
            }
            const auto *map = dynamic_cast<const StyleMap *>(next.selector);
            if (++steps > kMaxStyleSteps || (map != nullptr && m_resolving.size() - base >= kMaxStyleDepth))
            {
                ok = false;
                break;
            }
            if (map == nullptr)
            {
                if (apply)
                    next.selector->update_style(static_cast<Params &>(*this));
                continue;
            }
            // The normal pairs in order, each its reference before its inline style.
            m_resolving.push_back(map);
            work.push_back({nullptr, nullptr});
            for (auto it = map->pairs.rbegin(); it != map->pairs.rend(); ++it)
            {
                const Pair *pair = it->get();
                if (pair == nullptr || pair->key != styleState_normal)
                    continue;
                if (pair->style)
                    work.push_back({nullptr, pair->style.get()});
                if (const StyleSelector *referred = lookup(pair->style_url))
                    work.push_back({referred, nullptr});
            }
        }
        m_resolving.resize(base);
        return ok;
    }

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
