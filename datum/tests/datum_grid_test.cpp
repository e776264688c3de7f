// The grid lookup against the synthetic grid's stored floats and its bilinear model, the refusal of
// damaged grid files, and the position conversions that use the grid.
#include "grid_fixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cmath>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace
{
using namespace datum_test;
using ORVA::latlon;
namespace dg = ORVA::datum_grid;

// Runs the lookup and the position conversions on a generated grid, which the fixture writes to a
// scratch folder and loads before each test through load_datum_grid. The loaded table belongs to
// the whole process, so a test that loads a damaged file changes what later lookups see until the
// next set-up. Expected values come from two sources: the stored node floats, where equality to
// the bit is demanded, and the model behind them, where a tolerance covers float storage. Refusals
// are judged by the lines they leave in the log and by the conversions falling back to the shift.
constexpr double kDegree = ORVA::latlon_pi / 180.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Node values are stored as floats, good to half a unit in the last place (2^-24 of the value); a
// bilinear blend of them is good to the same share of its largest corner.
double model_tolerance(double value)
{
    // 1e-7 lies a little above 2^-24, about 6e-8, and the added 1e-15 keeps the bound above zero
    // for a value of 0. For 12", about 5.8e-5 radians, the bound is about 5.8e-12.
    return 1e-7 * std::fabs(value) + 1e-15;
}

ORVA::pathname to_path(const std::filesystem::path &p)
{
    return ORVA::pathname(p.wstring().c_str());
}

// Owns the grid and its file through static pointers, created once per suite and shared by its
// tests. The refusal suite derives from this class and runs the same suite set-up and tear-down
// for itself, storing new objects in the same pointers.
class DatumGridTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The folder has to exist before the file is written into it, and the grid before its
        // bytes are taken; the tear-down deletes in the reverse order.
        s_scratch = new scratch;
        s_grid = new grid_file(standard_grid());
        s_good = new std::filesystem::path(s_scratch->write("good.bin", s_grid->bytes()));
    }
    static void TearDownTestSuite()
    {
        delete s_good;
        delete s_grid;
        delete s_scratch;
    }
    void SetUp() override
    {
        // Brings back the good table after a test that left the process without one. The log is
        // cleared after the load, so the line counts in a test cover its own loads and nothing
        // earlier.
        ASSERT_TRUE(ORVA::detail::load_datum_grid(to_path(*s_good)));
        s_scratch->clear_log();
    }

    static const grid_file &grid() { return *s_grid; }
    static const scratch &folder() { return *s_scratch; }

    // The stored corners of cell (row, col), as doubles.
    struct corners
    {
        double sw, se, nw, ne;
    };
    // Reads the four nodes around the cell whose south-west node is (row, col). Widening a float
    // to double is exact, so these are the very numbers the lookup blends.
    static corners lat_corners(uint32_t row, uint32_t col)
    {
        return {grid().node(row, col).dlat, grid().node(row, col + 1).dlat, grid().node(row + 1, col).dlat,
                grid().node(row + 1, col + 1).dlat};
    }
    static corners lon_corners(uint32_t row, uint32_t col)
    {
        return {grid().node(row, col).dlon, grid().node(row, col + 1).dlon, grid().node(row + 1, col).dlon,
                grid().node(row + 1, col + 1).dlon};
    }
    // Takes fractional rows and columns, so it gives the expected correction between nodes as
    // well, turned from arc seconds into radians.
    static latlon model(double row, double col)
    {
        return latlon(model_dlat_seconds(row, col) * kArcSecond, model_dlon_seconds(row, col) * kArcSecond);
    }

private:
    static scratch *s_scratch;
    static grid_file *s_grid;
    static std::filesystem::path *s_good;
};
scratch *DatumGridTest::s_scratch = nullptr;
grid_file *DatumGridTest::s_grid = nullptr;
std::filesystem::path *DatumGridTest::s_good = nullptr;

// A cell named by its south-west node, the one the lookup reaches by cutting off the fractions of
// row and column.
struct cell_case
{
    uint32_t row;
    uint32_t col;
};

