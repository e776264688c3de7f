// The plane's boundary conditions besides the angled border: tunnels and culverts joining two
// distant cells, pumps moving a discharge series from one cell to another, cells held at a given
// water level, and walls closing a face with an overflow crest. Also the adders behind the flat
// interface and the cell writes that keep the neighbours' halos current.
//
// Everything here runs on the caller's thread, in the sequential parts of the plane's step.
#pragma once

#include "plane/plane_bcond.h"
#include "plane/plane_unit.h"
#include "ts_record.h"

#include <cstdint>

namespace PlaneTwo
{
class CPlaneTwoSim;
}

namespace PlaneTwoBCond
{

using PlaneTwo::CPlaneTwoSimUnit;

// ---- Cell writes ---------------------------------------------------------------------------

// The halo form of writes to element k: the sides whose neighbour mirrors the cell (edge flags
// of ClassifyUnitCell) and, with corners, the diagonal neighbour of a corner cell. 0 for a cell
// that no halo mirrors.
std::uint8_t SetterEdges(std::int32_t k, bool corners);

// Stores value at element k of the block's array, then at the element of every neighbour whose
// halo mirrors it (edges from SetterEdges). Missing neighbours are skipped; a diagonal that is
// not linked is looked up by key. The array is named by its header pointer, so a time-level
// pointer is read at the moment of the write.
void StoreMirrored(CPlaneTwoSimUnit &unit, float *CPlaneTwoSimUnit::*array, std::int32_t k,
                   std::uint8_t edges, float value);
void StoreMirrored(CPlaneTwoSimUnit &unit, std::uint8_t *CPlaneTwoSimUnit::*array, std::int32_t k,
                   std::uint8_t edges, std::uint8_t value);

// ---- Kinds ---------------------------------------------------------------------------------

// One end of a tunnel or culvert; the two ends are consecutive conditions, entry first. Only one
// end computes the pair in a sub-step (skipOnce), and it moves the discharge from its own cell
// to the partner's through connQa.
class CTunnel : public CBCond
{
public:
    int GetType() const override { return kTypeTunnel; }
    // On the second end of the pair: both blocks touched, the crest at the higher ground.
    void Configurate() override;
    void ApplyBeforeContinuity() override;
    // Off for good unless both cells are valid.
    void InitialiseAtStart() override;
    void ClearConnQa() override { appliedQ = 0.0f; }

    // Discharge (m3/s) from this end to the partner for the current levels, bounded by what the
    // upstream cell holds above the wet minimum in one step (modes 1, 3, 4, 5).
    float Discharge() const;

    CTunnel *partner = nullptr;
    float width = 0.0f;  // m
    float height = 0.0f; // m
    std::uint8_t skipOnce = 0;
    float crest = 0.0f; // m
    float lossFactor = 0.0f;
    std::int32_t cellIndex = -1;
    std::int32_t mode = 2; // 1 weir, 2 gate formula, 3 orifice, 4 circular siphon, 5 rectangular siphon
    // What this end last put into connQa (taken from its cell, given to the partner's), so that
    // a later sub-step or a redone attempt replaces it instead of adding to it.
    float appliedQ = 0.0f;
};

// One end of a pump; intake first, then outlet. The intake holds the series and pumps what it
// asks for, at most what the intake cell holds.
class CPump : public CBCond
{
public:
    int GetType() const override { return kTypePump; }
    bool HasTimeSeries() const override { return isIntake != 0 && !series.Empty(); }
    // The intake sorts its series and starts it at its first time.
    void Configurate() override;
    void ApplyBeforeContinuity() override;
    void InitialiseAtStart() override;
    void SetTime(float t) override { series.Evaluate(t); }
    void ClearConnQa() override { appliedQ = 0.0f; }

