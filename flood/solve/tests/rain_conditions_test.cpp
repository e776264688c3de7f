// Precipitation areas and rainfalls on a real engine plane: the rain they put on the plane, their
// work as precipitation handlers of the catchment model, the rain grid file with its refusals, the
// frames by time, the extra period and the handler operations.
#include "plane_conditions_test_util.h"
#include "solve_test_util.h"

#include <pvx/pvx_app.h>
#include <pvx/pvx_bytes.h>
#include <pvx/rain_conditions.h>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace pvx_test;

namespace
{
// The cell area (m2) times mm/h over s, in m3.
double RainVolume(double mmPerHour, double seconds, size_t cells)
{
    // Dividing by 3,600,000 turns mm/h into m/s. With the 10 m cells, 288 mm/h over 160 s on 12
    // cells gives 0.00008 * 160 * 12 * 100 = 15.36 m3.
    return mmPerHour / 3600000.0 * seconds * cells * kBoxCellSize * kBoxCellSize;
}

// Collects what WriteKey feeds it, in call order, so a test can check both the length and the
// content of a condition's key.
class ByteKey : public CCacheUpdater
{
public:
    void Update(const void *data, size_t n) override
    {
        // Appends rather than assigns, because a key may arrive in several pieces.
        bytes.append(static_cast<const char *>(data), n);
    }
    std::string bytes;
};

// The project starts at 09:40, so 09:50 is 600 s, 10:00 1200 s and 10:10 1800 s.
constexpr int64_t kStart = 212500000000000;
// The project's times count milliseconds, while the Update calls below take seconds from kStart:
// k1000 is 20 * 60000 ms after it and is passed as 1200.
constexpr int64_t kMinute = 60000;
constexpr int64_t k0950 = kStart + 10 * kMinute;
constexpr int64_t k1000 = kStart + 20 * kMinute;
constexpr int64_t k1005 = kStart + 25 * kMinute;
constexpr int64_t k1010 = kStart + 30 * kMinute;

// A rain grid file of 2 rows and 3 columns over latitude 0..20 and longitude 0..30 (with the
// tests' projection, plane cells (0..2, 0..1) of 10 m), frames at 10:00 and 10:10.
struct RainFile
{
    // The defaults form a valid file, so a test changes only the field it is about. The counts in
    // the header are written as they stand here and are not taken from the frames, which lets a
    // file contradict itself.
    uint32_t magic = CPvxRainGridHeader::kMagic;
    // Order: lowest latitude, lowest longitude, highest latitude, highest longitude. Split into 2
    // rows and 3 columns, each grid cell is 10 by 10.
    double rect[4] = {0, 0, 20, 30};
    int32_t rows = 2, columns = 3;
    std::vector<int64_t> times{k1000, k1010};
    // Row after row from the lowest latitude, so index = row * 3 + column. The -4 at index 3
    // checks that negative rain reads as 0, and the 0 in the second frame that a dry cell is not
    // drawn.
    std::vector<std::vector<float>> frames{{1, 2, 3, -4, 5, 6}, {85, 0.5f, 0, 10, 20, 30}};
    // Bytes cut off the end.
    size_t cut = 0;

    std::string Bytes() const
    {
        // The header takes 56 bytes. Bytes 4..7 and 52..55 are not written below and stay zero,
        // which puts the doubles at offset 8 and the frame times at 56.
        std::string out(56, '\0');
        auto *p = reinterpret_cast<uint8_t *>(out.data());
        pvx_bytes::PutU32(p, magic);
        for (int k = 0; k < 4; ++k)
            pvx_bytes::PutF64(p + 8 + 8 * k, rect[k]);
        pvx_bytes::PutI32(p + 40, rows);
        pvx_bytes::PutI32(p + 44, columns);
        // Unlike rows and columns, the frame count follows the vector, so dropping a frame means
        // shortening both times and frames.
        pvx_bytes::PutI32(p + 48, int32_t(times.size()));
        for (int64_t time : times)
        {
            uint8_t b[8];
            pvx_bytes::PutI64(b, time);
            out.append(reinterpret_cast<char *>(b), 8);
        }
        for (const auto &frame : frames)
            for (float value : frame)
            {
                uint8_t b[4];
                pvx_bytes::PutF32(b, value);
                out.append(reinterpret_cast<char *>(b), 4);
            }
        // The default file has 56 + 2 * 8 + 2 * 6 * 4 = 120 bytes before the cut. The cut must not
        // exceed the size, as the unsigned subtraction would wrap.
        out.resize(out.size() - cut);
        return out;
    }
};

// Each test gets a new scratch folder, plane and log, so neither files nor engine state carry
// over. The order in a test is Prepare, Register, Activate, then Update with rising times.
class RainConditions : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { load_messages("ENG"); }

