/*
 * Builds a straight trapezoidal reach section by section and reads its state back as vectors. The
 * constructor lays out the sections and the inflow; an outlet and perhaps a weir are added next,
 * and Configurate must follow before time advances. The weir's dimensions wait in members between
 * AddFixedWeir and Configurate, which applies them.
 */
#include "river_model.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace validation
{

RiverModel::RiverModel(const RiverChannel &channel, float inflow) : m_channel(channel), m_inflow(inflow)
{
    m_ctrl = SkCtrl_Create();
    m_river = SkRiver_Create(m_ctrl);
    SkRiver_SetDtRange(m_river, channel.dtMax, 0.01f);
    SkRiver_SetDxMax(m_river, FLT_MAX);
    // Both ends carry a section, hence the extra one: 5000 m at 100 m spacing gives 51 cells, 0 to
    // 50.
    m_cells = static_cast<int>(std::lround(channel.length / channel.spacing)) + 1;
    // Horizontal run of one bank: with 1:1 sides and 5 m banks it is 5 m, so the section's corners
    // lie at 0, 5, 25 and 30 m.
    const double side = channel.section.side * channel.bankHeight;
    for (int c = 0; c < m_cells; ++c)
    {
        const double s = CellPosition(c);
        // The bed falls linearly to 0 at the foot; a slope of 0.001 over 5000 m puts cell 0 at 5
        // m.
        const auto bed = static_cast<float>(channel.slope * (channel.length - s));
        const auto top = static_cast<float>(bed + channel.bankHeight);
        const float xz[8] = {0.0f,
                             top,
                             static_cast<float>(side),
                             bed,
                             static_cast<float>(side + channel.section.bottom),
                             bed,
                             static_cast<float>(2.0 * side + channel.section.bottom),
                             top};
        SkRiver_AddTr(m_river, s, channel.manningN, xz, 8, 0.01f);
    }
    SkRiver_AddLg(m_river, 0.0, 0.0, 0.0);
    SkRiver_AddLg(m_river, channel.length, channel.length, 0.0);
    SkRiver_FinishLgTr(m_river);
    // Two time and value pairs with equal values make the inflow constant up to 1e7 s.
    const float series[4] = {0.0f, inflow, 1e7f, inflow};
    SkRiver_AddBCondInletQTs(m_river, 0, series, 2);
}

RiverModel::~RiverModel()
{
    SkCtrl_Destroy(m_ctrl);
}

void RiverModel::AddNormalOutlet()
{
    SkRiver_AddBCondSemiperU(m_river, m_cells - 1, 0, static_cast<float>(m_channel.slope), nullptr, nullptr);
}

void RiverModel::AddLevelOutlet(float level)
{
    const float series[4] = {0.0f, level, 1e7f, level};
    SkRiver_AddBCondEstuary(m_river, m_cells - 1, series, 2);
}

SkRiverStructureHandle RiverModel::AddFixedWeir(int cell, float height, float width)
{
    // One handle is kept, so a second weir would replace the first as the one Configurate sets up.
    SkRiver_AddBcondMovableWeir(m_river, cell, &m_weir);
    m_weirHeight = height;
    m_weirWidth = width;
    return m_weir;
}

void RiverModel::Configurate()
{
    SkRiver_Configurate(m_river);
    // The handle stays null in a reach without a weir.
    if (m_weir)
    {
        SkRiverBCondMovableWeir_SetSpeed(m_weir, 0.0f, 0.0f);
        SkRiverBCondMovableWeir_SetWidth(m_weir, m_weirWidth);
        SkRiverBCondMovableWeir_SetUsualHeight(m_weir, m_weirHeight);
    }
}

double RiverModel::AdvanceTo(double t)
{
    return SkCtrl_AdvanceTime(m_ctrl, t);
}

std::vector<float> RiverModel::Copy(const float *values, int count)
{
    // The result owns its values, so it can be compared with the state after a later advance.
    return std::vector<float>(values, values + count);
}

std::vector<float> RiverModel::Depth() const
{
    return Copy(SkRiver_GetDep(m_river), m_cells);
}

std::vector<float> RiverModel::Level() const
{
    return Copy(SkRiver_GetWlev(m_river), m_cells);
}

std::vector<float> RiverModel::Discharge() const
{
    return Copy(SkRiver_GetQ(m_river), m_cells);
}

double RiverModel::Unsteadiness() const
{
    double worst = 0.0;
    // The inflow must not be zero. A cell passing 49.995 of 50 m3/s contributes 1e-4, and the
    // largest such deviation is returned.
    for (const float q : Discharge())
        worst = std::max(worst, std::fabs(q / m_inflow - 1.0));
    return worst;
}

} // namespace validation
