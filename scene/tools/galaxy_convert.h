// The build-time converter of the sky's catalogue resources: the bright star catalogue and the
// constellation outlines of Debian's xplanet data become "GALAXY" 100 (the star records) and 101
// (the constellation figures) of the library. Both source files are outside input: every line is
// read through the kernel's checked text reader and number parser, and anything unexpected stops
// the conversion with a message naming the file and line.
#pragma once

#include <orva/text_file.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ORVA::galaxy_tool
{
// The records the library ships: the catalogue's first stars, brightest first, down to 6.07.
inline constexpr size_t kShippedStars = 5470;
// A segment end lies this close to its catalogue star (degrees), or the conversion fails.
inline constexpr double kMatchLimit = 0.1;

struct catalogue_star
{
    double dec;       // degrees
    double ra;        // hours
    double mag;       // visual magnitude
    std::string name; // the catalogue's ten-character name, e.g. "  9Alp CMa"
};

struct arc_segment
{
    double dec[2];
    double ra[2]; // hours
    std::string comment;
    int line;
};

// Reads "dec ra mag "name" ..." lines up to limit stars; '#' lines and blank lines are skipped.
// False with a message "<file>:<line>: ..." on a line that does not read.
bool read_star_catalogue(text_file_reader &in, const std::string &file, size_t limit,
                         std::vector<catalogue_star> &stars, std::string &error);
// Reads "dec1 ra1 dec2 ra2 # comment" lines; the same rules.
bool read_arc_segments(text_file_reader &in, const std::string &file, std::vector<arc_segment> &segments,
                       std::string &error);

// The 89 figure names in figure order: the IAU abbreviations ordered without regard to case, with
// Serpens as "SerCaput" and "SerCauda".
const std::vector<std::string> &figure_keys();

// One figure: its lines, each a run of star indices.
using figure = std::vector<std::vector<int32_t>>;

// Matches the segment ends to stars and groups the segments into the 89 figures. False with a
// message when an end lies beyond kMatchLimit, a segment belongs to no constellation, or a
// figure gets no line.
bool build_figures(const std::vector<catalogue_star> &stars, const std::vector<arc_segment> &segments,
                   const std::string &file, std::vector<figure> &figures, std::string &error);

// The little-endian resources.
std::vector<unsigned char> star_resource(const std::vector<catalogue_star> &stars);
std::vector<unsigned char> figure_resource(const std::vector<figure> &figures);
} // namespace ORVA::galaxy_tool