    void SetUp() override
    {
        PvxSetSysLog(nullptr);
        // The log goes to rain.log in the scratch folder, where Log() reads it back. If the log
        // cannot be opened, the fatal assertion keeps the test body from running.
        ASSERT_TRUE(PvxOwnSysLog().init_path(wide(scratch.path()).c_str(), 0, L"rain", L".log"));
        // Data names such as rain.bin are looked up in this folder, so it must be the one that
        // Path() writes to.
        box.settings.dataFolder = ORVA::pathname(wide(scratch.path() + "/").c_str());
        box.project.m_simTime.value = kStart;
    }
    void TearDown() override { PvxSetSysLog(nullptr); }

    std::string Path(const char *name) const { return scratch.path() + "/" + name; }
    std::string Log() const { return read_file(Path("rain.log")); }

    // Writes the file and returns a rainfall that is not yet prepared. Each call overwrites the
    // same rain.bin, so two rainfalls of one test share that name.
    std::unique_ptr<CPvxRainfall> Rainfall(const RainFile &file, bool delineation = false)
    {
        write_file(Path("rain.bin"), file.Bytes());
        auto rainfall = std::make_unique<CPvxRainfall>(&box.project);
        rainfall->m_data.value = L"rain.bin";
        rainfall->m_watershedDelineation.value = delineation;
        return rainfall;
    }

    // The file's invalid-format text as the file object words it.
    std::string InvalidFormatText() const
    {
        // The expected text comes from the same class and the same path, so the test holds no
        // wording of its own.
        ORVA::stdio_file_ex reference;
        reference.set_filename(ORVA::pathname(wide(Path("rain.bin")).c_str()));
        reference.set_invalid_format();
        return utf8(reference.get_error_message());
    }

    // Declared before the box, so the folder is destroyed after it.
    platform_test::scratch_folder scratch;
    PlaneBox box{kBoxCellSize, 0, 0, 6, 6, true};
};

TEST_F(RainConditions, PrecipitationAreaRainsOnItsCellsUntilDeactivated)
{
    // The factor must show in the volume: 360 * 0.8 = 288 mm/h gives 15.36 m3, whereas the
    // uncorrected 360 would give 19.2.
    box.context->precipCorrectionFactor = 0.8;
    CPvxPrecip precip(&box.project);
    precip.m_pts.points = line_of({{0, 0}, {30, 0}, {30, 40}, {0, 40}});
    precip.m_precip.value = Table({{0, 360}});
    precip.m_disappearTime.value = Ms(170);
    ASSERT_TRUE(precip.Prepare(*box.context));
    // Without watershed delineation the area does not join the handlers of the catchment model. It
    // asks for rain on the plane instead.
    EXPECT_TRUE(box.context->precipHandlers.empty());
    EXPECT_TRUE(precip.NeedsPlanePrecip());
    // The plane adds 16 s of rain at a time, at the intensity then in force, in the step after
    // each 16 s: ten times by 170 s.
    box.Run({&precip}, 0, 176);
    // 160 s and not 170, since only ten full portions of 16 s fall before the area disappears. The
    // outline of 30 by 40 covers 3 * 4 = 12 cells.
    const double expected = RainVolume(360 * 0.8, 160, 12);
    EXPECT_NEAR(box.Volume(), expected, expected * 1e-5);
    EXPECT_TRUE(precip.Cells().empty());
    // A second run past the end shows that the volume stays where it was.
    box.Run({&precip}, 176, 240);
    EXPECT_NEAR(box.Volume(), expected, expected * 1e-5);
}

