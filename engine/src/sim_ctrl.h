// The controller: it owns every simulator, connector and assimilation object of one model and
// advances them together in global time steps.
#pragma once

#include "base_sim.h"

#include <memory>
#include <vector>

class CLeveeSimCtrl;

// "No step": the largest float, widened. It is what the step and the time become when there is
// no simulator, and where every minimum over the simulators starts.
inline constexpr double kNoSimStep = 3.4028234663852886e38;

// An object of the assimilation list, updated before each advance.
class CBaseAssim
{
public:
    virtual ~CBaseAssim() = default;
    // Throws an int code on failure.
    virtual void Update(double t) = 0;
    virtual char GetType() const = 0;
    virtual int GetIndex() const = 0;
    virtual void SetIndex(int index) = 0;
};

class CAssimCtrl
{
public:
    CAssimCtrl() = default;
    ~CAssimCtrl();
    CAssimCtrl(const CAssimCtrl &) = delete;
    CAssimCtrl &operator=(const CAssimCtrl &) = delete;

    // Appends the object (owned from now on) and returns its position; the caller hands the
    // position to the object's SetIndex.
    int Append(std::unique_ptr<CBaseAssim> object);
    // Update on every object in list order: 0, or -1 at the first int code (the rest are not
    // updated). Other exceptions pass through.
    int Update(double t);
    const std::vector<CBaseAssim *> &Objects() const { return m_objects; }

private:
    std::vector<CBaseAssim *> m_objects;
};

class CSimCtrl
{
public:
    CSimCtrl() = default;
    ~CSimCtrl();
    CSimCtrl(const CSimCtrl &) = delete;
    CSimCtrl &operator=(const CSimCtrl &) = delete;

    // Appends a simulator (owned from now on) and returns its index, which the create function
    // hands to the simulator's SetIndex. A levee-breach simulator (type 0x17) gets the breach
    // order, created with the first one. Null is refused with -1.
    int RegisterSim(std::unique_ptr<CBaseSim> sim);
    // Appends a connector (owned from now on) and returns its index, for its SetIndex.
    int AppendConn(std::unique_ptr<CBaseConn> conn);

    // One global step to the target time; false when a simulator or connector threw an int
    // code (other exceptions pass through). Leaves the current time at the smallest time the
    // simulators reached.
    bool Step(double target);
    // Global steps of the smallest simulator step until the current time reaches the target;
    // the time reached, or -1.0 when a step failed or did not move time on.
    double AdvanceTime(double target);
    double GetDt() const;
    double GetCurrentTime() const { return m_currentTime; }

    // Stores the grouping flag and sorts the breach order; nothing without levee breaches.
    void InitLeveeSimCtrl(int groupPerRiver);

    // Creates and attaches a new assimilation list. A list it replaces stays owned by the
    // controller and is freed with it.
    CAssimCtrl *CreateAssimCtrl();

    const std::vector<CBaseSim *> &Sims() const { return m_sims; }
    const std::vector<CBaseConn *> &Conns() const { return m_conns; }
    CAssimCtrl *GetAssimCtrl() const { return m_assim; }
    CLeveeSimCtrl *GetLeveeSimCtrl() const { return m_levee; }

private:
    double m_currentTime = 0.0;
    std::vector<CBaseSim *> m_sims;
    std::vector<CBaseConn *> m_conns;
    CAssimCtrl *m_assim = nullptr;
    CLeveeSimCtrl *m_levee = nullptr;
    std::vector<CAssimCtrl *> m_replacedAssim;
};
