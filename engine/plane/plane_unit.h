// One block of the plane: 30 x 30 cells of the plane held in 32 x 32 arrays, the ring around them
// mirroring the neighbouring blocks, so that every stencil of the step reads its neighbours
// inside the block.
//
// Element k = 32 * row + column; rows run along j, columns along i. Rows and columns 1..30 are the
// block's own cells, 0 and 31 the halo. The x face of cell k lies between cells k - 1 and k, the
// y face between k - 32 and k; face arrays are indexed like cells.
//
// A block is one 32-byte-aligned allocation that never moves: the header below, then the 1024-
// element arrays that the step works on, floats 4 KB apart and bytes 1 KB apart, in a
// fixed order. Time levels change by swapping the header's pointers, never by copying. The arrays
// that only the block's creation writes (the ground data's Manning n and building ratio, and the
// faces' porosity and drag derived from them) take a second allocation: once the block is made,
// the first two are no longer needed, and porosity arrays that hold the value of open ground
// everywhere are read from one shared array instead, so that on ground without buildings the
// second allocation goes. The interior mask is the same for every block and shared as well. The
// advection fluxes, which only the modes with advection compute, take a third allocation in those
// modes only, and the area sources a fourth while the block has any.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace PlaneTwo
{

class CPlaneTwoSim;

inline constexpr std::int32_t kUnitCells = 30; // own cells along each side
inline constexpr std::int32_t kUnitSide = 32;  // array side, halo included
inline constexpr std::int32_t kUnitElements = 1024;
inline constexpr std::int32_t kFirstRowElement = 32; // first element of row 1
inline constexpr std::int32_t kEndRowElement = 992;  // one past the last element of row 30
inline constexpr std::int32_t kPaddySlots = 8;
// The arrays of a block's second allocation, in their order: manningN, buildingRatio, gammaX,
// gammaY, invGammaU, invGammaV, dragU, dragV.
inline constexpr std::int32_t kCreationArrays = 8;
// The edge-column copies of a block: one slot for each array of the three step bundles (after
// continuity, faces and momentum), each slot the block's column 1 and column 30 (rows 1..30 at
// their row index) as two runs of 32 elements, 128 bytes apart.
inline constexpr std::int32_t kEdgeCopySlots = 13;
inline constexpr std::size_t kEdgeSideBytes = 128;
inline constexpr std::size_t kEdgeCopyBytes = kEdgeCopySlots * 2 * kEdgeSideBytes;
// Every rain call brings this much plane time of rain, in seconds.
inline constexpr float kRainCallInterval = 16.0f;

// Block index of a cell coordinate: floor(c / 30), also for negative c.
inline std::int32_t CalcUnitIndex(std::int32_t c)
{
    std::int32_t q = c / kUnitCells;
    if (c % kUnitCells < 0)
        --q;
    return q;
}

// Position of a cell coordinate inside its block, 0..29.
inline std::int32_t CalcLocalIndex(std::int32_t c)
{
    return static_cast<std::int32_t>(static_cast<std::int64_t>(c) -
                                     static_cast<std::int64_t>(kUnitCells) * CalcUnitIndex(c));
}

// Key of block (ui, uj): ui in the high 32 bits, uj as an unsigned pattern in the low ones.
inline std::uint64_t MakeUnitUid(std::int32_t ui, std::int32_t uj)
{
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(ui)) << 32) |
           static_cast<std::uint32_t>(uj);
}

// Key of the block holding cell (i, j).
inline std::uint64_t CalcUnitUid(std::int32_t i, std::int32_t j)
{
    return MakeUnitUid(CalcUnitIndex(i), CalcUnitIndex(j));
}

inline std::int32_t UnitIndexI(std::uint64_t uid)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(uid >> 32));
}

inline std::int32_t UnitIndexJ(std::uint64_t uid)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(uid));
}

// Array element of cell (i, j) in its block.
inline std::int32_t CalcCellElement(std::int32_t i, std::int32_t j)
{
    return (CalcLocalIndex(j) + 1) * kUnitSide + CalcLocalIndex(i) + 1;
}

// Edge flags of an own cell, in the engine's 8-direction code: 0x01 column 30 (east), 0x10
// column 1 (west), 0x04 row 30 (north), 0x40 row 1 (south), and for the four corner cells
// 0x20 (33, south-west), 0x80 (62, south-east), 0x08 (961, north-west), 0x02 (990, north-east).
// Halo elements and inner cells give 0.
std::uint8_t ClassifyUnitCell(std::int32_t k);

enum UnitFlags : std::uint8_t
{
    kRemovable = 0x01, // nothing was configured in the block: it may be dropped once dry
    kKept = 0x02,      // a positive source or rain: the block never rests
    kEmpty = 0x04,     // no own cell is valid: every kernel skips the block
};

