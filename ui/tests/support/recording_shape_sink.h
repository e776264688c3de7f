// Drawing sinks of the vector formats for the tests: each keeps every item it is given with its
// full record, in call order; the compound sink answers hit tests from a list the test sets.
// Removals are applied to the kept items; visibility and style changes are recorded as calls with
// their arguments.
#pragma once

#include <orva/ui/vector/vector_shape_sink.h>

#include <string>
#include <vector>

namespace ui_test
{
// What every recording sink keeps: its calls in order and whether it was made, finished and shown.
struct recording_sink_state
{
    // Each create in this header sets it and no detach clears it, so it tells that the sink was
    // made at some point, not that it is still attached.
    bool made = false;
    // Set by finish and not reset by create, so a sink that is created a second time still reads
    // as finished.
    bool finished = false;
    // True from the start, so a sink that never received set_visible counts as shown.
    bool shown = true;
    // Holds names only, without arguments. No create empties it, so one history runs across
    // repeated create calls.
    std::vector<std::string> calls;

    // The answer is always true, so an override can record its call and report success in a single
    // return statement.
    bool note(const char *call)
    {
        calls.push_back(call);
        return true;
    }
};

// Items with heights and flat items go to separate lists. Both add_polyline overloads note the
// same name, and so do both add_polygon overloads, so calls alone cannot tell them apart; the list
// that grew does.
class recording_shape_sink : public ORVA::vector_shape_sink, public recording_sink_state
{
public:
    // One add_icon call. The ident inside style is the key by which remove_icon finds the entry
    // again.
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
    struct flat_polyline
    {
        ORVA::latlon_line_t points;
        ORVA::__gls_compound_line_style style;
    };
    struct flat_polygon
    {
        ORVA::latlon_line_t outer;
        std::list<ORVA::latlon_line_t> holes;
        ORVA::__gls_compound_fill_style style;
    };
    struct text
    {
        ORVA::latlonalt location;
        ORVA::point2i offset;
        std::wstring text;
        ORVA::__gls_compound_text_style style;
    };
    // One move_point_location request, kept beside the icons and texts and not applied to their
    // location.
    struct move
    {
        // Stored as an address for comparison; nothing here reads through it.
        const void *ident;
        ORVA::latlonalt location;
        ORVA::gls_altitude_mode mode;
    };

