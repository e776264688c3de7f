// The state every water-level gauge shares: connectors read a level, a depth and the limits of
// what the host can give or take, and hand back an exchange discharge.
#pragma once

namespace SkEngine
{

class CBaseWaterLevelGauge
{
public:
    virtual ~CBaseWaterLevelGauge() = default;
    // Sets ground level and the initial water level from the host.
    virtual void Configurate() = 0;
    // Brings the gauge to time t; a repeated t changes nothing (see AdvanceTo).
    virtual void Update(double t) = 0;
    virtual void ClearQa() { m_qa = 0.0f; }
    // Stores q (m3/s, positive into the host), then hands it to the host.
    virtual void SetQa(float q)
    {
        m_qa = q;
        ApplyQa();
    }
    virtual void ApplyQa() = 0;

    double GetTime() const { return m_time; }
    double GetPreviousTime() const { return m_previousTime; }
    double GetInterval() const { return m_interval; }
    float GetReciprocalInterval() const { return m_reciprocalInterval; }
    float GetGroundLevel() const { return m_groundLevel; }
    float GetWaterLevel() const { return m_waterLevel; }
    float GetWaterDepth() const { return m_waterDepth; }
    float GetWaterVolume() const { return m_waterVolume; }
    float GetSpeed() const { return m_speed; }
    bool IsWet() const { return m_wet != 0; }
    float GetOutflowLimit() const { return m_outflowLimit; }
    float GetInflowLimit() const { return m_inflowLimit; }
    float GetQa() const { return m_qa; }

protected:
    // The time bookkeeping of Update: false (nothing changed) when t is the stored time,
    // otherwise shifts time into previous time, stores t, the interval and its reciprocal
    // (0 when the interval is not positive) and returns true so that the derived Update
    // refreshes level, depth, wet flag and limits from its host.
    bool AdvanceTo(double t);

    double m_time = 0.0;
    double m_previousTime = 0.0;
    double m_interval = 0.0;
    float m_reciprocalInterval = 0.0f;
    float m_groundLevel = 0.0f;
    float m_waterLevel = 0.0f;
    float m_waterDepth = 0.0f;
    float m_waterVolume = 0.0f;
    float m_speed = 0.0f;
    unsigned char m_wet = 0;
    float m_outflowLimit = 0.0f;
    float m_inflowLimit = 0.0f;
    float m_qa = 0.0f;
};

// The common bodies of the gauge getters that the plane and basin gauges export under their own
// names.
inline float GaugeGetWaterLevel(const CBaseWaterLevelGauge &gauge)
{
    return gauge.GetWaterLevel();
}
inline float GaugeGetWaterDepth(const CBaseWaterLevelGauge &gauge)
{
    return gauge.GetWaterDepth();
}

} // namespace SkEngine
