/*
 * Computes the flow between two side records and writes it, with one sign, into both result
 * records. Weir and sluice go through the shared crest formulas, while the intake picks its
 * discharge from a rate, a quantity or a table. Calculate first checks that the structure is
 * enabled and its inputs are supplied; if not, it returns and the results of the previous call
 * stay in place. Settings must therefore be made, and the sides filled, before Calculate, and a
 * time table also needs SetTime first.
 */
#include "hydraulic_structure.h"

#include "engine_stream.h"
#include "gate_weir_formulas.h"
#include "ts_record.h"

#include <algorithm>

namespace BldgZero
{

namespace
{
constexpr uint16_t kWeirSidesNeeded = kSideHasLevel | kSideHasBedLevel | kSideHasWet;
constexpr uint16_t kWeirResultBits = kSideHasVelocity | kSideHasDischarge;
constexpr uint16_t kIntakeResultBits = kSideHasDischarge;
} // namespace

// ---- Base --------------------------------------------------------------------------------------

CBaseHydraulicStructure::CBaseHydraulicStructure(uint16_t upstreamBits, uint16_t downstreamBits)
{
    m_upstreamResult.available = upstreamBits;
    m_downstreamResult.available = downstreamBits;
}

void CBaseHydraulicStructure::SaveResults(SkEngineStream *stream)
{
    stream->WriteValue(m_upstreamResult);
    stream->WriteValue(m_downstreamResult);
}

void CBaseHydraulicStructure::LoadResults(SkEngineStream *stream)
{
    // Fixed sizes: nothing read here sizes anything, and any byte pattern is a valid record.
    stream->ReadValue(m_upstreamResult);
    stream->ReadValue(m_downstreamResult);
}

// Comparing with the whole mask demands every bit: for 0x105 a side offering only 0x101 fails. The
// pointers are tested first, so a structure without sides is refused and not dereferenced.
bool CBaseHydraulicStructure::SidesSupply(uint16_t bits) const
{
    return m_upstream && m_downstream && (m_upstream->available & bits) == bits &&
           (m_downstream->available & bits) == bits;
}

void CBaseHydraulicStructure::SetResultDischarge(float q)
{
    m_upstreamResult.discharge = q;
    m_downstreamResult.discharge = q;
}

void CBaseHydraulicStructure::SetResultFlow(float q, float v)
{
    SetResultDischarge(q);
    m_upstreamResult.velocity = v;
    m_downstreamResult.velocity = v;
}

void CBaseHydraulicStructure::SetResultFlow(float q, float v, float d)
{
    SetResultFlow(q, v);
    m_upstreamResult.depth = d;
    m_downstreamResult.depth = d;
}

// ---- Weir --------------------------------------------------------------------------------------

CWeir::CWeir()
    : CBaseHydraulicStructure(kWeirResultBits, kWeirResultBits), m_freeCoef(kWeirFreeCoef),
      m_submergedCoef(kWeirSubmergedCoef)
{
}

void CWeir::SetCoef(float cf, float cs, float c)
{
    m_freeCoef = cf;
    m_submergedCoef = cs;
    m_dischargeCoef = c;
}

// Dereferences both sides untested, so call it only after SidesSupply has passed.
float CWeir::CalculationCrest() const
{
    return std::max({m_upstream->bedLevel, m_downstream->bedLevel, m_crestLevel});
}

void CWeir::Calculate()
{
    if (!m_enabled || !SidesSupply(kWeirSidesNeeded))
    {
        return;
    }
    m_usedCrest = CalculationCrest();
    const float q =
        CalcWeirDischarge(m_usedCrest, m_upstream->waterLevel, m_downstream->waterLevel, m_upstream->wet,
                          m_downstream->wet, m_freeCoef, m_submergedCoef, &m_velocity, &m_depth, &m_regime);
    // The formula gives m2/s per unit width; the multiplier and width turn it into m3/s, while
    // velocity and depth are stored unscaled.
    SetResultFlow(q * m_dischargeCoef * m_width, m_velocity, m_depth);
}

// ---- Sluice ------------------------------------------------------------------------------------

CSluice::CSluice() : m_gateLevel(m_crestLevel), m_orificeCoef{kSluiceC2, kSluiceC3, kSluiceC4} {}

void CSluice::SetHeight(float h)
{
    if (h > 0.0f)
    {
        m_openingHeight = h;
        m_gateLevel = m_crestLevel + h;
        return;
    }
    // Shut for good: a later positive height opens the gate again but does not enable it.
    m_enabled = 0;
    m_openingHeight = 0.0f;
    m_gateLevel = m_crestLevel;
}

// Moves the gate with the crest, keeping the opening height. Being non-virtual, it only hides the
// CWeir method: a call through a CWeir reference would move the crest and leave the gate behind.
void CSluice::SetGroundLevel(float z)
{
    m_crestLevel = z;
    m_gateLevel = z + m_openingHeight;
}

void CSluice::SetCoef(float c1, float c2, float c3, float c4, float c5)
{
    m_freeCoef = c1;
    m_orificeCoef[0] = c2;
    m_orificeCoef[1] = c3;
    m_orificeCoef[2] = c4;
    m_dischargeCoef = c5;
}

void CSluice::Calculate()
{
    // The initial height of -1 marks a gate whose height was never set.
    if (!m_enabled || m_openingHeight < 0.0f || !SidesSupply(kWeirSidesNeeded))
    {
        return;
    }
    // The gate level follows the sluice's own crest, not the used one, so a higher bed narrows the
    // opening. Crest 10 and height 2 put the gate at 12; a bed at 11 leaves an opening of 1, and a
    // bed at 12 or more shuts it.
    m_usedCrest = CalculationCrest();
    const float q =
        CalcSluiceDischarge(m_usedCrest, m_gateLevel, m_upstream->waterLevel, m_downstream->waterLevel,
                            m_upstream->wet, m_downstream->wet, &m_velocity, &m_depth, &m_regime);
    SetResultFlow(q * m_dischargeCoef * m_width, m_velocity, m_depth);
}

// ---- Intake ------------------------------------------------------------------------------------

CIntake::CIntake() : CBaseHydraulicStructure(kIntakeResultBits, kIntakeResultBits) {}

// Defined here because the header only forward-declares CTsRecord, and unique_ptr needs the
// complete type to delete it.
CIntake::~CIntake() = default;

void CIntake::SetFixedRate(float r)
{
    m_fixedRate = r;
    m_mode = kModeFixedRate;
}

void CIntake::SetFixedQuantity(float q)
{
    m_fixedQuantity = q;
    m_mode = kModeFixedQuantity;
}

// The mode changes together with the table, so a rejected call leaves the previous pair working.
// The table is rebuilt each time because its class depends on the mode.
void CIntake::SetTable(Mode mode, const float *xs, const float *ys, int count)
{
    if (!xs || !ys || count < 1)
    {
        return;
    }
    // Discharge and level tables continue beyond their ends; volume, time and rate tables hold
    // their end values.
    if (mode == kModeUpperDischarge || mode == kModeUpperWaterLevel)
    {
        m_table = std::make_unique<CTsRecordExtrap>();
    }
    else
    {
        m_table = std::make_unique<CTsRecord>();
    }
    m_table->Assign(xs, ys, count);
    m_mode = mode;
}

// Not const: evaluating leaves its result inside the table, from where it is read back. Without a
// table the answer is 0.
float CIntake::TableAt(float x)
{
    if (!m_table)
    {
        return 0.0f;
    }
    m_table->Evaluate(x);
    return m_table->Value();
}

// Matters for kModeTime, where Calculate reads the value left here. The other table modes evaluate
// again at their own input, so this call does not affect them.
void CIntake::SetTime(double t)
{
    if (m_table)
    {
        m_table->Evaluate(static_cast<float>(t));
    }
}

void CIntake::Calculate()
{
    if (!m_enabled || !m_upstream || !m_downstream)
    {
        return;
    }
    const StructureSideRecord &up = *m_upstream;
    const uint16_t needed = (m_mode == kModeFixedRate || m_mode == kModeUpperDischarge)
                                ? kSideHasRiverDischarge
                            : m_mode == kModeUpperVolume     ? kSideHasVolume
                            : m_mode == kModeUpperWaterLevel ? kSideHasLevel
                                                             : 0;
    // A mask of 0 passes for any side. The downstream record only has to exist, as no input is
    // read from it.
    if ((up.available & needed) != needed)
    {
        return;
    }
    float q;
    // The default threshold is the largest float, so ordinary levels stay below it until a level
    // is set.
    if (up.waterLevel >= m_exceptionalLevel)
    {
        q = up.riverDischarge;
    }
    else
    {
        switch (m_mode)
        {
        case kModeFixedRate:
            q = up.riverDischarge * m_fixedRate;
            break;
        case kModeFixedQuantity:
            q = m_fixedQuantity;
            break;
        case kModeUpperDischarge:
            q = TableAt(up.riverDischarge);
            break;
        case kModeUpperVolume:
            q = TableAt(up.availableVolume);
            break;
        case kModeUpperWaterLevel:
            q = TableAt(up.waterLevel);
            break;
        case kModeTime:
            q = m_table ? m_table->Value() : 0.0f;
            break;
        case kModeRateUpperDischarge:
            q = up.riverDischarge * TableAt(up.riverDischarge);
            break;
        default:
            q = 0.0f;
            break;
        }
    }
    // Applies to the exceptional branch too: a river discharge of 80 under an upper limit of 50
    // yields 50. The upper limit is applied last and wins if the two cross: lower 5 and upper 3
    // give 3. With no mode set, q = 0 is still raised to a positive lower limit.
    SetResultDischarge(std::min(std::max(m_lowerLimit, q), m_upperLimit));
}

} // namespace BldgZero
