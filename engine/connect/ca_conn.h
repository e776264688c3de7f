// The catchment-river connector (type 0x22): runoff in excess of a loss rate, taken out of a
// catchment or out of one channel cell of a channel network, enters a river cell. A catchment
// feeds a river through one unit only: the one at its cell with the most upstream cells. The rate
// set in PostStep acts in both simulators' next step; SumQa keeps the volume passed.
#pragma once

#include "base_sim.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ChannelNet
{
class CChannelNetSim;
class CCatchment;
class CChannel;
} // namespace ChannelNet

namespace RiverOne
{
class CRiverOneSim;
}

struct CCaRConnUnit
{
    std::int32_t key = 0; // the unit's position in the list when it was made
    RiverOne::CRiverOneSim *river = nullptr;
    std::int32_t riverCell = 0;
    ChannelNet::CCatchment *catchment = nullptr;
    std::int32_t catchmentCell = -1;
    ChannelNet::CChannel *channel = nullptr;
    std::int32_t channelCell = -1;
    float rate = 0.0f;       // m3/s
    double stepLength = 0.0; // s
    double sumQa = 0.0;      // m3
    float lossRate = 0.0f;   // m/s
    float factor = 0.0f;

    // The upstream cell count of the unit's catchment or channel cell.
    std::int32_t UpstreamCount() const;
};

class CCaRConn : public CBaseConn
{
public:
    CCaRConn() = default;
    ~CCaRConn() override;

    void PostStep() override;
    // The river and the channel network; anything else counts as missing.
    bool SetSims(CBaseSim *river, CBaseSim *network) override;
    void Configurate() override;
    void Exchange(double t) override;
    char GetType() const override { return kConnTypeCaR; }
    void SetIndex(int index) override { m_index = index; }
    int GetIndex() const override { return m_index; }
    int GetSim0Index() const override;
    int GetSim1Index() const override;

    // A unit at the network cell holding plane point (x, y): a channel cell first when
    // `channelFlag` is set, else a catchment cell when `catchmentFlag` is set. Returns its key,
    // -1 when no allowed cell holds the point.
    int Connect(double x, double y, std::int32_t riverCell, float lossRate, float factor,
                std::uint8_t catchmentFlag, std::uint8_t channelFlag);
    int GetUnitNum() const { return static_cast<int>(m_units.size()); }
    // Null when no unit has the key.
    CCaRConnUnit *GetUnit(int key) const;

private:
    int m_index = -1;
    double m_lastExchange = 0.0;
    double m_lastStepLength = 0.0;
    RiverOne::CRiverOneSim *m_river = nullptr;
    ChannelNet::CChannelNetSim *m_network = nullptr;
    std::vector<std::unique_ptr<CCaRConnUnit>> m_units;
};