    bool create(ORVA::glsRenderOrder order_, double floating_ratio_) override
    {
        // Only the six item lists are emptied. Moves, visibility and style requests, hits and
        // calls survive, so after a second create they may name items that are no longer kept.
        icons.clear(), polylines.clear(), polygons.clear(), texts.clear();
        flat_polylines.clear(), flat_polygons.clear();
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
    // Overload for points without heights. It fills flat_polylines, so a test can check which of
    // the two forms a caller chose.
    bool add_polyline(const ORVA::latlon_line_t &points, const ORVA::__gls_compound_line_style &style) override
    {
        flat_polylines.push_back({points, style});
        return note("add_polyline");
    }
    bool add_polygon(const ORVA::latlon_line_t &outer, const std::list<ORVA::latlon_line_t> &holes,
                     const ORVA::__gls_compound_fill_style &style) override
    {
        flat_polygons.push_back({outer, holes, style});
        return note("add_polygon");
    }
    // The text must not be null, because a std::wstring is built from the pointer when the record
    // is stored.
    bool add_text(const ORVA::latlonalt &location, const ORVA::point2i &offset, const wchar_t *value,
                  const ORVA::__gls_compound_text_style &style) override
    {
        texts.push_back({location, offset, value, style});
        calls.push_back("add_text");
        return true;
    }
    bool remove_icon(const void *ident) override
    {
        // Noted before the search, so a removal that finds nothing still shows in calls.
        calls.push_back("remove_icon");
        // Every icon with this ident goes, and the answer is whether at least one did. With idents
        // A, A, B, removing A erases two and gives true; removing A again erases none and gives
        // false.
        return std::erase_if(icons, [&](const icon &i) { return i.style.ident == ident; }) > 0;
    }
    bool remove_text(const void *ident) override
    {
        calls.push_back("remove_text");
        // Looks through the texts only, so an icon that shares the ident stays until remove_icon
        // is called.
        return std::erase_if(texts, [&](const text &t) { return t.style.ident == ident; }) > 0;
    }
    // Succeeds for an ident that was never added too, since the kept items are not searched.
    bool move_point_location(const void *ident, const ORVA::latlonalt &location, ORVA::gls_altitude_mode mode) override
    {
        moves.push_back({ident, location, mode});
        calls.push_back("move_point_location");
        return true;
    }
    // Requests pile up in order, so the last entry for an ident is its current state. The
    // sink-wide shown flag is not touched.
    bool set_item_visible(const void *ident, bool visible) override
    {
        visibility.emplace_back(ident, visible);
        calls.push_back("set_item_visible");
        return true;
    }
    // The new style is kept as a request; the style stored with the polyline at add time stays as
    // it was.
    bool set_linestyle(const void *ident, const ORVA::shape_line_style &style) override
    {
        line_styles.emplace_back(ident, style);
        return note("set_linestyle");
    }
    bool set_fillstyle(const void *ident, const ORVA::shape_fill_style &style) override
    {
        fill_styles.emplace_back(ident, style);
        return note("set_fillstyle");
    }
    // The comma runs the assignment first and then returns what note gives, so hiding the sink
    // answers true while shown becomes false.
    bool set_visible(bool visible) override { return shown = visible, note("set_visible"); }
    // Being const, this cannot append to calls, so hit tests leave no trace there. The test's
    // idents are added to whatever result already holds, and the position asked about plays no
    // part in the answer.
    bool hittest(const ORVA::gls_hittest_info &, ident_set &result) const override
    {
        result.insert(hits.begin(), hits.end());
        return !hits.empty();
    }
    bool finish(const ORVA::intrusive_ptr<ORVA::view3d> &, bool sort_) override
    {
        // The view argument is ignored; only the sort request is kept for the test to read.
        finished = true, sorted = sort_;
        calls.push_back("finish");
        return true;
    }
    bool detach() override { return note("detach"); }

    // Says something only once finished is true; before that it is just the initial value.
    bool sorted = false;
    ORVA::glsRenderOrder order = ORVA::gls_render_order_default;
    double floating_ratio = 0;
    std::vector<icon> icons;
    std::vector<polyline> polylines;
    std::vector<polygon> polygons;
    std::vector<text> texts;
    std::vector<flat_polyline> flat_polylines;
    std::vector<flat_polygon> flat_polygons;
    std::vector<move> moves;
    std::vector<std::pair<const void *, bool>> visibility;
    std::vector<std::pair<const void *, ORVA::shape_line_style>> line_styles;
    std::vector<std::pair<const void *, ORVA::shape_fill_style>> fill_styles;
    // Filled by the test, never by the sink. While it is empty, hittest answers false.
    std::vector<const void *> hits;
};

// The point markers of a shapefile set.
class recording_point_marker_sink : public ORVA::point_marker_sink, public recording_sink_state
{
public:
    struct point
    {
        ORVA::latlon position;
        ORVA::__gls_compound_point_style style;
    };
    // Empties the points but keeps styles and visibility, which therefore collect over all create
    // calls.
    bool create(ORVA::glsRenderOrder order_) override
    {
        points.clear();
        made = true, order = order_;
        return note("create");
    }
    bool add(const ORVA::latlon &position, const ORVA::__gls_compound_point_style &style) override
    {
        points.push_back({position, style});
        return note("add");
    }
    // The style is appended to styles and no kept point is restyled, so each point still shows the
    // style it was added with.
    bool set_style(const ORVA::__gls_compound_point_style &style) override
    {
        styles.push_back(style);
        return note("set_style");
    }
    bool set_item_visible(const void *ident, bool visible) override
    {
        visibility.emplace_back(ident, visible);
        return note("set_item_visible");
    }
    bool set_visible(bool visible) override { return shown = visible, note("set_visible"); }
    bool finish(const ORVA::intrusive_ptr<ORVA::view3d> &) override { return finished = true, note("finish"); }
    bool detach() override { return note("detach"); }

