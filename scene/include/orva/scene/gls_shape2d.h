// The screen overlay shapes: polylines, segment sets, texts, filled rectangles and point markers
// drawn over the whole view in window pixels (origin at the lower left corner, y upwards) after all
// panes, once per frame. They share the handle `glshape2d` over one counted `glshape2d_impl`,
// which the view keeps in its overlay list.
#pragma once

#include <orva/geodata/view3d_port.h>
#include <orva/geometry/values.h>
#include <orva/scene/glshape.h>
#include <orva/scene/gls_point.h>
#include <orva/scene/shape_styles.h>

#include <cstdint>
#include <vector>

namespace ORVA
{
// An overlay polyline's points.
template <class P> using polyline_2 = std::vector<P>;

namespace detail
{
// Each component to a byte: 0 at or below 0 (and for NaN), 255 at or above 1, else c x 255 + 0.5
// truncated, in single precision.
ORVA_SCENE_EXPORT void color_to_bytes(const color_4<float> &c, unsigned char (&out)[4]) noexcept;
} // namespace detail

// The handle of an overlay shape; every member of an empty handle returns false.
class ORVA_SCENE_EXPORT glshape2d
{
public:
    glshape2d() noexcept;
    glshape2d(const glshape2d &other) noexcept;
    glshape2d(glshape2d &&other) noexcept;
    glshape2d &operator=(const glshape2d &other) noexcept;
    glshape2d &operator=(glshape2d &&other) noexcept;
    ~glshape2d();

    bool detach();
    bool set_visible(bool visible);
    bool is_visible() const;
    bool set_color(const color_4<float> &c);
    bool get_color(color_4<float> &c) const;
    bool set_alpha(float alpha);
    // Draws this shape directly before other (an empty other: last) in the view's overlay list.
    bool modify_draw_order(const glshape2d &other);

    glshape2d_impl *impl() const noexcept { return m_impl.get(); }

protected:
    intrusive_ptr<glshape2d_impl> m_impl;
};

class ORVA_SCENE_EXPORT gls_polyline2d : public glshape2d
{
public:
    bool create();
    bool set_line(const intrusive_ptr<view3d> &view, const point_2<double> &a, const point_2<double> &b);
    bool set_line(const intrusive_ptr<view3d> &view, const point_2<double> *points, unsigned count);
    bool set_line(const intrusive_ptr<view3d> &view, const polyline_2<point_2<double>> &line);
    bool add(const intrusive_ptr<view3d> &view, const point_2<double> &point);
    bool set_close(bool closed);
    bool is_close() const;
    bool clear();
    bool set_width(int width);
    bool set_stipple(unsigned short pattern);
    bool set_linestyle(const shape_line_style &style);
    int get_width() const;
    unsigned short get_stipple() const;
};

class ORVA_SCENE_EXPORT gls_linesegs2d : public glshape2d
{
public:
    bool create();
    bool add(const intrusive_ptr<view3d> &view, const point_2<double> &a, const point_2<double> &b);
    bool addq(const intrusive_ptr<view3d> &view, const point_2<double> &a, const point_2<double> &b);
    bool remove(const intrusive_ptr<view3d> &view, const point_2<double> &a, const point_2<double> &b);
    bool removeq(const intrusive_ptr<view3d> &view, const point_2<double> &a, const point_2<double> &b);
    bool add_ext(const point_2<double> &a, const point_2<double> &b);
    bool allocate(unsigned count);
    bool set_lineseg(unsigned index, const point_2<double> &a, const point_2<double> &b);
    bool reserve(unsigned count);
    bool flush(const intrusive_ptr<view3d> &view);
    bool clear();
    bool set_width(int width);
    bool set_stipple(unsigned short pattern);
    bool set_linestyle(const shape_line_style &style);
    int get_width() const;
    unsigned short get_stipple() const;
};

class ORVA_SCENE_EXPORT gls_text2d : public glshape2d
{
public:
    bool create();
    // The text (length given: that many characters; else up to the terminating zero; null: empty)
    // at the position, moved by the pixel offset; narrow text is read in the ANSI code page.
    bool set_text(const intrusive_ptr<view3d> &view, const point_2<double> &position, const wchar_t *text);
    bool set_text(const intrusive_ptr<view3d> &view, const point_2<double> &position, const wchar_t *text,
                  unsigned length);
    bool set_text(const intrusive_ptr<view3d> &view, const point_2<double> &position, const char *text);
    bool set_text(const intrusive_ptr<view3d> &view, const point_2<double> &position, const char *text,
                  unsigned length);
    bool set_text(const intrusive_ptr<view3d> &view, const point_2<double> &position, const point2i &offset,
                  const wchar_t *text);
    bool set_text(const intrusive_ptr<view3d> &view, const point_2<double> &position, const point2i &offset,
                  const wchar_t *text, unsigned length);
    bool set_text(const intrusive_ptr<view3d> &view, const point_2<double> &position, const point2i &offset,
                  const char *text);
    bool set_text(const intrusive_ptr<view3d> &view, const point_2<double> &position, const point2i &offset,
                  const char *text, unsigned length);
    bool set_offset(const point2i &offset);
    bool set_color(const color_4<float> &text, const color_4<float> &back);
    bool get_color(color_4<float> &text, color_4<float> &back) const;
    bool set_text_color(const color_4<float> &c);
    bool get_text_color(color_4<float> &c) const;
    bool set_back_color(const color_4<float> &c);
    bool get_back_color(color_4<float> &c) const;
    bool set_frame_color(const color_4<float> &c);
    bool get_frame_color(color_4<float> &c) const;
    // A type of 10 or more becomes 2.
    bool set_font_type(font_type type, bool bold);
    bool get_font_type(font_type &type, bool &bold) const;
    // Each argument: negative left / bottom, positive right / top, 0 the middle.
    bool set_align(int horizontal, int vertical);
    // -3 window coordinates, -2 the active pane, 0 to 4 that pane.
    bool set_pane(view3d_pane_id pane);
    bool get_extent(size2i &extent) const;
    bool clear();
};

class ORVA_SCENE_EXPORT gls_rect2d : public glshape2d
{
public:
    bool create();
    // All four values 0: the whole window.
    bool set_rect(const intrusive_ptr<view3d> &view, const rect_2<double> &rect);
    bool set_view_rect(const intrusive_ptr<view3d> &view);
};

class ORVA_SCENE_EXPORT gls_point2d : public glshape2d
{
public:
    bool create();
    bool set_marker_type(point_marker_type type, int size);
    bool get_marker_type(point_marker_type &type, int &size) const;
    bool set_color(const color_4<float> &fill, const color_4<float> &outline);
    bool get_color(color_4<float> &fill, color_4<float> &outline) const;
    bool set_point(const intrusive_ptr<view3d> &view, const point_2<double> &point);
    bool clear();
};
} // namespace ORVA
