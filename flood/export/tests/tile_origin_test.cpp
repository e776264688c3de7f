// The tile origins of a real log set, end to end: the calculation's engine and frame writer put
// wet plane units away from the plane's origin (one at a positive and one at a negative block),
// and both the conversion's tile lookup and the text export must find each cell's own depth.
// The tile header holds the unit's first own cell, a multiple of 30; the lookup keys on it as it
// stands and the text export prints one less, the column and row of the unit's array origin.
#include "engine_build_test_util.h"
#include "scratch_folder.h"

#include <pvx/conv_context.h>
#include <pvx/log_grid.h>
#include <pvx/pvxexport_messages.h>

#include <orva/systime.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// A namespace of the file's own, so that its helpers and using-declarations meet no other file's.
namespace tile_origin_tests
{
namespace
{
using namespace pvx_test;

struct KnownCell
{
    int32_t column, row;
    float depth;
};

// Three cells of two units: (30..59, 60..89) and (-30..-1, 0..29), corners and an inner cell.
constexpr KnownCell kCells[] = {{31, 62, 0.25f}, {58, 87, 0.75f}, {30, 60, 0.125f}, {-29, 3, 0.5f}};

// The text export's tiles: the printed column and row of each tile, and its 30 rows of depths.
std::map<std::pair<long, long>, std::vector<std::vector<double>>> TextTiles(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    std::map<std::pair<long, long>, std::vector<std::vector<double>>> tiles;
    // Header line, then one record line and its tiles of 91 lines each.
    if (lines.size() < 2)
        return tiles;
    const size_t count = std::stoul(lines[1].substr(lines[1].find(',') + 1));
    for (size_t t = 0; t < count && 2 + 91 * t + 30 < lines.size(); ++t)
    {
        const std::string &head = lines[2 + 91 * t];
        std::vector<std::vector<double>> depths;
        for (size_t r = 0; r < 30; ++r)
        {
            std::vector<double> row;
            std::istringstream values(lines[3 + 91 * t + r]);
            for (std::string v; std::getline(values, v, ',');)
                row.push_back(std::stod(v));
            depths.push_back(row);
        }
        tiles[{std::stol(head), std::stol(head.substr(head.find(',') + 1))}] = depths;
    }
    return tiles;
}

TEST(TileOrigins, LookupAndTextExportFindTheCellsOfARealRunAwayFromTheOrigin)
{
    platform_test::scratch_folder scratch;
    ASSERT_FALSE(scratch.path().empty());
    const std::string base = scratch.path() + "/run";
    const ORVA::pathname logBase(wide(base).c_str());
    CQrvsLogWriter writer;
    {
        uint8_t description[kQrvsRunDescriptionSize] = {};
        QrvsRunDescription().Encode(description);
        int error = 0;
        ASSERT_TRUE(writer.Create(logBase, description, false, error));
    }
    {
        CPvxCalcSettings settings;
        auto context = MakeBareContext(settings, &writer);
        context->planeLayers[pvx_layer::terrain].push_back(
            MakeGrid(-40, -20, 100, 120, [](int32_t, int32_t) { return 10.0; }));
        ASSERT_TRUE(context->CreateEngine());
        SkPlane_SetGroundLevel(context->plane, 40, 70, 10);
        SkPlane_SetGroundLevel(context->plane, -20, 10, 10);
        ASSERT_TRUE(context->Assemble());
        for (const KnownCell &c : kCells)
            SkPlane_SetDepth(context->plane, c.column, c.row, c.depth);
        ASSERT_TRUE(PvxWriteSectionHeader(writer, 0, 0));
        ASSERT_TRUE(context->WriteResults(60000, 0));
    }
    ASSERT_TRUE(writer.Close());

    // The lookup of the conversion finds every known cell, and its neighbours across the tile
    // edges stay dry.
    {
        CQrvsLogReader reader;
        int error = 0;
        ASSERT_TRUE(reader.Open(logBase, true, error));
        CTileSet tiles(0.005f);
        QrvsRecordHeader header;
        ASSERT_EQ(tiles.Load(reader, 0, header), 0);
        ASSERT_EQ(tiles.TileCount(), 2u);
        for (const KnownCell &c : kCells)
        {
            GroundCell cell;
            cell.column = c.column;
            cell.row = c.row;
            const TileSample sample = tiles.Lookup(cell);
            EXPECT_TRUE(sample.wet) << c.column << "," << c.row;
            EXPECT_EQ(sample.depth, c.depth) << c.column << "," << c.row;
        }
        for (const auto &[column, row] : std::vector<std::pair<int32_t, int32_t>>{{29, 60}, {30, 59}, {-31, 3}, {0, 3}})
        {
            GroundCell cell;
            cell.column = column;
            cell.row = row;
            EXPECT_FALSE(tiles.Lookup(cell).wet) << column << "," << row;
        }
    }

    // The text export prints each tile one column and row before its first own cell; counted
    // from there plus one, every known depth stands in its own cell and nowhere else.
    static_cast<void>(PvxexportMessages());
    load_language("ENG");
    const ORVA::milliseconds bias = ORVA::systime::g_timezone;
    ORVA::systime::g_timezone = 0;
    const std::string output = scratch.path() + "/out.txt";
    const std::wstring input = wide(base), out = wide(output);
    const wchar_t *argv[] = {L"txt", L"-o", out.c_str(), input.c_str(), nullptr};
    CConvContext conversion;
    const int32_t code = conversion.ExportText(4, argv);
    conversion.Close();
    ORVA::systime::g_timezone = bias;
    ASSERT_EQ(code, 0);

    const auto text = TextTiles(read_file(output));
    ASSERT_EQ(text.size(), 2u);
    ASSERT_EQ(text.count({29, 59}), 1u);
    ASSERT_EQ(text.count({-31, -1}), 1u);
    int wet = 0;
    for (const auto &[origin, depths] : text)
        for (size_t r = 0; r < 30; ++r)
        {
            ASSERT_EQ(depths[r].size(), 30u);
            for (size_t c = 0; c < 30; ++c)
            {
                const int32_t column = int32_t(origin.first + 1 + long(c)), row = int32_t(origin.second + 1 + long(r));
                float expected = 0;
                for (const KnownCell &k : kCells)
                    if (k.column == column && k.row == row)
                        expected = k.depth;
                EXPECT_NEAR(depths[r][c], expected, 0.0005) << column << "," << row;
                wet += depths[r][c] > 0;
            }
        }
    EXPECT_EQ(wet, int(std::size(kCells)));
}
} // namespace
} // namespace tile_origin_tests