TEST_F(RainConditions, PrecipitationAreaWithDelineationIsAHandler)
{
    CPvxPrecip precip(&box.project);
    precip.m_pts.points = line_of({{0, 0}, {30, 0}, {30, 40}, {0, 40}});
    precip.m_watershedDelineation.value = true;
    // The step to 5.005 is too small to count as a change, while the step to 0 must be reported.
    precip.m_precip.value = Table({{0, 5}, {10, 5.005f}, {11, 0}});
    EXPECT_FALSE(precip.NeedsPlanePrecip());
    CPvxSimulation &c = *box.context;
    ASSERT_TRUE(precip.Prepare(c));
    ASSERT_EQ(c.precipHandlers, std::vector<IPvxPrecipHandler *>{&precip});

    precip.Activate(c);
    EXPECT_TRUE(c.precipRegistryChanged);
    precip.Update(c, 0);
    EXPECT_TRUE(c.precipUpdated);
    // The area has one intensity, so the id passed makes no difference: 7 and 0 both give it.
    EXPECT_EQ(precip.ValueOf(7), 5.0f);
    // The flag is cleared by hand. Otherwise it would still be set from the first Update and hide
    // whether the second one reports anything.
    c.precipUpdated = false;
    precip.Update(c, 10);
    EXPECT_FALSE(c.precipUpdated);
    // The value handed out stays at 5.0 as well, so that value and flag agree.
    EXPECT_EQ(precip.ValueOf(0), 5.0f);
    precip.Update(c, 11);
    EXPECT_TRUE(c.precipUpdated);
    EXPECT_EQ(precip.ValueOf(0), 0.0f);
    // As a handler the area leaves the plane alone. Setting rain there too would count it twice.
    EXPECT_EQ(CountEngineCalls("SkPlane_SetPrecip"), 0u);

    // Deactivated while it rains, it tells the registry.
    precip.Activate(c);
    precip.Update(c, 0);
    // Both flags are cleared after the rain is back at 5, so only Deactivate can set them again.
    c.precipUpdated = c.precipRegistryChanged = false;
    precip.Deactivate(c);
    EXPECT_TRUE(c.precipUpdated);
    EXPECT_TRUE(c.precipRegistryChanged);
    EXPECT_EQ(precip.ValueOf(0), 0.0f);
    // An area has no frames, so the time asked for comes back unchanged.
    EXPECT_EQ(precip.ValueTime(12.5), 12.5);
    // The point is given as latitude, longitude: 20, 15 lies in the outline of 30 by 40, while
    // latitude 50 is above it. The whole area has the id 0, and -1 means outside.
    EXPECT_EQ(precip.AreaIdAt(ORVA::latlon(20, 15)), 0);
    EXPECT_EQ(precip.AreaIdAt(ORVA::latlon(50, 15)), -1);
}

