// Small planar routines that carry the conditions' geometry onto the calculation plane: a
// latitude/longitude line to plane points, where a cross section meets a bank line, a point a
// given distance along a polyline, and the cross sections interpolated between two measured ones.
//
// Coordinates are metres of the run's projection. A point lies on a line, and two lines are
// parallel, within 1e-10. Segments are half-open: a segment holds its start and not its end, so a
// crossing at a shared vertex of a polyline counts once, on the segment that starts there.
#pragma once

#include <pvx/projection.h>

#include <orva/geometry/lines.h>
#include <orva/geometry/values.h>

#include <cstdint>
#include <vector>

using PvxPlanePoint = Projection::PlanePoint;
using PvxPlaneLine = std::vector<PvxPlanePoint>;

struct CPvxPlaneSegment
{
    PvxPlanePoint start;
    PvxPlanePoint end;
};

// a x + b y + c = 0.
struct CPvxLineEquation
{
    double a;
    double b;
    double c;

    // The line through the segment, divided by sqrt(a^2 + b^2) when that is at least 1e-10.
    static CPvxLineEquation Through(const PvxPlanePoint &start, const PvxPlanePoint &end);
};

// One cross section as the interpolation reads and writes it.
struct CPvxTransverseLineEnds
{
    double distance = 0;
    double leftDistance = 0;
    double rightDistance = 0;
    ORVA::latlon leftEnd{0, 0};
    ORVA::latlon rightEnd{0, 0};
    ORVA::latlon leftCross{0, 0};
    ORVA::latlon rightCross{0, 0};
};

// The bounding box of plane points.
struct CPvxPlaneBounds
{
    double minX;
    double minY;
    double maxX;
    double maxY;
};
// All zero for no points.
CPvxPlaneBounds PlaneBoundsOf(const PvxPlaneLine &points);

// The nearest integer, an exact half going to the even neighbour (whatever the rounding mode).
double RoundHalfEven(double value);

// out[k] = ToPlane(line[k]).
void ProjectLineToPlane(const Projection::IProjection &projection, const ORVA::latlon_line_t &line, PvxPlaneLine &out);

// -1, 0 or 1: the sign of a x + b y + c, 0 below 1e-10.
int SideOf(const CPvxLineEquation &line, const PvxPlanePoint &point);

// True with the crossing when s and t cross; a start point on the other's line counts, an end point
// does not, and parallel or collinear segments never cross.
bool SegmentsIntersect(const CPvxPlaneSegment &s, const CPvxPlaneSegment &t, PvxPlanePoint &crossing);

// The distance from the point to the segment, with the foot point: the perpendicular foot when it
// falls within the half-open segment, else the nearer end (the end when both are equally far).
double DistanceToSegment(const CPvxPlaneSegment &segment, const PvxPlanePoint &point, PvxPlanePoint &foot);
// The distance alone.
double DistanceToSegment(const CPvxPlaneSegment &segment, const PvxPlanePoint &point);

// start + distance x unit direction; the start for a segment of length 0.
PvxPlanePoint PointAlongSegment(const CPvxPlaneSegment &segment, double distance);

// The point at the distance along the polyline: the first point for a distance of 0 or less, the
// last point past its end; with no points the output keeps its value.
void PointAtDistanceAlong(const PvxPlaneLine &polyline, double distance, PvxPlanePoint &out);

// Where the segment A-B meets the polyline (its plane points and its positions). The polyline's
// first and last points also count when closer than 0.1 to the segment, crossing at their foot.
// which 0: the first hit along the polyline; -1 or 1: the hit nearest A or B (the first of equally
// near ones). distanceAlong, when given, receives the distance along the polyline to the hit.
bool IntersectLineWithPolyline(const Projection::IProjection &projection, const PvxPlaneLine &points,
                               const ORVA::latlon_line_t &positions, const ORVA::latlon &a, const ORVA::latlon &b,
                               ORVA::latlon &crossing, ORVA::latlon_position &linePosition, int which,
                               double *distanceAlong);

// Appends the cross sections at first, first + step, ... while below end, interpolated between the
// measured sections a and b (whose bank crossings it stores). Returns 0, or the code of the missing
// crossing: 6 a's left, 10 a's right, 5 b's left, 9 b's right. Nothing is appended when a and b have
// the same distance or the step is not a positive finite number.
int InterpolateTransverseLines(const Projection::IProjection &projection, const ORVA::latlon_line_t &leftLine,
                               const ORVA::latlon_line_t &rightLine, CPvxTransverseLineEnds &a,
                               CPvxTransverseLineEnds &b, double first, double end, double step,
                               std::vector<CPvxTransverseLineEnds> &out);
