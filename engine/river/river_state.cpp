// The river's state record sequence: tag 7, time and step of the river; per unit tag 8, the
// unit's step and its current arrays (all 128 slots); then the conditions' records in list order.
// The loader reads counts fixed by the loading river itself, never by the stream.
#include "engine_stream.h"
#include "river_one_sim.h"

#include <algorithm>
#include <cmath>

namespace RiverOne
{

namespace
{
constexpr std::uint8_t kTagRiver = 7;
constexpr std::uint8_t kTagUnit = 8;
constexpr std::uint8_t kOverBit = 2;
} // namespace

void CRiverOneSimUnit::SaveVar(SkEngineStream *stream) const
{
    const State &s = *m_cur;
    stream->WriteTag(kTagUnit);
    stream->WriteValue(m_dt);
    stream->WriteArray(s.Q, kUnitSlots);
    stream->WriteArray(s.U, kUnitSlots);
    stream->WriteArray(s.Dep, kUnitSlots);
    stream->WriteArray(s.A, kUnitSlots);
    stream->WriteArray(s.Wlev, kUnitSlots);
    stream->WriteArray(s.Fric, kUnitSlots);
    stream->WriteArray(DepthCode, kUnitSlots);
    stream->WriteArray(QaBc, kUnitSlots);
    stream->WriteArray(QaConn, kUnitSlots);
}

void CRiverOneSimUnit::LoadVar(SkEngineStream *stream)
{
    State &s = *m_cur;
    stream->ReadTag();
    // The unit's step is read past: every unit steps with the river's step, which the river
    // sets after loading its units.
    float dt = m_dt;
    stream->ReadValue(dt);
    stream->ReadArray(s.Q, kUnitSlots);
    stream->ReadArray(s.U, kUnitSlots);
    stream->ReadArray(s.Dep, kUnitSlots);
    stream->ReadArray(s.A, kUnitSlots);
    stream->ReadArray(s.Wlev, kUnitSlots);
    stream->ReadArray(s.Fric, kUnitSlots);
    stream->ReadArray(DepthCode, kUnitSlots);
    stream->ReadArray(QaBc, kUnitSlots);
    stream->ReadArray(QaConn, kUnitSlots);
    for (int k = 0; k < kUnitSlots; ++k)
    {
        IsOver[k] = (DepthCode[k] & kOverBit) != 0 ? 1 : 0;
        s.IsWet[k] = s.Dep[k] > DepthValidMin && s.A[k] > AreaValidMin ? 1 : 0;
    }
}

void CRiverOneSim::SaveVar(SkEngineStream *stream) const
{
    stream->WriteTag(kTagRiver);
    stream->WriteValue(m_currentTime);
    stream->WriteValue(m_dt);
    for (const auto &unit : m_units)
        unit->SaveVar(stream);
    for (const auto &bc : m_bconds)
        bc->SaveVar(stream);
}

void CRiverOneSim::LoadVar(SkEngineStream *stream)
{
    stream->ReadTag();
    double savedTime = 0.0;
    stream->ReadValue(savedTime);
    float dt = m_dt;
    stream->ReadValue(dt);
    for (auto &unit : m_units)
        unit->LoadVar(stream);
    for (auto &bc : m_bconds)
        bc->LoadVar(stream);
    // A stored step outside the river's own range would make one global step span it (a huge
    // one) or never reach the next target (a tiny one): it is clamped into the range, and a
    // step that is not a number starts again at the largest step, as after Configurate.
    if (m_dtMin <= m_dtMax)
        dt = std::isnan(dt) ? m_dtMax : std::clamp(dt, m_dtMin, m_dtMax);
    SetDt(dt);
    // A loaded river starts its clock again with the loaded state.
    m_currentTime = 0.0;
}

void CConfluence::SaveVar(SkEngineStream *stream) const
{
    stream->WriteValue(mainIsWet);
    stream->WriteValue(mainWaterLevel);
}

void CConfluence::LoadVar(SkEngineStream *stream)
{
    stream->ReadValue(mainIsWet);
    stream->ReadValue(mainWaterLevel);
    m_result = 0.0f;
}

} // namespace RiverOne