// Cells in the middle of the block, at its western and eastern edges, next to the short row, and in
// the grid's last two rows.
constexpr cell_case kCells[] = {{4284, 3184}, {4282, 1600}, {4285, 3186}, {4283, 4319}, {5462, 3189}};

// At a node both fractions are 0 and the blend reduces to the south-west value. This also needs
// the division by the node spacing to give the whole number back: a quotient just below 4284 would
// be cut to row 4283 and blended with a fraction near 1.
TEST_F(DatumGridTest, NodeGivesItsStoredCorrectionExactly)
{
    for (const cell_case &c : kCells)
    {
        latlon correction;
        ASSERT_TRUE(ORVA::DatumGridLookup(grid_position(c.row, c.col), correction)) << c.row << " " << c.col;
        EXPECT_EQ(correction.latitude, static_cast<double>(grid().node(c.row, c.col).dlat)) << c.row << " " << c.col;
        EXPECT_EQ(correction.longitude, static_cast<double>(grid().node(c.row, c.col).dlon)) << c.row << " " << c.col;
    }
}

TEST_F(DatumGridTest, CellCentreIsTheMeanOfItsCorners)
{
    for (const cell_case &c : kCells)
    {
        // Half a step north and east of the south-west node all four weights are 1/4.
        latlon correction;
        ASSERT_TRUE(ORVA::DatumGridLookup(grid_position(c.row + 0.5, c.col + 0.5), correction));
        const corners la = lat_corners(c.row, c.col);
        const corners lo = lon_corners(c.row, c.col);
        EXPECT_EQ(correction.latitude, (la.sw + la.se + la.nw + la.ne) / 4) << c.row << " " << c.col;
        EXPECT_EQ(correction.longitude, (lo.sw + lo.se + lo.nw + lo.ne) / 4) << c.row << " " << c.col;
    }
}

// At t = 0.25 (north) and u = 0.75 (east) the weights of SW, SE, NW and NE are 3/16, 9/16, 1/16 and
// 3/16; every product and sum of the stored floats is exact in double, so the interpolation must equal
// the weighted sum to the bit. The model is bilinear, so it also gives the value up to float storage.
TEST_F(DatumGridTest, QuarterPointIsTheBilinearBlendOfTheCorners)
{
    const double t = 0.25;
    const double u = 0.75;
    for (const cell_case &c : kCells)
    {
        latlon correction;
        ASSERT_TRUE(ORVA::DatumGridLookup(grid_position(c.row + t, c.col + u), correction));
        // Written as a sum of weighted corners, where the lookup adds differences to the
        // south-west value, so the two forms check each other.
        const auto weighted = [&](const corners &k) {
            return k.sw * (1 - u) * (1 - t) + k.se * u * (1 - t) + k.nw * (1 - u) * t + k.ne * u * t;
        };
        EXPECT_EQ(correction.latitude, weighted(lat_corners(c.row, c.col))) << c.row << " " << c.col;
        EXPECT_EQ(correction.longitude, weighted(lon_corners(c.row, c.col))) << c.row << " " << c.col;
        // The model is evaluated directly at the fractional position and does not pass through the
        // stored nodes.
        const latlon expected = model(c.row + t, c.col + u);
        EXPECT_NEAR(correction.latitude, expected.latitude, model_tolerance(expected.latitude));
        EXPECT_NEAR(correction.longitude, expected.longitude, model_tolerance(expected.longitude));
    }
}

// Positions just inside the edges that the failures below sit just outside of.
TEST_F(DatumGridTest, EdgesOfTheDataStillInterpolate)
{
    const double row = 4284.5;
    const double lat = grid_position(row, 0).latitude;
    // 154 deg E is column 154 x 80 - 8000 = 4320. The lookup asks for the eastern nodes even when
    // the fraction is 0, so the bound itself works because the rows here reach column 4321. A hair
    // further west the cell is 4319 with a fraction just under 1.
    const latlon inside[] = {
        grid_position(row, kShortRowLastCol + 0.5), // the short row lies further north
        grid_position(5462.5, 3184.5),              // the last row's southern neighbour
        latlon(lat, 154.0 * kDegree),               // the eastern bound itself
        latlon(lat, 154.0 * kDegree - 1e-12),
        latlon(lat, 120.0 * kDegree + 1e-12),
    };
    for (const latlon &p : inside)
    {
        latlon correction;
        ASSERT_TRUE(ORVA::DatumGridLookup(p, correction)) << p.latitude << " " << p.longitude;
        // Turns the position back into fractional row and column. Longitude divided by the spacing
        // counts steps from Greenwich, hence the 8000 taken off.
        const latlon expected =
            model(p.latitude / dg::kRowStep, p.longitude / dg::kColStep - dg::kColumnOrigin);
        EXPECT_NEAR(correction.latitude, expected.latitude, model_tolerance(expected.latitude));
        EXPECT_NEAR(correction.longitude, expected.longitude, model_tolerance(expected.longitude));
    }
}

