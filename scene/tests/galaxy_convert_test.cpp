// The build-time converter of the xplanet star data: reading the catalogue and the outlines with
// their errors, the figure order, and how segments become figure lines (the stars' own
// constellation, the comment where they disagree, Serpens in two, lines that continue).
#include "galaxy_convert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace ORVA;
using namespace ORVA::galaxy_tool;

namespace
{
// The limit is also the exact count required. Reading stops once that many stars are in, so a
// third line is ignored with a limit of 2, while a text that ends early is an error. The label
// "BSC" opens the error messages, which the tests compare in full.
bool read_stars(const std::wstring &text, size_t limit, std::vector<catalogue_star> &stars,
                std::string &error)
{
    text_file_reader in;
    in.from_string(text.c_str(), text.size());
    return read_star_catalogue(in, "BSC", limit, stars, error);
}

// The label "constellations" comes back as the prefix of each message, followed by the line
// number.
bool read_arcs(const std::wstring &text, std::vector<arc_segment> &segments, std::string &error)
{
    text_file_reader in;
    in.from_string(text.c_str(), text.size());
    return read_arc_segments(in, "constellations", segments, error);
}

// Two stars per figure, 1 degree apart on a declination circle of its own; Serpens' halves on
// either side of 17 h. Returns the segment joining each figure's pair.
void every_figure(std::vector<catalogue_star> &stars, std::vector<arc_segment> &segments)
{
    // The position in this list fixes everything below: figure i owns stars 2i and 2i+1 and, at
    // first, the segment at index i. The later tests compute their expected star indices from
    // this.
    const std::vector<std::string> &keys = figure_keys();
    for (size_t i = 0; i < keys.size(); ++i)
    {
        // "SerCaput" and "SerCauda" both shorten to "Ser", so the star names cannot tell the
        // halves apart and the right ascension has to.
        const std::string abbreviation = keys[i].substr(0, 3);
        // The circles run from -80 to -80 + 1.7 * 88 = 69.6 degrees. The 1.7 degree spacing is far
        // wider than the 0.1 degree match distance, so an end cannot match a star of a
        // neighbouring figure.
        const double dec = -80 + 1.7 * static_cast<double>(i);
        const double ra = keys[i] == "SerCaput" ? 15.5 : keys[i] == "SerCauda" ? 18.0 : 1.0;
        stars.push_back({dec, ra, 3.0, "   Alp " + abbreviation});
        stars.push_back({dec, ra + 0.2, 3.5, "   Bet " + abbreviation});
        // The last field is the source line, here 1 to 89. Segments added by the tests use 100 and
        // up, so a line number in a message points to one segment.
        segments.push_back({{dec, dec}, {ra, ra + 0.2}, "", static_cast<int>(i) + 1});
    }
}
} // namespace

TEST(GalaxyConvert, ReadsTheCatalogueAndReportsBadLines)
{
    std::vector<catalogue_star> stars;
    std::string error;
    // Lines opening with # and the blank line are skipped, and the columns after the quoted name
    // may be one or two.
    const std::wstring good = L"# Only the first three columns\n\n"
                              L"#    Dec      RA   Mag         Name  BSN\n"
                              L"-16.7161  6.7525 -1.46 \"  9Alp CMa\" 2491  48915\n"
                              L" 38.7836 18.6156  0.03 \"  3Alp Lyr\" 7001\n"
                              L"-13.0708 22.9932  6.07 \"          \" 8741\n";
    ASSERT_TRUE(read_stars(good, 2, stars, error)) << error;
    ASSERT_EQ(stars.size(), 2u);
    EXPECT_DOUBLE_EQ(stars[0].dec, -16.7161);
    EXPECT_DOUBLE_EQ(stars[0].ra, 6.7525);
    EXPECT_DOUBLE_EQ(stars[0].mag, -1.46);
    // The padding inside the quotes is kept, since the name is not trimmed.
    EXPECT_EQ(stars[0].name, "  9Alp CMa");

    const struct
    {
        const wchar_t *text;
        const char *message;
    } bad[] = {
        {L"1 2 3 4\n", "BSC:1: no quoted star name"},
        {L"# x\n1 2 \"  Alp And\"\n", "BSC:2: expected declination, right ascension and magnitude"},
        {L"1 2 x3 \"  Alp And\"\n", "BSC:1: expected declination, right ascension and magnitude"},
        {L"95 2 3 \"  Alp And\"\n", "BSC:1: position or magnitude out of range"},
        {L"10 24 3 \"  Alp And\"\n", "BSC:1: position or magnitude out of range"},
        {L"10 2 3 \"  Alp And\"\n", "BSC: 1 stars, expected 2"},
    };
    // The vector still holds stars from the good read. The last row's count of 1 requires that
    // such leftovers are not counted.
    for (const auto &b : bad)
    {
        EXPECT_FALSE(read_stars(b.text, 2, stars, error)) << b.message;
        EXPECT_EQ(error, b.message);
    }
}

