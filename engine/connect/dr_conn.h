// The drain-river connector (type 0x0f): drains of a channel network hand their outlet discharge
// to river cells. Drains merged into one cell share their representative's outlet discharge
// equally, so a merged outlet is not counted once per drain. The rate set in PostStep acts in the
// river's next step; SumQa keeps the volume passed for the caller's output.
#pragma once

#include "base_sim.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ChannelNet
{
class CChannelNetSim;
class CDrain;
} // namespace ChannelNet

namespace RiverOne
{
class CRiverOneSim;
}

struct CDRConnUnit
{
    RiverOne::CRiverOneSim *river = nullptr;
    std::int32_t riverCell = 0;
    ChannelNet::CDrain *drain = nullptr;
    float rate = 0.0f;        // m3/s, positive into the river
    double stepLength = 0.0;  // s
    double sumQa = 0.0;       // m3
};

class CDRConn : public CBaseConn
{
public:
    CDRConn() = default;
    ~CDRConn() override;

    void PostStep() override;
    // The river and the channel network; anything else counts as missing.
    bool SetSims(CBaseSim *river, CBaseSim *network) override;
    void Configurate() override;
    void Exchange(double t) override;
    char GetType() const override { return kConnTypeDR; }
    void SetIndex(int index) override { m_index = index; }
    int GetIndex() const override { return m_index; }
    int GetSim0Index() const override;
    int GetSim1Index() const override;

    // A unit joining drain `drainId` of the network to the river cell; null (nothing added) when
    // the network is missing or has no such drain.
    CDRConnUnit *Connect(std::int32_t drainId, std::int32_t riverCell);
    int GetUnitNum() const { return static_cast<int>(m_units.size()); }
    CDRConnUnit *FirstUnit();
    CDRConnUnit *NextUnit();

private:
    int m_index = -1;
    RiverOne::CRiverOneSim *m_river = nullptr;
    ChannelNet::CChannelNetSim *m_network = nullptr;
    std::vector<std::unique_ptr<CDRConnUnit>> m_units;
    double m_lastExchange = 0.0;
    double m_lastStepLength = 0.0;
    std::size_t m_cursor = 0;
    // Each drain's representative record, resolved by Configurate, by drain id.
    std::vector<ChannelNet::CDrain *> m_representatives;
};

// Whether the river exists and has the cell; water for any other cell goes nowhere.
bool RiverCellValid(const RiverOne::CRiverOneSim *river, std::int32_t cell);
