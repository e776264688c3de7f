// The sky's catalogue resources: the star table and its records, and the constellation figures
// read against it. The input is split at its first byte: that many 16-byte units go to the star
// resource, the rest to the figure resource.
#include "support.h"

#include "galaxy_data.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const orva_fuzz::two_parts in = orva_fuzz::split_at_first_byte(data, size, 16);
    const unsigned char *stars = in.first, *figures = in.second;
    const size_t split = in.first_size, figure_size = in.second_size;

    ORVA::detail::star_table table;
    ORVA::detail::read_star_table(stars, split, table);
    const ORVA::detail::precession_angles p{0.001, 0.001, 0.001, 0.409};
    ORVA::static_primitive_buffer_vc4ubd faint, lines;
    std::vector<ORVA::detail::bright_star> bright;
    double a = 0, b = 0;
    ORVA::detail::load_stars(table, p, faint, bright, a, b);
    std::vector<ORVA::point_3<double>> labels;
    ORVA::detail::load_constellations(table, figures, figure_size, p, lines, labels);
    return 0;
}
