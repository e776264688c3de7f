// The source log set of a nested run's domain boundary: the extension file's static sections and
// one record's block records, read as the boundary reads them while it is prepared and fed. The
// input begins with the length of the extension sections (a little-endian 16-bit number) and the
// record's block count (32 bits); the sections and the record body follow.
#include "support.h"

#include <pvx/boundary.h>
#include <pvx/project.h>

#include <pvx/pvx_bytes.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 6)
        return 0;
    size_t sections = size_t(data[0] | (data[1] << 8));
    const uint32_t blocks = pvx_bytes::GetU32(data + 2);
    const uint8_t *p = data + 6;
    size_t left = size - 6;
    sections = sections < left ? sections : left;

    const std::wstring folder = orva_fuzz::scratch_named("marker", data, 0);
    QrvsRunDescription run;
    run.meshSize = 50;
    run.flags = 8;
    uint8_t description[kQrvsRunDescriptionSize];
    run.Encode(description);
    {
        CQrvsLogWriter writer;
        int error = 0;
        if (!writer.Create(ORVA::pathname((folder + L"source").c_str()), description, false, error))
            return 0;
        QrvsRecordHeader header;
        header.blocks = blocks;
        if (!writer.WriteExtension(p, sections) || !writer.BeginRecord() || !writer.WriteRecordHeader(header) ||
            !writer.WriteData(p + sections, left - sections) || !writer.EndRecord() || !writer.Close())
            return 0;
    }

    CPvxCalcSettings settings;
    settings.sourceLogFolder = folder.c_str();
    CPvxProject project(&settings);
    CPvxSimulation context(1, ORVA::latlon(0, 0));
    context.cellSizeX = context.cellSizeY = 50;
    context.drawList = std::make_unique<CPvxDrawList>(*context.projection, nullptr);
    context.ctrl = SkCtrl_Create();
    context.plane = SkPlane_Create(context.ctrl);
    SkPlane_SetDxy(context.plane, 50, 50);
    CPvxDomainBoundary domain(&project);
    // A polygon of 3 x 3 cells around the plane's origin.
    for (const auto &[x, y] : {std::pair{10.0, 10.0}, {140.0, 10.0}, {140.0, 140.0}, {10.0, 140.0}})
        domain.m_pts.points.push_back(context.projection->ToLatLon({x, y}));
    domain.m_source.value = L"source";
    if (domain.Prepare(context))
    {
        domain.Activate(context);
        domain.Update(context, 0);
        domain.Update(context, 1);
    }
    return 0;
}
