// The records of the channel-network runoff model: drains (outlets that hand water to a river or
// the plane), channels (chains of grid cells routing water toward a drain or into another
// channel) and catchments (sets of cells whose runoff enters one channel cell or one drain).
//
// Grid: cell (i, j) covers [i dx, (i+1) dx] x [j dy, (j+1) dy]. A record's id is its position in
// its list. A channel's per-cell arrays have its capacity n entries and fill from the end: the
// active cells are first .. last with last = n - 1 the outlet; water flows toward higher
// indices. Records never move once made, so pointers to them stay valid for the owner's life.
//
// Down links: down seq >= 0 names cell seq of channel down id, down seq -1 names drain down id.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace ChannelNet
{

// ---- D8 direction code ---------------------------------------------------------------------
// One byte per step to a neighbour: 1 (+1, 0), 2 (+1, +1), 4 (0, +1), 8 (-1, +1), 16 (-1, 0),
// 32 (-1, -1), 64 (0, -1), 128 (+1, -1); any other step codes as 0. Each axis decodes alone, so
// a byte that is none of the eight codes decodes to (0, 0).
int D8DecodeDi(uint8_t code);
int D8DecodeDj(uint8_t code);
uint8_t D8Encode(int di, int dj);
// The one direction of a catchment cell's flow flags: the first of 4, 1, 64, 16, 8, 2, 128, 32
// that is set, 0 when none is.
uint8_t D8FromFlowFlags(uint8_t flags);

// A catchment cell's precipitation record; also a precipitation group's opening record.
struct PrecipRecord
{
    int32_t i;
    int32_t j;
    int32_t precipId;
    float rate; // effective precipitation rate (dimensionless share of the intensity)
};
static_assert(sizeof(PrecipRecord) == 16, "precipitation records are 16 bytes in streams");

// Groups of records with the same precipitation area id and the same rate (floats compared for
// equality), in the order of their opening records; counts[g] members in group g.
void BuildPrecipGroups(const PrecipRecord *records, int32_t count, std::vector<PrecipRecord> &groups,
                       std::vector<int32_t> &counts);

class CChannel;
class CCatchment;

class CDrain
{
public:
    int32_t id = 0;
    double x = 0.0, y = 0.0;
    int32_t i = 0, j = 0;
    uint8_t markFlag = 0;
    int32_t representative = -1;
    int64_t mergedCount = 0;
    int32_t linkedUpstreamCount = -1;
    float outletQa = 0.0f; // m3/s delivered in the current sub-step
    std::vector<int32_t> channelIds;

    // What delivers into the outlet, in the order of addition: catchments, then channels.
    std::vector<const CCatchment *> inCatchments;
    std::vector<const CChannel *> inChannels;
};

// Tachikawa2004 defaults.
inline constexpr float kDefaultDm = 0.037f;
inline constexpr float kDefaultDa = 0.081f;
inline constexpr float kDefaultKa = 0.065f;
inline constexpr float kDefaultBeta = 6.0f;
inline constexpr float kDefaultN = 0.1f;

inline constexpr int32_t kModeManning = 1;
inline constexpr int32_t kModeTachikawa2004 = 2;

class CChannel
{
public:
    CChannel(int32_t id, int32_t capacity);

    int32_t Capacity() const { return capacity; }
    int32_t ActiveCount() const { return activeCount; }
    // The range the first SetDt or configuration gives an unfinished channel.
    void FixRange();
    // Stores the mode; in mode 2 derives the per-cell Tachikawa2004 coefficients over the active
    // range (the arrays are made on the first switch).
    void SetEquationMode(int32_t mode);
    void SetTachikawaParameters(float n, float dm, float da, float ka, float beta);
    void SetDt(float x);
    // Steady depths for a specific discharge q0 (m3/s per km2); only the depth buffer changes.
    void InitDepth(float q0);
    // One explicit kinematic-wave sub-step into the new buffers, and the outflow.
    void RunKernel();
    // Largest new celerity against the limits: unstable above the CFL limit, calm at most at
    // the relaxed limit.
    bool IsUnstable() const;
    bool IsCalm() const;
    void Commit();

    int32_t id;
    float dt = 0.0f, invDt = 0.0f;
    float cellArea = 0.0f, invCellArea = 0.0f;
    float length = 0.0f, invLength = 0.0f;
    float width = 0.0f, invWidth = 0.0f;
    std::vector<float> exchange;
    std::vector<float> lateral;
    float outflow = 0.0f;
    int32_t downId = 0;
    int32_t downSeq = 0;
    int32_t downI = 0, downJ = 0;
    uint8_t modeFlag = 0;
    int32_t equationMode = kModeManning;
    float dm = kDefaultDm, da = kDefaultDa, ka = kDefaultKa, beta = kDefaultBeta, n = kDefaultN;
    std::vector<float> vm, vmdm, va, alphaT; // mode 2 only
    float invDm = 0.0f, invBeta = 0.0f, km = 0.0f;
    std::vector<float> hNew, qNew, cNew;
    int32_t activeCount = 0;
    std::vector<float> h, q, c;
    std::vector<int32_t> ci, cj;
    std::vector<float> roughness;
    std::vector<uint8_t> soil;
    std::vector<float> slope;
    std::vector<float> alpha;
    std::vector<int32_t> upstream;
    int32_t last = -1, first = -1;
    float cflLimit = 0.0f, relaxedLimit = 0.0f;
    int32_t start;
    int32_t capacity;

    // What delivers into each capacity entry's lateral inflow: offsets into the two lists
    // (capacity + 1 entries each), catchments then channels, in id order.
    std::vector<int32_t> inCatchmentStart;
    std::vector<const CCatchment *> inCatchments;
    std::vector<int32_t> inChannelStart;
    std::vector<const CChannel *> inChannels;
};

using PrecipCallback = double (*)(void *user, int32_t precipId);

class CCatchment
{
public:
    CCatchment(int32_t id, int32_t capacity);

    // Effective precipitation (m3/s) from the records and the callback, plus the base inflow.
    void UpdatePrecipInflow();
    // Groups and inverse area over the first count records.
    void RebuildGroups();

    int32_t id;
    int32_t downId = 0;
    int32_t downSeq = 0;
    int32_t downI = 0, downJ = 0;
    void *precipUser = nullptr;
    PrecipCallback precipCallback = nullptr;
    float cellArea = 0.0f;
    float invArea = 0.0f;
    std::vector<PrecipRecord> records;
    int32_t capacity;
    int32_t last = -1;
    int32_t count;
    std::vector<PrecipRecord> groups;
    std::vector<int32_t> groupCounts;
    float precipInflow = 0.0f;
    std::vector<int32_t> ci, cj, downCi, downCj;
    std::vector<int32_t> precipId;
    std::vector<int32_t> upstream;
    std::vector<float> effPrecipRate;
    std::vector<uint8_t> flowFlags;
    float baseInflow = 0.0f;
    float exchange = 0.0f;
};

// What the terrain analysis knows of one cell when it hands it to a builder.
struct CellSource
{
    int32_t i = 0, j = 0;
    float roughness = 0.0f;
    uint8_t soil = 1;
    float slope = 0.0f;
    int32_t upstreamCount = 0;
    uint8_t flowFlags = 0;
    int32_t precipId = 0;
    float effPrecipRate = 0.0f;
};

// The global cell of position pos (0 .. 1023) in terrain unit (ux, uy): units are 32 x 32 cells
// that overlap their neighbours by two cells on each side.
inline int32_t UnitCellI(int32_t ux, int32_t pos)
{
    return 28 * ux - 2 + pos % 32;
}
inline int32_t UnitCellJ(int32_t uy, int32_t pos)
{
    return 28 * uy - 2 + pos / 32;
}

// The three lists of a network. The catchment list is sparse: the present catchments in id
// order plus the number of slots, reserved ones included.
struct NetworkLists
{
    std::vector<std::unique_ptr<CDrain>> drains;
    std::vector<std::unique_ptr<CChannel>> channels;
    std::vector<std::unique_ptr<CCatchment>> catchments;
    int64_t catchmentSlots = 0;

    // The catchment in slot id, null for an empty slot or an id out of range.
    CCatchment *FindCatchment(int64_t id) const;
    CDrain *DrainAt(int64_t id) const
    {
        return id >= 0 && id < static_cast<int64_t>(drains.size()) ? drains[id].get() : nullptr;
    }
    CChannel *ChannelAt(int64_t id) const
    {
        return id >= 0 && id < static_cast<int64_t>(channels.size()) ? channels[id].get() : nullptr;
    }
};

// The record builders that the terrain analysis calls while it traces the network. Ids handed in
// come from earlier builder results; ids out of range are ignored.
class CNetworkBuilder
{
public:
    CNetworkBuilder(NetworkLists &lists, double dx, double dy, float smallestSlope);

    // A drain at plane point (x, y); i and j rounded toward minus infinity. Returns its id.
    int32_t SetDrain(double x, double y, int markFlag);
    int32_t CreateChannel(int32_t capacity, int32_t drainIndex);
    void AddChannelCell(int32_t channelId, const CellSource &cell);
    void LinkChannelDown(int32_t channelId, int32_t downId, int32_t downSeq, int32_t upstreamCount);
    int32_t FinishChannel(int32_t channelId);
    int32_t ReserveCatchments(int32_t count);
    CCatchment *CreateCatchment(int32_t catchmentId, int32_t capacity);
    void AddCatchmentCell(int32_t catchmentId, const CellSource &cell);
    void LinkCatchmentDown(int32_t catchmentId, int32_t downId, int32_t downSeq, int32_t upstreamCount);

private:
    // The down cell of a link; false when the link names nothing.
    bool DownCell(int32_t downId, int32_t downSeq, int32_t upstreamCount, int32_t &i, int32_t &j);

    NetworkLists &m_lists;
    double m_invDx;
    double m_invDy;
    float m_smallestSlope;
};

} // namespace ChannelNet
