/*
 * Moves a gauge's clock to a new time and keeps the step length with its reciprocal.
 */
#include "water_level_gauge.h"

namespace SkEngine
{

bool CBaseWaterLevelGauge::AdvanceTo(double t)
{
    if (t == m_time)
        return false;
    m_previousTime = m_time;
    m_time = t;
    m_interval = t - m_previousTime;
    m_reciprocalInterval = m_interval > 0.0 ? static_cast<float>(1.0 / m_interval) : 0.0f;
    return true;
}

} // namespace SkEngine
