// Line segment sets: many independent two-point segments laid on the terrain as one shape, in one
// colour or with a colour per segment end blended along the segment. Besides add and remove, quick
// edits make the view rebuild only the tiles under the changed segment, and the bulk members fill
// the set without any view call until one `flush`.
#pragma once

#include <orva/geometry/lines.h>
#include <orva/scene/glshape.h>
#include <orva/scene/shape_styles.h>

namespace ORVA
{
class ORVA_SCENE_EXPORT gls_linesegs : public glshape
{
public:
    bool create(bool cached = false);

    // Appends the segment, widens the bounds and binds the shape to the view.
    bool add(const intrusive_ptr<view3d> &view, const latlon &a, const latlon &b);
    // The same, but on the bound view only the tiles under the segment are rebuilt.
    bool addq(const intrusive_ptr<view3d> &view, const latlon &a, const latlon &b);
    // Removes the first segment (a, b) or (b, a); true also when there is none.
    bool remove(const intrusive_ptr<view3d> &view, const latlon &a, const latlon &b);
    bool removeq(const intrusive_ptr<view3d> &view, const latlon &a, const latlon &b);
    // The bulk members: no view call until flush.
    bool add_ext(const latlon &a, const latlon &b);
    bool allocate(unsigned count);
    bool set_lineseg(unsigned index, const latlon &a, const latlon &b);
    bool flush(const intrusive_ptr<view3d> &view);
    bool reserve(unsigned count);
    unsigned count() const;
    bool clear();
    bool enable_line_smooth(bool smooth);

    bool set_width(int width);
    bool set_stipple(unsigned short pattern);
    bool set_linestyle(const shape_line_style &style);
    int get_width() const;
    unsigned short get_stipple() const;
};

class ORVA_SCENE_EXPORT gls_colored_linesegs : public glshape
{
public:
    bool create(bool cached = false);

    bool add(const intrusive_ptr<view3d> &view, const latloncolor &a, const latloncolor &b);
    // Matches the positions of the ends only.
    bool remove(const intrusive_ptr<view3d> &view, const latlon &a, const latlon &b);
    bool add_ext(const latloncolor &a, const latloncolor &b);
    bool allocate(unsigned count);
    bool set_lineseg(unsigned index, const latloncolor &a, const latloncolor &b);
    bool flush(const intrusive_ptr<view3d> &view);
    bool reserve(unsigned count);
    unsigned count() const;
    bool clear();
    bool enable_line_smooth(bool smooth);

    bool set_width(int width);
    bool set_stipple(unsigned short pattern);
    bool set_linestyle(const shape_line_style &style);
    int get_width() const;
    unsigned short get_stipple() const;
};
} // namespace ORVA
