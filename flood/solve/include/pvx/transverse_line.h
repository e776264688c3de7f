// The cross sections of a river ("transverse lines"): where each lies on the ground, the distance
// value of the river at which it stands, its bed profile across the river and the hydraulic
// coefficients of the section; their XML form under a river's element; the profile of a section
// interpolated between two others; and the conversions between distance values and positions on a
// river's centre or bank line.
//
// Lines are shared by reference count between a river and the engine-side river that reads them.
// A line does not change once it is loaded, except that InterpolateProfile fills the profile of a
// new line that no one else holds yet, so any thread may read a shared line.
//
// Positions are radians; plane points are metres of the run's projection. Distances along a river
// line are geodetic lengths on GRS80.
#pragma once

#include <pvx/plane_geometry.h>
#include <pvx/xml_io.h>

#include <orva/geodata/intrusive_ptr.h>
#include <orva/geometry/lines.h>
#include <orva/geometry/values.h>
#include <orva/string_type.h>
#include <orva/xml_document.h>
#include <orva/xml_node_io.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

class CPvxSimulation;

// One point of a bed profile.
struct CPvxProfilePoint
{
    // Across the section, and the bed elevation there (m).
    double x = 0;
    double y = 0;
    // 0 an ordinary point, 1 the left bank point, 2 the right bank point.
    int32_t type = 0;
    // Roughness of the profile segment that starts at this point.
    float roughness = 0.03f;
};
using CPvxProfile = std::vector<CPvxProfilePoint>;

// The attribute block of a transverse line. A NaN double was not given.
struct CPvxTransverseLineInfo
{
    static constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();

    // Shown in messages.
    ORVA::CStringW id;
    // Distance value of the river at the section (m).
    double distance = 0;
    // The ends of the section line on the ground.
    ORVA::latlon left{0, 0};
    ORVA::latlon right{0, 0};
    // Made by interpolation, not entered.
    bool interpolated = false;
    // The section's stage-discharge relation and its discharge limits.
    double hqCoefA = kUnset;
    double hqCoefB = kUnset;
    double hqLimitQ = kUnset;
    double hqUpperLimitQ = kUnset;
    // (water level, discharge) pairs; when useHQTable is set the table gives the relation.
    CPvxPairTable HQTable;
    bool useHQTable = false;
    // Side-overflow coefficients.
    double dischargeCoefTheta = kUnset;
    double dischargeCoefAlpha = 1.0;
    double invDesignedGradient = kUnset;
};

class CPvxTransverseLine final : public ORVA::reference_counter_impl<CPvxTransverseLine>
{
public:
    // A line of the info block with an empty profile and no holder.
    explicit CPvxTransverseLine(const CPvxTransverseLineInfo &info) : m_info(info) {}

    // The info block from a "transverseLine" element's attributes: false without an "id", a
    // numeric "distance" or "lat , lon" pairs (degrees) in "left" and "right". Optional values
    // are taken when readable; an "HQTable" that does not parse is emptied, and a table of fewer
    // than two pairs turns useHQTable off.
    bool ReadAttributes(const ORVA::CXmlAttributeReader &reader);
    // The info block in its file order; the optional doubles only when finite.
    void WriteAttributes(const ORVA::CXmlAttributeWriter &writer) const;
    // The profile from the element's "point" children: "x , y" text, an integer "type" and a float
    // "roughness" each; the first point lacking one fails the line.
    bool ReadProfile(const ORVA::CXmlNodeReader &reader);
    // One "point" child per profile point, in order.
    void WriteProfile(const ORVA::CXmlNodeWriter &writer) const;

    // Fills this line's profile, whose distance is already set, from the neighbouring lines a and
    // b: their left, middle and right parts (cut at the first bank points) blended by arc length
    // at this line's share of the way from a to b (0 when a and b stand at the same distance),
    // then reduced by RemoveRedundantPoints.
    void InterpolateProfile(const CPvxTransverseLine &a, const CPvxTransverseLine &b);

    CPvxTransverseLineInfo m_info;
    CPvxProfile m_profile;
};

using CPvxTransverseLinePtr = ORVA::intrusive_ptr<CPvxTransverseLine>;
// A river's lines, in document order.
using CPvxTransverseLineList = std::vector<CPvxTransverseLinePtr>;

