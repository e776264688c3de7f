// The drain-plane connector (type 0x12): drains of a channel network hand their own outlet
// discharge to plane cells. The rate set in PostStep acts in the plane's next step; SumQa keeps
// the volume passed for the caller's output.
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

namespace PlaneTwo
{
class CPlaneTwoSim;
}

struct CDPConnUnit
{
    ChannelNet::CDrain *drain = nullptr;
    PlaneTwo::CPlaneTwoSim *plane = nullptr;
    std::int32_t planeI = 0, planeJ = 0;
    double sumQa = 0.0; // m3
    float rate = 0.0f;  // m3/s
};

class CDPConn : public CBaseConn
{
public:
    CDPConn() = default;
    ~CDPConn() override;

    void PostStep() override;
    // The plane and the channel network; anything else counts as missing.
    bool SetSims(CBaseSim *plane, CBaseSim *network) override;
    void Configurate() override;
    void Exchange(double t) override;
    char GetType() const override { return kConnTypeDP; }
    void SetIndex(int index) override { m_index = index; }
    int GetIndex() const override { return m_index; }
    int GetSim0Index() const override;
    int GetSim1Index() const override;

    // A unit joining drain `drainId` to plane cell (i, j), whose block is kept from then on; null
    // (nothing added) when a simulator is missing or the network has no such drain.
    CDPConnUnit *Connect(std::int32_t drainId, std::int32_t i, std::int32_t j);
    int GetUnitNum() const { return static_cast<int>(m_units.size()); }
    CDPConnUnit *FirstUnit();
    CDPConnUnit *NextUnit();

private:
    int m_index = -1;
    PlaneTwo::CPlaneTwoSim *m_plane = nullptr;
    ChannelNet::CChannelNetSim *m_network = nullptr;
    std::vector<std::unique_ptr<CDPConnUnit>> m_units;
    std::size_t m_cursor = 0;
    double m_lastExchange = 0.0;
};
