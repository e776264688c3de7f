/*
 * Reads a star list and a list of outline segments as text, ties the two together and packs the
 * result into byte vectors. The two readers stop at the first bad line; build_figures then
 * replaces each segment end by the index of its nearest star and chains the segments into lines,
 * figure by figure. Those indices are positions in the star vector, so star_resource and
 * figure_resource must be given data from the same vector in the same order. The functions that
 * can fail return false and leave the reason in error.
 */
#include "galaxy_convert.h"

#include <orva/number_list.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace ORVA::galaxy_tool
{
namespace
{
constexpr uint32_t kGalaxyMagic = 0xCC00AA0F;
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;
// Serpens' two halves part at this right ascension (hours): the head lies west of Ophiuchus.
constexpr double kSerpensParting = 17.0;

// 88 entries; figure_keys splits "Ser" in two, which makes 89 figures.
const char *const kAbbreviations[] = {
    "And", "Ant", "Aps", "Aql", "Aqr", "Ara", "Ari", "Aur", "Boo", "Cae", "Cam", "Cap", "Car", "Cas", "Cen",
    "Cep", "Cet", "Cha", "Cir", "CMa", "CMi", "Cnc", "Col", "Com", "CrA", "CrB", "Crt", "Cru", "Crv", "CVn",
    "Cyg", "Del", "Dor", "Dra", "Equ", "Eri", "For", "Gem", "Gru", "Her", "Hor", "Hya", "Hyi", "Ind", "Lac",
    "Leo", "Lep", "Lib", "LMi", "Lup", "Lyn", "Lyr", "Men", "Mic", "Mon", "Mus", "Nor", "Oct", "Oph", "Ori",
    "Pav", "Peg", "Per", "Phe", "Pic", "PsA", "Psc", "Pup", "Pyx", "Ret", "Scl", "Sco", "Sct", "Ser", "Sex",
    "Sge", "Sgr", "Tau", "Tel", "TrA", "Tri", "Tuc", "UMa", "UMi", "Vel", "Vir", "Vol", "Vul"};

// The comparison is exact, case included: "CMa" matches, "CMA" does not.
bool is_abbreviation(const std::string &s)
{
    return std::any_of(std::begin(kAbbreviations), std::end(kAbbreviations),
                       [&](const char *a) { return s == a; });
}

std::string where(const std::string &file, int line)
{
    return file + ":" + std::to_string(line) + ": ";
}

// The carriage return counts as blank, so an empty line with a CR LF ending is skipped and not
// parsed.
bool skipped(const std::wstring &line)
{
    const size_t first = line.find_first_not_of(L" \t\r");
    return first == std::wstring::npos || line[first] == L'#';
}

// Each wide character gives exactly one char, so the length and the position of the last three
// letters survive a character outside ASCII.
std::string narrow(const std::wstring &w)
{
    std::string s;
    for (wchar_t c : w)
        s.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return s;
}

struct unit
{
    double x, y, z;
};

// An hour of right ascension is 15 degrees. Declination 0 at 6 hours is 90 degrees along the
// equator and gives (0, 1, 0), apart from rounding.
unit direction(double dec, double ra_hours)
{
    const double d = dec * kDegToRad, a = ra_hours * 15 * kDegToRad;
    return {std::cos(d) * std::cos(a), std::cos(d) * std::sin(a), std::sin(d)};
}

// The catalogue's constellation of a star: the last three characters of its name, when letters.
std::string constellation_of(const catalogue_star &s)
{
    // Without this test size() - 3 would wrap round for a short name and substr would throw.
    if (s.name.size() < 3)
        return {};
    std::string c = s.name.substr(s.name.size() - 3);
    return is_abbreviation(c) ? c : std::string{};
}

// Tries the words of the comment from left to right: "Ursa UMa, Leo" gives "UMa", since "Ursa" is
// not in the table. Empty when no word is.
std::string first_abbreviation(const std::string &comment)
{
    size_t at = 0;
    while (at < comment.size())
    {
        const size_t start = comment.find_first_not_of(" ,\t", at);
        if (start == std::string::npos)
            break;
        size_t end = comment.find_first_of(" ,\t", start);
        if (end == std::string::npos)
            end = comment.size();
        const std::string token = comment.substr(start, end - start);
        if (is_abbreviation(token))
            return token;
        at = end;
    }
    return {};
}

// Shifting fixes the byte order whatever the host's is: 0xCC00AA0F is written as 0F AA 00 CC.
void put_u32(std::vector<unsigned char> &out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void put_f32(std::vector<unsigned char> &out, double v)
{
    const float f = static_cast<float>(v);
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    put_u32(out, bits);
}
} // namespace

bool read_star_catalogue(text_file_reader &in, const std::string &file, size_t limit,
                         std::vector<catalogue_star> &stars, std::string &error)
{
    stars.clear();
    CStringW text;
    int line = 0;
    // The limit is tested before the read, so lines after the last wanted star are neither read
    // nor checked.
    while (stars.size() < limit && in.read_line(text))
    {
        // Counted before the skip, so that messages give the line's true place in the file.
        ++line;
        const std::wstring l(text.GetString(), static_cast<size_t>(text.GetLength()));
        if (skipped(l))
            continue;
        const size_t open = l.find(L'"');
        // Without an opening quote close is npos too, so the one test below covers either quote
        // missing.
        const size_t close = open == std::wstring::npos ? open : l.find(L'"', open + 1);
        if (close == std::wstring::npos)
        {
            error = where(file, line) + "no quoted star name";
            return false;
        }
        double v[3];
        // Only the text before the quote is parsed; the digits in a name such as "  9Alp CMa"
        // can't be taken for a value.
        if (parse_numbers(l.substr(0, open).c_str(), v, 3) != 3)
        {
            error = where(file, line) + "expected declination, right ascension and magnitude";
            return false;
        }
        // The comparisons are written to be true for good values and then negated, because a NaN
        // fails every comparison and so is refused here.
        if (!(std::fabs(v[0]) <= 90) || !(v[1] >= 0 && v[1] < 24) || !std::isfinite(v[2]))
        {
            error = where(file, line) + "position or magnitude out of range";
            return false;
        }
        stars.push_back({v[0], v[1], v[2], narrow(l.substr(open + 1, close - open - 1))});
    }
    // The reader stopped before the limit was reached. A shorter list is an error, not a smaller
    // result.
    if (stars.size() < limit)
    {
        error = file + ": " + std::to_string(stars.size()) + " stars, expected " + std::to_string(limit);
        return false;
    }
    return true;
}

bool read_arc_segments(text_file_reader &in, const std::string &file, std::vector<arc_segment> &segments,
                       std::string &error)
{
    segments.clear();
    CStringW text;
    int line = 0;
    while (in.read_line(text))
    {
        ++line;
        const std::wstring l(text.GetString(), static_cast<size_t>(text.GetLength()));
        if (skipped(l))
            continue;
        // With no '#', hash is npos: substr then takes the whole line and the comment stays empty.
        const size_t hash = l.find(L'#');
        double v[4];
        if (parse_numbers(l.substr(0, hash).c_str(), v, 4) != 4)
        {
            error = where(file, line) + "expected two declination and right ascension pairs";
            return false;
        }
        for (int i = 0; i < 2; ++i)
        {
            // Here 24 hours is accepted, unlike in the catalogue; direction turns it into the same
            // point as 0 hours.
            if (!(std::fabs(v[2 * i]) <= 90) || !(v[2 * i + 1] >= 0 && v[2 * i + 1] <= 24))
            {
                error = where(file, line) + "position out of range";
                return false;
            }
        }
        // The line holds dec, ra, dec, ra, while the struct groups by kind, hence v[0], v[2] and
        // then v[1], v[3]. The line number is kept for the messages of build_figures.
        segments.push_back({{v[0], v[2]},
                            {v[1], v[3]},
                            hash == std::wstring::npos ? std::string{} : narrow(l.substr(hash + 1)),
                            line});
    }
    return true;
}

// Built on the first call and kept for the life of the program. A name's position here is its
// figure's number in build_figures and in the resource.
const std::vector<std::string> &figure_keys()
{
    static const std::vector<std::string> keys = []
    {
        std::vector<std::string> k;
        for (const char *a : kAbbreviations)
        {
            if (std::strcmp(a, "Ser") == 0)
            {
                k.emplace_back("SerCaput");
                k.emplace_back("SerCauda");
            }
            else
                k.emplace_back(a);
        }
        auto lower = [](std::string s)
        {
            for (char &c : s)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return s;
        };
        // Only three letters are compared, so the two Serpens keys are equal and the stable sort
        // keeps SerCaput first. Lower case puts "CMa" between "Cir" and "Cnc".
        std::stable_sort(k.begin(), k.end(),
                         [&](const std::string &a, const std::string &b)
                         { return lower(a.substr(0, 3)) < lower(b.substr(0, 3)); });
        return k;
    }();
    return keys;
}

bool build_figures(const std::vector<catalogue_star> &stars, const std::vector<arc_segment> &segments,
                   const std::string &file, std::vector<figure> &figures, std::string &error)
{
    const std::vector<std::string> &keys = figure_keys();
    std::map<std::string, size_t> index_of;
    for (size_t i = 0; i < keys.size(); ++i)
        index_of[keys[i]] = i;
    figures.assign(keys.size(), figure{});

    // Same indices as stars. Computing the vectors once leaves only a dot product per star in each
    // search.
    std::vector<unit> units;
    units.reserve(stars.size());
    for (const catalogue_star &s : stars)
        units.push_back(direction(s.dec, s.ra));
    auto nearest = [&](double dec, double ra, int32_t &found)
    {
        const unit u = direction(dec, ra);
        // Below any cosine, so the first star is always taken. With no stars found stays -1 and
        // the 180 returned fails the limit, so -1 is never used as an index.
        double best = -2;
        found = -1;
        for (size_t i = 0; i < units.size(); ++i)
        {
            const double c = u.x * units[i].x + u.y * units[i].y + u.z * units[i].z;
            if (c > best)
            {
                best = c;
                found = static_cast<int32_t>(i);
            }
        }
        // Rounding can lift the product of two equal directions just above 1, where acos gives
        // NaN.
        return found >= 0 ? std::acos(std::min(1.0, best)) * kRadToDeg : 180.0;
    };

    for (const arc_segment &seg : segments)
    {
        int32_t ends[2];
        for (int e = 0; e < 2; ++e)
        {
            const double off = nearest(seg.dec[e], seg.ra[e], ends[e]);
            if (off > kMatchLimit)
            {
                error = where(file, seg.line) + "no catalogue star within 0.1 degrees of (" +
                        std::to_string(seg.dec[e]) + ", " + std::to_string(seg.ra[e]) + ")";
                return false;
            }
        }
        // Both ends met the same star, so there is nothing to draw; such a segment needs no
        // constellation either.
        if (ends[0] == ends[1])
            continue;
        // The stars' own constellation decides; where they name two, the outline's comment does.
        const std::string a = constellation_of(stars[ends[0]]), b = constellation_of(stars[ends[1]]);
        // "Ori" with an unnamed star gives "Ori". "Ori" with "Tau" gives nothing here, so the
        // comment is asked, and if it names none the first end's "Ori" stands.
        std::string c = a == b || b.empty() ? a : a.empty() ? b : std::string{};
        if (c.empty())
        {
            c = first_abbreviation(seg.comment);
            if (c.empty() && !a.empty())
                c = a;
        }
        if (c.empty())
        {
            error = where(file, seg.line) + "the segment belongs to no constellation";
            return false;
        }
        // The map has no "Ser" key, so at() below would throw on it. The first end decides for the
        // whole segment: 15.7 hours goes to SerCaput, 18.3 to SerCauda.
        if (c == "Ser")
            c = stars[ends[0]].ra < kSerpensParting ? "SerCaput" : "SerCauda";
        figure &f = figures[index_of.at(c)];
        if (!f.empty() && f.back().back() == ends[0])
            f.back().push_back(ends[1]);
        else
            f.push_back({ends[0], ends[1]});
    }
    for (size_t i = 0; i < figures.size(); ++i)
    {
        if (figures[i].empty())
        {
            error = file + ": the constellation " + keys[i] + " has no line";
            return false;
        }
    }
    return true;
}

// A header of 16 bytes, then 16 bytes a star, so 5470 stars take 87536 bytes. Right ascension goes
// before declination, the reverse of catalogue_star.
std::vector<unsigned char> star_resource(const std::vector<catalogue_star> &stars)
{
    std::vector<unsigned char> out;
    put_u32(out, kGalaxyMagic);
    put_u32(out, static_cast<uint32_t>(stars.size()));
    put_u32(out, 0);
    put_u32(out, 0);
    for (const catalogue_star &s : stars)
    {
        put_f32(out, s.ra);
        put_f32(out, s.dec);
        // The catalogue has no colour index: every star is white.
        put_u32(out, 0x00FFFFFFu);
        put_f32(out, s.mag);
    }
    return out;
}

std::vector<unsigned char> figure_resource(const std::vector<figure> &figures)
{
    std::vector<unsigned char> out;
    put_u32(out, static_cast<uint32_t>(figures.size()));
    for (const figure &f : figures)
    {
        put_u32(out, static_cast<uint32_t>(f.size()));
        for (const std::vector<int32_t> &line : f)
        {
            put_u32(out, static_cast<uint32_t>(line.size()));
            for (int32_t i : line)
                put_u32(out, static_cast<uint32_t>(i));
        }
    }
    return out;
}
} // namespace ORVA::galaxy_tool
