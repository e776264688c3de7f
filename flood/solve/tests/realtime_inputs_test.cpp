// The real-time inputs of a project load: the water-level observation files read into the
// gauges, and the radar rain tiles (8-bit palette PNG files, forecast tiles in zip archives)
// turned into a rain grid file, a rainfall of the project and binary rain block files. The
// program runs in a zone nine hours east of Greenwich (TZ=JST-9), which the local times show.
#include "image_fixtures.h"
#include "project_test_util.h"
#include "forecast_test_util.h"

#include <pvx/diffusional_river.h>
#include <pvx/project.h>
#include <pvx/pvx_bytes.h>
#include <pvx/rain_conditions.h>
#include <pvx/realtime_inputs.h>

#include <orva/image_buffer.h>
#include <orva/zip_archive.h>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <cmath>
#include <numbers>
#include <regex>

using namespace pvx_test;

namespace
{
constexpr double kArcSecond = std::numbers::pi / (180.0 * 3600.0);

bool Contains(const std::vector<std::string> &lines, const std::string &text)
{
    for (const std::string &line : lines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// A 480 x 480 palette tile whose pixels are code 0 but for the given ones (frame row, frame
// column, code) of the test area's first cells; its palette colours differ from the codes.
struct Pixel
{
    int row, column, code;
};
std::string Tile(const std::vector<Pixel> &pixels, uint32_t width = 480)
{
    // The area's first cell is stored row 60 (the 420th row from the north), column 80.
    std::vector<std::string> rows(480, std::string(width, '\0'));
    for (const Pixel &p : pixels)
        rows[size_t(419 - p.row)][size_t(80 + p.column)] = char(p.code);
    std::vector<png_color> palette(256);
    for (int k = 0; k < 256; ++k)
        palette[size_t(k)] = {png_byte(255 - k), png_byte(k * 7), 100};
    return image_fixtures::png(width, 480, 8, PNG_COLOR_TYPE_PALETTE, rows, false, palette);
}

class RealtimeInputs : public ForecastTest
{
protected:
    void SetUp() override
    {
        ForecastTest::SetUp();
        nerim = scratch.path() + "/nerim/";
        ASSERT_EQ(mkdir(nerim.c_str(), 0755), 0);
        settings.nerimFolder = ORVA::pathname(wide(nerim).c_str());
        settings.referenceTime = ORVA::systime(kReference);
        settings.nHours = 1;
        settings.forecastHours = 1;
        // 36°30' to 36°40' N, 139° to 139°15' E: 20 x 20 cells inside tile "0403".
        settings.area = {131400, 500400, 132000, 501300};
    }

    // A tile file of the observation folder for the UTC time (hh, mm of 1 July 2026).
    void WriteObserved(const char *stamp, const std::string &bytes, const char *code = "0403") const
    {
        write_file(nerim + "121192-00" + code + "-0000-20260701" + stamp + "00.png", bytes);
    }

    std::string nerim;
    CPvxCalcSettings settings;
};

// --- Observations -------------------------------------------------------------------------------

TEST_F(RealtimeInputs, PatternFieldsAndLiterals)
{
    const ORVA::dt fields = ORVA::systime(kReference + 5000).universal_time();
    struct Case
    {
        const wchar_t *pattern;
        const char *expected;
    } cases[] = {
        {L"117001-%C-0000-%y%m%d%H%M00.xml", "117001-S1-0000-20260701091000.xml"},
        {L"%S|%b|%e|%%|%q|%", "05|0101|0000|%|q|"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(utf8(PvxExpandRealtimePattern(c.pattern, fields, L"S1", L"0101", L"0000")), c.expected);
}

TEST_F(RealtimeInputs, ObservationFilesFillTheMappedGauges)
{
    // Offsets 0 and 600 s have files; 08:30 has no product and 08:40 no station code.
    const std::string point = R"(<point errorCode="0" pointCode=" P1 "><observation><waterLevel errorCode="0">)";
    write_file(nerim + "117001-S1-0000-20260701081000.xml",
               "<product><prodIdInfo><stationCode>S1</stationCode></prodIdInfo>" + point +
                   "1.25</waterLevel></observation></point>"
                   R"(<point errorCode="0" pointCode="P2"><observation><waterLevel errorCode="3">7</waterLevel>)"
                   R"(</observation></point>)"
                   R"(<point errorCode="0"><observation><waterLevel errorCode="0">8</waterLevel></observation>)"
                   R"(</point></product>)");
    write_file(nerim + "117001-S1-0000-20260701082000.xml",
               "<product><prodIdInfo><stationCode>x</stationCode></prodIdInfo>"
               R"(<point errorCode="1" pointCode="P1"><observation><waterLevel errorCode="0">9</waterLevel>)"
               "</observation></point>" +
                   point + "2.5</waterLevel></observation></point></product>");
    write_file(nerim + "117001-S1-0000-20260701083000.xml", "<other/>");
    write_file(nerim + "117001-S1-0000-20260701084000.xml", "<product><point/></product>");

    CPvxProject project(&settings);
    ASSERT_TRUE(project.Load(parse(R"(<pluvix simTime="5"><conditions><diffusionalRivers>
      <diffusionalRiver riverId="1"><waterGauges>
        <waterGauge name="first" stationCode="S1" pointCode="P1" observedValue="1 5 7"/>
        <waterGauge name="other" stationCode="S1" pointCode="P2"/>
        <waterGauge name="last" stationCode="S1" pointCode="P1" observedValue="1 1 1"/>
        <waterGauge name="unsafe" stationCode="../S1" pointCode="P1"/>
      </waterGauges></diffusionalRiver></diffusionalRivers></conditions></pluvix>)")));
    auto &river = *static_cast<CPvxDiffusionalRiver *>(
        project.Folder().FindManager<CPvxDiffusionalRiverMgr>()->Children()[0]);
    const auto gauge = [&](size_t k) -> CPvxPairTable & {
        return static_cast<CPvxWaterGauge *>(river.m_waterGauges[k])->m_observedValue.value;
    };
    // The last gauge of a key is the mapped one; the first keeps the project's observations.
    const auto pairs = [](const CPvxPairTable &table) {
        std::vector<std::pair<float, float>> out;
        for (const auto &p : table)
            out.emplace_back(p.x, p.y);
        return out;
    };
    EXPECT_EQ(pairs(gauge(2)), (std::vector<std::pair<float, float>>{{0, 1.25f}, {600, 2.5f}}));
    EXPECT_EQ(pairs(gauge(0)), (std::vector<std::pair<float, float>>{{5, 7}}));
    EXPECT_TRUE(gauge(1).empty());
    EXPECT_TRUE(gauge(3).empty());
    EXPECT_TRUE(project.m_referenceTime.set);
    EXPECT_EQ(project.m_referenceTime.value, kReference);
    EXPECT_EQ(project.m_simTime.value, kReference - 60 * kMinute);

    const std::vector<std::string> log = Log();
    const auto path = [&](const char *stamp, const char *code = "S1") {
        return utf8((settings.nerimFolder.string() + wide(std::string("117001-") + code + "-0000-20260701" + stamp +
                                                          "00.xml").c_str()).GetString());
    };
    EXPECT_TRUE(Contains(log, "stationCode:S1 pointCode:P1 seconds:600 waterLevel:2.500000"));
    EXPECT_TRUE(Contains(log, "load " + path("0810") + "."));
    EXPECT_TRUE(Contains(log, message(pvxsolve_msg::invalidTelemeterFileFormat, wide(path("0830")).c_str())));
    EXPECT_TRUE(Contains(log, message(pvxsolve_msg::cannotGetStationCode, wide(path("0840")).c_str())));
    // The missing files up to and including the reference time are each reported.
    for (const char *stamp : {"0850", "0900", "0910"})
        EXPECT_TRUE(Contains(log, message(pvxsolve_msg::openTelemeterFileFailed, wide(path(stamp)).c_str()))) << stamp;
    EXPECT_FALSE(Contains(log, "09200"));
    // The code that could step out of the folder names no file.
    EXPECT_TRUE(Contains(log, message(pvxsolve_msg::openTelemeterFileFailed, wide(path("0810", "../S1")).c_str())));
}

// --- Radar rain -------------------------------------------------------------------------------------

TEST_F(RealtimeInputs, PixelAndBlockCodes)
{
    const std::pair<int, int32_t> cells[] = {{0, 0}, {255, 0}, {1, 1}, {2, 2}, {5, 8}, {6, 10}, {23, 95}, {24, 100},
                                             {254, 2400}};
    for (const auto &[code, value] : cells)
        EXPECT_EQ(pvx_radar::CellValue(uint8_t(code)), value) << code;
    const std::pair<float, int> blocks[] = {{-0.5f, 251}, {0, 0},       {0.7f, 7},    {1.5f, 15},  {2, 20},
                                            {4.9f, 31},   {5, 32},      {9.5f, 41},   {10, 42},    {179.5f, 211},
                                            {180, 212},   {200, 222},   {255.9f, 249}, {256, 250}, {1000, 250}};
    for (const auto &[value, code] : blocks)
        EXPECT_EQ(int(pvx_radar::BlockCode(value)), code) << value;
}

TEST_F(RealtimeInputs, FramesAndTheTilesTheyAskFor)
{
    settings.nHours = 3;
    {
        // (501300 - 431956) / 45 is 1540.98: the end column is 1540.
        CPvxRadarRainReader reader(settings);
        EXPECT_EQ(reader.firstRow, 1980);
        EXPECT_EQ(reader.endColumn, 1540);
        EXPECT_EQ(reader.Rows(), 20);
        EXPECT_EQ(reader.Columns(), 20);
        EXPECT_NEAR(reader.minLatitude / kArcSecond, 131400, 1e-6);
        EXPECT_NEAR(reader.maxLongitude / kArcSecond, 501300, 1e-6);
    }
    // Through the whole preparation: 19 observed and 6 forecast frames, one tile each, none there.
    CPvxProject project(&settings);
    ASSERT_TRUE(project.Load(parse(R"(<pluvix><conditions><rainfalls><rainfall name="kept"/></rainfalls>
      </conditions></pluvix>)")));
    CPvxRadarRainReader reader(settings);
    const int64_t first = kReference - 3 * 60 * kMinute;
    for (int k = 0; k <= 18; ++k)
        EXPECT_FALSE(reader.LoadFrame(first + k * 10 * kMinute, 0));
    for (int offset = 10; offset <= 60; offset += 10)
        EXPECT_FALSE(reader.LoadFrame(kReference, offset));
    ASSERT_EQ(reader.requested.size(), 25u);
    EXPECT_EQ(utf8(reader.requested[0]), utf8(settings.nerimFolder) + "121192-000403-0000-20260701061000.png");
    EXPECT_EQ(utf8(reader.requested[18]), utf8(settings.nerimFolder) + "121192-000403-0000-20260701091000.png");
    EXPECT_EQ(utf8(reader.requested[24]), utf8(settings.nerimFolder) +
                                              "521192-000403-0000-20260701091000.zip(121192-000403-0060-"
                                              "20260701091000.png)");
    EXPECT_TRUE(reader.frames.empty());

    // No frame at all: a warning, and the project keeps its rainfalls.
    EXPECT_TRUE(PrepareRadarPrecip(settings, project, ORVA::pathname(wide(scratch.path() + "/work/").c_str())));
    EXPECT_TRUE(Contains(Log(), "Warning: " + message(pvxsolve_msg::precipDataDoesNotExist)));
    const CPvxConditions &rainfalls = project.Folder().FindManager<CPvxRainfallMgr>()->Children();
    ASSERT_EQ(rainfalls.size(), 1u);
    EXPECT_EQ(utf8(rainfalls[0]->m_name.value), "kept");

    // An area across the 40° line reads two tiles per frame, the northern one first.
    settings.area = {143400, 500400, 144600, 501300};
    CPvxRadarRainReader across(settings);
    across.LoadFrame(kReference, 0);
    ASSERT_EQ(across.requested.size(), 2u);
    EXPECT_NE(utf8(across.requested[0]).find("121192-000402-"), std::string::npos);
    EXPECT_NE(utf8(across.requested[1]).find("121192-000403-"), std::string::npos);
}

TEST_F(RealtimeInputs, TilePixelsBecomeTheFrameValues)
{
    WriteObserved("0910", Tile({{0, 0, 24}, {0, 1, 23}, {0, 2, 1}, {0, 3, 255}, {1, 0, 2}, {19, 19, 6}}));
    CPvxRadarRainReader reader(settings);
    ASSERT_TRUE(reader.LoadFrame(kReference, 0));
    ASSERT_EQ(reader.frames.size(), 1u);
    const std::vector<float> &v = reader.frames[0].values;
    ASSERT_EQ(v.size(), 400u);
    EXPECT_FLOAT_EQ(v[0], 10.0f);
    EXPECT_FLOAT_EQ(v[1], 9.5f);
    EXPECT_FLOAT_EQ(v[2], 0.1f);
    EXPECT_EQ(v[3], 0.0f);
    // Row 1 lies north of row 0: the stored rows fill the grid from the south.
    EXPECT_FLOAT_EQ(v[20], 0.2f);
    EXPECT_FLOAT_EQ(v[399], 1.0f);
    EXPECT_EQ(v[4] + v[21] + v[398], 0.0f);
    EXPECT_TRUE(Contains(Log(), "load " + utf8(reader.requested[0]) + "."));

    // Without the palette flag the same file is a 24-bit picture of the palette's colours.
    ORVA::image_buffer picture;
    ASSERT_TRUE(picture.load(ORVA::pathname(reader.requested[0]), 0));
    EXPECT_EQ(+picture.bi()->biBitCount, 24);
    const unsigned char *p = picture.pixels() + 60 * size_t(picture.scanline_bytes()) + 3 * 80;
    EXPECT_EQ(std::vector<int>(p, p + 3), (std::vector<int>{100, (24 * 7) & 255, 255 - 24}));
}

TEST_F(RealtimeInputs, TilesOfAnotherKindAreRefused)
{
    // A colour picture, a narrow tile, no picture at all.
    const std::string colour =
        image_fixtures::png(480, 480, 8, PNG_COLOR_TYPE_RGB, std::vector<std::string>(480, std::string(1440, '\1')));
    const std::string cases[] = {colour, Tile({}, 240), "not a picture"};
    for (const std::string &bytes : cases)
    {
        WriteObserved("0910", bytes);
        CPvxRadarRainReader reader(settings);
        EXPECT_FALSE(reader.LoadFrame(kReference, 0));
        EXPECT_TRUE(reader.frames.empty());
        EXPECT_TRUE(Contains(Log(), message(pvxsolve_msg::readFileFailed, reader.requested[0].GetString())));
    }

    // An archive entry above 4 MiB is refused before it is extracted.
    const std::string archive = nerim + "521192-000403-0000-20260701091000.zip";
    {
        ORVA::CZip zip;
        ASSERT_TRUE(zip.create(ORVA::pathname(wide(archive).c_str())));
        const std::string big((4u << 20) + 1, '\0');
        ASSERT_TRUE(zip.add("121192-000403-0010-20260701091000.png", big.data(), big.size()));
        ASSERT_TRUE(zip.close());
    }
    CPvxRadarRainReader reader(settings);
    EXPECT_FALSE(reader.LoadFrame(kReference, 10));
    EXPECT_TRUE(Contains(Log(), message(pvxsolve_msg::readZipFileFailed, wide(archive).c_str(),
                                        L"121192-000403-0010-20260701091000.png")));
}

// A palette PNG of side x side pixels of code 0, its rows all one buffer, so that writing it costs
// one row of memory: a few kilobytes of file that decode into side² bytes.
std::string HugeBlankPalettePng(uint32_t side)
{
    std::vector<png_byte> row(side, 0);
    return image_fixtures::png_of_rows(side, side, 8, PNG_COLOR_TYPE_PALETTE,
                                       std::vector<png_bytep>(side, row.data()), false,
                                       std::vector<png_color>(256, png_color{1, 2, 3}));
}

long PeakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST_F(RealtimeInputs, ATileThatClaimsAHugePictureIsRefusedBeforeItIsDecoded)
{
    // 8000 x 8000 pixels would take 64 MB to decode; the file holds a few dozen kilobytes and
    // the archive entry stays far below the entry limit.
    const std::string huge = HugeBlankPalettePng(8000);
    ASSERT_FALSE(huge.empty());
    ASSERT_LT(huge.size(), pvx_radar::kMaxTileEntrySize);
    WriteObserved("0910", huge);
    {
        ORVA::CZip zip;
        ASSERT_TRUE(zip.create(ORVA::pathname(wide(nerim + "521192-000403-0000-20260701091000.zip").c_str())));
        ASSERT_TRUE(zip.add("121192-000403-0010-20260701091000.png", huge.data(), huge.size()));
        ASSERT_TRUE(zip.close());
    }
    // A frame's national grid is the same for every frame: a frame without tiles sets the peak.
    CPvxRadarRainReader(settings).LoadFrame(kReference + 600000, 0);
    [[maybe_unused]] const long before = PeakResidentKilobytes();
    for (const int32_t offset : {0, 10})
    {
        CPvxRadarRainReader reader(settings);
        EXPECT_FALSE(reader.LoadFrame(kReference, offset)) << offset;
        EXPECT_TRUE(reader.frames.empty());
    }
#ifndef __SANITIZE_ADDRESS__
    // AddressSanitizer keeps freed blocks in quarantine, so each frame's grid is new memory there.
    EXPECT_LT(PeakResidentKilobytes() - before, 16 * 1024);
#endif
    EXPECT_TRUE(Contains(Log(), message(pvxsolve_msg::readFileFailed,
                                        wide(nerim + "121192-000403-0000-20260701091000.png").c_str())));
}

TEST_F(RealtimeInputs, PreparationWritesTheGridFileRainfallAndBlocks)
{
    // Observed tiles at the first time and the reference time, forecast tiles 10 and 20 minutes on
    // (the second without rain); the other frames have no tile.
    WriteObserved("0810", Tile({{5, 5, 24}}));
    WriteObserved("0910", Tile({{0, 0, 7}, {0, 1, 214}, {1, 0, 1}}));
    {
        ORVA::CZip zip;
        ASSERT_TRUE(zip.create(ORVA::pathname(wide(nerim + "521192-000403-0000-20260701091000.zip").c_str())));
        const std::string rain = Tile({{19, 19, 7}});
        const std::string dry = Tile({});
        ASSERT_TRUE(zip.add("121192-000403-0010-20260701091000.png", rain.data(), rain.size()));
        ASSERT_TRUE(zip.add("121192-000403-0020-20260701091000.png", dry.data(), dry.size()));
        ASSERT_TRUE(zip.close());
    }
    const std::string radar = scratch.path() + "/radar/";
    settings.radarFolder = ORVA::pathname(wide(radar).c_str());
    settings.watershedDelineation = true;
    CPvxProject project(&settings);
    ASSERT_TRUE(project.Load(parse(R"(<pluvix><conditions><rainfalls><rainfall name="a"/><rainfall name="b"/>
      </rainfalls></conditions></pluvix>)")));
    const std::string work = scratch.path() + "/work/deeper/";
    ASSERT_TRUE(PrepareRadarPrecip(settings, project, ORVA::pathname(wide(work).c_str())));

    const std::vector<std::string> log = Log();
    EXPECT_TRUE(Contains(log, "> reference Time: 2026/07/01 18:10:00"));
    EXPECT_TRUE(Contains(log, "> range: 36/30/0 139/0/0 - 36/40/0 139/15/0"));
    EXPECT_TRUE(Contains(log, message(pvxsolve_msg::readFileFailed,
                                      wide(nerim + "121192-000403-0000-20260701082000.png").c_str())));

    // The rainfall manager holds exactly the new rainfall.
    const CPvxConditions &rainfalls = project.Folder().FindManager<CPvxRainfallMgr>()->Children();
    ASSERT_EQ(rainfalls.size(), 1u);
    const auto &rainfall = *static_cast<CPvxRainfall *>(rainfalls[0]);
    EXPECT_EQ(utf8(rainfall.m_name.value), "Radar rainfall");
    EXPECT_TRUE(rainfall.m_watershedDelineation.value);
    const std::string name = utf8(rainfall.m_data.value);
    EXPECT_TRUE(std::regex_match(name, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << name;
    ASSERT_EQ(rainfall.m_pts.points.size(), 4u);
    const double corners[4][2] = {{131400, 500400}, {131400, 501300}, {132000, 501300}, {132000, 500400}};
    for (size_t k = 0; k < 4; ++k)
    {
        EXPECT_NEAR(rainfall.m_pts.points[k].latitude / kArcSecond, corners[k][0], 1e-6);
        EXPECT_NEAR(rainfall.m_pts.points[k].longitude / kArcSecond, corners[k][1], 1e-6);
    }

    // The grid file: the header, four frames (08:10, 09:10, and 09:20 and 09:30 from the
    // forecast, the dry one too: a tile was read) and their values.
    const std::string bytes = read_file(work + name);
    ASSERT_EQ(bytes.size(), 56u + 4 * 8 + 4 * 400 * 4);
    const auto *b = reinterpret_cast<const uint8_t *>(bytes.data());
    EXPECT_EQ(pvx_bytes::GetU32(b), CPvxRainGridHeader::kMagic);
    EXPECT_EQ(pvx_bytes::GetU32(b + 4), 0u);
    EXPECT_NEAR(pvx_bytes::GetF64(b + 8) / kArcSecond, 131400, 1e-6);
    EXPECT_NEAR(pvx_bytes::GetF64(b + 32) / kArcSecond, 501300, 1e-6);
    EXPECT_EQ(pvx_bytes::GetI32(b + 40), 20);
    EXPECT_EQ(pvx_bytes::GetI32(b + 44), 20);
    EXPECT_EQ(pvx_bytes::GetI32(b + 48), 4);
    EXPECT_EQ(pvx_bytes::GetU32(b + 52), 0u);
    EXPECT_EQ(pvx_bytes::GetI64(b + 56), kReference - 60 * kMinute);
    EXPECT_EQ(pvx_bytes::GetI64(b + 64), kReference);
    EXPECT_EQ(pvx_bytes::GetI64(b + 72), kReference + 10 * kMinute);
    EXPECT_EQ(pvx_bytes::GetI64(b + 80), kReference + 20 * kMinute);
    EXPECT_FLOAT_EQ(pvx_bytes::GetF32(b + 88 + 4 * (5 * 20 + 5)), 10.0f);
    EXPECT_FLOAT_EQ(pvx_bytes::GetF32(b + 88 + 1600 + 4), 200.0f);

    // The ready frame at the reference time: one run of one block, 169 bytes.
    const std::string observed = read_file(radar + "jma/ObsrvtnTime/20260701/1810.bin");
    ASSERT_EQ(observed.size(), 169u);
    const auto *o = reinterpret_cast<const uint8_t *>(observed.data());
    EXPECT_EQ(std::vector<int>(o, o + 8), (std::vector<int>{0xFD, 0x63, 0x91, 0x01, 0, 0, 0x01, 0x04}));
    EXPECT_EQ(std::string(observed.data() + 8, 17), std::string("2026.07.01.18.10\0", 17));
    EXPECT_EQ(std::vector<int>(o + 34, o + 40), (std::vector<int>{0, 1, 0, 0, 0, 169}));
    // Run head: band 131400" / 2400, 139° - 100, (1800 / 300) x 16 + 0, one block.
    EXPECT_EQ(std::vector<int>(o + 64, o + 68), (std::vector<int>{54, 39, 96, 1}));
    // The block's rows run from the north: the frame's rows 0 and 1 are its last two.
    EXPECT_EQ(o[68 + 90], 15);
    EXPECT_EQ(o[68 + 91], 222);
    EXPECT_EQ(o[68 + 80], 1);
    EXPECT_EQ(o[68 + 81] + o[68 + 92] + o[68], 0);
    EXPECT_EQ(o[168], 254);
    EXPECT_TRUE(Contains(log, message(pvxsolve_msg::savingRadarPrecipData, settings.radarFolder.c_str())));

    // The forecast 10 minutes on rains in the north-east block; the dry one writes no file.
    const std::string forecast = read_file(radar + "kasen/Analysis/20260701/1810/ma010.bin");
    ASSERT_EQ(forecast.size(), 169u);
    const auto *f = reinterpret_cast<const uint8_t *>(forecast.data());
    EXPECT_EQ(std::vector<int>(f, f + 8), (std::vector<int>{0xFD, 0x63, 0xDD, 0x01, 0x00, 0x10, 0x01, 0x04}));
    EXPECT_EQ(std::vector<int>(f + 64, f + 68), (std::vector<int>{54, 39, 7 * 16 + 1, 1}));
    EXPECT_EQ(f[68 + 9], 15);
    struct stat info;
    EXPECT_NE(stat((radar + "kasen/Analysis/20260701/1810/ma020.bin").c_str(), &info), 0);
}
} // namespace