enum UnitState : std::int32_t
{
    kComputing = 0,
    kResting = 1,
    kRemovableState = 2,
};

inline constexpr std::int32_t kKeepAliveTouched = 5;
inline constexpr float kCflCheckOff = -3.4028235e38f;

// Bit of isSlopeUV that marks a cell whose buildings were swept away; never cleared.
inline constexpr std::uint8_t kDzoneFlag = 0x04;

// A cell the swept-away evaluation marked in the current internal step.
struct SweptAwayRecord
{
    std::uint64_t uid; // its block
    std::int32_t k;
    float depth; // m
    float uMean; // m/s, mean of the two x faces
    float vMean; // m/s, mean of the two y faces
};

class CPlaneTwoSimUnit
{
public:
    // Allocates and initialises a block (header and every array at its initial value, no
    // neighbours, no rain storage), with the advection fluxes' arrays when `advection` (the
    // equation modes with advection). Throws std::bad_alloc.
    static CPlaneTwoSimUnit *Allocate(CPlaneTwoSim *sim, std::uint64_t uid, float dt, float dx, float dy,
                                      bool advection);
    // Allocate in two parts, for a block allocated before it is made: first what the block keeps
    // (without sources, Manning n and the rest of what only its making reads), then, as it is
    // made, those arrays. Freed once the block is made, they are taken again by the next block,
    // as when each block is allocated where it is made; taken ahead for many blocks they would
    // leave a hole beside each. Both throw std::bad_alloc.
    static CPlaneTwoSimUnit *AllocateKept(CPlaneTwoSim *sim, std::uint64_t uid, float dt, float dx, float dy,
                                          bool advection);
    void AllocateCreationArrays();
    // Gives a block made without them the four advection fluxes' arrays, zeroed (as a new block
    // holds them), when the plane turns to a mode with advection. Throws std::bad_alloc.
    void AllocateAdvection();
    // Frees the block with its rain-and-paddy storage, paddy map and swept-away array.
    static void Free(CPlaneTwoSimUnit *unit);

    // Byte size of one block allocation, and the offset of every array from the block's start.
    static std::size_t AllocationSize();
    static std::size_t HeaderSize();

    // Once the plane has made the block from its ground data: Manning n and the building ratio
    // are dropped (null), every porosity or drag array that holds the open-ground value in every
    // element (gamma and its inverse 1, drag 0, bit for bit) is pointed at the shared array of
    // that value, and the second allocation is freed when none of them is left in it. The
    // arrays read after this are only read: nothing writes porosity or drag after creation.
    void ReleaseCreationArrays();
    // Whether the array is one of the shared ones (open-ground porosity or drag, the interior,
    // the sources of a block without any).
    static bool IsSharedArray(const void *array);
    // A made block whose four source arrays hold 0 in every element reads the shared zeros.
    void ShareZeroSources();
    // Before a source is written: the block's own zeroed source arrays in place of the shared
    // ones. Throws std::bad_alloc.
    void OwnSources();

    // Step and the two squared wave-speed limits for step x.
    void SetDt(float x, float reciprocal);

    // The rain storage of a block without paddy fields: 1024 zeroed floats. Throws std::bad_alloc.
    void AllocatePlainRain();
    // The rain-and-paddy storage for the paddy slots whose flag is set. Throws std::bad_alloc.
    void AllocateRainPaddy(const std::uint8_t (&present)[kPaddySlots]);
    // Allocates the zeroed swept-away rate array. Throws std::bad_alloc.
    void AllocateSweptAwayRate();

    bool Has(std::uint8_t flag) const { return (flags & flag) != 0; }
    bool IsEmpty() const { return Has(kEmpty); }
    bool IsKept() const { return Has(kKept); }
    // Kept, or touched in the current step.
    bool IsFullyActive() const { return IsKept() || keepAlive == kKeepAliveTouched; }
    // Clearing Removable and setting Kept leave an Empty block as it is. These and Touch store
    // only what changes: the per-cell setters call them for every cell, and a store to a header
    // line that the workers read moves that line away from them each time.
    void ClearRemovable()
    {
        if (!IsEmpty() && (flags & kRemovable) != 0)
            flags = static_cast<std::uint8_t>(flags & ~kRemovable);
    }
    void SetKept()
    {
        if (!IsEmpty() && (flags & kKept) == 0)
            flags = static_cast<std::uint8_t>(flags | kKept);
    }
    // Computing again, with a full keep-alive count.
    void Touch()
    {
        if (keepAlive != kKeepAliveTouched)
            keepAlive = kKeepAliveTouched;
        if (state != kComputing)
            state = kComputing;
    }

