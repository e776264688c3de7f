// Discharge assimilation of one river: observed depths at gauge cells become observed
// discharges (through the gauge's rating or the cell's area times the model velocity), and the
// difference from the model's discharge enters the cell as a connector inflow before every
// controller advance.
#pragma once

#include "sim_ctrl.h"
#include "ts_record.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace RiverOne
{

class CRiverOneSim;
class CRiverTraverse;

inline constexpr char kAssimTypeRiver = 20;

class CAssim : public CBaseAssim
{
public:
    struct Point
    {
        std::int32_t cell = 0;
        std::int32_t kind = 0;
        float observedDepth = 0.0f; // m above the bed level of the section
        float correction = 0.0f;    // observed minus model discharge (m3/s)
        CRiverTraverse *section = nullptr;
        std::unique_ptr<CTsRecordExtrap> rating; // level (m) to discharge (m3/s)
        std::uint8_t updated = 0;
    };

    explicit CAssim(CRiverOneSim *river);

    // Recomputes the corrections of every point ever updated when new observations arrived, then
    // injects every point's correction. t is not used.
    void Update(double t) override;
    char GetType() const override { return kAssimTypeRiver; }
    int GetIndex() const override { return m_index; }
    void SetIndex(int index) override { m_index = index; }

    int Register(int cell, int kind);
    // Replaces the point's rating by count (level, discharge) pairs, never below 0.
    void RegisterHqTable(int point, const float *levels, const float *discharges, int count);
    void UpdateObservation(int point, float depth);

    const std::vector<std::unique_ptr<Point>> &Points() const { return m_points; }
    int GetRiverIndex() const { return m_riverIndex; }

private:
    std::int32_t m_index = -1;
    std::uint8_t m_newObservations = 0;
    std::vector<std::unique_ptr<Point>> m_points;
    CRiverOneSim *m_river;
    std::int32_t m_riverIndex;
};

} // namespace RiverOne
