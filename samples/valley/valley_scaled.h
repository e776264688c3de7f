// The valley sample enlarged in plan, for runs of about a million plane cells: every horizontal
// distance s times as long about the frame's south-west corner, every level as it was, so the
// ground's slopes (the river's bed among them) are s times gentler. The river, its side weir and
// detention basin, the levee breach and the rain on the valley floor are kept, at the enlarged
// positions and sizes: the river is s times as wide and takes s times the inflow, the breach opens
// s times as wide, the basin holds s^2 times the volume at each level.
//
// The project is the sample's own valley.xml with its positions and sizes rewritten, so that the
// two never describe different valleys.
#pragma once

#include "valley_model.h"

#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace valley_model
{
struct ScaledValley
{
    double scale = 1.0;

    // The enlarged frame's extent in degrees (west and south as the sample's).
    double East() const { return kWest + scale * (kEast - kWest); }
    double North() const { return kSouth + scale * (kNorth - kSouth); }
    // The tiles of a level that the enlarged frame touches.
    TileRange Tiles(int level) const { return TilesCovering(level, kWest, kSouth, East(), North()); }

    // The ground and the land-use code at a point of the enlarged frame: the sample's at the point
    // s times closer to the corner.
    double GroundAt(double longitude, double latitude) const
    {
        return Ground(FrameX(longitude) / scale, FrameY(latitude) / scale);
    }
    unsigned char LanduseAt(double x, double y) const { return LanduseCode(x / scale, y / scale); }

    // A longitude and latitude of the sample moved to the enlarged frame (degrees or radians).
    double Longitude(double sampleLongitude, double west) const
    {
        return west + scale * (sampleLongitude - west);
    }
    double Latitude(double sampleLatitude, double south) const
    {
        return south + scale * (sampleLatitude - south);
    }
};

namespace detail
{
inline std::string Number(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", v);
    return text;
}

// text with every match of pattern replaced by what rewrite makes of it.
template <class Rewrite>
std::string ReplaceEach(const std::string &text, const std::regex &pattern, Rewrite rewrite)
{
    std::string out;
    auto last = text.cbegin();
    for (std::sregex_iterator m(text.begin(), text.end(), pattern), end; m != end; ++m)
    {
        out.append(last, (*m)[0].first);
        out += rewrite(*m);
        last = (*m)[0].second;
    }
    out.append(last, text.cend());
    return out;
}

// A series "n x1 y1 x2 y2 ..." with every y times factor.
inline std::string ScaleSeriesValues(const std::string &series, double factor)
{
    std::istringstream in(series);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    std::string out;
    for (std::size_t k = 0; k < words.size(); ++k)
    {
        if (k > 0)
            out += ' ';
        out += k > 0 && k % 2 == 0 ? Number(std::stod(words[k]) * factor) : words[k];
    }
    return out;
}
} // namespace detail

// The sample's project (valley.xml's text) rewritten for the enlarged valley.
inline std::string ScaledProject(const std::string &project, const ScaledValley &v)
{
    using detail::Number;
    using detail::ReplaceEach;
    const double s = v.scale;
    const std::string num = R"(([-+0-9.eE]+))";
    std::string text = project;
    // Outline and line points: latitude and longitude in radians.
    text = ReplaceEach(text, std::regex("<coord>" + num + " " + num + "</coord>"),
                       [&](const std::smatch &m)
                       {
                           return "<coord>" + Number(v.Latitude(std::stod(m[1]), kSouth * kDegree)) + " " +
                                  Number(v.Longitude(std::stod(m[2]), kWest * kDegree)) + "</coord>";
                       });
    // The ends of the transverse lines: latitude and longitude in degrees.
    text = ReplaceEach(text, std::regex(R"re(( (?:left|right)="))re" + num + "," + num + "\""),
                       [&](const std::smatch &m)
                       {
                           return m[1].str() + Number(v.Latitude(std::stod(m[2]), kSouth)) + "," +
                                  Number(v.Longitude(std::stod(m[3]), kWest)) + "\"";
                       });
    // River distances, cross-section offsets, the breach's widths and the river's inflow.
    text = ReplaceEach(text, std::regex(R"re(( distance="))re" + num + "\""),
                       [&](const std::smatch &m) { return m[1].str() + Number(std::stod(m[2]) * s) + "\""; });
    text = ReplaceEach(text, std::regex("(<point [^>]*>)" + num + ","),
                       [&](const std::smatch &m) { return m[1].str() + Number(std::stod(m[2]) * s) + ","; });
    text = ReplaceEach(text, std::regex(R"re(( (?:length|inflow)=")([^"]*)")re"),
                       [&](const std::smatch &m)
                       { return m[1].str() + detail::ScaleSeriesValues(m[2], s) + "\""; });
    // The bed slope of the downstream boundary, and the basin's volumes.
    text = ReplaceEach(text, std::regex(R"re(( slope="))re" + num + "\""),
                       [&](const std::smatch &m) { return m[1].str() + Number(std::stod(m[2]) / s) + "\""; });
    text = ReplaceEach(text, std::regex(R"re(( HVTable=")([^"]*)")re"),
                       [&](const std::smatch &m)
                       { return m[1].str() + detail::ScaleSeriesValues(m[2], s * s) + "\""; });
    // The sample's description is of the sample.
    text = std::regex_replace(text, std::regex(R"(<!--[\s\S]*?-->)"),
                              "<!-- The valley sample enlarged " + Number(s) +
                                  " times in plan, written by the build (valley_tiles with a scale). -->",
                              std::regex_constants::format_first_only);
    return text;
}

// The dataset definition of the enlarged valley's tiles (valley_tiles writes them beside it).
inline std::string ScaledDatasetDefinition(const ScaledValley &v)
{
    const auto bounds = [](const TileRange &r)
    {
        return std::to_string(r.x0) + ", " + std::to_string(r.y0) + ", " + std::to_string(r.x1) + ", " +
               std::to_string(r.y1);
    };
    return "; The valley sample enlarged " + detail::Number(v.scale) +
           " times in plan: elevation tiles at level 13 and 12, land-use tiles at level 12,\n"
           "; written by the build (valley_tiles --scale).\n"
           "[metadataList]\ndem13\ndem12\nlus12\n\n"
           "[dem13]\nname = valley elevation\ndataType = DEM\ncategory = demLevel1\nlocation = dem13/\nlevel "
           "= 13\n"
           "bounds = " +
           bounds(v.Tiles(13)) +
           "\nextension = dem\n\n"
           "[dem12]\nname = valley elevation 50 m\ndataType = DEM\nlocation = dem12/\nlevel = 12\nbounds = " +
           bounds(v.Tiles(12)) +
           "\nextension = dem\n\n"
           "[lus12]\nname = valley land use\ndataType = landuse\nlocation = lus12/\nlevel = 12\nbounds = " +
           bounds(v.Tiles(12)) + "\nextension = lus\n";
}
} // namespace valley_model
