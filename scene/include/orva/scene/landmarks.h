// Landmarks: 3-D models placed on the globe at fixed positions, each shown during a period of the
// view time and within a radius around it. They are read from the user's landmark text file into
// two lists (the early list, drawn before the terrain, and the late list, drawn after the clouds
// and the transport effect); their models are loaded on first use from the model folder into the
// view resources' model cache. All operations run on the view's thread.
#pragma once

#include <orva/pathname.h>
#include <orva/systime.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <list>
#include <string>

namespace ORVA
{
class view_pane;

namespace detail
{
class draw_context;
class intersection_context;
struct view_resources;
} // namespace detail

struct landmark
{
    std::wstring name;
    int32_t pick_id = 0;
    double latitude = 0, longitude = 0; // degrees
    double height = 0;                  // metres above the sphere, before the pane's height scale
    double heading = 0;                 // degrees
    double radius = 0;                  // metres; 0 means the default 2500
    bool hidden = false;
    // Visible from date 1, fading in until date 2, fading out from date 3, gone from date 4.
    systime date1{int64_t(0)}, date2{int64_t(0)};
    systime date3{std::numeric_limits<int64_t>::max()}, date4{std::numeric_limits<int64_t>::max()};
};

class landmark_list
{
public:
    static constexpr double kDefaultRadius = 2500;

    landmark_list() = default;
    landmark_list(const landmark_list &) = delete;
    landmark_list &operator=(const landmark_list &) = delete;

    size_t size() const noexcept { return entries.size(); }
    // Empties the list (a new list).
    void reset() { entries.clear(); }

    // Reads a landmark text file into the two lists: lists[1] (the late list) takes the lines of
    // list 0, lists[0] (the early list) all others. An empty path or a file that cannot be opened
    // loads nothing.
    static void load(landmark_list (&lists)[2], const pathname &path);
    // The same from an open stream, to its end.
    static void read(landmark_list (&lists)[2], std::FILE *file);
    // Reads one line of the file; false for a comment or a line that does not give a landmark.
    static bool parse_line(const char *line, landmark &out, int32_t &list);

    // Draws the list's models for the view time; list is the list's number (0 early, 1 late).
    void draw(view_pane &pane, detail::draw_context &context, int list, const systime &time) const;
    // Offers the list's loaded models to the pick ray, each with its landmark's pick id.
    void hittest(view_pane &pane, detail::intersection_context &context, int list, const systime &time) const;

    // The landmark's opacity at distance d from the eye and view time t (0 when it is not drawn
    // at all: outside its dates or its radius).
    static double opacity(const landmark &l, double d, const systime &t);

    std::list<landmark> entries;
};
} // namespace ORVA