    CPump *partner = nullptr;
    std::uint8_t isIntake = 0;
    float constantQ = 0.0f; // m3/s, used without a series
    CTsRecord series;       // (time s, discharge m3/s)
    float appliedQ = 0.0f;  // as for the tunnel
};

// A cell held at a given level (bit 0 of faceFlags), and its x face (bit 1) and y face (bit 2)
// at a given velocity. A time-dependent condition follows the window of its last two points; one
// that is not shows constLevel and holds no water, so what flows in leaves the plane.
class CFixedWaterLevel : public CBCond
{
public:
    struct Point
    {
        double time = 0.0; // s
        float level = 0.0f;
        float depth = 0.0f;
        float u = 0.0f;
        float v = 0.0f;
    };

    int GetType() const override { return kTypeFixedWaterLevel; }
    void Configurate() override;
    void ApplyBeforeContinuity() override;
    void ApplyAfterContinuity() override;
    void UpdateFixedLevel(float t) override;
    void ImposeFixedLevel() override;

    // The first point, then the second; from then on the second moves to the first.
    void AddPoint(double time, float level, float depth, float u, float v);

    std::uint8_t pointCount = 0;
    Point points[2];
    float level = 0.0f;
    float depth = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
    float constLevel = 0.0f;
    std::uint8_t eightNeighbour = 0;
    std::uint8_t timeDependent = 0;
    std::uint8_t faceFlags = 0;
    std::uint8_t edges = 0; // halo form of all its writes

private:
    void WriteLevel(float wlev, float depNext, std::uint8_t wet);
};

// A closed face with an overflow crest: water above the crest passes by the weir laws.
class CWall : public CBCond
{
public:
    int GetType() const override { return kTypeWall; }
    void Configurate() override;
    void ApplyBeforeContinuity() override;
    // Off for good unless both cells of the face are valid.
    void InitialiseAtStart() override;

    float height = 3.4028235e38f; // m
    float crest = 0.0f;           // m
    std::uint8_t isXFace = 0;
    std::int32_t otherK = -1; // the cell across the face
    std::uint8_t eightNeighbour = 0;
    std::uint8_t edges = 0;
    float *CPlaneTwoSimUnit::*velocity = nullptr;
    float *CPlaneTwoSimUnit::*discharge = nullptr;
};

// ---- Adders behind the flat interface ------------------------------------------------------

// The tunnel from (x0, y0) to (x1, y1) (m) as two conditions; the entry's index, the exit's is
// one more; -1 when the line crosses no cell edge.
std::int32_t AddTunnel(PlaneTwo::CPlaneTwoSim &plane, double x0, double y0, double x1, double y1, float width,
                       float height);
// False for a mode outside 1..5, an index outside the conditions or a condition that is no tunnel.
bool SetTunnelEquationMode(PlaneTwo::CPlaneTwoSim &plane, std::int32_t index, std::int32_t mode);
// Makes the indexed end a siphon (mode 4 circular, 5 rectangular) with its loss factor; false as
// above.
bool SetTunnelSiphon(PlaneTwo::CPlaneTwoSim &plane, std::int32_t index, float length, bool circular,
                     float diameter, float manningN, float lossCoefficient);
// The pump from (x0, y0) to (x1, y1) with count (time, discharge) pairs; the intake's index, the
// outlet's is one more. A negative count or a null pointer counts as no pair.
std::int32_t AddPumpTs(PlaneTwo::CPlaneTwoSim &plane, double x0, double y0, double x1, double y1,
                       const float *pairs, std::int32_t count);
std::int32_t AddFixedWaterLevel(PlaneTwo::CPlaneTwoSim &plane, std::int32_t i, std::int32_t j,
                                float constLevel, int faceFlags, bool timeDependent);
// Appends a point to a fixed-level condition; any other index does nothing.
void UpdateFixedWaterLevel(PlaneTwo::CPlaneTwoSim &plane, std::int32_t index, double time, float level,
                           float depth, float u, float v);
// Closes the faces along count (x, y, height) points with walls; the plane's condition count.
std::int32_t AddWall(PlaneTwo::CPlaneTwoSim &plane, const double *points, std::int32_t count);

} // namespace PlaneTwoBCond
