// The plane's step: the step cap of a coupled river, the halo refresh after cell edits, the
// internal steps over the kernel table, and the gauges.
#include "plane/plane_sim.h"

#include "water_level_gauge.h"

namespace PlaneTwo
{

namespace
{

// Int failure code of a step that cannot reach its target.
constexpr int kStepTooShort = 1;

} // namespace

void CPlaneTwoSim::Step()
{
    if (m_dtCap < m_dt && m_dtCap >= m_dtMin)
        SetDt(m_dtCap);
    if (m_cellsChanged)
    {
        m_cellsChanged = 0;
        RefreshAllHalos();
    }
    // The internal steps run the phases of the kernel table. A plane whose table cannot run
    // fails, rather than leave the controller waiting for a time that never comes.
    if (m_currentTime < m_targetTime && !m_kernels.Runnable())
        throw kStepTooShort;
    for (const auto &gauge : m_gauges)
        gauge->Update(m_currentTime);
}

} // namespace PlaneTwo
