// The channel-network runoff simulator (type 2): rain falls on catchments, each catchment hands
// its runoff to one channel cell or one drain, and channels route it to their outlets by an
// explicit kinematic wave, with a Manning stage-discharge law (mode 1) or the Tachikawa2004 law
// that adds saturated and capillary soil flow (mode 2):
//   q = vm dm (h/dm)^beta                                h < dm
//   q = (h - dm) va + vm dm                              dm <= h < da
//   q = (h - dm) va + alphaT (h - da)^(5/3) + vm dm      h >= da
// with vm = slope ka / beta, va = slope ka and alphaT = sqrt(slope) / n (Tachikawa et al. 2004,
// a stage-discharge relationship for a kinematic wave model with surface-subsurface flow).
//
// Each global step is split into sub-steps of an adaptive length dt = largest / 2^k: a pass whose
// new celerities break the CFL limit 0.25 dy/dt anywhere is dropped and repeated at dt/2, and dt
// doubles again after a pass in which every celerity stayed below 0.85 of the limit.
//
// Every contribution into a shared target (a channel cell's lateral inflow, a drain's outlet
// discharge) is gathered by the target from a fixed list (catchments in id order, then channels
// in id order), so results do not depend on the number of threads.
#pragma once

#include "base_sim.h"
#include "channel_net_records.h"
#include "mesh/coord_mesh2.h"

#include <platform/parallel.h>

#include <memory>

struct SkEngineStream;

namespace ChannelNet
{

using IsUpdatedPrecipCallback = bool (*)(void *user);
using PrecipIdCallback = int32_t (*)(void *user, int32_t i, int32_t j);

class CChannelNetSim final : public CBaseSim
{
public:
    CChannelNetSim(double dx, double dy);
    // Takes over the lists of an analysed network.
    CChannelNetSim(double dx, double dy, NetworkLists &&lists);
    ~CChannelNetSim() override;
    CChannelNetSim(const CChannelNetSim &) = delete;
    CChannelNetSim &operator=(const CChannelNetSim &) = delete;

    int GetIndex() const override { return m_index; }
    void SetIndex(int index) override { m_index = index; }
    void SetTargetTime(double t) override { m_targetTime = t; }
    void Step() override;
    double GetCurrentTime() const override { return m_currentTime; }
    double GetDt() const override { return m_dt; }
    void ClearConnQa() override;
    char GetType() const override { return kSimTypeChannelNet; }

    // The only way dt changes: x below the smallest (or NaN) throws int 1 and changes nothing,
    // x above the largest changes nothing; otherwise every channel takes x and its limits.
    void SetDt(float x) override;

    void SetCallbackUserData(void *user) { m_user = user; }
    // Also given to every catchment already present. Called from worker threads at once.
    void SetCallbackGetPrecip(PrecipCallback callback);
    void SetCallbackIsUpdatedPrecip(IsUpdatedPrecipCallback callback) { m_isUpdated = callback; }
    void SetDtRange(float largest, float smallest)
    {
        m_largestDt = largest;
        m_smallestDt = smallest;
    }
    // Modes other than 1 and 2 are ignored.
    void SetEquationMode(int32_t mode);
    void SetTachikawa2004(float n, float dm, float da, float ka, float beta);
    void SetTachikawa2004FromDrains(int32_t firstDrain, int32_t lastDrain, float n, float dm, float da,
                                    float ka, float beta);

    // First configuration of an analysed network; draws the drains.
    void Configurate();
    // Configuration after loading: precipitation records of every reserved catchment cell from
    // precipId(user, i, j), targets, and dt.
    void Reconfigurate(void *user, PrecipIdCallback precipId);
    // Base inflow of every catchment and steady depths of every channel for q0 (m3/s per km2).
    void Initialize(float q0);
    void SetSumpWater(int32_t firstDrain, int32_t lastDrain, float q0);
    void SetEffPrecipRate(int32_t firstDrain, int32_t lastDrain, float rate);

    const NetworkLists &Lists() const { return m_lists; }
    double GetGridDx() const { return m_grid.GetDx(); }
    double GetGridDy() const { return m_grid.GetDy(); }
    float GetLargestDt() const { return m_largestDt; }
    float GetSmallestDt() const { return m_smallestDt; }
    int32_t GetEquationMode() const { return m_mode; }

    // The network in the engine's stream format; the last callback result.
    int64_t SaveEnv(SkEngineStream &stream) const;
    // A new simulator read and checked from the stream; null on a short, altered or
    // inconsistent stream.
    static std::unique_ptr<CChannelNetSim> LoadEnv(SkEngineStream &stream);

private:
    // Marks the channels listed by the drains first .. last; a catchment belongs to the range
    // when it drains into one of those drains or into a marked channel.
    std::vector<uint8_t> MarkChannels(int32_t firstDrain, int32_t lastDrain, bool initDepth, float q0);
    bool BelongsTo(const CCatchment &ca, int32_t firstDrain, int32_t lastDrain,
                   const std::vector<uint8_t> &marked) const;
    // The contributor list of every target, from the down links.
    void BuildGathers();
    void SetLargestDt();

    CCoordMesh2 m_grid;
    NetworkLists m_lists;
    IsUpdatedPrecipCallback m_isUpdated = nullptr;
    PrecipCallback m_precip = nullptr;
    void *m_user = nullptr;
    int m_index = 0;
    double m_currentTime = 0.0;
    double m_targetTime = 0.0;
    float m_dt = 1.0f;
    float m_largestDt = 1.0f;
    float m_smallestDt = 0.1f;
    int32_t m_mode = kModeManning;
    uint8_t m_modeFlag = 0;
    platform::AffinityPartitioner m_drainParts;
    platform::AffinityPartitioner m_catchmentParts;
    platform::AffinityPartitioner m_channelParts;
};

} // namespace ChannelNet
