#include "drainage_pump.h"

#include "gate_weir_formulas.h"
#include "ts_record.h"

#include <algorithm>

namespace BldgZero
{

namespace
{

constexpr uint16_t kUpstreamResultBits = 0x187;
constexpr uint16_t kDownstreamResultBits = 0x011;

// A series as handed in (null pairs or no count give an empty one); Configurate sorts it.
std::unique_ptr<CTsRecord> MakeSeries(const float *pairs, int count)
{
    auto series = std::make_unique<CTsRecord>();
    series->AppendPairs(pairs, count);
    return series;
}

void StartSeries(CTsRecord *series)
{
    if (series)
    {
        series->Sort();
        series->Restart();
    }
}

} // namespace

CDrainagePump::CDrainagePump() : CBaseHydraulicStructure(kUpstreamResultBits, kDownstreamResultBits) {}

CDrainagePump::~CDrainagePump() = default;

void CDrainagePump::SetMode(uint8_t mode)
{
    m_mode = mode;
    switch (mode)
    {
    case 0:
        m_state = kStatePump;
        m_status = kPumping;
        break;
    case 1:
    case 2:
        m_state = kStateSluice;
        m_status = kSluiceOpen;
        break;
    case 3:
        m_state = kStateWeir;
        m_status = kWeirOverflowing;
        break;
    default:
        break;
    }
}

void CDrainagePump::SetPumpDischargeSeries(const float *pairs, int count)
{
    m_pumpSeries = MakeSeries(pairs, count);
}

void CDrainagePump::SetSluiceOpenRateSeries(const float *pairs, int count)
{
    m_openRateSeries = MakeSeries(pairs, count);
}

void CDrainagePump::Configurate()
{
    StartSeries(m_pumpSeries.get());
    StartSeries(m_openRateSeries.get());
}

void CDrainagePump::SetTime(double t)
{
    const auto at = static_cast<float>(t);
    if (m_pumpSeries)
    {
        m_pumpSeries->Evaluate(at);
    }
    if (m_openRateSeries)
    {
        m_openRateSeries->Evaluate(at);
        m_sluiceOpening = m_sluiceHeight * m_openRateSeries->Value();
    }
}

float CDrainagePump::GetCurrentPumpDischarge() const
{
    return m_pumpSeries ? m_pumpSeries->Value() : m_pumpDischargeMax;
}

uint8_t CDrainagePump::Decide(float ld, bool wd, float lu, bool wu)
{
    if (m_mode == 2)
    {
        switch (m_rule)
        {
        case 0:
            m_state = lu <= ld ? kStateSluice : kStatePump;
            break;
        case 1:
            if (lu < ld)
                m_state = kStateSluice;
            else if (lu > m_sluiceClosingLevel)
                m_state = kStatePump;
            else if (lu <= m_sluiceOpeningLevel)
                m_state = kStateSluice;
            break;
        case 2:
            if (lu > m_sluiceClosingLevel)
                m_state = kStatePump;
            else if (lu <= m_sluiceOpeningLevel)
                m_state = kStateSluice;
            break;
        default:
            break;
        }
    }
    // The drained side's level breaks pump and sluice, for good.
    if (wd && ld >= m_pumpBreakingLevel)
        m_pumpBroken = 1;
    if (wd && ld >= m_sluiceBreakingLevel)
        m_sluiceBroken = 1;

    if (m_state == kStatePump || m_state == 2)
    {
        if (m_status == kPumpBroken || m_pumpBroken)
        {
            m_pumpBroken = 1;
            return kPumpBroken;
        }
        return lu >= m_pumpStoppingLevel ? kPumpStopped : kPumping;
    }
    if (m_state == kStateSluice)
    {
        if (m_status == kSluiceBroken || m_sluiceBroken)
        {
            m_sluiceBroken = 1;
            return kSluiceBroken;
        }
        if ((lu > ld && m_sluiceOneWay) || lu >= m_sluiceStoppingLevel)
            return kSluiceShut;
        if (!wd && m_sluiceLowerBound == 0.0f && m_sluiceOneWay)
            return kSluiceOpenNoFlow;
        return kSluiceOpen;
    }
    return ((wu && lu > m_weirCrestLevel) || (wd && ld > m_weirCrestLevel)) ? kWeirOverflowing : kWeirNoFlow;
}

float CDrainagePump::UsedCrest(float ownLevel) const
{
    if (m_crestFromOwnLevel)
    {
        return ownLevel;
    }
    return std::max({ownLevel, m_upstream->bedLevel, m_downstream->bedLevel});
}

void CDrainagePump::Calculate()
{
    if (!m_upstream || !m_downstream)
    {
        return;
    }
    const StructureSideRecord &up = *m_upstream;
    const StructureSideRecord &down = *m_downstream;
    m_status = Decide(down.waterLevel, down.wet != 0, up.waterLevel, up.wet != 0);
    float v = 0.0f;
    float d = 0.0f;
    int regime = 0;
    if (m_status == kSluiceOpen)
    {
        // The gate stands on the own sill even where a bed raises the sill used.
        const float gate = m_sluiceSillLevel + m_sluiceOpening;
        const float q = CalcSluiceDischarge(UsedCrest(m_sluiceSillLevel), gate, up.waterLevel,
                                            down.waterLevel, up.wet, down.wet, &v, &d, &regime);
        float flow = q * m_sluiceWidth;
        if (m_sluiceOneWay)
        {
            flow = std::min(-m_sluiceLowerBound, flow);
        }
        SetResultFlow(flow, v);
        if (flow == 0.0f)
        {
            m_status = kSluiceOpenNoFlow;
        }
    }
    else if (m_status == kWeirOverflowing)
    {
        const float q = CalcWeirDischarge(UsedCrest(m_weirCrestLevel), up.waterLevel, down.waterLevel, up.wet,
                                          down.wet, kWeirFreeCoef, kWeirSubmergedCoef, &v, &d, &regime);
        const float flow = q * m_weirWidth;
        SetResultFlow(flow, v);
        if (flow == 0.0f)
        {
            m_status = kWeirNoFlow;
        }
    }
}

} // namespace BldgZero