TEST(GalaxyConvert, ReadsOutlineSegments)
{
    std::vector<arc_segment> segments;
    std::string error;
    ASSERT_TRUE(read_arcs(L"# Constellation outlines\n"
                          L" 42.3187  2.0649  41.4019  1.6134 # And Gamma1-57,And Upsilo-50\n"
                          L"-37.1334 10.9450 -31.0658 10.4523\n",
                          segments, error))
        << error;
    ASSERT_EQ(segments.size(), 2u);
    // The text gives declination, right ascension, then the second pair, while the segment groups
    // by coordinate. The third number, 41.4019, therefore lands in dec[1] and the fourth in ra[1].
    EXPECT_DOUBLE_EQ(segments[0].dec[1], 41.4019);
    EXPECT_DOUBLE_EQ(segments[0].ra[1], 1.6134);
    EXPECT_EQ(segments[0].comment, " And Gamma1-57,And Upsilo-50");
    EXPECT_EQ(segments[1].line, 3);
    EXPECT_FALSE(read_arcs(L"1 2 3\n", segments, error));
    EXPECT_EQ(error, "constellations:1: expected two declination and right ascension pairs");
    // Four good numbers are not enough: any further word before the # makes the line an error.
    EXPECT_FALSE(read_arcs(L"\n1 2 3 4 color=Red # x\n", segments, error));
    EXPECT_EQ(error, "constellations:2: expected two declination and right ascension pairs");
    // The out-of-range value is in the second pair, which shows that both ends are checked.
    EXPECT_FALSE(read_arcs(L"1 2 -91 4\n", segments, error));
    EXPECT_EQ(error, "constellations:1: position out of range");
}

TEST(GalaxyConvert, FigureOrderIsByAbbreviationWithoutCase)
{
    const std::vector<std::string> &keys = figure_keys();
    // 88 constellations with Serpens counted twice. The generated figures use the same order, so a
    // change here moves every index in the next test.
    ASSERT_EQ(keys.size(), 89u);
    EXPECT_EQ(keys[0], "And");
    // Ignoring case puts "Cir" before "CMa" because i comes before m. A plain byte comparison
    // would put the capital M first.
    EXPECT_EQ(keys[18], "Cir");
    EXPECT_EQ(keys[19], "CMa");
    EXPECT_EQ(keys[21], "Cnc");
    EXPECT_EQ(keys[29], "CVn");
    EXPECT_EQ(keys[48], "LMi");
    EXPECT_EQ(keys[72], "Sct");
    EXPECT_EQ(keys[73], "SerCaput");
    EXPECT_EQ(keys[74], "SerCauda");
    EXPECT_EQ(keys[75], "Sex");
    EXPECT_EQ(keys[80], "TrA");
    EXPECT_EQ(keys[88], "Vul");
}

