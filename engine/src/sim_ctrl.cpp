#include "sim_ctrl.h"

#include "levee_sim_ctrl.h"

namespace
{
// Takes ownership into a list of raw pointers that the owner deletes itself (in its own order);
// returns the new position.
template <class T> int AppendOwned(std::vector<T *> &list, std::unique_ptr<T> object)
{
    list.push_back(object.get());
    object.release();
    return static_cast<int>(list.size()) - 1;
}
} // namespace

CAssimCtrl::~CAssimCtrl()
{
    for (CBaseAssim *object : m_objects)
        delete object;
}

int CAssimCtrl::Append(std::unique_ptr<CBaseAssim> object)
{
    return AppendOwned(m_objects, std::move(object));
}

int CAssimCtrl::Update(double t)
{
    try
    {
        for (CBaseAssim *object : m_objects)
            object->Update(t);
    }
    catch (int)
    {
        return -1;
    }
    return 0;
}

CSimCtrl::~CSimCtrl()
{
    // Simulators, connectors, assimilation lists, then the breach order, whose entries point at
    // breaches that their levee-breach simulators owned.
    for (CBaseSim *sim : m_sims)
        delete sim;
    for (CBaseConn *conn : m_conns)
        delete conn;
    delete m_assim;
    for (CAssimCtrl *replaced : m_replacedAssim)
        delete replaced;
    delete m_levee;
}

int CSimCtrl::RegisterSim(std::unique_ptr<CBaseSim> sim)
{
    if (!sim)
        return -1;
    m_sims.reserve(m_sims.size() + 1);
    if (sim->GetType() == kSimTypeLeveeOne)
    {
        if (!m_levee)
            m_levee = new CLeveeSimCtrl;
        sim->SetLeveeSimCtrl(m_levee);
    }
    return AppendOwned(m_sims, std::move(sim));
}

int CSimCtrl::AppendConn(std::unique_ptr<CBaseConn> conn)
{
    if (!conn)
        return -1;
    return AppendOwned(m_conns, std::move(conn));
}

bool CSimCtrl::Step(double target)
{
    try
    {
        for (CBaseSim *sim : m_sims)
            sim->SetTargetTime(target);
        for (CBaseSim *sim : m_sims)
            sim->Step();
        double reached = kNoSimStep;
        for (CBaseSim *sim : m_sims)
        {
            const double t = sim->GetCurrentTime();
            if (t < reached)
                reached = t;
        }
        m_currentTime = reached;
        for (CBaseSim *sim : m_sims)
            sim->ClearConnQa();
        for (CBaseConn *conn : m_conns)
            conn->Exchange(m_currentTime);
        for (CBaseConn *conn : m_conns)
            conn->PostStep();
    }
    catch (int)
    {
        return false;
    }
    return true;
}

double CSimCtrl::GetDt() const
{
    // Written so that a NaN step never wins the minimum.
    double dt = kNoSimStep;
    for (const CBaseSim *sim : m_sims)
    {
        const double d = sim->GetDt();
        if (d < dt)
            dt = d;
    }
    return dt;
}

double CSimCtrl::AdvanceTime(double target)
{
    if (!(target > m_currentTime))
        return m_currentTime;
    while (m_currentTime < target)
    {
        const double dt = GetDt();
        for (CBaseSim *sim : m_sims)
        {
            if (sim->GetType() != kSimTypePlane)
                continue;
            // Only the first plane follows the global step, and it is only ever lowered.
            if (sim->GetDt() > dt)
                sim->SetDt(static_cast<float>(dt));
            break;
        }
        if (m_levee)
            m_levee->ApplyBreachOrder();
        const double before = m_currentTime;
        if (!Step(m_currentTime + dt))
            return -1.0;
        // A zero or negative step (a simulator without a step range) would loop for ever.
        if (!(m_currentTime > before))
            return -1.0;
    }
    return m_currentTime;
}

void CSimCtrl::InitLeveeSimCtrl(int groupPerRiver)
{
    if (!m_levee)
        return;
    m_levee->SetGroupPerRiver(groupPerRiver != 0);
    m_levee->SortGroups();
    // Entries move while sorting: a breach may take its entry's state byte (FindEntryState)
    // only from here on.
}

CAssimCtrl *CSimCtrl::CreateAssimCtrl()
{
    auto list = std::make_unique<CAssimCtrl>();
    m_replacedAssim.reserve(m_replacedAssim.size() + 1);
    if (m_assim)
        m_replacedAssim.push_back(m_assim);
    m_assim = list.release();
    return m_assim;
}