struct failure_case
{
    const char *name;
    latlon position;
};

TEST_F(DatumGridTest, FailureLeavesTheOutputUnwritten)
{
    // This latitude and longitude together lie in a cell with data, so a case that replaces one of
    // them fails because of that coordinate alone.
    const double lat = grid_position(4284.5, 0).latitude;
    const double lon = grid_position(0, 3184.5).longitude;
    // Half a step from the missing node in each diagonal direction makes it a different corner of
    // the cell, so each of the four node checks is met. Latitude 45.99 deg passes the bounds test
    // but is row 5518, beyond the last row 5463, and fails at the node. NaN and infinity must be
    // stopped by the bounds test, since converting them to int is undefined.
    const failure_case cases[] = {
        {"missing node as SW", grid_position(kMissingRow + 0.5, kMissingCol + 0.5)},
        {"missing node as SE", grid_position(kMissingRow + 0.5, kMissingCol - 0.5)},
        {"missing node as NW", grid_position(kMissingRow - 0.5, kMissingCol + 0.5)},
        {"missing node as NE", grid_position(kMissingRow - 0.5, kMissingCol - 0.5)},
        {"beyond the short row's columns", grid_position(kShortRow - 0.5, kShortRowLastCol + 0.5)},
        {"north of the last row", grid_position(dg::kLastRow + 0.5, 3184.5)},
        {"north of 45 deg 31.5 min, south of 46 deg", latlon(45.99 * kDegree, lon)},
        {"south of 20 deg", latlon(20.0 * kDegree - 1e-12, lon)},
        {"north of 46 deg", latlon(46.0 * kDegree + 1e-12, lon)},
        {"west of 120 deg", latlon(lat, 120.0 * kDegree - 1e-12)},
        {"east of 154 deg", latlon(lat, 154.0 * kDegree + 1e-12)},
        {"NaN latitude", latlon(kNaN, lon)},
        {"NaN longitude", latlon(lat, kNaN)},
        {"infinite latitude", latlon(std::numeric_limits<double>::infinity(), lon)},
    };
    for (const failure_case &c : cases)
    {
        // Marker values far larger than a correction of some seconds; comparing their bits shows
        // that a failed lookup stored nothing, not even a partial result.
        latlon correction(1.25, -2.5);
        EXPECT_FALSE(ORVA::DatumGridLookup(c.position, correction)) << c.name;
        EXPECT_EQ(std::bit_cast<uint64_t>(correction.latitude), std::bit_cast<uint64_t>(1.25)) << c.name;
        EXPECT_EQ(std::bit_cast<uint64_t>(correction.longitude), std::bit_cast<uint64_t>(-2.5)) << c.name;
    }
}

// --- Refused files ----------------------------------------------------------------------------

uint32_t read_u32(const std::string &bytes, size_t offset)
{
    // Starts at the highest byte, as the file is little-endian: the bytes 14 0A 00 00 give 0x0A14,
    // which is 2580. Without the cast to unsigned char a byte of 0x80 or more could be negative
    // and set the bits above it.
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(bytes.at(offset + i));
    return v;
}

