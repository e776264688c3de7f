// Writes the sky's "GALAXY" resources at build time from Debian's xplanet data.
//
// make_galaxy <stars/BSC> <arcs/constellations> <galaxy_100.bin> <galaxy_101.bin>
#include "galaxy_convert.h"

#include <orva/pathname.h>
#include <orva/xbuffer.h>

#include <cstdio>
#include <string>

namespace
{
// Widens char by char without decoding, which keeps the text of an ASCII path.
ORVA::pathname path_of(const std::string &text)
{
    return ORVA::pathname(std::wstring(text.begin(), text.end()).c_str());
}

// Prints its own message, so main has only to return its exit code.
bool open(ORVA::text_file_reader &in, const std::string &file)
{
    if (in.open(ORVA::text_encoding::utf8_no_mark, path_of(file)))
        return true;
    std::fprintf(stderr, "make_galaxy: cannot open %s (from the Debian package xplanet)\n", file.c_str());
    return false;
}

// Takes the finished bytes, so nothing is saved before the whole conversion has succeeded.
bool write(const std::vector<unsigned char> &bytes, const std::string &file)
{
    ORVA::xbuffer out;
    out.append(bytes.data(), bytes.size());
    if (out.save(path_of(file)))
        return true;
    std::fprintf(stderr, "make_galaxy: cannot write %s\n", file.c_str());
    return false;
}
} // namespace

int main(int argc, char **argv)
{
    using namespace ORVA::galaxy_tool;
    if (argc != 5)
    {
        std::fprintf(
            stderr,
            "usage: make_galaxy <stars/BSC> <arcs/constellations> <galaxy_100.bin> <galaxy_101.bin>\n");
        return 2;
    }
    ORVA::text_file_reader catalogue, outlines;
    if (!open(catalogue, argv[1]) || !open(outlines, argv[2]))
        return 1;
    std::vector<catalogue_star> stars;
    std::vector<arc_segment> segments;
    std::vector<figure> figures;
    std::string error;
    // The order matters: build_figures needs both lists filled, and the first step to fail ends
    // the chain with its message in error. It is given the outline file's name because its
    // messages cite lines of that file.
    if (!read_star_catalogue(catalogue, argv[1], kShippedStars, stars, error) ||
        !read_arc_segments(outlines, argv[2], segments, error) ||
        !build_figures(stars, segments, argv[2], figures, error))
    {
        std::fprintf(stderr, "make_galaxy: %s\n", error.c_str());
        return 1;
    }
    // The figures are written only after the stars they index. The exit code is 0 only when both
    // files were saved.
    return write(star_resource(stars), argv[3]) && write(figure_resource(figures), argv[4]) ? 0 : 1;
}
