// What every engine-side river does unless its class says otherwise. The connections, digests,
// static records and downstream boundary of a real river are its class's; here a river connects
// nothing, digests nothing and writes nothing beyond its cell values.
#include <pvx/sim_river.h>

CPvxBaseSimRiver::~CPvxBaseSimRiver() = default;

bool CPvxBaseSimRiver::WriteStaticLog(CPvxSimulation &, CQrvsLogWriter &)
{
    return true;
}

bool CPvxBaseSimRiver::ConnectRivers(CPvxAssemblyState &)
{
    return true;
}

void CPvxBaseSimRiver::CountLogItems(QrvsRecordHeader &)
{
}

bool CPvxBaseSimRiver::WriteBreachLog(CQrvsLogWriter &)
{
    return true;
}

bool CPvxBaseSimRiver::WritePumpLog(CQrvsLogWriter &)
{
    return true;
}

bool CPvxBaseSimRiver::WriteWeirLog(CQrvsLogWriter &)
{
    return true;
}

void CPvxBaseSimRiver::ConnectCatchments(CPvxSimulation &)
{
}

bool CPvxBaseSimRiver::AddDrainsToDigest(CCacheUpdater &)
{
    return true;
}

void CPvxBaseSimRiver::ConfigurePlaneConnector(CPvxSimulation &)
{
}

size_t CPvxBaseSimRiver::AddToDigest(ORVA::MD5_CTX &)
{
    return 0;
}

bool CPvxBaseSimRiver::AddDownstreamBoundary(int32_t)
{
    return true;
}
