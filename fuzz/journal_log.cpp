// pvxjournal's reading of a log set: the extension file's cell shapes and dam list, then the
// three exports (a river's profiles, a gauge's series, a dam's series) over every record, written
// to scratch CSV files. The input's layout is that of orva_fuzz::scratch_log_set.
#include "support.h"

#include <pvx/pvxjournal_app.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::wstring base;
    bool extension = false;
    if (!orva_fuzz::scratch_log_set(data, size, base, extension) || !extension)
        return 0;
    CQrvsLogReader reader;
    int error = 0;
    if (!reader.Open(ORVA::pathname(base.c_str()), true, error))
        return 0;
    CDataHandler shapes;
    if (!shapes.Load(reader))
        return 0;
    const ORVA::pathname output((base + L".csv").c_str());
    if (!shapes.rivers.empty())
    {
        const int32_t river = shapes.rivers.begin()->first;
        (void)CRiver().SaveRiverVerticalAll(reader, shapes, river, output);
        WaterGaugeQuery gauge;
        gauge.riverId = river;
        gauge.distance = 10;
        (void)gauge.Save(reader, shapes, output);
    }
    if (!shapes.dams.empty())
        (void)SaveDamSeries(reader, output, 1, shapes.dams.size() - 1);
    return 0;
}