TEST_F(RainConditions, RainfallTakesItsFramesByTime)
{
    const auto rainfall = Rainfall(RainFile());
    CPvxSimulation &c = *box.context;
    ASSERT_TRUE(rainfall->Prepare(c));
    // A frame holds for the interval that ends at its own time. The first one ends at 10:00 and
    // the interval is 10 minutes, so the rain starts at 09:50.
    EXPECT_EQ(rainfall->m_appearTime.value, k0950);
    EXPECT_EQ(rainfall->m_disappearTime.value, k1010);
    // Prepare builds the outline from the rectangle in the file's header, and the test sets no
    // points itself.
    EXPECT_EQ(rainfall->m_pts.points,
              (ORVA::latlon_line_t{ORVA::latlon(0, 0), ORVA::latlon(0, 30), ORVA::latlon(20, 30), ORVA::latlon(20, 0)}));
    ASSERT_TRUE(rainfall->Register(c));
    ASSERT_EQ(rainfall->Cells().size(), 6u);

    rainfall->Activate(c);
    // Before the first Update no frame is loaded, so the time comes back as given.
    EXPECT_EQ(rainfall->ValueTime(600), 600);
    ClearEngineCalls();
    rainfall->Update(c, 600);
    EXPECT_EQ(rainfall->ValueOf(0), 1.0f);
    // The file holds -4 here.
    EXPECT_EQ(rainfall->ValueOf(3), 0.0f);
    EXPECT_EQ(rainfall->ValueOf(5), 6.0f);
    // Id 6 is one past the last of the 2 * 3 grid cells and reads as 0.
    EXPECT_EQ(rainfall->ValueOf(6), 0.0f);
    // With a frame loaded, the answer is the end of that frame whatever time is passed: 1200 here,
    // and 1800 for an argument of 0 further down.
    EXPECT_EQ(rainfall->ValueTime(600), 1200);
    // Each plane cell takes its grid cell: row j, column i.
    auto calls = RecordedEngineCalls("SkPlane_SetPrecip");
    // Cells with 0 mm/h get a call too, so rain left from an earlier frame would be overwritten.
    ASSERT_EQ(calls.size(), 6u);
    for (const EngineCall &call : calls)
        EXPECT_EQ(call.args[2], rainfall->ValueOf(int(call.args[1]) * 3 + int(call.args[0])));
    EXPECT_TRUE(c.precipUpdated);

    ClearEngineCalls();
    // One second before its end the first frame still holds and nothing is sent. At exactly 1200
    // the second one takes over.
    rainfall->Update(c, 1199);
    EXPECT_EQ(CountEngineCalls("SkPlane_SetPrecip"), 0u);
    rainfall->Update(c, 1200);
    EXPECT_EQ(rainfall->ValueOf(0), 85.0f);
    EXPECT_EQ(rainfall->ValueTime(0), 1800);
    // No frame follows the last one, so its values stay at its end time.
    rainfall->Update(c, 1800);
    EXPECT_EQ(rainfall->ValueOf(0), 85.0f);

    // Drawn: every grid cell with rain at its centre in its class colour.
    rainfall->Draw(c);
    const auto &points = box.Drawn().points;
    // Five points for six grid cells, as index 2 of the second frame is 0.
    ASSERT_EQ(points.size(), 5u);
    EXPECT_EQ(points[0].position, ORVA::latlon(5, 5));
    EXPECT_EQ(points[0].colour, int32_t(0x800000FFu));
    EXPECT_EQ(points[1].position, ORVA::latlon(5, 15));
    EXPECT_EQ(points[1].colour, int32_t(0x80FFCC99u));
    // 79.9 and the 85 drawn above fall into different colour classes, as do 1 and 0.5.
    EXPECT_EQ(CPvxRainfall::PaletteColour(79.9f), int32_t(0x80FF00FFu));
    EXPECT_EQ(CPvxRainfall::PaletteColour(1), int32_t(0x80FF6633u));

    ClearEngineCalls();
    rainfall->Deactivate(c);
    // One call for each of the six cells, so no rain stays behind on the plane.
    EXPECT_EQ(CountEngineCalls("SkPlane_SetPrecip"), 6u);
    EXPECT_EQ(rainfall->ValueOf(0), 0.0f);
}

TEST_F(RainConditions, RainfallRefusesMalformedFiles)
{
    struct Case
    {
        const char *what;
        void (*change)(RainFile &);
    };
    // In the case of the huge counts, rows * columns in 32 bits would wrap to 1 and seem to fit
    // the file, so the size check needs wider arithmetic. In the case of the cut by 1, 119 of the
    // 120 bytes are left.
    const Case cases[] = {
        {"rows 0", [](RainFile &f) { f.rows = 0; }},
        {"negative columns", [](RainFile &f) { f.columns = -3; }},
        {"wrong magic", [](RainFile &f) { f.magic = 0x032F990D; }},
        {"empty rectangle", [](RainFile &f) { f.rect[2] = 0; }},
        {"frame block beyond the end", [](RainFile &f) { f.cut = 1; }},
        {"counts far beyond the file", [](RainFile &f) { f.rows = f.columns = 0x7fffffff; }},
        {"single frame", [](RainFile &f) {
             // Times and frames shrink together, so the length still matches the counts and only
             // the number of frames is at fault. One time gives no interval from which to take the
             // start of the rain.
             f.times.resize(1);
             f.frames.resize(1);
         }},
        {"header cut short", [](RainFile &f) { f.cut = f.Bytes().size() - 40; }},
        {"frame interval beyond 64 bits", [](RainFile &f) {
             // The times do ascend, but their difference is about 1.6e19 and the largest signed
             // 64-bit value about 9.2e18.
             f.times[0] = -8142295626284656768;
             f.times[1] = 8142647484436635202;
         }},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        RainFile file;
        c.change(file);
        const auto rainfall = Rainfall(file);
        // The log grows from case to case, so only the text added after this point belongs to the
        // current one.
        const size_t before = Log().size();
        EXPECT_FALSE(rainfall->Prepare(*box.context));
        const std::string added = Log().substr(before);
        // The two lines of the message are looked up separately, so it does not matter how the log
        // joins them. Without a line break npos + 1 is 0, and both parts are the whole text.
        const std::string text = InvalidFormatText();
        EXPECT_NE(added.find("Error: "), std::string::npos) << added;
        for (const std::string &part : {text.substr(0, text.find('\n')), text.substr(text.find('\n') + 1)})
            EXPECT_NE(added.find(part), std::string::npos) << added;
    }
    // A name that leaves the data folder is refused before anything opens.
    CPvxRainfall outside(&box.project);
    outside.m_data.value = L"../rain.bin";
    EXPECT_FALSE(outside.Prepare(*box.context));
}

