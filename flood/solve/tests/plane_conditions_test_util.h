// Fixtures of the plane-condition tests: a real engine plane over a closed box of valid cells (or
// a set of single cells) at ground level 0, whose ground data the test writes, with a driver that
// steps the conditions as the run does, and readers of the plane's arrays and volume.
#pragma once

#include "engine_call_recorder.h"
#include "scratch_folder.h"
#include "simulation_test_util.h"

#include <pvx/project.h>
#include <pvx/simulation.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace pvx_test
{
// The cell size (m) of the tests' boxes.
inline constexpr double kBoxCellSize = 10;

class PlaneBox
{
public:
    // Cells i0 <= i < i1, j0 <= j < j1 are the computation area; every other cell is outside, so
    // no water leaves the box. dx is the cell size and the mesh size (m).
    PlaneBox(double dx, int32_t i0, int32_t j0, int32_t i1, int32_t j1, bool precip = false)
        : m_dx(dx), m_i0(i0), m_j0(j0), m_i1(i1), m_j1(j1)
    {
        context = MakeIdentityContext(settings);
        context->cellSizeX = context->cellSizeY = dx;
        context->meshSizeX = context->meshSizeY = dx;
        SkPlane_SetDxy(context->plane, dx, dx);
        SkPlane_SetDepthValidMin(context->plane, 0.001f, 0);
        SkPlane_SetCallbackUserData(context->plane, this);
        SkPlane_SetCallbackGetGroundData(context->plane, &PlaneBox::Ground);
        SkPlane_SetDtRange(context->plane, 1.0f, 0.125f);
        SkPlane_SetEquationMode(context->plane, 2);
        if (precip)
            SkPlane_EnablePrecip(context->plane, true);
        SkPlane_Configurate(context->plane);
        ClearEngineCalls();
    }

    // Only these cells are valid (before anything touches the plane).
    void OnlyCells(std::set<CPvxCell> cells) { m_only = std::move(cells); }
    // A ground sink (m/s) of the cell, as the ground data gives cells without ground.
    void Sink(const CPvxCell &cell, float rate) { m_sinks[cell] = rate; }

    bool Valid(int32_t i, int32_t j) const
    {
        if (!m_only.empty())
            return m_only.count({i, j}) != 0;
        return i >= m_i0 && i < m_i1 && j >= m_j0 && j < m_j1;
    }

    // Depth d on every valid cell of the box.
    void Fill(float depth)
    {
        for (int32_t j = m_j0; j < m_j1; ++j)
            for (int32_t i = m_i0; i < m_i1; ++i)
                if (Valid(i, j))
                    SkPlane_SetDepth(context->plane, i, j, depth);
    }

    // Steps the conditions from `from` to `to` (s since the start) one second at a time, as the
    // run does: activation at the appear time, deactivation at the disappear time, then BeforeStep
    // and Update of the active ones before the engine's step.
    void Run(const std::vector<CPvxCondition *> &conditions, double from, double to)
    {
        for (double t = from; t < to; t += 1)
        {
            for (CPvxCondition *c : conditions)
            {
                const double appear = double(c->m_appearTime.value) / 1000.0;
                const double disappear = double(c->m_disappearTime.value) / 1000.0;
                if (!c->IsActive() && m_done.count(c) == 0 && t >= appear && t < disappear)
                {
                    c->Activate(*context);
                    c->SetActive(true);
                }
                if (c->IsActive() && t >= disappear)
                {
                    c->Deactivate(*context);
                    c->SetActive(false);
                    m_done.insert(c);
                }
            }
            for (CPvxCondition *c : conditions)
                if (c->IsActive())
                    c->BeforeStep(*context);
            for (CPvxCondition *c : conditions)
                if (c->IsActive())
                    c->Update(*context, t);
            ASSERT_EQ(SkCtrl_AdvanceTime(context->ctrl, t + 1), t + 1);
        }
    }

    // An array's value at cell (i, j); def when no unit holds the cell.
    template <class T> T At(const T *(*getter)(SkPlaneHandle), int32_t i, int32_t j, T def = T()) const
    {
        for (bool more = SkPlane_SetFirstUnit(context->plane); more; more = SkPlane_SetNextUnit(context->plane))
        {
            int32_t ui = 0, uj = 0;
            SkPlane_GetIj0(context->plane, &ui, &uj);
            const int32_t c = i - ui, r = j - uj;
            if (c >= 1 && c <= 30 && r >= 1 && r <= 30)
                return getter(context->plane)[r * 32 + c];
        }
        return def;
    }
    float Depth(int32_t i, int32_t j) const { return At(SkPlane_GetDep, i, j); }
    float Glev(int32_t i, int32_t j) const { return At(SkPlane_GetGlev, i, j); }

    // The water on the plane (m3): depth times cell area over every valid own cell of every unit.
    double Volume() const
    {
        double volume = 0;
        for (bool more = SkPlane_SetFirstUnit(context->plane); more; more = SkPlane_SetNextUnit(context->plane))
        {
            const float *dep = SkPlane_GetDep(context->plane);
            const uint8_t *valid = SkPlane_GetValidS(context->plane);
            for (int r = 1; r <= 30; ++r)
                for (int c = 1; c <= 30; ++c)
                    if (valid[r * 32 + c] != 0)
                        volume += double(dep[r * 32 + c]) * m_dx * m_dx;
        }
        return volume;
    }

    const CPvxDrawSet &Drawn() { return context->drawList->Set(CPvxDrawList::kFirstSet); }

    CPvxCalcSettings settings;
    CPvxProject project{&settings};
    std::unique_ptr<CPvxSimulation> context;

private:
    static bool Ground(void *user, double x0, double y0, SkPlaneGroundDataTable *t)
    {
        const auto *box = static_cast<const PlaneBox *>(user);
        const auto i0 = int32_t(std::lround(x0 / box->m_dx));
        const auto j0 = int32_t(std::lround(y0 / box->m_dx));
        for (int k = 0; k < 1024; ++k)
        {
            const CPvxCell cell{i0 + k % 32, j0 + k / 32};
            t->validS[k] = box->Valid(cell.i, cell.j) ? 1 : 0;
            t->glev[k] = 0;
            const auto sink = box->m_sinks.find(cell);
            if (sink != box->m_sinks.end())
                t->sourceRate[k] = sink->second;
        }
        return true;
    }

    double m_dx;
    int32_t m_i0, m_j0, m_i1, m_j1;
    std::set<CPvxCell> m_only;
    std::map<CPvxCell, float> m_sinks;
    std::set<const CPvxCondition *> m_done;
};

// Seconds as the milliseconds of a condition's time attributes (the project starts at 0).
inline int64_t Ms(double seconds)
{
    return int64_t(std::llround(seconds * 1000));
}

inline CPvxPairTable Table(std::initializer_list<ORVA::point_2<float>> rows)
{
    return CPvxPairTable(rows);
}
} // namespace pvx_test
