// The connection units of the plane-river connector. A lateral unit joins one river cell with one
// plane cell just outside a bank (or on each side of a closed face) and moves water over the bank
// crest by Honma's weir formulas; a terminal cell joins the first or the last river cell with the
// plane cell beyond that end of the river line and acts as the boundary of the river's end face.
//
// The connector owns the units, creates them while it lays the river onto the plane and calls
// their Step once per global step, after every simulator has stepped. Rates are positive from
// the river to the plane. Everything here runs on the controller's thread.
#pragma once

#include "chainage_line.h"

#include <cstdint>

namespace RiverOne
{
class CRiverOneSim;
class CRiverOneSimUnit;
} // namespace RiverOne

namespace PlaneTwo
{
class CPlaneTwoSim;
class CPlaneTwoSimUnit;
} // namespace PlaneTwo

namespace PlaneTwoBCond
{
class CAngledBorder;
}

// Honma's weir coefficients, 0.35 sqrt(2g) for complete and 0.91 sqrt(2g) for submerged overflow.
inline constexpr float kHonmaComplete = 1.55f;
inline constexpr float kHonmaSubmerged = 4.03f;

// Bits of the river's depth code that say the water stands above the right or the left crest.
inline constexpr std::uint8_t kRightBankMask = 8;
inline constexpr std::uint8_t kLeftBankMask = 4;

// Width-select bits: river-to-plane and plane-to-river flow use the width instead of the length.
inline constexpr std::uint8_t kWidthRiverToPlane = 2;
inline constexpr std::uint8_t kWidthPlaneToRiver = 1;

class CPRConnUnit
{
public:
    // A unit of river cell `riverCell` on the bank given by isRight, beginning at distance s, on
    // plane cell (planeI, planeJ), standing for `length` metres of the bank. (di, dj) is the offset
    // from the cell the bank line crossed to the unit's cell, (0, 0) on a face path; bankPoint is
    // the river's map point of the cell (its cell is taken out of the plane when the unit has an
    // offset and its plane cell takes water); cellCorner is for drawing.
    CPRConnUnit(std::int32_t id, RiverOne::CRiverOneSim *river, std::int32_t riverCell, bool isRight, double s,
                PlaneTwo::CPlaneTwoSim *plane, std::int32_t planeI, std::int32_t planeJ, float length,
                std::int32_t di, std::int32_t dj, const MapPoint &bankPoint, const MapPoint &cellCorner);

    // The overflow direction from the bank segment's angle and the angle offset w (radians), and
    // the plane's angled borders of the crossed cell that receive the overflow momentum.
    void SetDirection(float w);
    // One global step's exchange; sets the rate and hands it to the river and the plane.
    void Step();

    std::int32_t id;
    float length;
    RiverOne::CRiverOneSim *river;
    std::int32_t riverCell;
    RiverOne::CRiverOneSimUnit *riverUnit = nullptr;
    std::int32_t riverSlot = 0;
    float riverBedLevel = 0.0f;
    std::uint8_t bankMask;
    float leveeCrest = 0.0f;
    double s;
    PlaneTwo::CPlaneTwoSim *plane;
    std::int32_t planeI;
    std::int32_t planeJ;
    PlaneTwo::CPlaneTwoSimUnit *planeBlock = nullptr;
    std::int32_t blockIndex = 0;
    float planeGroundLevel = 0.0f;
    float crest = 0.0f;
    float rate = 0.0f;
    float width;
    float fixedRate = 0.0f;
    double sumQa = 0.0;
    float coefficient = 1.0f;
    std::int32_t momentumMode = 0;
    PlaneTwoBCond::CAngledBorder *xBorder = nullptr;
    PlaneTwoBCond::CAngledBorder *yBorder = nullptr;
    float share = 0.0f;
    float cosine = 0.0f;
    float sine = 0.0f;
    float angle = 0.0f;
    std::int8_t backOffsetI;
    std::int8_t backOffsetJ;
    MapPoint bankPoint;
    MapPoint cellCorner;
    std::uint8_t enabled = 1;
    std::uint8_t listed = 0;
    std::uint8_t isRight;
    std::uint8_t oneWay = 1;
    std::uint8_t widthSelect = 0;
    std::uint8_t fixedRateMode = 0;
    std::uint8_t planeTakesWater = 0;

private:
    // Hands the overflow momentum of a positive rate with velocity v to the borders that exist,
    // in the given form (0, 1, or any other value for the squared form).
    void HandOverMomentum(int form, float v);
};

class CPRConnUnitTerminalCell
{
public:
    // The terminal cell of river cell `riverCell` (the back end when backEnd is set) joined with
    // plane cell (planeI, planeJ); the connection is dx wide when sideFlag is set, else dy.
    CPRConnUnitTerminalCell(RiverOne::CRiverOneSim *river, std::int32_t riverCell, bool backEnd,
                            PlaneTwo::CPlaneTwoSim *plane, std::int32_t planeI, std::int32_t planeJ, bool sideFlag);

    void Step();

    RiverOne::CRiverOneSim *river;
    std::int32_t riverCell;
    RiverOne::CRiverOneSimUnit *riverUnit = nullptr;
    std::int32_t riverSlot = 0;
    float riverBedLevel = 0.0f;
    // The end face: the slot beyond the last cell at the back, the terminal cell itself at the front.
    RiverOne::CRiverOneSimUnit *boundaryUnit = nullptr;
    std::int32_t boundarySlot = 0;
    RiverOne::CRiverOneSimUnit *innerUnit = nullptr;
    std::int32_t innerSlot = 0;
    RiverOne::CRiverOneSimUnit *secondUnit = nullptr;
    std::int32_t secondSlot = 0;
    std::uint8_t spansUnits = 0;
    float sign;
    PlaneTwo::CPlaneTwoSim *plane;
    std::int32_t planeI;
    std::int32_t planeJ;
    float side = 0.0f;
    float planeGroundLevel = 0.0f;
    float sumQa = 0.0f;
    float previousBoundaryDepth = 0.0f;
    float crest = 0.0f;
    std::uint8_t enabled = 1;

private:
    // Q and U of the boundary face (and of its mirror in the neighbouring unit).
    void SetBoundaryFace(float q, float u);
};
