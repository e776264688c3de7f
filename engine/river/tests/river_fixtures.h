// Rivers for the river tests, built through the flat interface as the calculation program builds
// them: a controller, one river of rectangular sections, lines, conditions and Configurate.
#pragma once

#include "SkEngine.h"

#include "handles.h"
#include "river/river_one_sim.h"

#include <cmath>
#include <vector>

namespace RiverOne::test
{

constexpr double kG = 9.80665;
// Rectangular channel: 10 m wide between walls 5 m high.
constexpr float kWidth = 10.0f;

struct RiverModel
{
    RiverModel() : ctrl(SkCtrl_Create()), river(SkRiver_Create(ctrl)) {}
    ~RiverModel() { SkCtrl_Destroy(ctrl); }
    RiverModel(const RiverModel &) = delete;
    RiverModel &operator=(const RiverModel &) = delete;

    // n sections dx apart from s = 0, the bed falling by slope per metre (rising when negative).
    void Sections(int n, double dx, float slope = 0.0f)
    {
        for (int k = 0; k < n; ++k)
        {
            const double s = k * dx;
            const float bed = static_cast<float>(-slope * s);
            const float xz[8] = {-kWidth / 2, bed + 5.0f, -kWidth / 2, bed,
                                 kWidth / 2,  bed,        kWidth / 2,  bed + 5.0f};
            SkRiver_AddTr(river, s, 0.03f, xz, 8, 0.01f);
        }
        SkRiver_AddLg(river, 0.0, 0.0, 0.0);
        SkRiver_AddLg(river, n * dx, n * dx, 0.0);
    }

    // Sections, cells, and the usual closed ends when asked: an inflow of 0 at cell 0 and a closed
    // end at the last cell.
    void Build(int n, double dx, float dtMax, float dtMin, float slope = 0.0f)
    {
        SkRiver_SetDtRange(river, dtMax, dtMin);
        Sections(n, dx, slope);
        SkRiver_FinishLgTr(river);
    }
    void CloseEnds()
    {
        const float none[2] = {0.0f, 0.0f};
        SkRiver_AddBCondInletQTs(river, 0, none, 1);
        SkRiver_AddBCondClose(river, SkRiver_GetCellNum(river) - 1);
    }

    CRiverOneSim &Sim() { return *FromHandle<CRiverOneSim>(river); }
    CellRef Cell(int c) { return Sim().Locate(c); }
    // Current depth of cell c through its section (and U from Q).
    void SetDepth(int c, float depth)
    {
        const CellRef ref = Cell(c);
        ref.unit->SetCurrentDepth(ref.slot, depth);
    }
    float CurA(int c) { return Cell(c).unit->Cur().A[Cell(c).slot]; }
    float CurQ(int c) { return Cell(c).unit->Cur().Q[Cell(c).slot]; }

    // Water in the cells (m3), in double.
    double Volume()
    {
        const int n = SkRiver_GetCellNum(river);
        const float *a = SkRiver_GetA(river);
        double v = 0.0;
        for (int c = 0; c < n; ++c)
            v += static_cast<double>(a[c]) * Cell(c).unit->DxCell[Cell(c).slot];
        return v;
    }

    SkCtrlHandle ctrl;
    SkRiverHandle river;
};

} // namespace RiverOne::test
