// Levee breaches of one river bank (simulator type 0x17). The simulator decides when each breach
// of the bank opens, how it widens and how much water crosses it per metre; the plane-river
// connector of the bank writes the river and plane state at every breach before each step and
// moves the breach discharge between river and plane after it. Breaches that were given a
// precedence open only when the controller's breach order says their turn has come.
//
// The simulator steps in fixed 1 s steps and may run ahead of the controller's time. Everything
// runs on the controller's thread.
#pragma once

#include "base_sim.h"
#include "ts_record.h"

#include <cstdint>
#include <memory>
#include <vector>

class CPRConn;

namespace RiverOne
{
class CRiverOneSim;
}

namespace LeveeOne
{

// The overflow per metre of crest (m2/s, positive from river to plane) over the crest
// max(crest, river bed, plane ground) between the river level hr and the plane-side level hp,
// by Honma's formulas: free overflow below 1.5 h2 < h1, submerged from there on.
double Overflow(double crest, double hr, double riverBed, bool riverWet, double hp, double planeGround, bool planeWet);

class CLeveeOneBreach
{
public:
    CLeveeOneBreach(double position, std::int32_t riverId, float riverBed, double dt, CLeveeSimCtrl *order);

    // May the breach open at time t: enabled, past its protection time, its turn come, and the
    // trigger level exceeded on a wet side allowed to trigger it.
    bool Triggered(double t) const;
    // Opening, length, crest and discharge per metre at time t; the time since opening advances
    // while water flows.
    void Update(double t);

    void SetLengthSeries(const float *pairs, int count);
    void SetCrestSeries(const float *pairs, int count);
    void SetDischargeSeries(const float *pairs, int count);
    // Files an entry of this precedence in the breach order, in the group of the river.
    void SetPrecedence(float precedence);
    void SetSideOverflow(float coefficient, float angleDeg);
    void SetPlaneGroundLevel(float level)
    {
        planeGroundLevel = level;
        planeGroundLevelGiven = 1;
    }

    bool IsBreachedAndActive() const { return breached == 1 || q != 0.0; }
    double BreachQa() const { return length * q; }

    std::uint8_t confluenceZone = 0;
    std::uint8_t computedConfluenceZone = 0;
    double position;
    float breachingRiverLevel = 0.0f;
    float sideOverflowCoef = 1.0f;
    float sideOverflowAngle = 3.1415927f;
    std::uint8_t breached = 0;
    std::unique_ptr<CTsRecord> dischargeSeries;
    std::unique_ptr<CTsRecord> lengthSeries;
    std::unique_ptr<CTsRecord> crestSeries;
    // Discharge per metre of breach (m2/s), positive from river to plane.
    double q = 0.0;
    double length = 0.0;
    double largestLength = 0.0;
    float crest = 0.0f;
    float riverBedLevel;
    float riverLevel = 0.0f;
    std::uint8_t riverWet = 0;
    float riverDischarge = 0.0f;
    float planeGroundLevel = 0.0f;
    float planeLevel = 0.0f;
    std::uint8_t planeWet = 0;
    double timeSinceOpening = 0.0;
    double dt;
    double stretchStart = 0.0;
    double stretchEnd = 0.0;
    std::uint8_t oneWayRToP = 0;
    std::uint8_t breachingOneWayRToP = 0;
    std::uint8_t enabled = 1;
    std::uint8_t stretchReserved = 0;
    std::uint8_t planeGroundLevelGiven = 0;
    std::int32_t riverId;
    double protectionUntil = 0.0;
    CLeveeSimCtrl *order;
    // The state byte of the breach's entry in the breach order (0 waiting, 1 due, 2 breached);
    // null without a precedence.
    std::uint8_t *precedenceState = nullptr;
};

class CLeveeOneSim : public CBaseSim
{
public:
    // A confluence where this river is the main river: distance and width here, and on the
    // tributary.
    struct MainConfluence
    {
        double s;
        double width;
        double tributaryS;
        double tributaryWidth;
    };
    // Where this river joins another; width 0 when it joins none.
    struct OwnConfluence
    {
        double s = 0.0;
        double width = 0.0;
    };
    struct Bank
    {
        CPRConn *conn;
        std::uint8_t right;
    };

    // The simulator of one bank (right when `right` is set) of the connector's river, with the
    // confluences of the river-river connectors among `conns`.
    CLeveeOneSim(CPRConn *conn, bool right, const std::vector<CBaseConn *> &conns);
    ~CLeveeOneSim() override;
    CLeveeOneSim(const CLeveeOneSim &) = delete;
    CLeveeOneSim &operator=(const CLeveeOneSim &) = delete;

    // ---- CBaseSim ----
    int GetIndex() const override { return m_index; }
    void SetIndex(int index) override { m_index = index; }
    void SetTargetTime(double t) override { m_targetTime = t; }
    // Reserves the stretches of breaches that trigger and updates every breach, in 1 s steps
    // until the target time is reached.
    void Step() override;
    double GetCurrentTime() const override { return m_currentTime; }
    double GetDt() const override { return m_dt; }
    void ClearConnQa() override {}
    char GetType() const override { return kSimTypeLeveeOne; }
    void SetLeveeSimCtrl(CLeveeSimCtrl *order) override { m_order = order; }

    // A breach centred at distance x along the river.
    CLeveeOneBreach *AddBreach(double x);
    // River levels to the bed, then every breach updated once at time 0 without reservation.
    void Configurate();

    const std::vector<std::unique_ptr<CLeveeOneBreach>> &Breaches() const { return m_breaches; }
    // Disjoint claimed stretches [start, end] along the river, by start.
    const std::vector<std::pair<double, double>> &BreachedStretches() const { return m_stretches; }
    const std::vector<MainConfluence> &MainConfluences() const { return m_mainConfluences; }
    const OwnConfluence &GetOwnConfluence() const { return m_ownConfluence; }
    CPRConn *GetConn() const { return m_bank->conn; }
    bool IsRightBank() const { return m_bank->right == 1; }
    RiverOne::CRiverOneSim *GetRiver() const { return m_river; }

private:
    void Reserve(CLeveeOneBreach &breach);

    int m_index = 0;
    double m_currentTime = 0.0;
    double m_targetTime = 0.0;
    float m_dt = 1.0f;
    std::vector<std::unique_ptr<CLeveeOneBreach>> m_breaches;
    std::vector<std::pair<double, double>> m_stretches;
    std::vector<MainConfluence> m_mainConfluences;
    OwnConfluence m_ownConfluence;
    std::unique_ptr<Bank> m_bank;
    CLeveeSimCtrl *m_order = nullptr;
    RiverOne::CRiverOneSim *m_river = nullptr;
};

} // namespace LeveeOne
