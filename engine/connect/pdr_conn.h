// The paddy-river connector (type 0x26): what the paddy dams of the plane drained into a
// drainage during the last step enters the drainage's river cell as a rate, and the drainage
// learns the river's level there for the next paddy update. It is built once from the plane's
// drainages and the rivers present and needs no configuration.
#pragma once

#include "base_sim.h"

#include <memory>
#include <vector>

class CSimCtrl;

namespace PlaneTwo
{
struct CPaddyDamDrainage;
}

namespace RiverOne
{
class CRiverOneSimUnit;
}

struct CPdRConnUnit
{
    PlaneTwo::CPaddyDamDrainage *drainage = nullptr;
    RiverOne::CRiverOneSimUnit *riverUnit = nullptr;
    int riverSlot = 0;
    double lastExchange = 0.0;  // s
    float invStepLength = 1.0f; // 1/s
};

class CPdRConn : public CBaseConn
{
public:
    // Units for every drainage of the plane among ctrl's simulators whose river id names a river
    // present and whose river cell lies within it.
    explicit CPdRConn(const CSimCtrl &ctrl);
    ~CPdRConn() override;

    void PostStep() override;
    bool SetSims(CBaseSim *, CBaseSim *) override { return false; }
    void Configurate() override {}
    void Exchange(double t) override;
    char GetType() const override { return kConnTypePdR; }
    void SetIndex(int) override {}
    int GetIndex() const override { return -1; }
    int GetSim0Index() const override { return -1; }
    int GetSim1Index() const override { return -1; }

    int GetUnitNum() const { return static_cast<int>(m_units.size()); }

private:
    std::vector<std::unique_ptr<CPdRConnUnit>> m_units;
};