// Finds a cell through its row record, as the lookup does. With cell index 2722 and first column
// 1600, column 1601 is cell 2723, at byte 20656 + 8 x 2723 = 42440. The row must hold the column,
// otherwise the unsigned difference wraps around.
size_t cell_offset(const std::string &bytes, uint32_t row, uint32_t col)
{
    const size_t at = row_offset(row);
    // The first four bytes of a row record hold both columns; the mask keeps the first and drops
    // the last, which sits in the upper half.
    const uint32_t first = read_u32(bytes, at) & 0xFFFF;
    return dg::kCellsOffset + dg::kCellSize * (read_u32(bytes, at + 4) + (col - first));
}

// The damage is done to a copy of the good bytes; the reason is a piece of text the log line has
// to contain.
struct refusal_case
{
    const char *name;
    void (*damage)(std::string &bytes);
    const char *reason;
};

// The checks stop at the first failure, so each entry leaves the earlier ones satisfied and
// reaches the check it names. Index 2722 at row 4283 is the width of one full row, 4321 - 1600 +
// 1.
const refusal_case kRefusals[] = {
    {"another magic", [](std::string &b) { b[3] = 'X'; }, "no \"ODGR\" mark"},
    {"version 2", [](std::string &b) { put_u32(b, 4, 2); }, "version 2, not 1"},
    {"row count 2579", [](std::string &b) { put_u32(b, 8, 2579); }, "row count 2579, not 2580"},
    {"one byte missing", [](std::string &b) { b.pop_back(); }, "bytes, not"},
    {"one byte added", [](std::string &b) { b.push_back('\0'); }, "bytes, not"},
    {"empty", [](std::string &b) { b.clear(); }, "0 bytes, shorter than the header"},
    {"cell index off the running total",
     [](std::string &b) { put_u32(b, row_offset(4283) + 4, read_u32(b, row_offset(4283) + 4) + 1); },
     "row 4283: cell index 2723, not 2722"},
    {"first column above the last",
     [](std::string &b) {
         // The comparison of first and last column comes before the column bounds and the cell
         // count, so this reversed pair is reported as such.
         put_u16(b, row_offset(5463), 3190);
         put_u16(b, row_offset(5463) + 2, 3180);
     },
     "row 5463: first column 3190 above last column 3180"},
    // The same number of cells, so only the column bound is broken.
    {"a column of 4322",
     [](std::string &b) {
         put_u16(b, row_offset(5463), 4312);
         put_u16(b, row_offset(5463) + 2, 4322);
     },
     "row 5463: columns 4312 to 4322 outside 1600 to 4321"},
    {"a column of 1599",
     [](std::string &b) {
         // 1599 to 1609 is again 11 columns, now one step over the western bound.
         put_u16(b, row_offset(5463), 1599);
         put_u16(b, row_offset(5463) + 2, 1609);
     },
     "row 5463: columns 1599 to 1609 outside 1600 to 4321"},
    {"a row without columns but with a cell index", [](std::string &b) { put_u32(b, row_offset(3000) + 4, 5); },
     "row 3000: no columns but cell index 5"},
    {"more cells than the rows hold",
     [](std::string &b) {
         // The header count and the file length grow together, by one cell of 8 bytes. The size
         // check therefore passes, and the mismatch appears once the columns of the rows have been
         // added up.
         put_u32(b, 12, read_u32(b, 12) + 1);
         b.append(dg::kCellSize, '\0');
     },
     "the rows hold"},
    {"a NaN dLon at a node with data",
     [](std::string &b) { put_float(b, cell_offset(b, 4284, 3184) + 4, std::numeric_limits<float>::quiet_NaN()); },
     "dLon is not finite at a node with data"},
    {"an infinite dLat",
     [](std::string &b) { put_float(b, cell_offset(b, 4285, 3000), std::numeric_limits<float>::infinity()); },
     "dLat is not finite"},
};

class DatumGridRefusalTest : public DatumGridTest, public ::testing::WithParamInterface<refusal_case>
{
};

