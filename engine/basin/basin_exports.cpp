// The flat interface of storage basins, their gauges and the hydraulic structures.
#include "SkEngine.h"

#include "draw_log.h"
#include "bldg_zero_sim.h"
#include "drainage_pump.h"
#include "handles.h"
#include "hydraulic_structure.h"
#include "sim_ctrl.h"

#include <memory>

using BldgZero::CBldgZeroSim;
using BldgZero::CBldgZeroWaterLevelGauge;
using BldgZero::CDrainagePump;
using BldgZero::CIntake;
using BldgZero::CSluice;
using BldgZero::CWeir;

namespace
{
CBldgZeroSim *Basin(SkBldgZeroSimHandle h)
{
    return FromHandle<CBldgZeroSim>(h);
}
CBldgZeroWaterLevelGauge *Gauge(SkBldgZeroWaterLevelGaugeHandle h)
{
    return FromHandle<CBldgZeroWaterLevelGauge>(h);
}
CWeir *Weir(SkBldgZeroWeirHandle h)
{
    return FromHandle<CWeir>(h);
}
CSluice *Sluice(SkBldgZeroSluiceHandle h)
{
    return FromHandle<CSluice>(h);
}
CIntake *Intake(SkBldgZeroIntakeHandle h)
{
    return FromHandle<CIntake>(h);
}
CDrainagePump *Station(SkBldgZeroDrainagePumpHandle h)
{
    return FromHandle<CDrainagePump>(h);
}
} // namespace

// ---- Basin -------------------------------------------------------------------------------------

SK_API SkBldgZeroSimHandle SkBldgZero_CreateSim(SkCtrlHandle ctrl)
{
    auto sim = std::make_unique<CBldgZeroSim>();
    CBldgZeroSim *basin = sim.get();
    basin->SetIndex(FromHandle<CSimCtrl>(ctrl)->RegisterSim(std::move(sim)));
    return ToHandle<SkBldgZeroSimHandle>(basin);
}

SK_API void SkBldgZeroSim_SetDt(SkBldgZeroSimHandle basin, float dt)
{
    Basin(basin)->SetTimeStep(dt);
}

SK_API void SkBldgZeroSim_SetHasCeil(SkBldgZeroSimHandle basin, int flag)
{
    Basin(basin)->SetHasCeil(flag != 0);
}

SK_API void SkBldgZeroSim_SetWaterVolume(SkBldgZeroSimHandle basin, float volume)
{
    Basin(basin)->SetWaterVolume(volume);
}

SK_API float SkBldgZeroSim_GetWaterVolume(SkBldgZeroSimHandle basin)
{
    return static_cast<float>(Basin(basin)->GetWaterVolume());
}

SK_API float SkBldgZeroSim_GetConnQa(SkBldgZeroSimHandle basin)
{
    return Basin(basin)->GetConnQa();
}

SK_API float SkBldgZeroSim_GetDischargeIn(SkBldgZeroSimHandle basin)
{
    return Basin(basin)->GetDischargeIn();
}

SK_API float SkBldgZeroSim_GetDischargeOut(SkBldgZeroSimHandle basin)
{
    return Basin(basin)->GetDischargeOut();
}

SK_API int SkBldgZeroSim_AddWaterLevelGauge(SkBldgZeroSimHandle basin)
{
    return Basin(basin)->AddWaterLevelGauge();
}

SK_API SkBldgZeroWaterLevelGaugeHandle SkBldgZeroSim_GetWaterLevelGauge(SkBldgZeroSimHandle basin, int index)
{
    return ToHandle<SkBldgZeroWaterLevelGaugeHandle>(Basin(basin)->GetWaterLevelGauge(index));
}

SK_API int SkBldgZeroSim_GetWaterLevelGaugeNum(SkBldgZeroSimHandle basin)
{
    return Basin(basin)->GetWaterLevelGaugeNum();
}

SK_API void SkBldgZeroSim_Configurate(SkBldgZeroSimHandle basin)
{
    Basin(basin)->Configurate();
}

// ---- Gauge -------------------------------------------------------------------------------------

SK_API void SkBldgZeroWaterLevelGauge_SetGroundLevel(SkBldgZeroWaterLevelGaugeHandle gauge, float level)
{
    Gauge(gauge)->SetGroundLevel(level);
}

SK_API void SkBldgZeroWaterLevelGauge_SetGroundLevelTop(SkBldgZeroWaterLevelGaugeHandle gauge, float level)
{
    Gauge(gauge)->SetGroundLevelTop(level);
}

SK_API void SkBldgZeroWaterLevelGauge_SetBottomArea(SkBldgZeroWaterLevelGaugeHandle gauge, float area)
{
    Gauge(gauge)->SetBottomArea(area);
}

SK_API void SkBldgZeroWaterLevelGauge_SetMaxWaterVolume(SkBldgZeroWaterLevelGaugeHandle gauge, float volume)
{
    Gauge(gauge)->SetMaxWaterVolume(volume);
}

SK_API void SkBldgZeroWaterLevelGauge_Invalidate(SkBldgZeroWaterLevelGaugeHandle gauge)
{
    Gauge(gauge)->Invalidate();
}

