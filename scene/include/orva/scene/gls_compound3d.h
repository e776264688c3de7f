// The free-space compound shape: keyed polylines, single line segments and screen-marker point
// sets at earth-centred positions (given directly, or from latitude, longitude and altitude above
// the sphere of radius 6370000 m), drawn once per pane as lines and markers.
#pragma once

#include <orva/scene/gls_compound.h>

#include <cstdint>
#include <vector>

namespace ORVA
{
struct __gls_compound3d_point_style
{
    const void *ident;
    color_4<unsigned char> fill_color;  // alpha 0: no fill; 255: drawn in the opaque pass
    color_4<unsigned char> frame_color; // alpha 0: no outline
    int32_t marker;                     // point_marker_type, 0 to 10
    int32_t size;                       // pixels; the marker size class of the point markers
    uint8_t reserved_a[8];
    uint8_t reserved_b[4];
    bool visible;
    bool at_view_centre; // one marker on the ground under the active pane's centre
};

class ORVA_SCENE_EXPORT gls_compound3d : public glshape
{
public:
    bool create();
    bool finish(const intrusive_ptr<view3d> &view);
    bool clear();
    bool exists(const void *ident) const;
    bool set_item_visible(const void *ident, bool visible);

    bool reserve_polyline(const void *ident);
    bool reserve_lineseg(const void *ident);
    bool reserve_points(const void *ident);

    bool add_polyline(const latlonalt *points, unsigned count, const __gls_compound_line_style &style);
    bool add_polyline(const latlonalt_line_t &points, const __gls_compound_line_style &style);
    bool add_polyline(const point_3<double> *points, unsigned count, const __gls_compound_line_style &style);
    bool add_polyline(const std::vector<point_3<double>> &points, const __gls_compound_line_style &style);
    bool add_lineseg(const latlonalt &start, const latlonalt &end, const __gls_compound_line_style &style);
    bool add_lineseg(const point_3<double> &start, const point_3<double> &end, const __gls_compound_line_style &style);
    bool add_point(const latlonalt &point, const __gls_compound3d_point_style &style);
    bool add_point(const point_3<double> &point, const __gls_compound3d_point_style &style);
    bool add_points(const latlonalt *points, unsigned count, const __gls_compound3d_point_style &style);
    bool add_points(const point_3<double> *points, unsigned count, const __gls_compound3d_point_style &style);

    bool set_linestyle(const void *ident, const __gls_compound_line_style &style);
    bool set_pointstyle(const void *ident, const __gls_compound3d_point_style &style);
    bool set_polyline(const void *ident, const latlonalt *points, unsigned count);
    bool set_polyline(const void *ident, const latlonalt_line_t &points);
    bool set_polyline(const void *ident, const point_3<double> *points, unsigned count);
    bool set_polyline(const void *ident, const std::vector<point_3<double>> &points);
    bool set_lineseg(const void *ident, const latlonalt &start, const latlonalt &end);
    bool set_lineseg(const void *ident, const point_3<double> &start, const point_3<double> &end);
    bool set_points(const void *ident, const latlonalt *points, unsigned count);
    bool set_points(const void *ident, const point_3<double> *points, unsigned count);
    bool add_polyline_point(const void *ident, const point_3<double> &point);
    bool remove_polyline(const void *ident);
};
} // namespace ORVA