    ORVA::glsRenderOrder order = ORVA::gls_render_order_default;
    std::vector<point> points;
    // One entry for each set_style call, in call order; the last one is the style in force.
    std::vector<ORVA::__gls_compound_point_style> styles;
    std::vector<std::pair<const void *, bool>> visibility;
};

// The lines and polygons with heights of a shapefile set.
class recording_polylines3d_sink : public ORVA::polylines3d_sink, public recording_sink_state
{
public:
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
    // Unlike the other shape sinks with items to draw in order, this one is given no render order,
    // so there is none to keep.
    bool create() override
    {
        polylines.clear(), polygons.clear();
        made = true;
        return note("create");
    }
    bool add_polyline(const ORVA::latlonalt_line_t &points, const ORVA::__gls_compound_line_style &style) override
    {
        polylines.push_back({points, style});
        return note("add_polyline");
    }
    bool add_polygon(const ORVA::latlonalt_line_t &outer, const std::list<ORVA::latlonalt_line_t> &holes,
                     const ORVA::__gls_compound_fill_style &style) override
    {
        polygons.push_back({outer, holes, style});
        return note("add_polygon");
    }
    bool set_linestyle(const void *ident, const ORVA::shape_line_style &style) override
    {
        line_styles.emplace_back(ident, style);
        return note("set_linestyle");
    }
    bool set_fillstyle(const void *ident, const ORVA::shape_fill_style &style) override
    {
        fill_styles.emplace_back(ident, style);
        return note("set_fillstyle");
    }
    // No check is made that the ident belongs to a kept line or polygon.
    bool set_item_visible(const void *ident, bool visible) override
    {
        visibility.emplace_back(ident, visible);
        return note("set_item_visible");
    }
    bool set_visible(bool visible) override { return shown = visible, note("set_visible"); }
    bool finish(const ORVA::intrusive_ptr<ORVA::view3d> &) override { return finished = true, note("finish"); }
    bool detach() override { return note("detach"); }

    std::vector<polyline> polylines;
    std::vector<polygon> polygons;
    std::vector<std::pair<const void *, ORVA::shape_line_style>> line_styles;
    std::vector<std::pair<const void *, ORVA::shape_fill_style>> fill_styles;
    std::vector<std::pair<const void *, bool>> visibility;
};

// The coloured point cloud of laser point data; the points are kept, not noted as calls.
class recording_point_cloud_sink : public ORVA::point_cloud_sink, public recording_sink_state
{
public:
    struct point
    {
        ORVA::latlonalt position;
        ORVA::color_4<unsigned char> colour;
    };
    bool create() override
    {
        points.clear();
        made = true;
        return note("create");
    }
    // Both bounds are kept as given, with no check that minimum is not above maximum.
    bool set_level(unsigned minimum, unsigned maximum) override
    {
        level = {minimum, maximum};
        return note("set_level");
    }
    // Only the number is remembered. No memory is set aside, and adding more points than announced
    // works.
    bool reserve(unsigned n) override { return reserved = n, note("reserve"); }
    bool add_point(const ORVA::latlonalt &position, const ORVA::color_4<unsigned char> &colour) override
    {
        points.push_back({position, colour});
        // Returns true directly because note would add an entry. After create, reserve, three
        // points and finish, calls holds three names while points holds three entries.
        return true;
    }
    bool set_visible(bool visible) override { return shown = visible, note("set_visible"); }
    bool finish(const ORVA::intrusive_ptr<ORVA::view3d> &) override { return finished = true, note("finish"); }
    bool detach() override { return note("detach"); }

    // The start value equals what set_level(0, 0) leaves, so calls must be consulted to know
    // whether a level was set.
    std::pair<unsigned, unsigned> level{0, 0};
    unsigned reserved = 0;
    std::vector<point> points;
};
} // namespace ui_test
