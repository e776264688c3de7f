// pvxjournal's lookups in a project file: the river dam named "dam" and the water gauge of station
// "s1" and point "p1", by their XPath queries.
#include "support.h"

#include <pvx/pvxjournal_app.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::wstring path = orva_fuzz::scratch_file_wide(data, size, ".xml");
    const ORVA::pathname project(path.c_str());
    RiverDamQuery dam;
    dam.name = L"dam";
    (void)dam.Load(project);
    WaterGaugeQuery gauge;
    gauge.stationCode = L"s1";
    gauge.pointCode = L"p1";
    (void)gauge.Load(project);
    return 0;
}
