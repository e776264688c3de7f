// Models for the connector tests, built through the flat interface as the calculation program
// builds them: one controller, rivers of 10 m wide rectangular cells (n = 0.03, walls 10 m high)
// and storage basins. An initial river state is set on the river's cells directly, since no
// export sets one.
#pragma once

#include "SkEngine.h"

#include "handles.h"
#include "river/river_one_sim.h"

#include <cfloat>
#include <vector>

namespace ConnTest
{

using RiverOne::CellRef;
using RiverOne::CRiverOneSim;

constexpr float kWidth = 10.0f;
constexpr float kNoLevel = FLT_MAX;

struct Model
{
    Model() : ctrl(SkCtrl_Create()) {}
    ~Model() { SkCtrl_Destroy(ctrl); }
    Model(const Model &) = delete;
    Model &operator=(const Model &) = delete;

    // n cells dx apart from s = 0 with the bed at bed0 falling by slope per metre, steps of dt;
    // cells built, not configured. With a rating, every section takes level = 1 + Q / 10.
    SkRiverHandle River(int n, double dx, float bed0, float slope = 0.0f, float dt = 0.5f, bool rating = false)
    {
        SkRiverHandle river = SkRiver_Create(ctrl);
        SkRiver_SetDtRange(river, dt, dt / 64.0f);
        const float levels[2] = {1.0f, 11.0f};
        const float discharges[2] = {0.0f, 100.0f};
        for (int k = 0; k < n; ++k)
        {
            const double s = k * dx;
            const float bed = bed0 - static_cast<float>(slope * s);
            const float xz[8] = {-kWidth / 2, bed + 10.0f, -kWidth / 2, bed, kWidth / 2, bed, kWidth / 2, bed + 10.0f};
            SkRiverTraverseHandle section = SkRiver_AddTr(river, s, 0.03f, xz, 8, 0.01f);
            if (rating)
                SkRiverTraverse_RegisterHqTable(section, levels, discharges, 2);
        }
        SkRiver_AddLg(river, 0.0, 0.0, 0.0);
        SkRiver_AddLg(river, n * dx, n * dx, 0.0);
        SkRiver_FinishLgTr(river);
        return river;
    }
    // A constant inflow at cell 0.
    static void Inflow(SkRiverHandle river, float q)
    {
        const float pairs[2] = {0.0f, q};
        SkRiver_AddBCondInletQTs(river, 0, pairs, 1);
    }
    // The inflow and a closed last cell, then Configurate.
    static void CloseAndConfigure(SkRiverHandle river, float inflow = 0.0f)
    {
        Inflow(river, inflow);
        SkRiver_AddBCondClose(river, SkRiver_GetCellNum(river) - 1);
        SkRiver_Configurate(river);
    }
    // The inflow, the last cell left to a confluence, then Configurate.
    static void OpenAndConfigure(SkRiverHandle river, float inflow = 0.0f)
    {
        Inflow(river, inflow);
        SkRiver_Configurate(river);
    }

    static CRiverOneSim &Sim(SkRiverHandle river) { return *FromHandle<CRiverOneSim>(river); }
    static CellRef Cell(SkRiverHandle river, int c) { return Sim(river).Locate(c); }
    // Every cell of the river at the level (dry where the bed is above it).
    static void Fill(SkRiverHandle river, float level)
    {
        for (int c = 0; c < SkRiver_GetCellNum(river); ++c)
        {
            const CellRef ref = Cell(river, c);
            const float depth = level - ref.unit->Bedz[ref.slot];
            ref.unit->SetCurrentDepth(ref.slot, depth > 0.0f ? depth : 0.0f);
        }
    }
    static float Qa(SkRiverHandle river, int c) { return Cell(river, c).unit->QaConn[Cell(river, c).slot]; }
    static float A(SkRiverHandle river, int c) { return Cell(river, c).Cur().A[Cell(river, c).slot]; }
    static float Wlev(SkRiverHandle river, int c) { return Cell(river, c).Cur().Wlev[Cell(river, c).slot]; }
    static float DxCell(SkRiverHandle river, int c) { return Cell(river, c).unit->DxCell[Cell(river, c).slot]; }
    // Water in cells first..last (m3), in double.
    static double Volume(SkRiverHandle river, int first, int last)
    {
        double v = 0.0;
        for (int c = first; c <= last; ++c)
            v += static_cast<double>(A(river, c)) * DxCell(river, c);
        return v;
    }
    static double Volume(SkRiverHandle river) { return Volume(river, 0, SkRiver_GetCellNum(river) - 1); }
    static double QaSum(SkRiverHandle river)
    {
        double q = 0.0;
        for (int c = 0; c < SkRiver_GetCellNum(river); ++c)
            q += Qa(river, c);
        return q;
    }

    // A basin of the given bottom area (0: a gauge without level relation) on ground level
    // `ground`, holding `volume`; step 1 s, configured.
    SkBldgZeroSimHandle Basin(float ground, float area, float volume)
    {
        SkBldgZeroSimHandle basin = SkBldgZero_CreateSim(ctrl);
        SkBldgZeroSim_SetDt(basin, 1.0f);
        SkBldgZeroWaterLevelGaugeHandle gauge =
            SkBldgZeroSim_GetWaterLevelGauge(basin, SkBldgZeroSim_AddWaterLevelGauge(basin));
        SkBldgZeroWaterLevelGauge_SetGroundLevel(gauge, ground);
        if (area > 0.0f)
            SkBldgZeroWaterLevelGauge_SetBottomArea(gauge, area);
        else
            SkBldgZeroWaterLevelGauge_Invalidate(gauge);
        SkBldgZeroSim_SetWaterVolume(basin, volume);
        SkBldgZeroSim_Configurate(basin);
        return basin;
    }
    static SkBldgZeroWaterLevelGaugeHandle Gauge(SkBldgZeroSimHandle basin)
    {
        return SkBldgZeroSim_GetWaterLevelGauge(basin, 0);
    }

    // One global step of dt more.
    double Advance(double dt) { return SkCtrl_AdvanceTime(ctrl, SkCtrl_GetCurrentTime(ctrl) + dt); }

    SkCtrlHandle ctrl;
};

// Station levels that must never act: stopping and breaking levels out of reach.
inline void NeverStopOrBreak(SkBldgZeroDrainagePumpHandle station)
{
    SkBldgZeroDrainagePump_SetPumpStoppingWaterLevel(station, kNoLevel);
    SkBldgZeroDrainagePump_SetPumpBreakingWaterLevel(station, kNoLevel);
    SkBldgZeroDrainagePump_SetSluiceStoppingWaterLevel(station, kNoLevel);
    SkBldgZeroDrainagePump_SetSluiceBreakingWaterLevel(station, kNoLevel);
}

} // namespace ConnTest