SK_API void SkBldgZeroWaterLevelGauge_SetVolumeWaterLevelTable(SkBldgZeroWaterLevelGaugeHandle gauge,
                                                               const float *volumes, const float *levels,
                                                               int count)
{
    if (!SkEngine::ArrayGiven(volumes, count, __func__) || !SkEngine::ArrayGiven(levels, count, __func__))
        return;
    Gauge(gauge)->SetVolumeWaterLevelTable(volumes, levels, count);
}

SK_API float SkBldgZeroWaterLevelGauge_GetWaterLevel(SkBldgZeroWaterLevelGaugeHandle gauge)
{
    return SkEngine::GaugeGetWaterLevel(*Gauge(gauge));
}

SK_API float SkBldgZeroWaterLevelGauge_GetWaterDepth(SkBldgZeroWaterLevelGaugeHandle gauge)
{
    return SkEngine::GaugeGetWaterDepth(*Gauge(gauge));
}

// ---- Weir and sluice ---------------------------------------------------------------------------

SK_API void SkBldgZeroWeir_SetWidth(SkBldgZeroWeirHandle weir, float width)
{
    Weir(weir)->SetWidth(width);
}

SK_API void SkBldgZeroWeir_SetGroundLevel(SkBldgZeroWeirHandle weir, float crest_level)
{
    Weir(weir)->SetGroundLevel(crest_level);
}

SK_API void SkBldgZeroWeir_SetCoef(SkBldgZeroWeirHandle weir, float cf, float cs, float c)
{
    Weir(weir)->SetCoef(cf, cs, c);
}

SK_API void SkBldgZeroSluice_SetWidth(SkBldgZeroSluiceHandle sluice, float width)
{
    Sluice(sluice)->SetWidth(width);
}

SK_API void SkBldgZeroSluice_SetHeight(SkBldgZeroSluiceHandle sluice, float height)
{
    Sluice(sluice)->SetHeight(height);
}

SK_API void SkBldgZeroSluice_SetGroundLevel(SkBldgZeroSluiceHandle sluice, float sill_level)
{
    Sluice(sluice)->SetGroundLevel(sill_level);
}

SK_API void SkBldgZeroSluice_SetCoef(SkBldgZeroSluiceHandle sluice, float c1, float c2, float c3, float c4,
                                     float c5)
{
    Sluice(sluice)->SetCoef(c1, c2, c3, c4, c5);
}

// ---- Intake ------------------------------------------------------------------------------------

SK_API void SkBldgZeroIntake_SetFixedRate(SkBldgZeroIntakeHandle intake, float rate)
{
    Intake(intake)->SetFixedRate(rate);
}

SK_API void SkBldgZeroIntake_SetFixedQuantity(SkBldgZeroIntakeHandle intake, float discharge)
{
    Intake(intake)->SetFixedQuantity(discharge);
}

SK_API void SkBldgZeroIntake_SetFunctionOfUpperDischarge(SkBldgZeroIntakeHandle intake, const float *x,
                                                         const float *y, int count)
{
    if (!SkEngine::ArrayGiven(x, count, __func__) || !SkEngine::ArrayGiven(y, count, __func__))
        return;
    Intake(intake)->SetTable(CIntake::kModeUpperDischarge, x, y, count);
}

SK_API void SkBldgZeroIntake_SetFunctionOfUpperWaterVolume(SkBldgZeroIntakeHandle intake, const float *x,
                                                           const float *y, int count)
{
    if (!SkEngine::ArrayGiven(x, count, __func__) || !SkEngine::ArrayGiven(y, count, __func__))
        return;
    Intake(intake)->SetTable(CIntake::kModeUpperVolume, x, y, count);
}

SK_API void SkBldgZeroIntake_SetFunctionOfUpperWaterLevel(SkBldgZeroIntakeHandle intake, const float *x,
                                                          const float *y, int count)
{
    if (!SkEngine::ArrayGiven(x, count, __func__) || !SkEngine::ArrayGiven(y, count, __func__))
        return;
    Intake(intake)->SetTable(CIntake::kModeUpperWaterLevel, x, y, count);
}

SK_API void SkBldgZeroIntake_SetFunctionOfTime(SkBldgZeroIntakeHandle intake, const float *x, const float *y,
                                               int count)
{
    if (!SkEngine::ArrayGiven(x, count, __func__) || !SkEngine::ArrayGiven(y, count, __func__))
        return;
    Intake(intake)->SetTable(CIntake::kModeTime, x, y, count);
}

SK_API void SkBldgZeroIntake_SetRateFunctionOfUpperDischarge(SkBldgZeroIntakeHandle intake, const float *x,
                                                             const float *y, int count)
{
    if (!SkEngine::ArrayGiven(x, count, __func__) || !SkEngine::ArrayGiven(y, count, __func__))
        return;
    Intake(intake)->SetTable(CIntake::kModeRateUpperDischarge, x, y, count);
}

SK_API void SkBldgZeroIntake_SetWaterLevelOfExceptionalOperation(SkBldgZeroIntakeHandle intake, float level)
{
    Intake(intake)->SetExceptionalWaterLevel(level);
}

