// The transport route file: its records, the altitude smoothing, the offset lines and the track
// sections with their meshes and ground boxes, and a train placed on the route and run along it.
#include "objects/transport/route_file.h"
#include "objects/transport/transport_effect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<ORVA::detail::route_record> records;
    ORVA::detail::parse_route_records(reinterpret_cast<const char *>(data), size, records);
    ORVA::detail::prepare_route_records(records);
    ORVA::intrusive_ptr<ORVA::train_route> route(new ORVA::train_route(L"route"));
    route->build_sections(records);
    ORVA::intrusive_ptr<ORVA::transport_vehicle> train;
    route->add_vehicle(train, 0, 0, L"train");
    (void)route->get_length();
    for (int i = 0; i < 4; ++i)
        route->advance(100.0 * i);
    ORVA::point_3<double> position;
    train->get_position(position);
    return 0;
}
