// A drawing sink of the vector formats for the tests: it keeps every item it is given with its
// full record, in call order, and answers hit tests from a list the test sets. Removals and
// visibility changes are recorded as calls and applied to the kept items.
#pragma once

#include <orva/ui/vector/vector_shape_sink.h>

#include <string>
#include <vector>

namespace ui_test
{
class recording_shape_sink : public ORVA::vector_shape_sink
{
public:
    struct icon
    {
        ORVA::latlonalt location;
        ORVA::point2i offset;
        ORVA::image_buffer image;
        ORVA::__gls_compound_icon_style style;
    };
    struct polyline
    {
        ORVA::latlonalt_line_t points;
        ORVA::__gls_compound_line_style style;
    };
    struct polygon
    {
        ORVA::latlonalt_line_t outer;
        std::list<ORVA::latlonalt_line_t> holes;
        ORVA::__gls_compound_fill_style style;
    };
    struct text
    {
        ORVA::latlonalt location;
        ORVA::point2i offset;
        std::wstring text;
        ORVA::__gls_compound_text_style style;
    };
    struct move
    {
        const void *ident;
        ORVA::latlonalt location;
        ORVA::gls_altitude_mode mode;
    };

    bool create(ORVA::glsRenderOrder order_, double floating_ratio_) override
    {
        icons.clear(), polylines.clear(), polygons.clear(), texts.clear();
        made = true, order = order_, floating_ratio = floating_ratio_;
        calls.push_back("create");
        return true;
    }
    bool created() const override { return made; }
    bool add_icon(const ORVA::latlonalt &location, const ORVA::point2i &offset, const ORVA::image_buffer &image,
                  const ORVA::__gls_compound_icon_style &style) override
    {
        icons.push_back({location, offset, image, style});
        calls.push_back("add_icon");
        return true;
    }
    bool add_polyline(const ORVA::latlonalt_line_t &points, const ORVA::__gls_compound_line_style &style) override
    {
        polylines.push_back({points, style});
        calls.push_back("add_polyline");
        return true;
    }
    bool add_polygon(const ORVA::latlonalt_line_t &outer, const std::list<ORVA::latlonalt_line_t> &holes,
                     const ORVA::__gls_compound_fill_style &style) override
    {
        polygons.push_back({outer, holes, style});
        calls.push_back("add_polygon");
        return true;
    }
    bool add_text(const ORVA::latlonalt &location, const ORVA::point2i &offset, const wchar_t *value,
                  const ORVA::__gls_compound_text_style &style) override
    {
        texts.push_back({location, offset, value, style});
        calls.push_back("add_text");
        return true;
    }
    bool remove_icon(const void *ident) override
    {
        calls.push_back("remove_icon");
        return std::erase_if(icons, [&](const icon &i) { return i.style.ident == ident; }) > 0;
    }
    bool remove_text(const void *ident) override
    {
        calls.push_back("remove_text");
        return std::erase_if(texts, [&](const text &t) { return t.style.ident == ident; }) > 0;
    }
    bool move_point_location(const void *ident, const ORVA::latlonalt &location, ORVA::gls_altitude_mode mode) override
    {
        moves.push_back({ident, location, mode});
        calls.push_back("move_point_location");
        return true;
    }
    bool set_item_visible(const void *ident, bool visible) override
    {
        visibility.emplace_back(ident, visible);
        calls.push_back("set_item_visible");
        return true;
    }
    bool hittest(const ORVA::gls_hittest_info &, ident_set &result) const override
    {
        result.insert(hits.begin(), hits.end());
        return !hits.empty();
    }
    bool finish(const ORVA::intrusive_ptr<ORVA::view3d> &, bool sort_) override
    {
        finished = true, sorted = sort_;
        calls.push_back("finish");
        return true;
    }

    bool made = false;
    bool finished = false;
    bool sorted = false;
    ORVA::glsRenderOrder order = ORVA::gls_render_order_default;
    double floating_ratio = 0;
    std::vector<icon> icons;
    std::vector<polyline> polylines;
    std::vector<polygon> polygons;
    std::vector<text> texts;
    std::vector<move> moves;
    std::vector<std::pair<const void *, bool>> visibility;
    std::vector<std::string> calls;
    std::vector<const void *> hits;
};
} // namespace ui_test
