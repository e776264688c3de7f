// Stand-in simulators and connectors that record every call the controller makes.
#pragma once

#include "base_sim.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

struct CallLog
{
    std::vector<std::string> calls;
    void Add(const std::string &who, const std::string &what) { calls.push_back(who + "." + what); }
};

// IntCode throws an int, which the controller reports as a failed run; RuntimeError throws a
// standard exception, which it lets through.
enum class StepFailure
{
    None,
    IntCode,
    RuntimeError
};

// Time moves only in Step, which jumps to the last target set. The index calls and SetLeveeSimCtrl
// are left out of the log, so expected lists need not mention them.
class StandInSim : public CBaseSim
{
public:
    StandInSim(CallLog &log, std::string name, double dt, char type = kSimTypeRiver)
        : m_log(log), m_name(std::move(name)), m_dt(dt), m_type(type)
    {
    }

    int GetIndex() const override { return m_index; }
    void SetIndex(int index) override { m_index = index; }
    void SetTargetTime(double t) override
    {
        m_log.Add(m_name, "SetTargetTime");
        m_target = t;
    }
    void Step() override
    {
        m_log.Add(m_name, "Step");
        // Counted before a possible throw, so a failed step counts too, while the current time
        // stays where it was.
        ++steps;
        if (failure == StepFailure::IntCode)
            throw 1;
        if (failure == StepFailure::RuntimeError)
            throw std::runtime_error("not an engine code");
        m_current = m_target - lag;
    }
    double GetCurrentTime() const override
    {
        m_log.Add(m_name, "GetCurrentTime");
        return m_current;
    }
    double GetDt() const override
    {
        m_log.Add(m_name, "GetDt");
        return m_dt;
    }
    void ClearConnQa() override { m_log.Add(m_name, "ClearConnQa"); }
    char GetType() const override
    {
        m_log.Add(m_name, "GetType");
        return m_type;
    }
    void SetDt(float dt) override
    {
        m_log.Add(m_name, "SetDt");
        // Keeps the float exactly as given. The step widens back to double, so a lowered 0.1 is no
        // longer equal to the double 0.1.
        loweredTo = dt;
        m_dt = dt;
    }
    void SetLeveeSimCtrl(CLeveeSimCtrl *ctrl) override { levee = ctrl; }

    // Lets a test change the step without a log entry and without it looking like a SetDt call.
    void SetDtValue(double dt) { m_dt = dt; }

    StepFailure failure = StepFailure::None;
    double lag = 0.0; // how far short of its target a step ends
    int steps = 0;
    float loweredTo = std::nanf("");
    CLeveeSimCtrl *levee = nullptr;

private:
    // A reference, so the log must outlive the simulator; it also lets the const getters add
    // entries.
    CallLog &m_log;
    std::string m_name;
    double m_dt;
    char m_type;
    int m_index = -1;
    double m_target = 0.0;
    double m_current = 0.0;
};

class StandInConn : public CBaseConn
{
public:
    StandInConn(CallLog &log, std::string name) : m_log(log), m_name(std::move(name)) {}

    void PostStep() override { m_log.Add(m_name, "PostStep"); }
    // Stores both pointers without owning them, and returns false if either is null.
    bool SetSims(CBaseSim *a, CBaseSim *b) override
    {
        m_a = a;
        m_b = b;
        return a && b;
    }
    void Configurate() override { m_log.Add(m_name, "Configurate"); }
    void Exchange(double t) override
    {
        m_log.Add(m_name, "Exchange");
        exchangeTimes.push_back(t);
    }
    char GetType() const override { return kConnTypeRR; }
    void SetIndex(int index) override { m_index = index; }
    int GetIndex() const override { return m_index; }
    // Dereferences the stored pointer unchecked, so SetSims must have been given two simulators
    // first.
    int GetSim0Index() const override { return m_a->GetIndex(); }
    int GetSim1Index() const override { return m_b->GetIndex(); }

    std::vector<double> exchangeTimes;

private:
    CallLog &m_log;
    std::string m_name;
    int m_index = -1;
    CBaseSim *m_a = nullptr;
    CBaseSim *m_b = nullptr;
};
