#include "bldg_zero_sim.h"

#include <algorithm>
#include <cmath>

namespace BldgZero
{

namespace
{
constexpr float kUnbounded = 3.4028235e38f;
}

// ---- Gauge -------------------------------------------------------------------------------------

void CBldgZeroWaterLevelGauge::Configurate()
{
    m_waterLevel = m_groundLevel;
    if (m_relation == kRelationBottomArea)
    {
        m_maxVolume = (m_topGroundLevel - m_groundLevel) * m_bottomArea;
    }
}

void CBldgZeroWaterLevelGauge::Update(double t)
{
    if (!AdvanceTo(t))
    {
        return;
    }
    // The level follows the volume the basin set; only what derives from it is refreshed here.
    m_waterDepth = m_waterLevel - m_groundLevel;
    m_wet = m_waterLevel > m_groundLevel ? 1 : 0;
    m_inflowLimit =
        m_hasCeil ? std::max(m_maxVolume - m_waterVolume, 0.0f) * m_reciprocalInterval : kUnbounded;
    m_outflowLimit = -(m_reciprocalInterval * std::max(m_waterVolume, 0.0f));
}

void CBldgZeroWaterLevelGauge::ClearQa()
{
    m_qa = 0.0f;
    m_positiveQa = 0.0f;
    m_negativeQa = 0.0f;
}

void CBldgZeroWaterLevelGauge::SetQa(float q)
{
    m_qa = q;
    m_positiveQa = std::max(q, 0.0f);
    m_negativeQa = std::min(q, 0.0f);
    ApplyQa();
}

void CBldgZeroWaterLevelGauge::ApplyQa()
{
    m_basin->AddExchange(m_qa, m_positiveQa, m_negativeQa);
}

void CBldgZeroWaterLevelGauge::SetVolume(float volume)
{
    m_waterVolume = volume;
    // A volume driven below 0 by a connector that ignored the limits shows as an empty basin.
    const float v = std::max(volume, 0.0f);
    if (m_relation == kRelationBottomArea)
    {
        m_waterLevel = v * m_reciprocalArea + m_groundLevel;
    }
    else if (m_relation == kRelationVolumeTable && m_table)
    {
        m_table->Evaluate(v);
        m_waterLevel = m_table->Value();
    }
}

void CBldgZeroWaterLevelGauge::SetGroundLevel(float level)
{
    m_groundLevel = level;
    m_waterLevel = level + m_waterDepth;
}

void CBldgZeroWaterLevelGauge::SetBottomArea(float area)
{
    const bool positive = area > 0.0f;
    m_bottomArea = positive ? area : 0.0f;
    m_reciprocalArea = positive ? 1.0f / area : 0.0f;
    m_relation = kRelationBottomArea;
}

void CBldgZeroWaterLevelGauge::SetVolumeWaterLevelTable(const float *volumes, const float *levels, int count)
{
    if (!volumes || !levels || count < 1)
    {
        return;
    }
    m_relation = kRelationVolumeTable;
    if (m_table)
    {
        m_table->Clear();
    }
    else
    {
        m_table = std::make_unique<CTsRecordExtrap>();
    }
    m_table->Assign(volumes, levels, count);
    m_table->Evaluate(0.0f);
    m_groundLevel = m_table->Value();
}

// ---- Basin -------------------------------------------------------------------------------------

CBldgZeroSim::~CBldgZeroSim() = default;

void CBldgZeroSim::AddExchange(float qa, float positive, float negative)
{
    m_connQa += qa;
    m_inAccumulator += positive;
    m_outAccumulator += negative;
}

void CBldgZeroSim::SetWaterVolume(double volume)
{
    const auto v = static_cast<float>(volume);
    for (const auto &gauge : m_gauges)
    {
        gauge->SetVolume(v);
    }
    m_volume = volume;
}

void CBldgZeroSim::Step()
{
    double t = m_currentTime;
    const double target = m_targetTime;
    if (!(t < target))
    {
        return; // a pending volume waits for a step that moves time
    }
    // The basin ends exactly at the target, so that every exchange the connectors applied in
    // this global step, and the whole pending volume, enter the volume in this step.
    const auto span = static_cast<float>(target - t);
    if (span > 0.0f)
    {
        const float q = m_pendingVolume / span;
        m_pendingVolume = 0.0f;
        m_connQa += q;
        m_inAccumulator += std::max(q, 0.0f);
        m_outAccumulator += std::min(q, 0.0f);
    }
    const float qa = m_connQa;
    const float fullStep = qa * m_dt;
    double volume = m_volume;
    while (t < target)
    {
        const double next = t + m_dt;
        float dv;
        if (m_dt > 0.0f && next > t && next <= target)
        {
            dv = fullStep;
            t = next;
        }
        else
        {
            // The shortened last step; also the whole interval for a step of 0 or less.
            dv = static_cast<float>(qa * (target - t));
            t = target;
        }
        volume += dv;
        m_cumulativeChange += dv;
    }
    m_currentTime = t;
    SetWaterVolume(volume);
    m_dischargeIn = m_inAccumulator;
    m_dischargeOut = m_outAccumulator;
    for (const auto &gauge : m_gauges)
    {
        gauge->Update(t);
    }
    if (!std::isfinite(m_cumulativeChange))
    {
        throw 2;
    }
}

void CBldgZeroSim::ClearConnQa()
{
    for (const auto &gauge : m_gauges)
    {
        gauge->ClearQa();
    }
    m_connQa = 0.0f;
    m_inAccumulator = 0.0f;
    m_outAccumulator = 0.0f;
}

int CBldgZeroSim::AddWaterLevelGauge()
{
    m_gauges.push_back(std::make_unique<CBldgZeroWaterLevelGauge>(this));
    return static_cast<int>(m_gauges.size()) - 1;
}

CBldgZeroWaterLevelGauge *CBldgZeroSim::GetWaterLevelGauge(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_gauges.size()))
    {
        return nullptr;
    }
    return m_gauges[static_cast<size_t>(index)].get();
}

void CBldgZeroSim::Configurate()
{
    for (const auto &gauge : m_gauges)
    {
        gauge->SetHasCeil(m_hasCeil != 0);
        gauge->Configurate();
    }
}

} // namespace BldgZero
