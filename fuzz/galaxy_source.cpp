// The build-time converter's readers of the xplanet star catalogue and constellation outlines,
// and the grouping of the outlines into figures.
#include "support.h"

#include "galaxy_convert.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace ORVA::galaxy_tool;
    const std::wstring text = orva_fuzz::wide_text(data, size);
    std::vector<catalogue_star> stars;
    std::vector<arc_segment> segments;
    std::string error;
    ORVA::text_file_reader catalogue;
    catalogue.from_string(text.c_str(), text.size());
    const bool have_stars = read_star_catalogue(catalogue, "BSC", 4, stars, error);
    ORVA::text_file_reader outlines;
    outlines.from_string(text.c_str(), text.size());
    // The grouping is quadratic in the input; a small outline file is enough to reach it.
    if (read_arc_segments(outlines, "constellations", segments, error) && have_stars &&
        segments.size() <= 256)
    {
        std::vector<figure> figures;
        if (build_figures(stars, segments, "constellations", figures, error))
            (void)figure_resource(figures);
    }
    if (have_stars)
        (void)star_resource(stars);
    return 0;
}