    // Block index along i and j, and the global indices of element (0, 0), in 64 bits: the
    // blocks of the outermost int32 cells begin beyond the int32 range.
    std::int32_t UnitI() const { return UnitIndexI(uid); }
    std::int32_t UnitJ() const { return UnitIndexJ(uid); }
    std::int64_t FirstCellI() const { return std::int64_t{UnitI()} * kUnitCells - 1; }
    std::int64_t FirstCellJ() const { return std::int64_t{UnitJ()} * kUnitCells - 1; }

    // Header.
    float cflMinStepsToZero;
    float cflMinStepsToZero2;
    float speedMax;
    float depthValidMin;
    float cflLimitSq;
    float cflDoubleLimitSq;
    std::int32_t keepAlive;
    std::int32_t state;
    // Beside the state: the walks between passes (rest, growth, the pass split, the count of
    // active blocks) read these three and nothing else of most blocks, a line each.
    std::uint8_t flags;
    CPlaneTwoSim *sim;
    std::uint64_t uid;
    float dt, dx, dy, invDt, invDx, invDy;
    CPlaneTwoSimUnit *west, *east, *south, *north, *southWest, *southEast, *northWest, *northEast;
    // The runs of 16 elements of connQa (bit k >> 4 for element k) that writes reached since
    // ClearConnQa last zeroed them: it zeroes only those, and the blocks no connector or
    // condition reached not at all.
    std::uint64_t connQaRuns;
    static_assert(kUnitElements == 64 * 16, "one bit of connQaRuns for every 16 elements");
    void MarkConnQa(std::int32_t k)
    {
        connQaRuns |= std::uint64_t{1} << (static_cast<std::uint32_t>(k) >> 4);
    }
    float *dep, *fluxM, *fluxN, *u, *v;
    float *depNext, *fluxMNext, *fluxNNext, *uNext, *vNext;
    float *buildingSweptAwayRate;
    // The edge-column copies (kEdgeCopyBytes, its own allocation): a neighbour's column pull
    // reads these two short runs rather than one element of every row of the block's array, so
    // the lines the block writes stay in the cache of the worker that writes them.
    std::byte *edgeCopies;
    // The accepted drain volumes before the check pass of the current attempt added its step to
    // them (kUnitElements floats, after the edge copies in their allocation), and whether it did:
    // a rejected attempt, or a block that stops computing before the step ends, puts them back.
    float *drainVolSumBefore;
    std::uint64_t drainStepAttempt; // the plane's attempt count when it added them, else older

    // The fixed arrays, at their places in the block (set once at allocation).
    float *wlev, *glev;
    float *drainQ, *drainVolStep, *drainVolSum, *connQa, *lossCapacity;
    std::uint8_t *isSlopeUV, *validS, *wet, *validU, *validV, *groundAttr;
    float *levels[10]; // the ten time-level arrays, which dep .. vNext designate
    std::uint8_t *activeU, *activeV;
    float *gn2U, *gn2V, *depthMax;
    // The upwind momentum fluxes of the modes with advection, which the face kernel writes and
    // momentum reads: four arrays in an allocation of their own, null in the modes without.
    float *advMU, *advMV, *advNU, *advNV;
    // The shared interior mask: 1 on the own cells, 0 on the halo. Never written.
    const std::uint8_t *interior;
    // The second allocation (kCreationArrays float arrays, in their order), null once released.
    float *creationArrays;
    // Creation only: null after ReleaseCreationArrays.
    float *manningN, *buildingRatio;
    // Written at creation only, then read; each either in the second allocation or shared.
    float *gammaX, *gammaY, *invGammaU, *invGammaV, *dragU, *dragV;
    // The area sources (positive and negative parts of the point and the per-area rates): four
    // arrays in an allocation of their own (sourceArrays), or, while the block has none, all four
    // the shared zeros (sourceArrays null). Their halo elements are never read.
    float *qaPlus, *qaMinus, *qmPlus, *qmMinus;
    float *sourceArrays;

    // Rain and paddy fields: null unless the block has rain storage; precip starts it.
    float *precip;
    float *paddyDamDepth[kPaddySlots];
    float *paddyDamRatio[kPaddySlots];
    float *paddyRatioSum;
    std::int32_t *paddyDrainageIndex;
    std::map<std::int32_t, float> *paddyDrainVolume;
    std::int32_t paddyTypeCount;

    // Cells this block marked as swept away in the current internal step, in increasing k; the
    // step prints them block by block, so the log does not depend on the thread schedule.
    std::vector<SweptAwayRecord> sweptAwayRecords;

