// pvxexport's project terrains: the terrain meshes of a project file read by their paths, and each
// one's grid loaded from the project's data folder, where the input's second part lies as
// "terrain.dat". The input: the project's length (little-endian 16 bits), the project, the grid.
#include "support.h"

#include <pvx/ground_sampler.h>

#include <orva/xml_document.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t length = data[0] | (size_t(data[1]) << 8);
    if (length > size - 2)
        return 0;
    const std::wstring folder = orva_fuzz::scratch_named("terrain.dat", data + 2 + length, size - 2 - length);
    const ORVA::xml::document_ptr doc = ORVA::xml::createDocument(L"UTF-8");
    if (!doc->load(data + 2, length))
        return 0;
    ProjectTerrainMap terrains;
    ReadProjectTerrains(doc->selectSingleNode(L"/pluvix"), terrains);
    for (auto &[key, terrain] : terrains)
    {
        if (!terrain.Load(ORVA::pathname(folder.c_str()), false))
            continue;
        float metres = 0;
        (void)terrain.ValueAtCell(terrain.first[1], terrain.first[0], metres);
        (void)terrain.ValueAtPosition(terrain.projection->ToLatLon(terrain.meshOrigin), metres);
    }
    return 0;
}
