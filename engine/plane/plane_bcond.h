// The base of the plane's boundary conditions: they act on one cell (or its faces) at fixed
// points of every internal step. The plane owns them in creation order; an entry's position is
// its handle number.
#pragma once

#include <cstdint>

namespace PlaneTwo
{
class CPlaneTwoSimUnit;
}

namespace PlaneTwoBCond
{

// Kinds (GetType).
inline constexpr int kTypeTunnel = 2;
inline constexpr int kTypePump = 4;
inline constexpr int kTypeFixedWaterLevel = 6;
inline constexpr int kTypeWall = 7;
inline constexpr int kTypeAngledBorder = 15;

class CBCond
{
public:
    virtual ~CBCond() = default;
    virtual int GetType() const = 0;
    virtual bool HasTimeSeries() const { return false; }
    // Once, when the condition is added to the plane.
    virtual void Configurate() {}
    // Every internal step before the continuity kernel, when active.
    virtual void ApplyBeforeContinuity() {}
    // Every internal step after the continuity halo exchange, when active and while the momentum
    // equations are solved.
    virtual void ApplyAfterContinuity() {}
    // By the plane's SetTargetTime while its time is 0.
    virtual void InitialiseAtStart() {}
    // Every internal step before ApplyBeforeContinuity, when HasTimeSeries.
    virtual void SetTime(float) {}
    // Every internal step after SetTime, for every condition: a fixed level follows its time
    // window.
    virtual void UpdateFixedLevel(float) {}
    // Every internal step after the momentum halo exchange, when active: a fixed level imposes
    // itself again.
    virtual void ImposeFixedLevel() {}
    // By the plane's ClearConnQa, after connQa was zeroed: a tunnel or pump forgets what it put
    // there, an angled border zeroes its exchange.
    virtual void ClearConnQa() {}

    std::int32_t index = -1;
    std::int32_t i = 0;
    std::int32_t j = 0;
    PlaneTwo::CPlaneTwoSimUnit *unit = nullptr;
    std::int32_t k = -1;
    float dx = 0.0f;
    float dy = 0.0f;
    std::uint8_t active = 1;
};

// The border through which the plane-river connector writes face velocities and discharges; it
// accumulates the exchange of its x face and y face until the plane's ClearConnQa. One border per
// cell: the plane finds it by cell and adds new face flags to it.
class CAngledBorder : public CBCond
{
public:
    int GetType() const override { return kTypeAngledBorder; }
    // Chooses the halo form of its face writes.
    void Configurate() override;
    // A face with an exchange starts the continuity update without flow of its own.
    void ApplyBeforeContinuity() override;
    // A face with an exchange takes the exchanged velocity and discharge.
    void ApplyAfterContinuity() override;
    void ClearConnQa() override { ClearExchange(); }
    void ClearExchange()
    {
        fluxMValue = 0.0f;
        uValue = 0.0f;
        fluxNValue = 0.0f;
        vValue = 0.0f;
    }

    std::uint8_t faceFlags = 0; // bit 1 x face, bit 2 y face
    float fluxMValue = 0.0f;
    float uValue = 0.0f;
    float fluxNValue = 0.0f;
    float vValue = 0.0f;
    std::uint8_t eightNeighbour = 0;
    // Halo forms of the x-face and y-face writes (SetterEdges).
    std::uint8_t xEdges = 0;
    std::uint8_t yEdges = 0;
};

} // namespace PlaneTwoBCond