// Replaces the list with the lines of the "<listName>/transverseLine" elements under the condition
// element; a line whose attributes or profile do not read is left out. Always true.
bool LoadTransverseLines(CPvxTransverseLineList &list, const ORVA::xml::element_ptr &conditionElement,
                         const wchar_t *listName);
// Writes the list element (also for an empty list) with one "transverseLine" per line under the
// condition element, in the io's document. Always true; DOM failures raise dom_error.
bool SaveTransverseLines(const CPvxTransverseLineList &list, const CPvxXmlIo &io,
                         const ORVA::xml::element_ptr &conditionElement, const wchar_t *listName);

// Drops inner points that add nothing: a point with the type and roughness of the last kept point,
// closer than 0.001 to the segment from that point to the point after it. The first and the last
// point always stay.
void RemoveRedundantPoints(CPvxProfile &profile);

// The index of the lowest y from `from` to the last point, the first of equal ones; -1 when from
// is not below the point count.
int IndexOfMinimum(const CPvxProfile &profile, size_t from);

// Blends two polylines (each point with one value) by normalised arc length: every vertex of either
// gives an output point, the a side taken at (1 - ratio) and the b side at ratio. Each output value
// is that of the latest b vertex met, an a vertex's own only before the first one. False when a
// point list and its value list differ in length.
bool StitchPolylines(const PvxPlaneLine &pointsA, const std::vector<float> &valuesA,
                     const PvxPlaneLine &pointsB, const std::vector<float> &valuesB, double ratio,
                     PvxPlaneLine &pointsOut, std::vector<float> &valuesOut);

// The position on the river line at the distance value: between the crossings of the nearest lines
// below and above the distance that cross the line, in proportion to the geodetic lengths between
// them, or one metre per metre from the one crossing found, or from the line's start without any.
// side: 0 the centre line (its first crossing counts), 1 the left line (the crossing nearest a
// section's left end), 2 the right line (nearest the right end). False for an empty river line; a
// line of one point gives (0, 0). Without a valid projection no line crosses.
bool PositionAtDistance(const CPvxTransverseLineList &lines, const CPvxSimulation &simulation,
                        const ORVA::latlon_line_t &riverLine, double distance, int side,
                        ORVA::latlon_position &position);
bool PositionAtDistance(const CPvxTransverseLineList &lines, const Projection::IProjection *projection,
                        const ORVA::latlon_line_t &riverLine, double distance, int side,
                        ORVA::latlon_position &position);

// The distance value at the position on the river line, whose plane points (in the same projection)
// the caller gives: interpolated between the latest crossing before the position and the earliest
// at or after it, growing one metre per metre beyond the outermost crossings; the geodetic length
// from the line's start when no line crosses. The last point at fraction 0 counts as the end of the
// last segment.
double DistanceAtPosition(const CPvxTransverseLineList &lines, const CPvxSimulation &simulation,
                          const PvxPlaneLine &planePoints, const ORVA::latlon_line_t &riverLine, int side,
                          const ORVA::latlon_position &position);
double DistanceAtPosition(const CPvxTransverseLineList &lines, const Projection::IProjection *projection,
                          const PvxPlaneLine &planePoints, const ORVA::latlon_line_t &riverLine, int side,
                          const ORVA::latlon_position &position);

// DistanceAtPosition for many positions of one river line: every line's section meets the river
// line once, when this is built, and the geodetic lengths along the line are summed once, so each
// position costs a pass over the crossings only. The values are DistanceAtPosition's, bit for bit.
class CPvxRiverLineDistances
{
public:
    CPvxRiverLineDistances(const CPvxTransverseLineList &lines, const Projection::IProjection *projection,
                           const PvxPlaneLine &planePoints, const ORVA::latlon_line_t &riverLine, int side);

    double At(const ORVA::latlon_position &position) const;

private:
    struct Crossing
    {
        double distance;  // the line's distance value
        ORVA::latlon_position position;
        double length;    // G of the crossing
    };
    // G(P): the geodetic length from the line's first point to P, summed as the kernel's walk does.
    double LengthTo(const ORVA::latlon_position &position) const;

    const ORVA::latlon_line_t &m_line;
    // The length from the first point to each point, in the walk's order of summation.
    std::vector<double> m_lengths;
    // In the lines' list order.
    std::vector<Crossing> m_crossings;
};
