// Cross sections of the 1-D river: the common interface, the polyline section and the circular pipe.
//
// A section turns a depth, a flow area or a water level into the hydraulic state of its cell (area,
// depth, level, top width, friction coefficient g n^2 R^(-4/3), depth code) and answers normal,
// critical and sequent depth and stage-discharge queries. Both shapes answer from a depth table built
// once, so a state update is a short walk from the row of the previous update and never allocates.
//
// Units: metres, m2, m3/s, seconds; roughness is Manning's n; g = 9.80665 m/s2. All section
// arithmetic is single precision, positions and plan points double.
//
// Threads: a section has no lock. Its current state and row hint change with every update, and the
// depth queries start from the row hint, so one section is used by one thread at a time.
#pragma once

#include "chainage_line.h"
#include "river_traverse_table.h"
#include "xy_table.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace RiverOne
{

// Stage-discharge relation of a section: a table of levels over increasing discharges, or the
// formula Q = a (h + b)^2 when the table is missing. Discharges outside [qmin, qmax] are refused.
class CHqRelation
{
public:
    CHqRelation(float a, float b, float qmin, float qmax);
    // The table points into the relation's own columns.
    CHqRelation(const CHqRelation &) = delete;
    CHqRelation &operator=(const CHqRelation &) = delete;

    // Copies both arrays; the discharges must increase (the table is searched, never sorted).
    void SetTable(const float *levels, const float *discharges, int count);

    // Level for a discharge; false outside [qmin, qmax] or for NaN.
    bool LevelFor(float q, float &level) const;

    float InverseA() const { return m_inverseA; }
    float B() const { return m_b; }
    float QMin() const { return m_qmin; }
    float QMax() const { return m_qmax; }
    bool HasTable() const { return m_table.Valid(); }
    const CXyTable &Table() const { return m_table; }

private:
    float m_b;
    float m_inverseA;
    float m_qmin;
    float m_qmax;
    std::vector<float> m_discharges;
    std::vector<float> m_levels;
    // x column: the discharges; value column: the levels.
    CXyTable m_table;
};

// The interface every section offers to the river, its boundary conditions, structures and connectors.
// Depth queries (AreaAt to SequentDepth) leave the current state and the row hint untouched.
class CRiverTraverse
{
public:
    virtual ~CRiverTraverse() = default;

    virtual std::unique_ptr<CRiverTraverse> Clone() const = 0;
    // Section between this one (t = 0) and the other (t = 1).
    virtual std::unique_ptr<CRiverTraverse> InterpolateSection(const CRiverTraverse &other,
                                                               double t) const = 0;
    // 1 polyline, 2 circle.
    virtual int GetKind() const = 0;
    virtual bool Build() = 0;
    virtual bool IsBuilt() const = 0;
    virtual void SetRoughness(float n) = 0;
    // 0 when the section has a roughness per segment.
    virtual float GetRoughness() const = 0;

    virtual void SetDepth(float depth) = 0;
    virtual void SetArea(float area) = 0;
    virtual void SetWaterLevel(float level) = 0;
    virtual float GetDepth() const = 0;
    virtual float GetArea() const = 0;
    virtual float GetFric() const = 0;
    virtual float GetWaterLevel() const = 0;
    // 0 dry; 1 inside the table; 2 above it; 6, 10, 14 with the left, right or both crests exceeded.
    virtual std::uint8_t GetDepthCode() const = 0;
    virtual float GetWidth() const = 0;
    virtual float GetHydraulicDepth() const = 0;
    virtual float GetCelerity2() const = 0;

    virtual float AreaAt(float depth) const = 0;
    virtual float ClipDepth(float depth) const = 0;
    virtual float LevelAt(float depth) const = 0;
    virtual float PerimeterAt(float depth) const = 0;
    // Manning's normal depth; 0 for Q <= 0 or a slope below 1e-5.
    virtual float UniformDepth(float q, float slope, float initialDepth) const = 0;
    // Depth where alpha Q^2 B = g A^3; 0 for Q <= 0.
    virtual float CriticalDepth(float q, float alpha, float initialDepth) const = 0;
    virtual float CelerityAt(float depth) const = 0;
    virtual float HydraulicDepthAt(float depth) const = 0;
    virtual float WidthAt(float depth) const = 0;
    virtual float CentroidDepthAt(float depth) const = 0;
    // Depth with the same specific force beta Q^2 / A + g A (centroid depth) as the given one.
    virtual float SequentDepth(float depth, float q, float alpha, float beta) const = 0;

    // Bit 0 set: the right crest is not tested; bit 1 set: the left crest is not tested.
    virtual void SetMode(int mode) = 0;
    virtual int GetMode() const = 0;
    virtual void SetBedLevel(float level) = 0;
    virtual void SetCrestHeights(float left, float right) = 0;
    virtual void SetLeveeSpan(float span) = 0;
    virtual float GetBedLevel() const = 0;
    virtual float GetLeftCrestHeight() const = 0;
    virtual float GetRightCrestHeight() const = 0;
    virtual float GetLeveeSpan() const = 0;
    virtual void SetPosition(double s) = 0;
    virtual void SetLeftOffset(double x) = 0;
    virtual void SetRightOffset(double x) = 0;
    virtual double GetPosition() const = 0;
    virtual double GetLeftOffset() const = 0;
    virtual double GetRightOffset() const = 0;
    virtual void SetCentrePoint(const MapPoint &p) = 0;
    virtual void SetCentrePoint(double x, double y) = 0;
    virtual void SetLeftBankPoint(const MapPoint &p) = 0;
    virtual void SetLeftBankPoint(double x, double y) = 0;
    virtual void SetRightBankPoint(const MapPoint &p) = 0;
    virtual void SetRightBankPoint(double x, double y) = 0;
    // The angle is in radians.
    virtual void SetSideOverflow(float coefficient, float angle) = 0;
    virtual float GetSideOverflowCoef() const = 0;
    virtual float GetSideOverflowAngle() const = 0;
    // 1.0 when 0 <= angle < pi/2, else 0.
    virtual float HasSideOverflowAngle() const = 0;
    virtual void SetHqCoef(float a, float b, float qmin, float qmax) = 0;
    virtual void SetHqTable(const float *levels, const float *discharges, int count) = 0;
    virtual bool HasHq() const = 0;
    // Sets the state from a discharge; false (state kept) without a relation or outside its range.
    virtual bool ApplyHq(float q) = 0;
    virtual MapPoint GetCentrePoint() const = 0;
    virtual MapPoint GetLeftBankPoint() const = 0;
    virtual MapPoint GetRightBankPoint() const = 0;
    virtual bool BuildTable() = 0;
};

// A channel given as a polyline of (x, z) points across the river, x positive to the right of the
// direction of increasing chainage, with Manning roughness for the whole section or per segment.
class CRiverTraverseArbitrary : public CRiverTraverse
{
public:
    CRiverTraverseArbitrary() = default;
    ~CRiverTraverseArbitrary() override = default;

    std::unique_ptr<CRiverTraverse> Clone() const override;
    std::unique_ptr<CRiverTraverse> InterpolateSection(const CRiverTraverse &other, double t) const override;
    int GetKind() const override { return 1; }
    bool Build() override;
    bool IsBuilt() const override { return m_built != 0; }
    void SetRoughness(float n) override { m_roughness = n; }
    float GetRoughness() const override;

    void SetDepth(float depth) override;
    void SetArea(float area) override;
    void SetWaterLevel(float level) override;
    float GetDepth() const override { return m_depth; }
    float GetArea() const override { return m_area; }
    float GetFric() const override { return m_friction; }
    float GetWaterLevel() const override { return m_depth + m_bedLevel; }
    std::uint8_t GetDepthCode() const override { return m_depthCode; }
    float GetWidth() const override { return m_width; }
    float GetHydraulicDepth() const override { return m_hydraulicDepth; }
    float GetCelerity2() const override { return m_celerity2; }

    float AreaAt(float depth) const override;
    float ClipDepth(float depth) const override;
    float LevelAt(float depth) const override { return depth + m_bedLevel; }
    float PerimeterAt(float depth) const override;
    float UniformDepth(float q, float slope, float initialDepth) const override;
    float CriticalDepth(float q, float alpha, float initialDepth) const override;
    float CelerityAt(float depth) const override;
    float HydraulicDepthAt(float depth) const override;
    float WidthAt(float depth) const override;
    float CentroidDepthAt(float depth) const override;
    float SequentDepth(float depth, float q, float alpha, float beta) const override;

    void SetMode(int mode) override { m_mode = mode; }
    int GetMode() const override { return m_mode; }
    void SetBedLevel(float level) override { m_bedLevel = level; }
    void SetCrestHeights(float left, float right) override;
    void SetLeveeSpan(float span) override { m_leveeSpan = span; }
    float GetBedLevel() const override { return m_bedLevel; }
    float GetLeftCrestHeight() const override { return m_leftCrestHeight; }
    float GetRightCrestHeight() const override { return m_rightCrestHeight; }
    float GetLeveeSpan() const override { return m_leveeSpan; }
    void SetPosition(double s) override { m_position = s; }
    void SetLeftOffset(double x) override { m_leftOffset = x; }
    void SetRightOffset(double x) override { m_rightOffset = x; }
    double GetPosition() const override { return m_position; }
    double GetLeftOffset() const override { return m_leftOffset; }
    double GetRightOffset() const override { return m_rightOffset; }
    void SetCentrePoint(const MapPoint &p) override { m_centrePoint = p; }
    void SetCentrePoint(double x, double y) override { m_centrePoint = {x, y}; }
    void SetLeftBankPoint(const MapPoint &p) override { m_leftBankPoint = p; }
    void SetLeftBankPoint(double x, double y) override { m_leftBankPoint = {x, y}; }
    void SetRightBankPoint(const MapPoint &p) override { m_rightBankPoint = p; }
    void SetRightBankPoint(double x, double y) override { m_rightBankPoint = {x, y}; }
    void SetSideOverflow(float coefficient, float angle) override;
    float GetSideOverflowCoef() const override { return m_sideOverflowCoef; }
    float GetSideOverflowAngle() const override { return m_sideOverflowAngle; }
    float HasSideOverflowAngle() const override;
    void SetHqCoef(float a, float b, float qmin, float qmax) override;
    void SetHqTable(const float *levels, const float *discharges, int count) override;
    bool HasHq() const override { return m_hq != nullptr; }
    bool ApplyHq(float q) override;
    MapPoint GetCentrePoint() const override { return m_centrePoint; }
    MapPoint GetLeftBankPoint() const override { return m_leftBankPoint; }
    MapPoint GetRightBankPoint() const override { return m_rightBankPoint; }
    bool BuildTable() override;

    // Construction by the creating functions (before Build).
    void SetTableStep(float dz);
    void SetPoints(const float *xz, int pointCount);
    void SetSegmentRoughness(const float *perPoint, int pointCount);
    void SetLeveeIndexes(int left, int right);
    void SetWholeSectionLevees(bool on) { m_wholeSectionLevees = on ? 1 : 0; }

    float GetTableStep() const { return m_step; }
    int GetLeftLeveeIndex() const { return m_leftLeveeIndex; }
    int GetRightLeveeIndex() const { return m_rightLeveeIndex; }
    bool HasWholeSectionLevees() const { return m_wholeSectionLevees != 0; }
    bool IsInterpolated() const { return m_interpolated != 0; }
    int GetCrestRow() const { return m_crestRow; }
    float GetLowerCrestHeight() const { return m_lowerCrestHeight; }
    float GetFirstDepth() const { return m_firstDepth; }
    float GetLastDepth() const { return m_lastDepth; }
    float GetFirstArea() const { return m_firstArea; }
    float GetLastArea() const { return m_lastArea; }
    // The polyline as (x, z) pairs; null for interpolated sections.
    const std::vector<float> *GetPoints() const { return m_points.get(); }
    const std::vector<float> *GetSegmentRoughness() const { return m_segmentRoughness.get(); }
    const CTraverseTable *GetTable() const { return m_table.get(); }
    const CHqRelation *GetHqRelation() const { return m_hq.get(); }

protected:
    // Copies every field but those a copy starts afresh with: the levee indexes, the side overflow
    // settings, the stage-discharge relation and the whole-section flag. The table is shared.
    void CopyForClone(const CRiverTraverseArbitrary &source);
    // Interpolates bed level, roughness, levee span, crest heights, position and offsets.
    void InterpolateScalars(const CRiverTraverseArbitrary &self, const CRiverTraverse &other, double t);
    void TakeTableLimits();
    void SetTable(std::shared_ptr<const CTraverseTable> table) { m_table = std::move(table); }
    bool HasTable() const { return m_table != nullptr; }
    const CTraverseTable &Table() const { return *m_table; }
    // Current state from a row position and a depth (the area already stored).
    void StoreState(const TraverseRowPosition &pos, float depth);
    // Fixed-point iteration shared by the normal and the critical depth of a polyline.
    template <class Next> float IterateArea(float initialDepth, Next next) const;

    float m_bedLevel = 0.0f;
    float m_roughness = 0.0f;
    float m_step = 0.01f;
    float m_inverseStep = 100.0f;
    float m_leveeSpan = 0.0f;
    float m_leftCrestHeight = 0.0f;
    float m_rightCrestHeight = 0.0f;
    float m_lowerCrestHeight = 0.0f;
    std::int32_t m_crestRow = 0;
    std::int32_t m_leftLeveeIndex = -1;
    std::int32_t m_rightLeveeIndex = -1;
    std::uint8_t m_interpolated = 0;
    std::uint8_t m_built = 0;
    std::int32_t m_rowHint = 0;
    std::int32_t m_rowKind = 0;
    float m_rowFraction = 0.0f;
    float m_area = 0.0f;
    float m_friction = 0.0f;
    float m_depth = 0.0f;
    float m_width = 0.0f;
    float m_hydraulicDepth = 0.0f;
    float m_celerity2 = 0.0f;
    float m_firstDepth = 0.0f;
    float m_lastDepth = 0.0f;
    float m_firstArea = 0.0f;
    float m_lastArea = 0.0f;
    std::int32_t m_mode = 0;
    std::uint8_t m_depthCode = 0;
    double m_position = 0.0;
    double m_leftOffset = 0.0;
    double m_rightOffset = 0.0;
    MapPoint m_centrePoint{0.0, 0.0};
    MapPoint m_leftBankPoint{0.0, 0.0};
    MapPoint m_rightBankPoint{0.0, 0.0};
    float m_sideOverflowCoef = 1.0f;
    float m_sideOverflowAngle = 3.14159265f;
    std::unique_ptr<CHqRelation> m_hq;
    std::unique_ptr<std::vector<float>> m_points;
    std::shared_ptr<const CTraverseTable> m_table;
    std::unique_ptr<std::vector<float>> m_segmentRoughness;
    std::uint8_t m_wholeSectionLevees = 0;
};

// A circular pipe or culvert of diameter D with its invert as the bed level. A narrow slot of width
// 0.05 D above the crown keeps a free surface in a full pipe, so a surcharged pipe still has a level.
class CRiverTraverseCircle : public CRiverTraverseArbitrary
{
public:
    CRiverTraverseCircle();
    ~CRiverTraverseCircle() override = default;

    std::unique_ptr<CRiverTraverse> Clone() const override;
    std::unique_ptr<CRiverTraverse> InterpolateSection(const CRiverTraverse &other, double t) const override;
    int GetKind() const override { return 2; }
    bool Build() override;
    float UniformDepth(float q, float slope, float initialDepth) const override;
    float CriticalDepth(float q, float alpha, float initialDepth) const override;
    float CelerityAt(float depth) const override;
    bool BuildTable() override;

    // Radius, offsets, levee span, crest heights and table limits follow the diameter.
    void SetDiameter(float d);
    float GetDiameter() const { return m_diameter; }
    // K(y) = R^(2/3) A and the critical discharge sqrt(g A^3 / B) per table row, over the depth.
    const CXyTable &GetConveyanceColumn() const { return m_columns->conveyanceAxis; }
    const CXyTable &GetCriticalDischargeColumn() const { return m_columns->criticalAxis; }

private:
    // Built with the depth table and shared with it by copies.
    struct Columns
    {
        Columns() = default;
        Columns(const Columns &) = delete;
        Columns &operator=(const Columns &) = delete;
        std::vector<float> conveyance;
        std::vector<float> critical;
        CXyTable conveyanceAxis;
        CXyTable criticalAxis;
    };

    void CopyCircle(const CRiverTraverseCircle &source);

    float m_radius = 1.0f;
    float m_inverseRadius = 1.0f;
    float m_diameter = 2.0f;
    std::uint8_t m_slot = 1;
    float m_slotRatio = 0.1f;
    std::shared_ptr<const Columns> m_columns;
};

} // namespace RiverOne