TEST(GalaxyConvert, SegmentsBecomeFigureLines)
{
    std::vector<catalogue_star> stars;
    std::vector<arc_segment> segments;
    every_figure(stars, segments);
    // And: a third star continues the line from its second star; a segment from the first star
    // starts a new line; a segment from a star to itself is dropped.
    stars.push_back({-80, 1.4, 4, "   Gam And"});
    // The index is 2 * 89 = 178, right after the paired stars.
    const int32_t gamma = static_cast<int32_t>(stars.size()) - 1;
    // This starts at star 1, where And's line {0, 1} ends, and so extends it to {0, 1, 178}. The
    // 88 segments of other figures in between do not break the line.
    segments.push_back({{-80, -80}, {1.2, 1.4}, "", 100});
    segments.push_back({{-80, -80}, {1.0, 1.4}, "", 101});
    segments.push_back({{-80, -80}, {1.4, 1.4}, "", 102});
    // Stars without a catalogue constellation, and stars of two: the comment decides.
    stars.push_back({60, 3.0, 4, "          "});
    stars.push_back({60, 3.2, 4, "          "});
    segments.push_back({{60, 60}, {3.0, 3.2}, " Cas Rho,Cas Sigma", 103});
    // The segment runs from And's star 0 to Ant's star 2, but its comment names Ant first. The
    // comment picks the figure and the segment keeps its own direction, giving {0, 2} in figure 1.
    segments.push_back({{-80, -80 + 1.7}, {1.0, 1.0}, " Ant Alpha,And Alpha", 104});
    // Serpens by the first star's right ascension.
    segments.push_back({{-80 + 1.7 * 74, -80 + 1.7 * 73}, {18.0, 15.5}, "", 105});

    std::vector<figure> figures;
    std::string error;
    ASSERT_TRUE(build_figures(stars, segments, "constellations", figures, error)) << error;
    ASSERT_EQ(figures.size(), 89u);
    const figure &andromeda = figures[0];
    ASSERT_EQ(andromeda.size(), 2u);
    EXPECT_EQ(andromeda[0], (std::vector<int32_t>{0, 1, gamma}));
    EXPECT_EQ(andromeda[1], (std::vector<int32_t>{0, gamma}));
    const figure &cassiopeia = figures[13];
    ASSERT_EQ(cassiopeia.size(), 2u);
    EXPECT_EQ(cassiopeia[1], (std::vector<int32_t>{gamma + 1, gamma + 2}));
    // Ant's first star to And's: two constellations, so the comment's first, Ant.
    ASSERT_EQ(figures[1].size(), 2u);
    EXPECT_EQ(figures[1][1], (std::vector<int32_t>{0, 2}));
    ASSERT_EQ(figures[74].size(), 2u);
    // The segment begins at 18.0 h, past the 17 h divide, and so goes to SerCauda although it ends
    // on a star of SerCaput. It does not start at star 149, where that figure's line ends, so it
    // opens a second line.
    EXPECT_EQ(figures[74][1], (std::vector<int32_t>{2 * 74, 2 * 73}));

    // The resources: the header and one white record per star; the figures' counts and indices.
    const std::vector<unsigned char> star_bytes = star_resource(stars);
    // A 16-byte header comes first, then 16 bytes per star. The first record thus starts at byte
    // 16, and byte 24 is its colour at offset 8.
    ASSERT_EQ(star_bytes.size(), 16 + 16 * stars.size());
    uint32_t head[4], colour;
    float ra;
    std::memcpy(head, star_bytes.data(), 16);
    std::memcpy(&ra, star_bytes.data() + 16, 4);
    std::memcpy(&colour, star_bytes.data() + 24, 4);
    EXPECT_EQ(head[0], 0xCC00AA0Fu);
    EXPECT_EQ(head[1], stars.size());
    EXPECT_EQ(head[2], 0u);
    EXPECT_EQ(head[3], 0u);
    // Right ascension is stored in hours as read, without conversion to an angle.
    EXPECT_FLOAT_EQ(ra, 1.0f);
    EXPECT_EQ(colour, 0x00FFFFFFu);
    const std::vector<unsigned char> figure_bytes = figure_resource(figures);
    int32_t words[6];
    std::memcpy(words, figure_bytes.data(), sizeof words);
    // The words are nested counts: 89 figures, 2 lines in the first figure, 3 stars in its first
    // line, then the star indices 0, 1 and 178.
    EXPECT_EQ(words[0], 89);
    EXPECT_EQ(words[1], 2);
    EXPECT_EQ(words[2], 3);
    EXPECT_EQ(words[3], 0);
    EXPECT_EQ(words[4], 1);
    EXPECT_EQ(words[5], gamma);
}

TEST(GalaxyConvert, FailsOnStrayEndsUnassignedSegmentsAndEmptyFigures)
{
    std::vector<catalogue_star> stars;
    std::vector<arc_segment> segments;
    every_figure(stars, segments);
    std::vector<figure> figures;
    std::string error;

    // Each case copies the valid set and adds a single defect, so the message can only come from
    // that defect.
    std::vector<arc_segment> stray = segments;
    // The first end is 0.2 degrees from star 0, twice the permitted distance. The second end
    // matches star 1 exactly.
    stray.push_back({{-80.2, -80}, {1.0, 1.2}, "", 200});
    EXPECT_FALSE(build_figures(stars, stray, "constellations", figures, error));
    EXPECT_EQ(error.rfind("constellations:200: no catalogue star within 0.1 degrees", 0), 0u) << error;

    std::vector<catalogue_star> unnamed = stars;
    unnamed.push_back({70, 5.0, 4, "          "});
    unnamed.push_back({70, 5.2, 4, "          "});
    std::vector<arc_segment> orphan = segments;
    // Both ends match stars, so the search succeeds and assignment fails: the star names are blank
    // and the comment has no constellation abbreviation.
    orphan.push_back({{70, 70}, {5.0, 5.2}, " Rho,Sigma", 201});
    EXPECT_FALSE(build_figures(unnamed, orphan, "constellations", figures, error));
    EXPECT_EQ(error, "constellations:201: the segment belongs to no constellation");

    // And's stars stay in the catalogue but its one segment is gone. Stars alone do not make a
    // figure, and with no segment to blame the message has no line number.
    std::vector<arc_segment> missing(segments.begin() + 1, segments.end());
    EXPECT_FALSE(build_figures(stars, missing, "constellations", figures, error));
    EXPECT_EQ(error, "constellations: the constellation And has no line");
}
