// Drainage pump station: a pump, a sluice and a weir between a receiving water body (the
// upstream side: the river or main river) and a drained one (the downstream side), operated by
// mode and rule. Pumping moves water from the downstream to the upstream side; Calculate decides
// the status and computes gravity flow through the sluice or over the weir, while the pumping
// itself is done by the owner from the status and the pump discharge.
#pragma once

#include "hydraulic_structure.h"

namespace BldgZero
{

// Station status codes.
enum DrainagePumpStatus : uint8_t
{
    kPumpBroken = 0,  // latched
    kPumpStopped = 1, // upstream level at or above the pump stopping level
    kSluiceShut = 2,  // stopping level reached, or one-way sluice against a higher upstream level
    kPumping = 3,
    kSluiceOpen = 4,
    kSluiceBroken = 5, // latched
    kWeirOverflowing = 6,
    kPumpingNothing = 8, // set by the owner
    kSluiceOpenNoFlow = 9,
    kWeirNoFlow = 10,
};

class CDrainagePump : public CBaseHydraulicStructure
{
public:
    // Operation states.
    static constexpr uint8_t kStatePump = 0;
    static constexpr uint8_t kStateSluice = 1;
    static constexpr uint8_t kStateWeir = 3;

    CDrainagePump();
    ~CDrainagePump() override;
    char GetType() const override { return kStructureDrainagePump; }
    // Sorts the series by time and starts them at their first pair.
    void Configurate() override;
    void Calculate() override;
    // Evaluates the pump series, and the opening-rate series into the sluice opening, at t.
    void SetTime(double t) override;

    // Mode 0 pump only, 1 sluice, 2 pump and sluice by rule, 3 weir: each sets its state and
    // status; other values change only the mode.
    void SetMode(uint8_t mode);
    void SetOperationRule(uint8_t rule) { m_rule = rule; }
    void SetPumpDischargeMax(float q) { m_pumpDischargeMax = q; }
    // Replace the series with the (time, value) pairs as handed in; Configurate sorts them.
    void SetPumpDischargeSeries(const float *pairs, int count);
    void SetSluiceOpenRateSeries(const float *pairs, int count);
    void SetPumpStoppingLevel(float level) { m_pumpStoppingLevel = level; }
    void SetPumpBreakingLevel(float level) { m_pumpBreakingLevel = level; }
    void SetSluiceStoppingLevel(float level) { m_sluiceStoppingLevel = level; }
    void SetSluiceClosingLevel(float level) { m_sluiceClosingLevel = level; }
    void SetSluiceOpeningLevel(float level) { m_sluiceOpeningLevel = level; }
    void SetSluiceBreakingLevel(float level) { m_sluiceBreakingLevel = level; }
    void SetSluiceWidth(float width) { m_sluiceWidth = width; }
    void SetSluiceHeight(float height)
    {
        m_sluiceHeight = height;
        m_sluiceOpening = height;
    }
    void SetSluiceSillLevel(float level) { m_sluiceSillLevel = level; }
    void SetSluiceLowerBound(float q) { m_sluiceLowerBound = q; }
    void SetSluiceOneWay(bool on) { m_sluiceOneWay = on ? 1 : 0; }
    void SetWeirWidth(float width) { m_weirWidth = width; }
    void SetWeirCrestLevel(float level) { m_weirCrestLevel = level; }
    void SetCrestFromOwnLevelOnly(bool on) { m_crestFromOwnLevel = on ? 1 : 0; }
    // Ground level of the drained side where the station stands (a plane cell), for the owner's
    // side record.
    void SetDownstreamGroundLevel(float level) { m_downstreamGroundLevel = level; }

    uint8_t GetStatus() const { return m_status; }
    // The owner marks pumping without water (status 8).
    void SetStatus(uint8_t status) { m_status = status; }
    uint8_t GetOperationState() const { return m_state; }
    uint8_t GetMode() const { return m_mode; }
    float GetPumpDischargeMax() const { return m_pumpDischargeMax; }
    // Null while no series was given.
    const CTsRecord *GetPumpDischargeSeries() const { return m_pumpSeries.get(); }
    // What the owner pumps: the series' value at the last SetTime, else the largest discharge.
    float GetCurrentPumpDischarge() const;
    float GetDownstreamGroundLevel() const { return m_downstreamGroundLevel; }
    float GetSluiceOpening() const { return m_sluiceOpening; }
    bool IsPumpBroken() const { return m_pumpBroken != 0; }
    bool IsSluiceBroken() const { return m_sluiceBroken != 0; }

private:
    // The status for the given levels and wet flags; updates the state and the latched breaks.
    uint8_t Decide(float downLevel, bool downWet, float upLevel, bool upWet);
    // The sill or crest used: the own level alone, or the highest of it and both bed levels.
    float UsedCrest(float ownLevel) const;

    uint8_t m_status = kPumping;
    uint8_t m_rule = 0;
    uint8_t m_state = kStatePump;
    uint8_t m_mode = 0;
    float m_pumpDischargeMax = 0.0f;
    std::unique_ptr<CTsRecord> m_pumpSeries;
    float m_pumpStoppingLevel = 0.0f;
    float m_pumpBreakingLevel = 0.0f;
    std::unique_ptr<CTsRecord> m_openRateSeries;
    float m_sluiceStoppingLevel = 0.0f;
    float m_sluiceClosingLevel = 3.4028235e38f;
    float m_sluiceOpeningLevel = -3.4028235e38f;
    float m_sluiceBreakingLevel = 0.0f;
    float m_sluiceWidth = 0.0f;
    float m_sluiceHeight = 0.0f;
    float m_sluiceOpening = 0.0f;
    float m_sluiceSillLevel = 0.0f;
    float m_sluiceLowerBound = 0.0f;
    uint8_t m_sluiceOneWay = 1;
    uint8_t m_pumpBroken = 0;
    uint8_t m_sluiceBroken = 0;
    float m_weirWidth = 0.0f;
    float m_weirCrestLevel = 0.0f;
    uint8_t m_crestFromOwnLevel = 1;
    float m_downstreamGroundLevel = 0.0f;
};

} // namespace BldgZero