    // The plane's rain hand-over that last gave this block rates, and the own cells it gave them
    // to, a row a word (bit c for column c): a hand-over that reaches a cell twice is told by
    // these, on the calling thread, before any rate is stored.
    std::uint64_t rainHandOver;
    std::uint32_t rainRowCells[kUnitCells];

private:
    CPlaneTwoSimUnit() = default;
    ~CPlaneTwoSimUnit() = default;
    // Allocate, with the arrays only the making reads when `creation`.
    static CPlaneTwoSimUnit *AllocateBlock(CPlaneTwoSim *sim, std::uint64_t uid, float dt, float dx, float dy,
                                           bool advection, bool creation);
    void FillCreationArrays();
    void Initialise(CPlaneTwoSim *owner, std::uint64_t key, float step, float cellDx, float cellDy);
    void FreeRainPaddy();
    void ForgetRainPaddy();
};

// One array of a block, named by its header pointer, so that an exchange reaches whatever array
// a time-level pointer designates at the moment.
struct UnitArray
{
    float *CPlaneTwoSimUnit::*f32 = nullptr;
    std::uint8_t *CPlaneTwoSimUnit::*u8 = nullptr;
};

// The array bundles that halo exchanges move, each in its fixed order.
std::span<const UnitArray> HaloBundleAfterContinuity();
std::span<const UnitArray> HaloBundleAfterFaces(bool eightNeighbours);
std::span<const UnitArray> HaloBundleAfterMomentum();
std::span<const UnitArray> HaloBundleGeometry();
std::span<const UnitArray> HaloBundleState();

// The first edge-copy slot of a step bundle (its arrays take the slots that follow in bundle
// order), or -1 for a bundle without copies.
int EdgeCopySlot(std::span<const UnitArray> bundle);
// Writes the block's edge columns of every array of the bundle into its slots.
void CopyEdgeColumns(CPlaneTwoSimUnit &unit, std::span<const UnitArray> bundle);
// The start of the slot: its column-1 run, the column-30 run kEdgeSideBytes after it.
inline std::byte *EdgeCopyAt(const CPlaneTwoSimUnit &unit, int slot)
{
    return unit.edgeCopies + static_cast<std::size_t>(slot) * 2 * kEdgeSideBytes;
}
// The column-1 and column-30 copies of the slot.
template <class T> const T *EdgeWestCopy(const CPlaneTwoSimUnit &unit, int slot)
{
    return reinterpret_cast<const T *>(EdgeCopyAt(unit, slot));
}
template <class T> const T *EdgeEastCopy(const CPlaneTwoSimUnit &unit, int slot)
{
    return reinterpret_cast<const T *>(EdgeCopyAt(unit, slot) + kEdgeSideBytes);
}

// Copies between block b and its north neighbour: b's row 30 to n's row 0, then n's row 1 to b's
// row 31 (whole rows). And between b and its east neighbour: for rows 1..30 b's column 30 to e's
// column 0, then e's column 1 to b's column 31. A null neighbour is skipped.
void CopyHaloF32(float *b, float *north, float *east);
void CopyHaloU8(std::uint8_t *b, std::uint8_t *north, std::uint8_t *east);

// The neighbour x when it takes part in an exchange with block b, else null: it exists and it or
// b is fully active.
inline CPlaneTwoSimUnit *HaloPartner(const CPlaneTwoSimUnit &b, CPlaneTwoSimUnit *x)
{
    return x && (b.IsFullyActive() || x->IsFullyActive()) ? x : nullptr;
}

// The exchange of one block with its north and east neighbours (and, with corners, north-east
// and north-west). A neighbour takes part when it exists and it or the block is fully active.
void ExchangeHaloEdges(CPlaneTwoSimUnit &unit, std::span<const UnitArray> bundle);
void ExchangeHaloAll(CPlaneTwoSimUnit &unit, std::span<const UnitArray> bundle);

// A new block and its linked neighbours on every side exchange the bundle both ways: the column
// copies first, then the whole rows, then (with corners) the diagonal elements.
void ExchangeHaloAround(CPlaneTwoSimUnit &unit, std::span<const UnitArray> bundle, bool corners);

// The halo entries of the kernel table.
void HaloAfterContinuityEdges(CPlaneTwoSimUnit &unit);
void HaloAfterContinuityAll(CPlaneTwoSimUnit &unit);
void HaloAfterFacesEdges(CPlaneTwoSimUnit &unit);
void HaloAfterFacesAll(CPlaneTwoSimUnit &unit);
void HaloAfterMomentumEdges(CPlaneTwoSimUnit &unit);
void HaloAfterMomentumAll(CPlaneTwoSimUnit &unit);

} // namespace PlaneTwo