// Loads a damaged copy over the good table and checks three effects: one error line with the
// expected reason, a failing lookup, and a conversion that equals the plain shift.
TEST_P(DatumGridRefusalTest, RefusedFileLeavesOnlyTheShift)
{
    const refusal_case &c = GetParam();
    std::string bytes = grid().bytes();
    c.damage(bytes);
    const std::filesystem::path file = folder().write("refused.bin", bytes);

    EXPECT_FALSE(ORVA::detail::load_datum_grid(to_path(file)));
    const std::vector<std::string> lines = folder().log_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Error: Datum grid \"" + file.string() + "\" refused: "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];

    // The good grid has a value here, so the failing lookup shows that a refused file also takes
    // away the table loaded before it.
    const latlon tky = grid_position(4284.5, 3184.5);
    latlon correction;
    EXPECT_FALSE(ORVA::DatumGridLookup(tky, correction));
    latlon jgd, shifted;
    ORVA::tky2jgd(tky, jgd, false);
    ORVA::tky2jgd(tky, shifted, true);
    // Exact equality is fair, since both calls run the same shift on the same input.
    EXPECT_EQ(jgd, shifted);
}

INSTANTIATE_TEST_SUITE_P(Files, DatumGridRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<refusal_case> &info) {
                             // A test name may hold letters, digits and underscores, so "version
                             // 2" becomes version_2. Two case names must not become equal this
                             // way, as test names have to be unique.
                             std::string name;
                             for (const char *p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST_F(DatumGridTest, FileLargerThanAnyGridIsRefusedUnread)
{
    const std::filesystem::path file = folder().path() / "huge.bin";
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    // Sparse: the size is all there is to it.
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(dg::kMaxFileSize + 1)), 0);
    ::close(fd);

    EXPECT_FALSE(ORVA::detail::load_datum_grid(to_path(file)));
    const std::vector<std::string> lines = folder().log_lines();
    ASSERT_EQ(lines.size(), 1u);
    // The largest grid is 20656 + 8 x 2580 x 2722 = 56202736 bytes; the file is one byte longer.
    // The wording belongs to the size limit, which is tested before the content is loaded.
    EXPECT_NE(lines[0].find("Error: Datum grid \"" + file.string() + "\" refused: 56202737 bytes, more than"),
              std::string::npos)
        << lines[0];
}

TEST_F(DatumGridTest, MissingFileIsAWarningAndAFolderIsRefused)
{
    // This name is never created, so opening it fails with ENOENT, which counts as missing and is
    // logged as a warning, not an error.
    const std::filesystem::path missing = folder().path() / "none.bin";
    EXPECT_FALSE(ORVA::detail::load_datum_grid(to_path(missing)));
    std::vector<std::string> lines = folder().log_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Warning: Datum grid \"" + missing.string() + "\" not found"), std::string::npos)
        << lines[0];
    latlon correction;
    EXPECT_FALSE(ORVA::DatumGridLookup(grid_position(4284.5, 3184.5), correction));

    folder().clear_log();
    // A folder can be opened for reading, so it gets past the open call and is turned away by the
    // file type test that follows.
    EXPECT_FALSE(ORVA::detail::load_datum_grid(to_path(folder().path())));
    lines = folder().log_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Error: Datum grid \"" + folder().path().string() + "\" refused: not a regular file"),
              std::string::npos)
        << lines[0];
}

// --- Conversions on the grid ----------------------------------------------------------------------

TEST_F(DatumGridTest, TokyoToJgdAddsTheCorrection)
{
    for (const latlon &tky : {grid_position(4284, 3184), grid_position(4284.25, 3184.75), grid_position(5462.5, 3185.1)})
    {
        latlon jgd;
        ORVA::tky2jgd(tky, jgd, false);
        // The tolerance below scales with the correction, not with the much larger position, so an
        // error in the correction cannot hide behind the size of the coordinate.
        const latlon c = model(tky.latitude / dg::kRowStep, tky.longitude / dg::kColStep - dg::kColumnOrigin);
        EXPECT_NEAR(jgd.latitude, tky.latitude + c.latitude, model_tolerance(c.latitude));
        EXPECT_NEAR(jgd.longitude, tky.longitude + c.longitude, model_tolerance(c.longitude));
    }
    // At a node the sum is exact.
    latlon jgd;
    const latlon node = grid_position(4284, 3184);
    ORVA::tky2jgd(node, jgd, false);
    EXPECT_EQ(jgd.latitude, node.latitude + static_cast<double>(grid().node(4284, 3184).dlat));
    EXPECT_EQ(jgd.longitude, node.longitude + static_cast<double>(grid().node(4284, 3184).dlon));
}