TEST_F(RainConditions, RainfallGridIndexAndRectangle)
{
    const auto rainfall = Rainfall(RainFile());
    ASSERT_TRUE(rainfall->Prepare(*box.context));
    // Lower edges belong to the grid and upper ones do not: 0, 0 is in cell 0, while latitude 20
    // and longitude 30 are outside.
    EXPECT_EQ(rainfall->AreaIdAt(ORVA::latlon(0, 0)), 0);
    EXPECT_EQ(rainfall->AreaIdAt(ORVA::latlon(9.99, 29.99)), 2);
    // On the inner border the point goes to the higher row and column: 1 * 3 + 1 = 4.
    EXPECT_EQ(rainfall->AreaIdAt(ORVA::latlon(10, 10)), 4);
    EXPECT_EQ(rainfall->AreaIdAt(ORVA::latlon(20, 5)), -1);
    EXPECT_EQ(rainfall->AreaIdAt(ORVA::latlon(5, 30)), -1);
    // Truncating -0.01 / 10 would give row 0, so a point just below the grid has to be caught
    // separately.
    EXPECT_EQ(rainfall->AreaIdAt(ORVA::latlon(-0.01, 5)), -1);

    ByteKey key;
    rainfall->WriteKey(key);
    // Four doubles of 8 bytes. The key holds the rectangle alone, so the frames' values do not
    // enter it.
    ASSERT_EQ(key.bytes.size(), 32u);
    const double *values = reinterpret_cast<const double *>(key.bytes.data());
    EXPECT_EQ(std::vector<double>(values, values + 4), (std::vector<double>{0, 0, 20, 30}));

    CPvxPrecip precip(&box.project);
    precip.m_pts.points = line_of({{0, 0}, {30, 0}, {30, 40}});
    ByteKey precipKey;
    precip.WriteKey(precipKey);
    // The area's key is its outline: three points of two doubles, 3 * 16 = 48 bytes.
    EXPECT_EQ(precipKey.bytes.size(), 48u);
}

TEST_F(RainConditions, ShortFrameReadKeepsThePreviousValues)
{
    // Frames larger than the stream's buffer, so that the second is read from the file itself.
    RainFile file;
    // 100 * 300 = 30000 values make 120000 bytes a frame.
    file.rows = 100;
    file.columns = 300;
    file.frames = {std::vector<float>(30000, 2.0f), std::vector<float>(30000, 0.5f)};
    const auto rainfall = Rainfall(file);
    ASSERT_TRUE(rainfall->Prepare(*box.context));
    ASSERT_TRUE(rainfall->Register(*box.context));
    rainfall->Activate(*box.context);
    rainfall->Update(*box.context, 600);
    ASSERT_EQ(rainfall->ValueOf(1), 2.0f);
    // The file loses its second frame while the run holds it open.
    ASSERT_EQ(::truncate(Path("rain.bin").c_str(), off_t(file.Bytes().size() - 10)), 0);
    const size_t before = Log().size();
    rainfall->Update(*box.context, 1200);
    // The cut leaves 119990 of the second frame's 120000 bytes. The bytes of value 1 are still
    // there, yet it stays at 2.0 instead of 0.5: a frame is taken whole or not at all.
    EXPECT_EQ(rainfall->ValueOf(1), 2.0f);
    const std::string added = Log().substr(before);
    EXPECT_NE(added.find("Error: "), std::string::npos);
    EXPECT_NE(added.find("rain.bin"), std::string::npos);
}

