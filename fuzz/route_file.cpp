// The transport route file: its records, the altitude smoothing, the offset lines and the track
// sections with their meshes and ground boxes.
#include "objects/transport/route_file.h"
#include "objects/transport/track_section.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<ORVA::detail::route_record> records;
    ORVA::detail::parse_route_records(reinterpret_cast<const char *>(data), size, records);
    ORVA::detail::prepare_route_records(records);
    ORVA::train_route route;
    route.build_sections(records);
    return 0;
}