TEST_F(DatumGridTest, JgdToTokyoMakesTwoStepsFromTwelveSeconds)
{
    // Ties the literal used below as the starting offset to 12 arc seconds.
    EXPECT_NEAR(5.817764173314432e-05, 12 * kArcSecond, 1e-19);
    const latlon jgd = grid_position(4284.8, 3183.6);
    // One fixed-point step: the guess decides where the correction is read, but the correction is
    // always taken from the original JGD2000 position.
    const auto step = [&](const latlon &guess) {
        latlon c;
        EXPECT_TRUE(ORVA::DatumGridLookup(guess, c));
        return latlon(jgd.latitude - c.latitude, jgd.longitude - c.longitude);
    };
    // In grid units the start is row 4284.8 - 12/30 = 4284.4 and column 3183.6 + 12/45 = 3183.867.
    const latlon first(jgd.latitude - 5.817764173314432e-05, jgd.longitude + 5.817764173314432e-05);
    const latlon two = step(step(first));
    const latlon three = step(two);

    latlon tky;
    ORVA::jgd2tky(jgd, tky, false);
    EXPECT_EQ(tky, two);
    // The model's gradients leave a third step visibly different, so two steps are told from more.
    EXPECT_GT(std::fabs(three.latitude - two.latitude) + std::fabs(three.longitude - two.longitude), 1e-13);

    // The output may be the input object.
    latlon same = jgd;
    // The conversion writes its first guess to the output before the steps that still need the
    // input, so this call would go wrong without the copy it makes at its start.
    ORVA::jgd2tky(same, same, false);
    EXPECT_EQ(same, two);
}

TEST_F(DatumGridTest, RoundTripThroughTheGridReturnsWithinTheBound)
{
    for (const latlon &start : {grid_position(4284.5, 3184.5), grid_position(4285.9, 3186.7),
                                grid_position(4282.3, 3190.2), grid_position(4286.4, 3170.3)})
    {
        latlon jgd, back;
        ORVA::tky2jgd(start, jgd, false);
        ORVA::jgd2tky(jgd, back, false);
        // 1e-9 radians is about 6 mm on the ground. The inverse stops after two steps, so equality
        // cannot be asked for.
        EXPECT_NEAR(back.latitude, start.latitude, 1e-9);
        EXPECT_NEAR(back.longitude, start.longitude, 1e-9);
    }
}

// The first guess lies 12" south and 12" east of the input, the second near the true position; a
// failed lookup at either gives the shift of the input.
TEST_F(DatumGridTest, FailedStepOfTheInverseGivesTheShift)
{
    const latlon offset(-5.817764173314432e-05, 5.817764173314432e-05);
    latlon c;

    // The first guess is 0.4 row south and 0.267 column east of this point, at 0.5 and 0.467 from
    // the missing node, inside the cell that has it as south-west corner.
    const latlon first_fails = grid_position(kMissingRow + 0.9, kMissingCol + 0.2);
    ASSERT_FALSE(ORVA::DatumGridLookup(first_fails + offset, c));

    // Here the first guess lies 0.7373 + 0.2667 = 1.004 columns east of the missing node, just
    // inside the next cell, where the lookup succeeds. The correction read there leads to a second
    // guess at which it fails.
    const latlon second_fails = grid_position(kMissingRow + 0.9, kMissingCol + 0.7373);
    ASSERT_TRUE(ORVA::DatumGridLookup(second_fails + offset, c));
    // The argument is computed from the correction of the first guess before the call, so using c
    // as the output as well does no harm.
    ASSERT_FALSE(ORVA::DatumGridLookup(second_fails - c, c));

    for (const latlon &jgd : {first_fails, second_fails})
    {
        latlon tky, shifted;
        ORVA::jgd2tky(jgd, tky, false);
        ORVA::jgd2tky(jgd, shifted, true);
        // In the second case the output already holds a guess when the lookup fails; the result
        // must still be the shift of the input, not of that guess.
        EXPECT_EQ(tky, shifted);
    }
}
} // namespace
