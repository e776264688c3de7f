/*
 * Builds, fills and frees the memory of one block and copies halo values between neighbouring
 * blocks. A block is one aligned allocation, header first and arrays behind it, with separate
 * allocations for sources, edge copies, creation values, advection, rain and the swept-away rate.
 * AllocateBlock gets the memory a new block needs before Initialise sets the array pointers and
 * start values. Uniform creation arrays and zero sources can later be swapped for shared read-only
 * ones, so code that writes them must first make sure the block owns them. The halo functions work
 * on bundles, which are lists of member pointers.
 */
#include "plane/plane_unit.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

namespace PlaneTwo
{

namespace
{

// Float arrays take 4096 bytes and byte arrays 1024, both multiples of 32, so arrays laid end to
// end all stay aligned once the first one is.
constexpr std::size_t kAlignment = 32;
constexpr std::size_t kFloatArrayBytes = kUnitElements * sizeof(float);
constexpr std::size_t kByteArrayBytes = kUnitElements;
constexpr float kDefaultManningN = 0.03f;
constexpr std::uint8_t kDefaultGroundAttr = 7;

// The arrays in their block order; the block places them one after the other behind the header.
enum class Kind
{
    F32,
    U8
};

// Names one array by member pointer so that a single loop can place them all. Exactly one of f32,
// u8 or a level of 0 or more says which pointer receives the address.
struct ArraySlot
{
    Kind kind;
    float *CPlaneTwoSimUnit::*f32;
    std::uint8_t *CPlaneTwoSimUnit::*u8;
    int level; // index into levels[] for the time-level arrays, else -1
};

constexpr ArraySlot F(float *CPlaneTwoSimUnit::*m)
{
    return {Kind::F32, m, nullptr, -1};
}
constexpr ArraySlot B(std::uint8_t *CPlaneTwoSimUnit::*m)
{
    return {Kind::U8, nullptr, m, -1};
}
constexpr ArraySlot L(int level)
{
    return {Kind::F32, nullptr, nullptr, level};
}

using U = CPlaneTwoSimUnit;
// The order fixes each array's offset. ArraysBytes sums this list and Initialise walks it, so an
// array added here gets both its room and its pointer.
constexpr ArraySlot kArrayOrder[] = {
    F(&U::wlev),
    F(&U::glev),
    F(&U::drainQ),
    F(&U::drainVolStep),
    F(&U::drainVolSum),
    F(&U::connQa),
    F(&U::lossCapacity),
    B(&U::isSlopeUV),
    B(&U::validS),
    B(&U::wet),
    B(&U::validU),
    B(&U::validV),
    B(&U::groundAttr),
    L(0),
    L(1),
    L(2),
    L(3),
    L(4),
    L(5),
    L(6),
    L(7),
    L(8),
    L(9),
    B(&U::activeU),
    B(&U::activeV),
    F(&U::gn2U),
    F(&U::gn2V),
    F(&U::depthMax),
};

// The second allocation's arrays in their order, each with the value a new block holds and whether
// a shared array of that value may stand in for it once the block is made (else it is dropped).
struct CreationSlot
{
    float *CPlaneTwoSimUnit::*array;
    float initial;
    bool shared;
};
// Entry n lies n * kUnitElements floats into the creation allocation. Entry 0 has to stay
// manningN, because Initialise checks its start value against the default roughness.
constexpr CreationSlot kCreationOrder[] = {
    {&U::manningN, 0.03f, false}, {&U::buildingRatio, 0.0f, false}, {&U::gammaX, 1.0f, true},
    {&U::gammaY, 1.0f, true},     {&U::invGammaU, 1.0f, true},      {&U::invGammaV, 1.0f, true},
    {&U::dragU, 0.0f, true},      {&U::dragV, 0.0f, true},
};
static_assert(std::size(kCreationOrder) == kCreationArrays);

// The shared arrays: read-only, so that a write that should never happen faults at once. The value
// is the constructor's, not a template argument: clang 14 takes no floating-point template arguments.
template <class T> struct Uniform
{
    alignas(64) T values[kUnitElements];
    constexpr explicit Uniform(T value) : values{}
    {
        for (T &v : values)
            v = value;
    }
};
struct InteriorMask
{
    alignas(64) std::uint8_t values[kUnitElements];
    constexpr InteriorMask() : values{}
    {
        // Own cells are rows and columns 1 to 30; the halo ring around them stays 0. So element 33
        // (row 1, column 1) is 1 and element 32 (row 1, column 0) is 0.
        for (std::int32_t row = 1; row <= kUnitCells; ++row)
            for (std::int32_t col = 1; col <= kUnitCells; ++col)
                values[row * kUnitSide + col] = 1;
    }
};
constexpr Uniform<float> kSharedOnes{1.0f};
constexpr Uniform<float> kSharedZeros{0.0f};
constexpr InteriorMask kSharedInterior;

// Knows two values only: 1 gives the ones and anything else the zeros. An entry of kCreationOrder
// may therefore be marked shared only if it starts at 1 or 0.
const float *SharedArrayOf(float value)
{
    return value == 1.0f ? kSharedOnes.values : kSharedZeros.values;
}

constexpr std::size_t ArraysBytes()
{
    std::size_t bytes = 0;
    for (const ArraySlot &slot : kArrayOrder)
        bytes += slot.kind == Kind::F32 ? kFloatArrayBytes : kByteArrayBytes;
    return bytes;
}

// Rounded up to a multiple of 32 so that the first array behind the header is aligned: a header of
// 1000 bytes would take 1024.
constexpr std::size_t kHeaderBytes = (sizeof(CPlaneTwoSimUnit) + kAlignment - 1) / kAlignment * kAlignment;

void *AlignedZeroed(std::size_t bytes)
{
    // std::aligned_alloc wants a size that is a multiple of the alignment, hence the rounding. The
    // memory goes back through std::free, not delete.
    void *p = std::aligned_alloc(kAlignment, (bytes + kAlignment - 1) / kAlignment * kAlignment);
    if (!p)
        throw std::bad_alloc();
    std::memset(p, 0, bytes);
    return p;
}

void Fill(float *a, float value)
{
    for (std::int32_t k = 0; k < kUnitElements; ++k)
        a[k] = value;
}

} // namespace

// Tells which sides of the block an own cell touches, with one bit per side and one more per
// corner. Element 990 (row 30, column 30) gets 0x01, 0x04 and 0x02, together 0x07; element 34 (row
// 1, column 2) gets 0x40 alone. A result of 0 does not separate inner cells from halo or
// out-of-range elements.
std::uint8_t ClassifyUnitCell(std::int32_t k)
{
    const std::int32_t row = k / kUnitSide;
    const std::int32_t col = k % kUnitSide;
    if (k < 0 || row < 1 || row > kUnitCells || col < 1 || col > kUnitCells)
        return 0;
    std::uint8_t flags = 0;
    if (col == kUnitCells)
        flags |= 0x01;
    if (col == 1)
        flags |= 0x10;
    if (row == kUnitCells)
        flags |= 0x04;
    if (row == 1)
        flags |= 0x40;
    switch (k)
    {
    case 33:
        flags |= 0x20;
        break;
    case 62:
        flags |= 0x80;
        break;
    case 961:
        flags |= 0x08;
        break;
    case 990:
        flags |= 0x02;
        break;
    default:
        break;
    }
    return flags;
}

std::size_t CPlaneTwoSimUnit::HeaderSize()
{
    return kHeaderBytes;
}

std::size_t CPlaneTwoSimUnit::AllocationSize()
{
    return kHeaderBytes + ArraysBytes();
}

CPlaneTwoSimUnit *CPlaneTwoSimUnit::Allocate(CPlaneTwoSim *sim, std::uint64_t uid, float dt, float dx,
                                             float dy, bool advection)
{
    return AllocateBlock(sim, uid, dt, dx, dy, advection, true);
}

// Makes a block without creation arrays and with null source pointers; AllocateCreationArrays
// supplies both when they are needed.
CPlaneTwoSimUnit *CPlaneTwoSimUnit::AllocateKept(CPlaneTwoSim *sim, std::uint64_t uid, float dt, float dx,
                                                 float dy, bool advection)
{
    return AllocateBlock(sim, uid, dt, dx, dy, advection, false);
}

CPlaneTwoSimUnit *CPlaneTwoSimUnit::AllocateBlock(CPlaneTwoSim *sim, std::uint64_t uid, float dt, float dx,
                                                  float dy, bool advection, bool creation)
{
    void *memory = std::aligned_alloc(kAlignment, AllocationSize());
    if (!memory)
        throw std::bad_alloc();
    // Built by placement new in raw memory, so it has to end with an explicit destructor call and
    // std::free, as in the handler below and in Free.
    auto *unit = new (memory) CPlaneTwoSimUnit;
    // Nulled before anything can throw, so that the handler can free every pointer whether or not
    // it was reached; std::free ignores null.
    unit->edgeCopies = nullptr;
    unit->creationArrays = nullptr;
    unit->advMU = unit->advMV = unit->advNU = unit->advNV = nullptr;
    unit->sourceArrays = nullptr;
    unit->qaPlus = unit->qaMinus = unit->qmPlus = unit->qmMinus = nullptr;
    try
    {
        if (creation)
            unit->OwnSources();
        // One allocation holds the edge copies with drainVolSumBefore behind them, so freeing
        // edgeCopies releases both.
        unit->edgeCopies = static_cast<std::byte *>(AlignedZeroed(kEdgeCopyBytes + kFloatArrayBytes));
        unit->drainVolSumBefore = reinterpret_cast<float *>(unit->edgeCopies + kEdgeCopyBytes);
        if (creation)
            unit->creationArrays = static_cast<float *>(AlignedZeroed(kCreationArrays * kFloatArrayBytes));
        if (advection)
            unit->AllocateAdvection();
    }
    catch (...)
    {
        // The advection arrays need no free here: AllocateAdvection is the last step that can
        // throw, and it sets advMU only once its memory is there.
        std::free(unit->sourceArrays);
        std::free(unit->edgeCopies);
        std::free(unit->creationArrays);
        unit->~CPlaneTwoSimUnit();
        std::free(memory);
        throw;
    }
    unit->Initialise(sim, uid, dt, dx, dy);
    return unit;
}

// Brings the creation arrays back with their start values. Call it only while creationArrays is
// null, since the old pointer is overwritten and not freed. Arrays that were shared keep their
// values, as the shared ones hold the same numbers, but manningN and buildingRatio begin again at
// 0.03 and 0.
void CPlaneTwoSimUnit::AllocateCreationArrays()
{
    OwnSources();
    creationArrays = static_cast<float *>(AlignedZeroed(kCreationArrays * kFloatArrayBytes));
    FillCreationArrays();
}

void CPlaneTwoSimUnit::FillCreationArrays()
{
    for (std::int32_t n = 0; n < kCreationArrays; ++n)
    {
        float *array = creationArrays + static_cast<std::size_t>(n) * kUnitElements;
        this->*kCreationOrder[n].array = array;
        Fill(array, kCreationOrder[n].initial);
    }
}

// Frees through the pointers that own an allocation, not through the single arrays, because those
// may point into the middle of one or at a shared constant. Null is accepted.
void CPlaneTwoSimUnit::Free(CPlaneTwoSimUnit *unit)
{
    if (!unit)
        return;
    unit->FreeRainPaddy();
    std::free(unit->buildingSweptAwayRate);
    std::free(unit->edgeCopies);
    std::free(unit->creationArrays);
    std::free(unit->advMU);
    std::free(unit->sourceArrays);
    unit->~CPlaneTwoSimUnit();
    std::free(unit);
}

// Puts the block in its start state without freeing anything: the swept-away rate and rain
// pointers are simply dropped, so they must not own memory at this point. The edge copy, source
// and advection pointers stay as AllocateBlock set them.
void CPlaneTwoSimUnit::Initialise(CPlaneTwoSim *owner, std::uint64_t key, float step, float cellDx,
                                  float cellDy)
{
    cflMinStepsToZero = kCflCheckOff;
    cflMinStepsToZero2 = kCflCheckOff + kCflCheckOff;
    speedMax = 0.0f;
    depthValidMin = 0.0f;
    keepAlive = kKeepAliveTouched;
    state = kComputing;
    sim = owner;
    uid = key;
    dx = cellDx;
    dy = cellDy;
    invDx = 1.0f / cellDx;
    invDy = 1.0f / cellDy;
    // Has to follow dx and dy, from which SetDt works out the CFL limits. The step must not be
    // zero, as its reciprocal is taken here.
    SetDt(step, 1.0f / step);
    west = east = south = north = nullptr;
    southWest = southEast = northWest = northEast = nullptr;
    flags = kRemovable;
    connQaRuns = 0;
    drainStepAttempt = 0;
    rainHandOver = 0;
    buildingSweptAwayRate = nullptr;
    ForgetRainPaddy();

    // Every array starts at zero; the few with another start value are filled below.
    char *place = reinterpret_cast<char *>(this) + kHeaderBytes;
    std::memset(place, 0, ArraysBytes());
    for (const ArraySlot &slot : kArrayOrder)
    {
        if (slot.kind == Kind::U8)
        {
            this->*slot.u8 = reinterpret_cast<std::uint8_t *>(place);
            place += kByteArrayBytes;
            continue;
        }
        float *array = reinterpret_cast<float *>(place);
        if (slot.level >= 0)
            levels[slot.level] = array;
        else
            this->*slot.f32 = array;
        place += kFloatArrayBytes;
    }
    // These names are aliases of the levels. Levels 5 to 9 repeat the order of levels 0 to 4, so
    // the next value of level n is level n + 5.
    dep = levels[0];
    fluxM = levels[1];
    fluxN = levels[2];
    u = levels[3];
    v = levels[4];
    depNext = levels[5];
    fluxMNext = levels[6];
    fluxNNext = levels[7];
    uNext = levels[8];
    vNext = levels[9];

    interior = kSharedInterior.values;
    if (creationArrays)
        FillCreationArrays();

    // Gravity times n squared, 9.80665 * 0.03 * 0.03, or about 0.00883. The assertion keeps it in
    // step with the value that FillCreationArrays writes to manningN.
    constexpr float kDefaultGn2 = 9.80665f * kDefaultManningN * kDefaultManningN;
    static_assert(kDefaultManningN == kCreationOrder[0].initial);
    Fill(gn2U, kDefaultGn2);
    Fill(gn2V, kDefaultGn2);
    std::memset(validS, 1, kByteArrayBytes);
    std::memset(validU, 1, kByteArrayBytes);
    std::memset(validV, 1, kByteArrayBytes);
    std::memset(groundAttr, kDefaultGroundAttr, kByteArrayBytes);
}

// Drops manningN and buildingRatio and moves each shareable array that still has its start value
// to the shared one. The eight arrays live in one allocation, so a single array that differs keeps
// all of that memory, while those already moved stay on the shared copies. A later call can then
// try again.
void CPlaneTwoSimUnit::ReleaseCreationArrays()
{
    if (!creationArrays)
        return;
    manningN = nullptr;
    buildingRatio = nullptr;
    bool anyPrivate = false;
    for (const CreationSlot &slot : kCreationOrder)
    {
        if (!slot.shared)
            continue;
        float *&array = this->*slot.array;
        const float *shared = SharedArrayOf(slot.initial);
        // Compares bits, not numbers: a single -0.0 among zeros keeps the array private.
        if (std::memcmp(array, shared, kFloatArrayBytes) == 0)
            array = const_cast<float *>(shared);
        else
            anyPrivate = true;
    }
    if (anyPrivate)
        return;
    std::free(creationArrays);
    creationArrays = nullptr;
}

// Works on all four sources or none, as they share one allocation: one value other than zero in
// any of them keeps it. Afterwards the pointers lead to read-only memory, so OwnSources must run
// before the next write.
void CPlaneTwoSimUnit::ShareZeroSources()
{
    if (!sourceArrays)
        return;
    for (const float *a : {qaPlus, qaMinus, qmPlus, qmMinus})
    {
        if (std::memcmp(a, kSharedZeros.values, kFloatArrayBytes) != 0)
            return;
    }
    std::free(sourceArrays);
    sourceArrays = nullptr;
    qaPlus = qaMinus = qmPlus = qmMinus = const_cast<float *>(kSharedZeros.values);
}

// Gives the block writable sources and does nothing if it has them already. Starting from zero
// loses nothing, because the pointers it replaces were null or led to the shared zeros.
void CPlaneTwoSimUnit::OwnSources()
{
    if (sourceArrays)
        return;
    sourceArrays = static_cast<float *>(AlignedZeroed(4 * kFloatArrayBytes));
    qaPlus = sourceArrays;
    qaMinus = sourceArrays + kUnitElements;
    qmPlus = sourceArrays + 2 * kUnitElements;
    qmMinus = sourceArrays + 3 * kUnitElements;
}

// Compares start addresses, so a pointer into the middle of a shared array gives false.
bool CPlaneTwoSimUnit::IsSharedArray(const void *array)
{
    return array == kSharedOnes.values || array == kSharedZeros.values || array == kSharedInterior.values;
}

// The caller passes the reciprocal, which has to be 1 / x as it is not checked. The limit is 0.9 *
// dx * dy / (diagonal * dt), stored squared: dx = dy = 10 and dt = 1 give about 6.36, squared
// 40.5.
void CPlaneTwoSimUnit::SetDt(float x, float reciprocal)
{
    dt = x;
    invDt = reciprocal;
    // sqrt(dx^2 + dy^2) by the bit-pattern inverse square root with one Newton step.
    const float s = dx * dx + dy * dy;
    const float y = std::bit_cast<float>(0x5F3759DF - (std::bit_cast<std::int32_t>(s) >> 1));
    // The bracket times y is the refined 1 / sqrt(s), and the last factor s turns it into sqrt(s).
    const float length = (1.5f - s * 0.5f * y * y) * y * s;
    const float c = dx * 0.9f * dy / length * reciprocal;
    cflLimitSq = c * c;
    // 0.0625 is a quarter squared, so this limit stands for a quarter of the speed of the first:
    // 40.5 becomes about 2.53.
    cflDoubleLimitSq = c * c * 0.0625f;
}

// Repeated calls do nothing. The four arrays are one allocation owned by advMU, the only one of
// them that Free releases.
void CPlaneTwoSimUnit::AllocateAdvection()
{
    if (advMU)
        return;
    auto *arrays = static_cast<float *>(AlignedZeroed(4 * kFloatArrayBytes));
    advMU = arrays;
    advMV = arrays + kUnitElements;
    advNU = arrays + 2 * kUnitElements;
    advNV = arrays + 3 * kUnitElements;
}

void CPlaneTwoSimUnit::AllocatePlainRain()
{
    precip = static_cast<float *>(AlignedZeroed(kFloatArrayBytes));
}

// Lays out the rain and paddy arrays in one allocation owned by precip. Without any paddy type
// only the rain array is made and paddyTypeCount stays 0, which sends PaddyRain to the plain rain
// kernel. The earlier pointers are not freed, so they must be null on entry.
void CPlaneTwoSimUnit::AllocateRainPaddy(const std::uint8_t (&present)[kPaddySlots])
{
    std::int32_t count = 0;
    for (std::uint8_t flag : present)
        count += flag ? 1 : 0;
    if (count == 0)
    {
        AllocatePlainRain();
        return;
    }
    // Three arrays of 1024 for rain, drainage index and ratio sum, and two more for each type. Two
    // types need 3072 + 4096 = 7168 floats, with the ratio sum starting at 6144.
    const std::size_t floats = 3072 + 2048 * static_cast<std::size_t>(count);
    auto *storage = static_cast<float *>(AlignedZeroed(floats * sizeof(float)));
    precip = storage;
    paddyDrainageIndex = reinterpret_cast<std::int32_t *>(storage + kUnitElements);
    float *next = storage + 2 * kUnitElements;
    for (int t = 0; t < kPaddySlots; ++t)
    {
        // Absent types keep their null pointers and take no room; PaddyRain skips a slot by its
        // null depth.
        if (!present[t])
            continue;
        paddyDamDepth[t] = next;
        paddyDamRatio[t] = next + kUnitElements;
        next += 2 * kUnitElements;
    }
    paddyRatioSum = next;
    paddyTypeCount = count;
    paddyDrainVolume = new std::map<std::int32_t, float>;
}

// SweptAway keeps the larger of the stored and the new index, so the array has to start at zero.
// Until this is called the pointer is null and the kernel keeps no index.
void CPlaneTwoSimUnit::AllocateSweptAwayRate()
{
    buildingSweptAwayRate = static_cast<float *>(AlignedZeroed(kFloatArrayBytes));
}

void CPlaneTwoSimUnit::FreeRainPaddy()
{
    // Releases every paddy array too, as they lie in the same allocation. ForgetRainPaddy then
    // nulls the pointers, which makes a second call harmless.
    std::free(precip);
    delete paddyDrainVolume;
    ForgetRainPaddy();
}

// Only resets the pointers and the count and frees nothing. Initialise relies on this, as the
// pointers of a new block own no memory yet.
void CPlaneTwoSimUnit::ForgetRainPaddy()
{
    precip = nullptr;
    for (int t = 0; t < kPaddySlots; ++t)
    {
        paddyDamDepth[t] = nullptr;
        paddyDamRatio[t] = nullptr;
    }
    paddyRatioSum = nullptr;
    paddyDrainageIndex = nullptr;
    paddyDrainVolume = nullptr;
    paddyTypeCount = 0;
}

// ---- Halo exchange -------------------------------------------------------------------------

namespace
{

constexpr UnitArray A(float *CPlaneTwoSimUnit::*m)
{
    return {m, nullptr};
}
constexpr UnitArray A(std::uint8_t *CPlaneTwoSimUnit::*m)
{
    return {nullptr, m};
}

// EdgeCopySlot recognises the next three bundles by their address, and an array's position decides
// its slot, so reordering one also moves its edge copies.
constexpr UnitArray kAfterContinuity[] = {A(&U::depNext), A(&U::wlev), A(&U::wet)};
// The two active flags come first so that HaloBundleAfterFaces can hand out just them as a prefix;
// the other four arrays exist only after AllocateAdvection.
constexpr UnitArray kAfterFaces[] = {A(&U::activeU), A(&U::activeV), A(&U::advMU),
                                     A(&U::advMV),   A(&U::advNU),   A(&U::advNV)};
constexpr UnitArray kAfterMomentum[] = {A(&U::fluxMNext), A(&U::fluxNNext), A(&U::uNext), A(&U::vNext)};
// Manning n is not among them: only the block's own creation reads it, halo included, from the
// ground data. Nor are the sources: continuity masks its halo lanes before they count.
constexpr UnitArray kGeometry[] = {A(&U::glev), A(&U::validS), A(&U::validU), A(&U::validV),
                                   A(&U::groundAttr)};
constexpr UnitArray kState[] = {A(&U::dep),   A(&U::wlev), A(&U::wet), A(&U::fluxM),
                                A(&U::fluxN), A(&U::u),    A(&U::v)};

// Copies both ways between b and the block n north of it: own row 30 of b fills halo row 0 of n,
// and own row 1 of n fills halo row 31 of b. Whole rows are copied, so the corner elements in
// columns 0 and 31 are overwritten as well.
template <class T> void CopyNorth(T *b, T *n)
{
    std::memcpy(n, b + 30 * kUnitSide, kUnitSide * sizeof(T));
    std::memcpy(b + 31 * kUnitSide, n + kUnitSide, kUnitSide * sizeof(T));
}

// The same for the block to the east, in rows 1 to 30 only, so corners stay untouched. In row 1,
// e[32] takes b[62] and b[63] takes e[33].
template <class T> void CopyEast(T *b, T *e)
{
    for (std::int32_t row = 1; row <= kUnitCells; ++row)
        e[row * kUnitSide] = b[row * kUnitSide + 30];
    for (std::int32_t row = 1; row <= kUnitCells; ++row)
        b[row * kUnitSide + 31] = e[row * kUnitSide + 1];
}

// Swaps the one cell that diagonal blocks share: own cell 990 (row 30, column 30) goes to the
// other's halo corner 0, and its own cell 33 comes back to corner 1023.
template <class T> void CopyNorthEast(T *b, T *ne)
{
    ne[0] = b[990];
    b[1023] = ne[33];
}

template <class T> void CopyNorthWest(T *b, T *nw)
{
    nw[31] = b[961];
    b[992] = nw[62];
}

template <class T> void CopyHalo(T *b, T *north, T *east)
{
    if (north)
        CopyNorth(b, north);
    if (east)
        CopyEast(b, east);
}

// Here b is the block to the south or west of x, or south of it on a diagonal, which is the order
// the copy functions expect. A null x means there is no neighbour, and nothing is copied.
template <class Copy>
void ForArrays(CPlaneTwoSimUnit &b, CPlaneTwoSimUnit *x, std::span<const UnitArray> bundle, Copy copy)
{
    if (!x)
        return;
    for (const UnitArray &a : bundle)
    {
        if (a.f32)
            copy(b.*a.f32, x->*a.f32);
        else
            copy(b.*a.u8, x->*a.u8);
    }
}

// Function objects are used because one copy argument has to take both float and byte arrays,
// while a function pointer would fix the type.
struct NorthCopy
{
    template <class T> void operator()(T *b, T *n) const { CopyNorth(b, n); }
};
struct EastCopy
{
    template <class T> void operator()(T *b, T *e) const { CopyEast(b, e); }
};
struct NorthEastCopy
{
    template <class T> void operator()(T *b, T *ne) const { CopyNorthEast(b, ne); }
};
struct NorthWestCopy
{
    template <class T> void operator()(T *b, T *nw) const { CopyNorthWest(b, nw); }
};

// Handles only the north and east sides, and the two northern corners on request. Each copy fills
// both blocks, so one call per block covers the south and west sides too.
void Exchange(CPlaneTwoSimUnit &unit, std::span<const UnitArray> bundle, bool corners)
{
    CPlaneTwoSimUnit *north = HaloPartner(unit, unit.north);
    CPlaneTwoSimUnit *east = HaloPartner(unit, unit.east);
    for (const UnitArray &a : bundle)
    {
        if (a.f32)
            CopyHaloF32(unit.*a.f32, north ? north->*a.f32 : nullptr, east ? east->*a.f32 : nullptr);
        else
            CopyHaloU8(unit.*a.u8, north ? north->*a.u8 : nullptr, east ? east->*a.u8 : nullptr);
    }
    if (!corners)
        return;
    // Corners come after the edges, since CopyNorth has also written the corner elements of the
    // halo rows.
    ForArrays(unit, HaloPartner(unit, unit.northEast), bundle, NorthEastCopy{});
    ForArrays(unit, HaloPartner(unit, unit.northWest), bundle, NorthWestCopy{});
}

} // namespace

// Slots count arrays across the bundles: continuity starts at 0, faces at 3 and momentum at 9,
// with 13 in all. The address decides, so a shortened faces bundle still gives 3, while geometry,
// state or a copied list gives -1.
int EdgeCopySlot(std::span<const UnitArray> bundle)
{
    if (bundle.data() == kAfterContinuity)
        return 0;
    if (bundle.data() == kAfterFaces)
        return static_cast<int>(std::size(kAfterContinuity));
    if (bundle.data() == kAfterMomentum)
        return static_cast<int>(std::size(kAfterContinuity) + std::size(kAfterFaces));
    return -1;
}

static_assert(std::size(kAfterContinuity) + std::size(kAfterFaces) + std::size(kAfterMomentum) ==
              kEdgeCopySlots);
static_assert(kEdgeSideBytes >= kUnitSide * sizeof(float));

namespace
{
// Stores own columns 1 and 30 side by side in contiguous memory, indexed by row. Entries 0 and 31
// of each side are not written.
template <class T> void CopyEdgeColumnsOf(const T *a, std::byte *slot)
{
    T *west = reinterpret_cast<T *>(slot);
    T *east = reinterpret_cast<T *>(slot + kEdgeSideBytes);
    for (std::int32_t row = 1; row <= kUnitCells; ++row)
    {
        west[row] = a[row * kUnitSide + 1];
        east[row] = a[row * kUnitSide + kUnitCells];
    }
}
} // namespace

void CopyEdgeColumns(CPlaneTwoSimUnit &unit, std::span<const UnitArray> bundle)
{
    const int first = EdgeCopySlot(bundle);
    // Bundles without a slot, such as geometry and state, are silently passed over.
    if (first < 0)
        return;
    std::byte *slot = EdgeCopyAt(unit, first);
    for (const UnitArray &a : bundle)
    {
        if (a.f32)
            CopyEdgeColumnsOf(unit.*a.f32, slot);
        else
            CopyEdgeColumnsOf(unit.*a.u8, slot);
        // Each array takes two sides, west then east, whatever its element type, which keeps the
        // slots evenly spaced.
        slot += 2 * kEdgeSideBytes;
    }
}

std::span<const UnitArray> HaloBundleAfterContinuity()
{
    return kAfterContinuity;
}

std::span<const UnitArray> HaloBundleAfterFaces(bool eightNeighbours)
{
    // Six arrays include the advection ones, so ask for them only when the blocks have these
    // allocated; two are just the active flags.
    return std::span<const UnitArray>(kAfterFaces, eightNeighbours ? 6 : 2);
}

std::span<const UnitArray> HaloBundleAfterMomentum()
{
    return kAfterMomentum;
}

std::span<const UnitArray> HaloBundleGeometry()
{
    return kGeometry;
}

std::span<const UnitArray> HaloBundleState()
{
    return kState;
}

void CopyHaloF32(float *b, float *north, float *east)
{
    CopyHalo(b, north, east);
}

void CopyHaloU8(std::uint8_t *b, std::uint8_t *north, std::uint8_t *east)
{
    CopyHalo(b, north, east);
}

void ExchangeHaloEdges(CPlaneTwoSimUnit &unit, std::span<const UnitArray> bundle)
{
    Exchange(unit, bundle, false);
}

void ExchangeHaloAll(CPlaneTwoSimUnit &unit, std::span<const UnitArray> bundle)
{
    Exchange(unit, bundle, true);
}

// Refreshes the halo on all sides of one block, and the facing halos of its neighbours. For the
// west and south sides the neighbour is passed as the first block, since the copies run eastward
// and northward. It uses the neighbour pointers directly, not through HaloPartner as Exchange
// does.
void ExchangeHaloAround(CPlaneTwoSimUnit &unit, std::span<const UnitArray> bundle, bool corners)
{
    if (unit.west)
        ForArrays(*unit.west, &unit, bundle, EastCopy{});
    ForArrays(unit, unit.east, bundle, EastCopy{});
    if (unit.south)
        ForArrays(*unit.south, &unit, bundle, NorthCopy{});
    ForArrays(unit, unit.north, bundle, NorthCopy{});
    if (!corners)
        return;
    ForArrays(unit, unit.northEast, bundle, NorthEastCopy{});
    ForArrays(unit, unit.northWest, bundle, NorthWestCopy{});
    // Seen from the south-west block this one lies to the north-east, so its corner 0 receives
    // that block's cell 990.
    if (unit.southWest)
        ForArrays(*unit.southWest, &unit, bundle, NorthEastCopy{});
    if (unit.southEast)
        ForArrays(*unit.southEast, &unit, bundle, NorthWestCopy{});
}

void HaloAfterContinuityEdges(CPlaneTwoSimUnit &unit)
{
    ExchangeHaloEdges(unit, kAfterContinuity);
}

void HaloAfterContinuityAll(CPlaneTwoSimUnit &unit)
{
    ExchangeHaloAll(unit, kAfterContinuity);
}

// Exchanges only the active flags, whereas HaloAfterFacesAll adds the advection arrays and the
// corners.
void HaloAfterFacesEdges(CPlaneTwoSimUnit &unit)
{
    ExchangeHaloEdges(unit, HaloBundleAfterFaces(false));
}

void HaloAfterFacesAll(CPlaneTwoSimUnit &unit)
{
    ExchangeHaloAll(unit, HaloBundleAfterFaces(true));
}

void HaloAfterMomentumEdges(CPlaneTwoSimUnit &unit)
{
    ExchangeHaloEdges(unit, kAfterMomentum);
}

void HaloAfterMomentumAll(CPlaneTwoSimUnit &unit)
{
    ExchangeHaloAll(unit, kAfterMomentum);
}

} // namespace PlaneTwo
