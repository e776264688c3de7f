// The nine per-block functions one internal step of the plane runs, chosen from the equation mode
// and the simulator's switches.
//
// Equation modes: 0 and 1 scalar momentum over four neighbours; 2 pressure and friction, 6 with
// momentum advection, 14 with advection, face porosity and building drag (6 and 14 over eight
// neighbours). Modes 2, 6 and 14 are stored with the instruction-set variant added: +32 for the
// 4-lane forms, +64 for the 8-lane forms.
//
// SKENGINE_PLANE_LANES (tests and benchmarks) overrides the processor's choice: 1 runs the
// scalar forms where the 4-lane forms would run (the stored mode keeps its 4-lane value), 4
// forces the 4-lane forms, 8 the 8-lane forms when the processor runs them; anything else is
// ignored.
#pragma once

#include <cstdint>

namespace PlaneTwo
{

class CPlaneTwoSimUnit;

enum class PlaneKernel : std::uint8_t
{
    None,
    CalcEqCont,
    CalcEqContQaMinus,
    CalcEqContGamma,
    CalcEqContGammaQaMinus,
    CalcFaceActive,
    CalcFaceActiveAdv,
    CalcFaceActiveAdvGamma,
    CalcEqMot0,
    CalcEqMot1,
    CalcEqMot2,
    CalcEqMot6,
    CalcEqMot14,
    CalcSweptAway,
    CheckDt,
    AddPrecip,
    AddPrecipPaddy,
    HaloAfterContinuity,
    HaloAfterFaces,
    HaloAfterMomentum,
};

using UnitKernelFn = void (*)(CPlaneTwoSimUnit &);
using UnitCheckFn = int (*)(CPlaneTwoSimUnit &);

// One entry: which kernel in which form, and the function bound to it (null when that form is
// not available in this build). checkKernel binds `check`, every other entry `run`.
struct PlaneKernelEntry
{
    PlaneKernel kernel = PlaneKernel::None;
    std::uint8_t lanes = 0; // 1, 4 or 8; 0 for the halo exchanges
    bool corners = false;   // halo exchanges with the diagonal neighbours
    UnitKernelFn run = nullptr;
    UnitCheckFn check = nullptr;

    bool operator==(const PlaneKernelEntry &) const = default;
};

// Entries in the order the step runs them.
struct PlaneKernelTable
{
    PlaneKernelEntry continuityKernel;
    PlaneKernelEntry haloAfterContinuity;
    PlaneKernelEntry faceKernel;
    PlaneKernelEntry haloAfterFaces;
    PlaneKernelEntry momentumKernel;
    PlaneKernelEntry haloAfterMomentum;
    PlaneKernelEntry sweptAwayKernel; // may be empty
    PlaneKernelEntry checkKernel;
    PlaneKernelEntry precipKernel; // may be empty

    bool operator==(const PlaneKernelTable &) const = default;

    // Every entry a step needs is bound (the two that may be empty are either empty or bound).
    bool Runnable() const;
};

// What the continuity, swept-away and rain entries depend on.
struct PlaneKernelSwitches
{
    bool negativeSources = false;
    bool precipitation = false;
    bool paddyTypes = false;
    bool sweptAwayIndex = false;
};

// The processor runs the 8-lane forms: SSE, SSE2, FMA, AVX and AVX2, with the 256-bit register
// state enabled by the operating system.
bool ProcessorRuns8Lanes();

// The processor also runs the 16-lane forms: the 8-lane set and AVX-512F, with the 512-bit and
// mask register state enabled by the operating system.
bool ProcessorRuns16Lanes();

// The lane override from SKENGINE_PLANE_LANES: 1, 4 or 8, else 0.
int PlaneLaneOverride();

// The mode to store for a requested mode: 2, 6 and 14 (and their variants, re-derived) get the
// variant the processor and the override allow; every other value is stored as given.
int StoredEquationMode(int mode, bool processorRuns8Lanes, int laneOverride);

// Fills the whole table for a stored mode of 0, 1, 34, 38, 46, 66, 70 or 78 and returns true;
// any other mode leaves the table as it was and returns false. laneOverride 1 puts the scalar
// forms where the 4-lane forms would be; the 8-lane modes take the 16-lane forms where the
// processor runs them and laneOverride is not 8.
bool BuildPlaneKernelTable(int storedMode, const PlaneKernelSwitches &switches, int laneOverride,
                           PlaneKernelTable &table);

// The function of a kernel in a lane width; null when this build has none.
UnitKernelFn BindPlaneKernel(PlaneKernel kernel, int lanes, bool corners);
UnitCheckFn BindPlaneCheck(int lanes);

} // namespace PlaneTwo
