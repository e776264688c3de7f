// Zero-dimensional storage: a basin, pond or building interior holding a volume of water and no
// flow field. Connectors and structures exchange water with it through its water-level gauges;
// the basin integrates the net exchange into its volume and each gauge turns the volume into a
// level through its level-volume relation.
#pragma once

#include "base_sim.h"
#include "ts_record.h"
#include "water_level_gauge.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace BldgZero
{

class CBldgZeroSim;

class CBldgZeroWaterLevelGauge : public SkEngine::CBaseWaterLevelGauge
{
public:
    // How the level follows the volume.
    enum Relation : int
    {
        kRelationNone = 0,        // the volume does not move the level
        kRelationBottomArea = 1,  // level = ground + volume / area
        kRelationVolumeTable = 2, // extrapolating volume -> level table
    };

    explicit CBldgZeroWaterLevelGauge(CBldgZeroSim *basin) : m_basin(basin) {}

    // Water level := ground level; with a bottom area the largest volume follows from the top.
    void Configurate() override;
    // Depth, wet flag and both limits from the stored volume over the new interval.
    void Update(double t) override;
    void ClearQa() override;
    void SetQa(float q) override;
    // Adds the exchange to the basin's totals.
    void ApplyQa() override;

    // Takes the volume the basin now holds and, by the relation, the level.
    void SetVolume(float volume);

    // Keeps the depth: the level moves with the ground.
    void SetGroundLevel(float level);
    // The level and wet flag of a water body the basin stands level with (a direct connection to
    // a river); the next Update derives depth and wet flag again from the level.
    void FollowLevel(float level, bool wet)
    {
        m_waterLevel = level;
        m_wet = wet ? 1 : 0;
    }
    void SetGroundLevelTop(float level) { m_topGroundLevel = level; }
    void SetBottomArea(float area);
    void SetMaxWaterVolume(float volume) { m_maxVolume = volume; }
    void Invalidate() { m_relation = kRelationNone; }
    // Null arrays or a count below 1 change nothing; otherwise relation 2 with the pairs, the
    // record reused, and the ground level read from the table at volume 0.
    void SetVolumeWaterLevelTable(const float *volumes, const float *levels, int count);
    void SetHasCeil(bool on) { m_hasCeil = on ? 1 : 0; }

    int GetRelation() const { return m_relation; }
    float GetBottomArea() const { return m_bottomArea; }
    float GetMaxWaterVolume() const { return m_maxVolume; }
    bool HasCeil() const { return m_hasCeil != 0; }
    CBldgZeroSim *GetBasin() const { return m_basin; }

private:
    int m_relation = kRelationNone;
    std::unique_ptr<CTsRecordExtrap> m_table;
    float m_bottomArea = 0.0f;
    float m_reciprocalArea = 0.0f;
    float m_maxVolume = 0.0f;
    float m_topGroundLevel = 0.0f;
    uint8_t m_hasCeil = 1;
    float m_positiveQa = 0.0f;
    float m_negativeQa = 0.0f;
    CBldgZeroSim *m_basin;
};

class CBldgZeroSim : public CBaseSim
{
public:
    CBldgZeroSim() = default;
    ~CBldgZeroSim() override;
    CBldgZeroSim(const CBldgZeroSim &) = delete;
    CBldgZeroSim &operator=(const CBldgZeroSim &) = delete;

    int GetIndex() const override { return m_index; }
    void SetIndex(int index) override { m_index = index; }
    void SetTargetTime(double t) override { m_targetTime = t; }
    // Integrates the exchange up to exactly the target time, in internal steps of at most its
    // step (the last one shortened); a step of 0 or less takes the interval at once. Throws 2
    // when the cumulative volume change is no longer finite.
    void Step() override;
    double GetCurrentTime() const override { return m_currentTime; }
    double GetDt() const override { return m_dt; }
    void ClearConnQa() override;
    char GetType() const override { return kSimTypeBldgZero; }

    void SetTimeStep(float dt) { m_dt = dt; }
    void SetHasCeil(bool on) { m_hasCeil = on ? 1 : 0; }
    // Sets the volume (m3) and every gauge's level from it.
    void SetWaterVolume(double volume);
    double GetWaterVolume() const { return m_volume; }
    float GetConnQa() const { return m_connQa; }
    float GetDischargeIn() const { return m_dischargeIn; }
    float GetDischargeOut() const { return m_dischargeOut; }
    float GetCumulativeVolumeChange() const { return m_cumulativeChange; }
    // A volume handed in directly (a pump step); the next step that moves time spreads it over
    // its interval.
    void AddPendingVolume(float volume) { m_pendingVolume += volume; }
    float GetPendingVolume() const { return m_pendingVolume; }

    int AddWaterLevelGauge();
    // Null for an index outside the gauges.
    CBldgZeroWaterLevelGauge *GetWaterLevelGauge(int index) const;
    int GetWaterLevelGaugeNum() const { return static_cast<int>(m_gauges.size()); }
    // Hands the ceiling flag to every gauge, then configures it.
    void Configurate();

    // What the gauges hand in through ApplyQa.
    void AddExchange(float qa, float positive, float negative);

private:
    int m_index = -1;
    double m_currentTime = 0.0;
    double m_targetTime = 0.0;
    float m_dt = 1.0f;
    double m_volume = 0.0;
    float m_connQa = 0.0f;
    float m_cumulativeChange = 0.0f;
    uint8_t m_hasCeil = 1;
    float m_dischargeIn = 0.0f;
    float m_inAccumulator = 0.0f;
    float m_dischargeOut = 0.0f;
    float m_outAccumulator = 0.0f;
    float m_pendingVolume = 0.0f;
    std::vector<std::unique_ptr<CBldgZeroWaterLevelGauge>> m_gauges;
};

} // namespace BldgZero
