// The depth table of a river cross section and the polyline cut it is built from.
//
// Row i of a table holds, for the depth i dz above the bed, the flow area A, top width B, wetted
// perimeter P, hydraulic radius R = A / P and friction coefficient g n^2 R^(-4/3), and with a
// roughness per segment also the composite roughness. A finished table never changes, so copies of
// a section share it and it lives while any of them does.
//
// Above the last row the walls are taken as vertical: the area grows with the last top width while
// width and perimeter keep their last values.
#pragma once

#include "xy_table.h"

#include <cstdint>
#include <vector>

namespace RiverOne
{

constexpr float kGravity = 9.80665f;

// Where a depth or an area falls in a table: row, kind (0 inside, 1 above the last row, -1 below the
// first) and the fraction towards the next row.
struct TraverseRowPosition
{
    std::int32_t row = 0;
    std::int32_t kind = 0;
    float fraction = 0.0f;
};

// Bisects for v in the value column of a regular-axis table between rows lo and hi (lo < hi, the
// values monotonic there in either direction), first splitting at row start when it lies inside.
// A value beyond either end gives that end row with fraction 0.
TraverseRowPosition BisectRegular(const CXyTable &column, float v, int lo, int hi, int start);

// floor(v) as a row number clamped to [lo, hi]; NaN gives lo.
int FloorRow(float v, int lo, int hi);

// Result of cutting a polyline at a water level.
struct TraverseCut
{
    float area = 0.0f;
    float width = 0.0f;
    float perimeter = 0.0f;
    float roughness = 0.03f;
};

// Cuts the points xz[first..last] (pairs of x and z) at level L. segmentRoughness, when given, holds
// one Manning n per segment (point k to k + 1) and yields the composite (sum n^1.5 e / P)^(2/3).
TraverseCut CutSection(float level, const float *xz, int first, int last, const float *segmentRoughness);

class CTraverseTable
{
public:
    // A table of rows x step with zero columns; withRoughness adds the composite roughness column.
    CTraverseTable(int rows, float step, bool withRoughness);
    // The depth axis points into the columns.
    CTraverseTable(const CTraverseTable &) = delete;
    CTraverseTable &operator=(const CTraverseTable &) = delete;

    void SetRow(int i, float area, float width, float perimeter, float radius, float friction);
    void SetRowRoughness(int i, float roughness) { m_roughness[i] = roughness; }
    // Completes the table: row step, the default roughness that serves the friction above the last row,
    // and the area increase per row that the inverse search uses above the last row (by default the
    // last area increase; a pipe passes its slot width times the step).
    void Finish(float defaultRoughness);
    void Finish(float defaultRoughness, float areaPerRowAbove);

    int RowCount() const { return m_rows; }
    float RowStep() const { return m_rowStep; }
    float DefaultRoughness() const { return m_defaultRoughness; }
    bool HasRoughness() const { return !m_roughness.empty(); }
    bool IsFinished() const { return m_finished != 0; }
    float Depth(int i) const { return m_depth[i]; }
    float Area(int i) const { return m_area[i]; }
    float Width(int i) const { return m_width[i]; }
    float Perimeter(int i) const { return m_perimeter[i]; }
    float Radius(int i) const { return m_radius[i]; }
    float Friction(int i) const { return m_friction[i]; }
    float Roughness(int i) const { return m_roughness[i]; }
    // Regular depth axis over the area column (for inverse lookups), with its turning rows.
    const CXyTable &DepthAxis() const { return m_depthAxis; }

    // Row searches from a hint row, one row at a time towards the value.
    TraverseRowPosition FindDepth(float depth, int hint) const;
    TraverseRowPosition FindArea(float area, int hint) const;

    // Values at a row position.
    float AreaAt(const TraverseRowPosition &p) const;
    float WidthAt(const TraverseRowPosition &p) const;
    float PerimeterAt(const TraverseRowPosition &p) const;
    float RadiusAt(const TraverseRowPosition &p) const;
    float FrictionAt(const TraverseRowPosition &p) const;
    float RoughnessAt(const TraverseRowPosition &p) const;
    // (row + fraction) x step + first depth.
    float DepthAt(const TraverseRowPosition &p) const;

private:
    std::int32_t m_rows;
    std::uint8_t m_finished = 0;
    float m_defaultRoughness = 0.03f;
    float m_rowStep = 0.0f;
    float m_areaPerRowAbove = 0.0f;
    std::vector<float> m_depth;
    std::vector<float> m_area;
    std::vector<float> m_width;
    std::vector<float> m_perimeter;
    std::vector<float> m_radius;
    std::vector<float> m_friction;
    std::vector<float> m_roughness;
    CXyTable m_depthAxis;
};

// g n^2 R^(-4/3), 0 where R is not positive.
float FrictionCoefficient(float roughness, float radius);

} // namespace RiverOne