SK_API void SkBldgZeroIntake_SetUpperLimitDischarge(SkBldgZeroIntakeHandle intake, float discharge)
{
    Intake(intake)->SetUpperLimit(discharge);
}

SK_API void SkBldgZeroIntake_SetLowerLimitDischarge(SkBldgZeroIntakeHandle intake, float discharge)
{
    Intake(intake)->SetLowerLimit(discharge);
}

// ---- Drainage pump station ---------------------------------------------------------------------

SK_API void SkBldgZeroDrainagePump_SetMode(SkBldgZeroDrainagePumpHandle station, uint8_t mode)
{
    Station(station)->SetMode(mode);
}

SK_API void SkBldgZeroDrainagePump_SetOperationRule(SkBldgZeroDrainagePumpHandle station, uint8_t rule)
{
    Station(station)->SetOperationRule(rule);
}

SK_API void SkBldgZeroDrainagePump_SetPumpDischargeMax(SkBldgZeroDrainagePumpHandle station, float discharge)
{
    Station(station)->SetPumpDischargeMax(discharge);
}

SK_API void SkBldgZeroDrainagePump_SetPumpDischargeTimeseries(SkBldgZeroDrainagePumpHandle station,
                                                              const float *pairs, int count)
{
    if (!SkEngine::ArrayGiven(pairs, 2LL * count, __func__))
        return;
    Station(station)->SetPumpDischargeSeries(pairs, count);
}

SK_API void SkBldgZeroDrainagePump_SetPumpStoppingWaterLevel(SkBldgZeroDrainagePumpHandle station,
                                                             float level)
{
    Station(station)->SetPumpStoppingLevel(level);
}

SK_API void SkBldgZeroDrainagePump_SetPumpBreakingWaterLevel(SkBldgZeroDrainagePumpHandle station,
                                                             float level)
{
    Station(station)->SetPumpBreakingLevel(level);
}

SK_API void SkBldgZeroDrainagePump_SetSluiceOpenRateTimeseries(SkBldgZeroDrainagePumpHandle station,
                                                               const float *pairs, int count)
{
    if (!SkEngine::ArrayGiven(pairs, 2LL * count, __func__))
        return;
    Station(station)->SetSluiceOpenRateSeries(pairs, count);
}

SK_API void SkBldgZeroDrainagePump_SetSluiceStoppingWaterLevel(SkBldgZeroDrainagePumpHandle station,
                                                               float level)
{
    Station(station)->SetSluiceStoppingLevel(level);
}

SK_API void SkBldgZeroDrainagePump_SetSluiceClosingWaterLevel(SkBldgZeroDrainagePumpHandle station,
                                                              float level)
{
    Station(station)->SetSluiceClosingLevel(level);
}

SK_API void SkBldgZeroDrainagePump_SetSluiceOpeningWaterLevel(SkBldgZeroDrainagePumpHandle station,
                                                              float level)
{
    Station(station)->SetSluiceOpeningLevel(level);
}

SK_API void SkBldgZeroDrainagePump_SetSluiceBreakingWaterLevel(SkBldgZeroDrainagePumpHandle station,
                                                               float level)
{
    Station(station)->SetSluiceBreakingLevel(level);
}

SK_API void SkBldgZeroDrainagePump_SetSluiceWidth(SkBldgZeroDrainagePumpHandle station, float width)
{
    Station(station)->SetSluiceWidth(width);
}

SK_API void SkBldgZeroDrainagePump_SetSluiceGroundLevel(SkBldgZeroDrainagePumpHandle station, float level)
{
    Station(station)->SetSluiceSillLevel(level);
}

SK_API void SkBldgZeroDrainagePump_SetSluiceDischargeLowerBound(SkBldgZeroDrainagePumpHandle station,
                                                                float discharge)
{
    Station(station)->SetSluiceLowerBound(discharge);
}

SK_API void SkBldgZeroDrainagePump_SetSluiceHeight(SkBldgZeroDrainagePumpHandle station, float height)
{
    Station(station)->SetSluiceHeight(height);
}

SK_API void SkBldgZeroDrainagePump_SetSluiceEnableOneway(SkBldgZeroDrainagePumpHandle station, int flag)
{
    Station(station)->SetSluiceOneWay(flag != 0);
}

SK_API void SkBldgZeroDrainagePump_SetWeirWidth(SkBldgZeroDrainagePumpHandle station, float width)
{
    Station(station)->SetWeirWidth(width);
}

SK_API void SkBldgZeroDrainagePump_SetWeirGroundLevel(SkBldgZeroDrainagePumpHandle station, float level)
{
    Station(station)->SetWeirCrestLevel(level);
}

SK_API void SkBldgZeroDrainagePump_SetWeirGlevMode(SkBldgZeroDrainagePumpHandle station, int flag)
{
    Station(station)->SetCrestFromOwnLevelOnly(flag != 0);
}

SK_API uint8_t SkBldgZeroDrainagePump_GetStatus(SkBldgZeroDrainagePumpHandle station)
{
    return Station(station)->GetStatus();
}