TEST_F(RainConditions, ExtraPeriodStopsTheRain)
{
    const auto rainfall = Rainfall(RainFile());
    // Must come before Prepare, which then sets the disappear time to never instead of the last
    // frame's 10:10. The end at 10:05 is 1500 s.
    rainfall->SetExtraPeriod(0, k1005);
    ASSERT_TRUE(rainfall->Prepare(*box.context));
    EXPECT_EQ(rainfall->m_disappearTime.value, CPvxCondition::kNever);
    ASSERT_TRUE(rainfall->Register(*box.context));
    rainfall->Activate(*box.context);
    rainfall->Update(*box.context, 1200);
    ASSERT_EQ(rainfall->ValueOf(0), 85.0f);
    ClearEngineCalls();
    // The second frame would hold until 1800, but the period ends the rain in the middle of it.
    // The zeros must also reach the plane, or it would go on raining there.
    rainfall->Update(*box.context, 1500);
    for (int id = 0; id < 6; ++id)
        EXPECT_EQ(rainfall->ValueOf(id), 0.0f);
    const auto calls = RecordedEngineCalls("SkPlane_SetPrecip");
    ASSERT_EQ(calls.size(), 6u);
    for (const EngineCall &call : calls)
        EXPECT_EQ(call.args[2], 0.0);
    EXPECT_EQ(rainfall->ValueTime(1500), 1500);
    // Later times read no frame.
    ClearEngineCalls();
    rainfall->Update(*box.context, 1800);
    rainfall->Update(*box.context, 2400);
    // The call without a name covers every engine function, not only the one that sets rain.
    EXPECT_TRUE(RecordedEngineCalls().empty());
    EXPECT_EQ(rainfall->ValueOf(0), 0.0f);
}

TEST_F(RainConditions, RainfallWithDelineationTakesTheCellsWithinFromTheSet)
{
    // Cells 0, 0 and 2, 1 lie in the grid's 3 columns and 2 rows. Cell 3, 1 is one column too far
    // and 1, 4 is above.
    const CPvxCellSet set{{0, 0}, {2, 1}, {3, 1}, {1, 4}};
    const CPvxCellSet copy = set;

    const auto plain = Rainfall(RainFile());
    ASSERT_TRUE(plain->Prepare(*box.context));
    plain->CellsWithin(*box.context, set);
    // Without delineation the rainfall ignores the set. It takes its cells in Register instead.
    EXPECT_TRUE(plain->Cells().empty());

    const auto rainfall = Rainfall(RainFile(), true);
    ASSERT_TRUE(rainfall->Prepare(*box.context));
    // The list holds plain pointers, so the rainfall has to outlive its use there.
    EXPECT_EQ(box.context->precipHandlers.back(), rainfall.get());
    ASSERT_TRUE(rainfall->Register(*box.context));
    // With delineation Register leaves the cells empty, and they come from CellsWithin alone.
    EXPECT_TRUE(rainfall->Cells().empty());
    rainfall->CellsWithin(*box.context, set);
    EXPECT_EQ(rainfall->Cells(), (CPvxCellList{{0, 0}, {2, 1}}));
    EXPECT_EQ(set, copy);
    rainfall->Activate(*box.context);
    EXPECT_TRUE(box.context->precipRegistryChanged);
    ClearEngineCalls();
    // Only the two cells taken get rain: 0, 0 has index 0 and value 1, and 2, 1 has index 1 * 3 +
    // 2 = 5 and value 6.
    rainfall->Update(*box.context, 600);
    EXPECT_EQ(RecordedEngineCalls("SkPlane_SetPrecip"),
              (std::vector<EngineCall>{{"SkPlane_SetPrecip", {0, 0, 1}}, {"SkPlane_SetPrecip", {2, 1, 6}}}));

    CPvxPrecip precip(&box.project);
    precip.m_pts.points = line_of({{0, 0}, {30, 0}, {30, 20}, {0, 20}});
    // Unlike the rainfall, the area takes cells from the set without the delineation flag and
    // without Prepare.
    precip.CellsWithin(*box.context, set);
    EXPECT_EQ(precip.Cells(), (CPvxCellList{{0, 0}, {2, 1}}));
}
} // namespace
