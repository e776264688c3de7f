// Turning condition geometry into mesh cells, faces and walls: the cells a polyline crosses, the
// cells of a polygon, a four-connected chain of cells along a segment, the point-in-polygon test, a
// walker on the lattice of cell corners, the faces of an embankment with the cells on either side,
// the cells of a breach and the cells and levels of a fill. Every routine hands each cell once.
//
// Cell (i, j) covers [i dx, (i + 1) dx) x [j dy, (j + 1) dy) of the plane; a coordinate belongs to
// cell floor(coordinate / size). Node (n, m) is the cell corner (n dx, m dy). The routines take the
// run's projection and cell size (dx, dy) and keep nothing between calls; degenerate input gives
// empty results, never an error.
#pragma once

#include <pvx/condition_interfaces.h>
#include <pvx/plane_geometry.h>
#include <pvx/xml_io.h>

#include <orva/geometry/lines.h>
#include <orva/geometry/values.h>

#include <cstdint>
#include <vector>

using CPvxCellList = std::vector<CPvxCell>;

// A cell with a position along a line (0 at its start).
struct CPvxCellEntry
{
    CPvxCell cell;
    double position;
};
using CPvxCellEntryList = std::vector<CPvxCellEntry>;

// A node of the cell lattice.
struct CPvxNode
{
    int32_t n;
    int32_t m;

    bool operator==(const CPvxNode &) const = default;
};

// The box of a polygon's cells: first and last column and row, inclusive.
struct CPvxCellBox
{
    int32_t i0;
    int32_t j0;
    int32_t i1;
    int32_t j1;
};

// The faces and side cells of one segment of an embankment line.
struct CPvxSegmentFaces
{
    // Node (n, m) of a step in y: the face between cells (n - 1, m) and (n, m).
    std::vector<CPvxNode> xFaces;
    // Node (n, m) of a step in x: the face between cells (n, m - 1) and (n, m).
    std::vector<CPvxNode> yFaces;
    CPvxCellEntryList leftCells;
    CPvxCellEntryList rightCells;
};

struct CPvxFillEntry
{
    CPvxCell cell;
    double level;
};

// The cell of a plane coordinate on one axis: floor(coordinate / size), held within int32.
int32_t PvxCellIndex(double coordinate, double size);

// The cells crossed by the line, once each, in cell order; none for fewer than two points.
void PolylineToCells(const Projection::IProjection &projection, double dx, double dy, const ORVA::latlon_line_t &line,
                     CPvxCellList &out);
void PolylineToCells(const Projection::IProjection &projection, double dx, double dy,
                     const ORVA::latlonalt_line_t &line, CPvxCellList &out);
void PolylineToCells(const Projection::IProjection &projection, double dx, double dy, const CPvxLatLonPairLine &line,
                     CPvxCellList &out);

// Appends a four-connected chain of cells from p to q with positions from 0 up.
void SegmentToCells(const PvxPlanePoint &p, const PvxPlanePoint &q, double dx, double dy, CPvxCellEntryList &out);

// The cells whose centre lies inside the polygon, rows then columns ascending; a polygon holding no
// centre gives the middle cell of its box. box, when given, receives the box of cells.
void PolygonToCells(const ORVA::latlon_line_t &polygon, const Projection::IProjection &projection, double dx,
                    double dy, CPvxCellList &out, CPvxCellBox *box = nullptr);
// The cells of the set whose centre lies inside the polygon, in set order.
void PolygonCellsOfSet(const ORVA::latlon_line_t &polygon, const CPvxCellSet &cells,
                       const Projection::IProjection &projection, double dx, double dy, CPvxCellList &out);

// Even-odd crossing test with half-open edge spans (a point on a lower edge is inside, on an upper
// edge outside); false for fewer than three points.
bool PointInPolygon(const PvxPlaneLine &ring, const PvxPlanePoint &point);

// A line a x + b y + c = 0 and a walker along it on the node lattice (node units).
class CPvxCellLine
{
public:
    CPvxCellLine() = default;
    CPvxCellLine(const PvxPlanePoint &p, const PvxPlanePoint &q);

    // The walker from the current node towards q rounded to a node.
    void Init(const PvxPlanePoint &p, const PvxPlanePoint &q, const CPvxNode &current);
    // One step to the neighbour nearer the line; false, leaving the node, at the end node.
    bool Next(CPvxNode &node) const;

    // The node nearest to the point (node units); an exact half rounds down on an axis whose flag
    // is set, else up.
    static CPvxNode RoundToNode(const PvxPlanePoint &point, bool tieDownX, bool tieDownY);

    double a = 0;
    double b = 0;
    double c = 0;
    bool steep = false;
    int32_t sx = 1;
    int32_t sy = 1;
    CPvxNode endNode{0, 0};

private:
    double DistanceTo(const CPvxNode &node) const;
};

// One face record per segment of the line: its x- and y-faces and the cells on its left and right;
// a cell found on both sides leaves every list.
void LineToSegmentFaces(const Projection::IProjection &projection, double dx, double dy,
                        const ORVA::latlon_line_t &line, std::vector<CPvxSegmentFaces> &out);

// The side cells (left or right) between two positions of the embankment line, in cell order.
void BreachCells(const std::vector<CPvxSegmentFaces> &segments, const ORVA::latlon_position &start,
                 const ORVA::latlon_position &end, bool left, CPvxCellList &out);

// The most cells a fill reaches across its line: 25 km on 25-m cells, 1 km on 1-m cells, wider than
// any embankment; a band and its corner triangles of that size stay within some megabytes.
inline constexpr double kPvxMaxFillCellsAcross = 1000;
// Whether a fill of the width (m) stays within kPvxMaxFillCellsAcross cells of dx x dy across.
bool FillWidthIsBounded(double dx, double dy, double width);

// The cells of a fill of the width along the points (altitude: the fill's height) with their ground
// levels, in cell order; the first level set for a cell wins. Nothing for a width beyond the bound.
void FillToCells(const Projection::IProjection &projection, double dx, double dy, const ORVA::latlonalt_line_t &points,
                 double width, std::vector<CPvxFillEntry> &out);
