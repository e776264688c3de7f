// The staged pvxpeak program run as its own process on a result folder written here: the netCDF
// and the CSV update, the change log, the backups, the command line and the failures.
#include <orva_test_paths.h>
#include "peak_test_util.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>
#include <netcdf.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// lstat does not follow links, so a link whose target is gone counts as present, and so does a
// folder.
bool present(const std::string &path)
{
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0;
}

// One cell of the fixture's netCDF file.
struct Cell
{
    int32_t head;
    int32_t tail;
    double depth; // metres
};

const wchar_t *const kInterpolatedHeader = L"浸水メッシュ数\n6\n5mメッシュコード,25mメッシュコード,浸水位,5mメッシュ標高,補間フラグ\n";
// The count, 8, stands at index 8 of this text, after seven characters and a line break. Tests
// with a single row replace it there, so a change of the first line moves that index.
const wchar_t *const kMaxallHeader = L"浸水メッシュ数\n8\nメッシュコード,標高,浸水深,流速,P1経度,P1緯度,P2経度,P2緯度,P3経度,"
                                     L"P3緯度,P4経度,P4緯度\n";

// The interpolated values of the fixture: a cell that changes (given twice, the later line
// counts), one that goes beyond the 16-bit range, three that are removed (ground above the water,
// no ground, a cell the conversion tool wrote without ground), one within the tolerance, an
// eight-character code, and two records no cell has.
const wchar_t *const kInterpolatedRows = L"533945771,53394577,99.0,1.0,1\n"
                                         L"533945771,53394577,11.2345,10.0,1\n"
                                         L"533945772,53394577,400.0,50.0,0\n"
                                         L"533945773,53394577,11.0,12.0,0\n"
                                         L"533945774,53394577,11.0,-9999,0\n"
                                         L"533945775,53394577,-100000,-99999,0\n"
                                         L"533945776,53394577,10.5,10.0,0\n"
                                         L"53394577,5339457,3.0,1.0,0\n"
                                         L"5339457,5339457,4.0,1.0,0\n"
                                         L"533945779,53394577,4.0,1.0,0\n";

// The cells of the target in file order; the last one is not in the interpolated values.
const std::vector<Cell> kCells = {
    {53394577, 1, 0.5}, {53394577, 2, 1.0}, {53394577, 3, -0.01}, {53394577, 4, 0.2},
    {53394577, 5, 0.3}, {53394577, 6, 0.5}, {53394577, 0, 0.0},   {53394577, 8, 0.77},
};

// A message as the staged program prints it: in the tree's language, Japanese, from the source
// tree's texts.
template <class... Args> std::string message(uint32_t id, const Args &...args)
{
    // Lines show their paths as the system writes them.
    return pvx_test::shown(pvx_test::utf8(PvxpeakMessages().formatString(id, pvx_test::wide(args).c_str()...)) + "\n");
}

// Lays out a fresh result folder for each test, runs the program on it as a separate process and
// reads back what it left. The expected messages are formatted in the test process from the same
// source texts.
class PvxpeakProgram : public ::testing::Test
{
protected:
    // The texts must be loaded in this process before message() is called. The language has to be
    // the one the program prints in, or the comparisons of its output fail.
    static void SetUpTestSuite() { pvx_test::load_peak_messages("JPN"); }

    void SetUp() override
    {
        // With an empty path the root would become "/", and the mkdir below would create its
        // folders at the top of the file system.
        ASSERT_FALSE(scratch.path().empty());
        root = scratch.path() + "/";
        csv_folder = root + "result/MAXALL/MAXALL_CSV/";
        nc_path = root + "result/MAXALL/MAXALL.nc";
        // Making the CSV folder with -p also makes result/MAXALL, where the netCDF file goes. No
        // input file is written here, so a test can start from a missing one.
        ASSERT_EQ(std::system(("mkdir -p " + root + "home " + root + "data " + root + "config " + csv_folder).c_str()),
                  0);
    }

    pvx_test::ProgramResult run(const std::string &arguments, const std::string &program = orva_test::build_path("PVXPEAK_PROGRAM"),
                                const std::string &libraries = "") const
    {
        return pvx_test::run_program(root, program, arguments, libraries);
    }

    // Replaces the whole file, header included, so a test can call it again for a new round. The
    // text is stored in code page 932, like the other CSV files and the expected log.
    void write_interpolated(const std::wstring &rows) const
    {
        pvx_test::write_file(csv_folder + "Maxall_Interpolated.csv", pvx_test::cp932(kInterpolatedHeader + rows));
    }

    // "MAXALL.nc" as the conversion tool writes it; mesh_planes 1 gives a "meshcode" that lacks
    // its second plane.
    void write_netcdf(nc_type depth_type, int mesh_planes = 2, int format = 0) const
    {
        int ncid = 0, level = 0, cell = 0, meshcode = 0, depth = 0;
        // NC_CLOBBER replaces a file of an earlier round, which starts again with the original
        // depths. The format flag is 0 for the classic CDF-1 form.
        ASSERT_EQ(nc_create(nc_path.c_str(), NC_CLOBBER | format, &ncid), NC_NOERR);
        ASSERT_EQ(nc_def_dim(ncid, "meshcode_level", static_cast<size_t>(mesh_planes), &level), NC_NOERR);
        ASSERT_EQ(nc_def_dim(ncid, "cell", kCells.size(), &cell), NC_NOERR);
        // The level is the outer dimension, so the heads of all cells come first and then all
        // tails, both in the order of kCells.
        const int code_dims[] = {level, cell};
        ASSERT_EQ(nc_def_var(ncid, "meshcode", NC_INT, 2, code_dims, &meshcode), NC_NOERR);
        ASSERT_EQ(nc_def_var(ncid, "depthMax", depth_type, 1, &cell, &depth), NC_NOERR);
        const std::string long_name = "最大浸水深";
        ASSERT_EQ(nc_put_att_text(ncid, depth, "long_name", long_name.size(), long_name.c_str()), NC_NOERR);
        ASSERT_EQ(nc_put_att_text(ncid, depth, "units", 1, "m"), NC_NOERR);
        // Data can be written to a classic file once the definitions are closed; before that the
        // library refuses it.
        ASSERT_EQ(nc_enddef(ncid), NC_NOERR);
        std::vector<int> codes;
        for (const Cell &c : kCells)
            codes.push_back(c.head);
        // Two planes need 16 codes for the eight cells, one plane needs 8. nc_put_var_int reads as
        // many values as the variable has, whatever the size of the vector.
        if (mesh_planes == 2)
            for (const Cell &c : kCells)
                codes.push_back(c.tail);
        ASSERT_EQ(nc_put_var_int(ncid, meshcode, codes.data()), NC_NOERR);
        if (depth_type == NC_SHORT)
        {
            // The cast cuts towards zero, so half a unit of the value's own sign is added first:
            // -0.01 m becomes -1.5 and then -1, where adding +0.5 would give 0.
            std::vector<short> values;
            for (const Cell &c : kCells)
                values.push_back(static_cast<short>(c.depth * 100 + (c.depth < 0 ? -0.5 : 0.5)));
            ASSERT_EQ(nc_put_var_short(ncid, depth, values.data()), NC_NOERR);
        }
        else
        {
            // In the float form the mark of a cell without depth is -1.0 itself, so the fixture's
            // -0.01, which is -1 in centimetres, is not copied as it is.
            std::vector<float> values;
            for (const Cell &c : kCells)
                values.push_back(c.depth < 0 ? -1.0f : static_cast<float>(c.depth));
            ASSERT_EQ(nc_put_var_float(ncid, depth, values.data()), NC_NOERR);
        }
        ASSERT_EQ(nc_close(ncid), NC_NOERR);
    }

    // Returns the stored numbers as floats without scaling: centimetres from a 16-bit variable,
    // metres from a float one. EXPECT is used because the ASSERT macros cannot leave a function
    // that returns a value.
    std::vector<float> read_depths(const std::string &path) const
    {
        std::vector<float> values(kCells.size());
        int ncid = 0, depth = 0;
        EXPECT_EQ(nc_open(path.c_str(), NC_NOWRITE, &ncid), NC_NOERR);
        EXPECT_EQ(nc_inq_varid(ncid, "depthMax", &depth), NC_NOERR);
        EXPECT_EQ(nc_get_var_float(ncid, depth, values.data()), NC_NOERR);
        nc_close(ncid);
        return values;
    }

    // The output goes through one file that the next call overwrites, so the text is returned as a
    // copy. A command that exits with anything but 0 fails the test.
    std::string command_output(const std::string &command) const
    {
        const std::string file = root + "command.txt";
        EXPECT_EQ(std::system((command + " >" + file).c_str()), 0) << command;
        return pvx_test::read_file(file);
    }

    // A result folder with the CSV maxima of the fixture's cells, the depth field as given.
    std::wstring maxall_rows() const
    {
        // The rows follow the order of kCells, so both forms yield the same log. The sixth depth
        // is written "0.5" with one decimal on purpose: if the program rewrote that row it would
        // show as 0.50.
        return L"533945771,10.00,0.50,0.10,139.1,35.1,139.2,35.1,139.2,35.2,139.1,35.2\n"
               L"533945772,50.00,1.00,0.20,139.1,35.1,139.2,35.1,139.2,35.2,139.1,35.2\n"
               L"533945773,12.00,0.01,0.30,139.1,35.1,139.2,35.1,139.2,35.2,139.1,35.2\n"
               L"533945774,0.00,0.20,0.40,139.1,35.1,139.2,35.1,139.2,35.2,139.1,35.2\n"
               L"533945775,-99999,0.30,0.50,139.1,35.1,139.2,35.1,139.2,35.2,139.1,35.2\n"
               L"533945776,10.00,0.5,0.60,139.1,35.1,139.2,35.1,139.2,35.2,139.1,35.2\n"
               L"53394577,1.00,0.00,0.70,139.1,35.1,139.2,35.1,139.2,35.2,139.1,35.2\n"
               L"533945778,2.00,0.77,0.80,139.1,35.1,139.2,35.1,139.2,35.2,139.1,35.2\n";
    }

    std::string log_text() const { return pvx_test::read_file(csv_folder + "pvxpeak.log"); }

    platform_test::scratch_folder scratch;
    // Ends in a slash, as csv_folder does, so file names are appended directly.
    std::string root;
    std::string csv_folder;
    std::string nc_path;
};

// The change log of the fixture in either form (precision 2): the target's cells in file order,
// then the records no cell matched in key order.
const wchar_t *const kExpectedLog = L"533945771: 更新しました。0.50 -> 1.23\n"
                                    L"533945772: 更新しました。1.00 -> 350.00\n"
                                    L"533945773: 削除しました。\n"
                                    L"533945774: 削除しました。\n"
                                    L"533945775: 削除しました。\n"
                                    L"533945770: 更新しました。0.00 -> 2.00\n"
                                    L"5339457-1: レコードが存在しません。\n"
                                    L"533945779: レコードが存在しません。\n";

// The log joins head and tail without a separator: the eight-character code with tail 0 appears as
// 533945770, and the seven-character code with tail -1 as 5339457-1. It comes before the last
// record because its head is smaller.
TEST_F(PvxpeakProgram, ShortDepthsAreUpdatedInPlaceWithBackupAndLog)
{
    write_interpolated(kInterpolatedRows);
    write_netcdf(NC_SHORT);
    // Read before the run, as the program changes the file in place and the backup is compared
    // with these bytes.
    const std::string original = pvx_test::read_file(nc_path);

    const pvx_test::ProgramResult result = run("-n result");
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(result.err, "");

    // 1.2345 m is 123 cm, 350 m is beyond the 16-bit range, removed cells are -1 (the one that
    // held -1 too), the cell within the tolerance and the one not in the table keep their values.
    const std::string dump = command_output("ncdump -v depthMax " + nc_path);
    // The first code is given twice, and 123 shows that the later row counts; the earlier one,
    // 99.0 - 1.0, would give 9800. The eight-character code has 3.0 - 1.0 = 2 m, so 200.
    EXPECT_NE(dump.find("depthMax = 123, 32767, -1, -1, -1, 50, 200, 77 ;"), std::string::npos) << dump;

    EXPECT_EQ(pvx_test::read_file(nc_path + ".bak"), original);
    EXPECT_EQ(std::system(("cmp -s " + nc_path + ".bak " + root + "result/MAXALL/MAXALL.nc.bak").c_str()), 0);
    // The header is untouched (the first line names the file, so it differs by the suffix).
    std::string updated = command_output("ncdump -h " + nc_path);
    std::string backup = command_output("ncdump -h " + nc_path + ".bak");
    updated.erase(0, updated.find('\n'));
    backup.erase(0, backup.find('\n'));
    EXPECT_EQ(updated, backup);

    // The log shows the depth before it is limited to 16 bits: 350.00 for the cell stored as
    // 32767. The removed cell that already held -1 is logged as well.
    EXPECT_EQ(log_text(), pvx_test::cp932(kExpectedLog));
}

TEST_F(PvxpeakProgram, FloatDepthsHoldTheNewDepthInMetres)
{
    write_interpolated(kInterpolatedRows);
    write_netcdf(NC_FLOAT);
    const pvx_test::ProgramResult result = run("-n result");
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    // The first depth is written as a subtraction to get the same single-precision result as the
    // program; 1.2345f need not be equal to it. The second stays 350, since floats have no 16-bit
    // limit.
    const std::vector<float> expected = {11.2345f - 10.0f, 350.0f, -1.0f, -1.0f, -1.0f, 0.5f, 2.0f, 0.77f};
    EXPECT_EQ(read_depths(nc_path), expected);
    EXPECT_EQ(read_depths(nc_path + ".bak"),
              (std::vector<float>{0.5f, 1.0f, -1.0f, 0.2f, 0.3f, 0.5f, 0.0f, 0.77f}));
}

TEST_F(PvxpeakProgram, MeshCodesThatDoNotCoverEveryCellLeaveTheDepthsAlone)
{
    write_interpolated(kInterpolatedRows);
    // One plane holds 8 codes where the eight cells need 16, so the tails are missing and no cell
    // can be matched by its full key.
    write_netcdf(NC_SHORT, 1);
    const std::vector<float> before = read_depths(nc_path);
    const pvx_test::ProgramResult result = run("-n result");
    EXPECT_EQ(result.exit_code, 3);
    // The second parameter is the line of the fault, and 0 stands for a file that has no lines.
    EXPECT_EQ(result.err, message(pvxpeak_msg::invalidFileFormat, "result\\MAXALL\\MAXALL.nc", "0"));
    EXPECT_EQ(read_depths(nc_path), before);
    // The backup is already made when the codes are checked, so a refused file leaves one behind.
    // With the CSV form a bad row is found before any backup.
    EXPECT_TRUE(present(nc_path + ".bak"));
    EXPECT_EQ(log_text(), "");
}

// A file of a few kilobytes that declares a grid of 2147483647 cells holds none of their data: it
// is refused by name before anything is sized for it.
TEST_F(PvxpeakProgram, AGridLargerThanTheFileCanHoldIsRefused)
{
    write_interpolated(kInterpolatedRows);
    int ncid = 0, level = 0, lat = 0, lon = 0, meshcode = 0, depth = 0;
    // netCDF-4 reserves space for a variable when data is written to it, so the file stays small.
    // A classic format would fill the whole grid when the definitions are closed.
    ASSERT_EQ(nc_create(nc_path.c_str(), NC_CLOBBER | NC_NETCDF4 | NC_CLASSIC_MODEL, &ncid), NC_NOERR);
    ASSERT_EQ(nc_def_dim(ncid, "meshcode_level", 2, &level), NC_NOERR);
    ASSERT_EQ(nc_def_dim(ncid, "lat", 1, &lat), NC_NOERR);
    // The mesh codes alone would take 2 x 2147483647 x 4 bytes, about 17 GB, and the 16-bit depths
    // another 4 GB.
    ASSERT_EQ(nc_def_dim(ncid, "lon", 2147483647, &lon), NC_NOERR);
    const int code_dims[] = {level, lat, lon};
    ASSERT_EQ(nc_def_var(ncid, "meshcode", NC_INT, 3, code_dims, &meshcode), NC_NOERR);
    // Skipping the first entry leaves lat and lon, so the depths lie on a two-dimensional grid
    // here, unlike the single cell dimension of write_netcdf.
    ASSERT_EQ(nc_def_var(ncid, "depthMax", NC_SHORT, 2, code_dims + 1, &depth), NC_NOERR);
    ASSERT_EQ(nc_close(ncid), NC_NOERR);
    struct stat st{};
    ASSERT_EQ(::stat(nc_path.c_str(), &st), 0);
    // A precondition of the test: the refusal must rest on the declared size compared with a file
    // that is plainly too small for it.
    ASSERT_LT(st.st_size, 64 * 1024);

    const pvx_test::ProgramResult result = run("-n result");
    EXPECT_EQ(result.exit_code, 3);
    EXPECT_EQ(result.err, message(pvxpeak_msg::invalidFileFormat, "result\\MAXALL\\MAXALL.nc", "0"));
    // The exit code and message would look the same if the program had first reserved the buffers
    // and then given up, so the memory it used is held to a bound too.
    EXPECT_LT(pvx_test::children_peak_kb(), pvx_test::kRefusalPeakKb);
    EXPECT_EQ(log_text(), "");
}

// Every format the library writes is read: the classic ones pass the header check, netCDF-4 goes
// to the library as it is.
TEST_F(PvxpeakProgram, EveryNetcdfFormatIsUpdated)
{
    const struct
    {
        const char *name;
        int format;
    } formats[] = {{"CDF-1", 0}, {"CDF-2", NC_64BIT_OFFSET}, {"CDF-5", NC_64BIT_DATA}, {"netCDF-4", NC_NETCDF4}};
    for (const auto &f : formats)
    {
        SCOPED_TRACE(f.name);
        // The inputs are written anew in each round, because the run before changed the depths.
        // The backup of that run is still there and must be replaced without an error.
        write_interpolated(kInterpolatedRows);
        write_netcdf(NC_SHORT, 2, f.format);
        const pvx_test::ProgramResult result = run("-n result");
        EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
        EXPECT_EQ(result.err, "");
        // These are centimetres as stored, since the variable is 16-bit in each of the formats.
        EXPECT_EQ(read_depths(nc_path), (std::vector<float>{123, 32767, -1, -1, -1, 50, 200, 77}));
        EXPECT_EQ(log_text(), pvx_test::cp932(kExpectedLog));
    }
}

// A classic header the library cannot check safely is refused by name before the library opens
// it: a string variable (a type classic files do not have, whose size of 0 the library divides
// by) and a list longer than the file.
TEST_F(PvxpeakProgram, MalformedClassicHeadersAreRefusedByName)
{
    // The length is given because the bytes contain zeros; built from the literal alone, the
    // string would end at the first one, after four characters. The count must follow any change
    // of the bytes.
    const std::string string_variable("CDF\x01\0\0\0\x01\0\0\0\x0a\0\0\0\x02\0\0\0\0\0\0\0\x04\0\0\0\0\0\0\0\x5f"
                                      "\0\0\0\0\0\0\0\0\0\0\0\x0b\0\0\0\x01\0\0\0\0\0\0\0\x02\0\0\0\0\0\0\0\x01"
                                      "\0\0\0\0\0\0\0\0\0\0\0\x0c\0\x20\0\0\0\x8c\0\x07",
                                      84);
    const std::string long_list("CDF\x02\0\0\0\0\0\0\0\x0a\x7f\xff\xff\xff", 16);
    for (const std::string &bytes : {string_variable, long_list})
    {
        write_interpolated(kInterpolatedRows);
        pvx_test::write_file(nc_path, bytes);
        const pvx_test::ProgramResult result = run("-n result");
        EXPECT_EQ(result.exit_code, 3);
        EXPECT_EQ(result.err, message(pvxpeak_msg::invalidFileFormat, "result\\MAXALL\\MAXALL.nc", "0"));
        // The file must be left byte for byte as it was, which also shows that nothing opened it
        // for update and wrote to it.
        EXPECT_EQ(pvx_test::read_file(nc_path), bytes);
        EXPECT_EQ(log_text(), "");
    }
}

TEST_F(PvxpeakProgram, CsvRowsAreRewrittenRemovedOrKept)
{
    write_interpolated(kInterpolatedRows);
    const std::string original = pvx_test::cp932(kMaxallHeader + maxall_rows());
    pvx_test::write_file(csv_folder + "MAXALL.CSV", original);

    // Without -n the program updates MAXALL.CSV instead of the netCDF file.
    const pvx_test::ProgramResult result = run("result");
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(pvx_test::read_file(csv_folder + "MAXALL.CSV.bak"), original);
    // Three of the eight rows are removed, so the count becomes 5. In a changed row the depth
    // field alone is rewritten; the sixth row is within the tolerance and keeps its text "0.5"
    // rather than 0.50.
    EXPECT_EQ(pvx_test::read_file(csv_folder + "MAXALL.CSV"),
              pvx_test::cp932(L"浸水メッシュ数\n5\nメッシュコード,標高,浸水深,流速,P1経度,P1緯度,P2経度,P2緯度,P3経度,P3緯度,P4経度,"
                    L"P4緯度\n"
                    L"533945771,10.00,1.23,0.10,139.1,35.1,139.2,35.1,139.2,35.2,139.1,35.2\n"
                    L"533945772,50.00,350.00,0.20,139.1,35.1,139.2,35.1,139.2,35.2,139.1,35.2\n"
                    L"533945776,10.00,0.5,0.60,139.1,35.1,139.2,35.1,139.2,35.2,139.1,35.2\n"
                    L"53394577,1.00,2.00,0.70,139.1,35.1,139.2,35.1,139.2,35.2,139.1,35.2\n"
                    L"533945778,2.00,0.77,0.80,139.1,35.1,139.2,35.1,139.2,35.2,139.1,35.2\n"));
    // The same log as for netCDF, although the third cell holds 0.01 here and -0.01 there, because
    // a removal is logged without depths.
    EXPECT_EQ(log_text(), pvx_test::cp932(kExpectedLog));
}

TEST_F(PvxpeakProgram, DecimalsOfTheGroundChoosePrecisionAndTolerance)
{
    // New depth 0.503 against a stored 0.5: a change only at the finer tolerance.
    struct Case
    {
        const wchar_t *ground;
        const wchar_t *depth; // the rewritten depth field, or null when unchanged
    };
    // The difference is 0.003, below a tolerance of 0.005 and above one of 0.0005. Three decimals
    // of the ground are enough for the finer one, and a fourth does not add a digit to the
    // rewritten depth.
    const Case cases[] = {{L"10", nullptr}, {L"10.00", nullptr}, {L"10.000", L"0.503"}, {L"10.0000", L"0.503"}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(pvx_test::utf8(c.ground));
        // The decimals vary in the interpolated file while the ground in MAXALL.CSV stays 10.00,
        // so the precision is shown to come from the former.
        write_interpolated(std::wstring(L"533945771,53394577,10.503,") + c.ground + L",1\n");
        const std::wstring row_tail = L",0.10,139.1,35.1,139.2,35.1,139.2,35.2,139.1,35.2\n";
        // Index 8 is the digit of the count, set to 1 to agree with the single row; otherwise the
        // rewritten count would differ from the expected one.
        pvx_test::write_file(csv_folder + "MAXALL.CSV",
                             pvx_test::cp932(std::wstring(kMaxallHeader).replace(8, 1, L"1") +
                                   L"533945771,10.00,0.500" + row_tail));
        EXPECT_EQ(run("result").exit_code, 0);
        const std::wstring depth = c.depth != nullptr ? c.depth : L"0.500";
        EXPECT_EQ(pvx_test::read_file(csv_folder + "MAXALL.CSV"),
                  pvx_test::cp932(std::wstring(kMaxallHeader).replace(8, 1, L"1") + L"533945771,10.00," + depth + row_tail));
        // Both depths in the log use the chosen precision, here three decimals, the old one
        // included.
        EXPECT_EQ(log_text(), c.depth != nullptr ? pvx_test::cp932(L"533945771: 更新しました。0.500 -> 0.503\n") : "");
    }
}

TEST_F(PvxpeakProgram, HeaderOnlyInterpolatedFileRewritesTheSameRows)
{
    write_interpolated(L"");
    const std::string original = pvx_test::cp932(kMaxallHeader + maxall_rows());
    pvx_test::write_file(csv_folder + "MAXALL.CSV", original);
    const pvx_test::ProgramResult result = run("result");
    EXPECT_EQ(result.exit_code, 0) << result.err;
    // With no records every row is kept as it is, and the rewritten file must equal the old one in
    // each byte, count and line ends included.
    EXPECT_EQ(pvx_test::read_file(csv_folder + "MAXALL.CSV"), original);
    EXPECT_EQ(pvx_test::read_file(csv_folder + "MAXALL.CSV.bak"), original);
    // The log file is made even when there is no change to record.
    EXPECT_TRUE(present(csv_folder + "pvxpeak.log"));
    EXPECT_EQ(log_text(), "");
}

TEST_F(PvxpeakProgram, BadRowsStopTheUpdateBeforeAnyFileChanges)
{
    // The first row has 11 fields instead of 12, the second has a depth that is not a number.
    const wchar_t *const rows[] = {
        L"533945771,10.00,0.50,0.10,139.1,35.1,139.2,35.1,139.2,35.2,139.1\n",
        L"533945771,10.00,deep,0.10,139.1,35.1,139.2,35.1,139.2,35.2,139.1,35.2\n",
    };
    for (const wchar_t *bad : rows)
    {
        SCOPED_TRACE(pvx_test::utf8(bad));
        write_interpolated(kInterpolatedRows);
        const std::string original = pvx_test::cp932(kMaxallHeader + (L"533945772,50.00,1.00,0.20,139.1,35.1,139.2,35.1,139.2,"
                                                            L"35.2,139.1,35.2\n" +
                                                            std::wstring(bad)));
        pvx_test::write_file(csv_folder + "MAXALL.CSV", original);
        const pvx_test::ProgramResult result = run("result");
        EXPECT_EQ(result.exit_code, 3);
        EXPECT_EQ(result.err, message(pvxpeak_msg::invalidFileFormat, "result\\MAXALL\\MAXALL_CSV\\MAXALL.CSV", "5"));
        EXPECT_EQ(pvx_test::read_file(csv_folder + "MAXALL.CSV"), original);
        // The old file becomes the backup by a rename, which must not have happened yet, or the
        // result folder would be left without its MAXALL.CSV.
        EXPECT_FALSE(present(csv_folder + "MAXALL.CSV.bak"));
        EXPECT_EQ(log_text(), "");
    }

    // The interpolated values are checked the same way, line by line.
    write_interpolated(L"533945771,53394577,11.0,10.0,1\n533945772,53394577,11.0,1e99,1\n");
    const pvx_test::ProgramResult result = run("result");
    EXPECT_EQ(result.exit_code, 3);
    EXPECT_EQ(result.err,
              message(pvxpeak_msg::invalidFileFormat, "result\\MAXALL\\MAXALL_CSV\\Maxall_Interpolated.csv", "5"));
}

TEST_F(PvxpeakProgram, CommandLineMistakesPrintTheUsageAndTouchNothing)
{
    write_interpolated(kInterpolatedRows);
    write_netcdf(NC_SHORT);
    // An unknown option, no folder at all, and one folder too many. The inputs are complete, so a
    // missing log or backup can be put down to the command line.
    for (const char *arguments : {"-x result", "", "result other"})
    {
        SCOPED_TRACE(arguments);
        const pvx_test::ProgramResult result = run(arguments);
        EXPECT_EQ(result.exit_code, 3);
        EXPECT_EQ(result.out, message(pvxpeak_msg::usage, "pvxpeak"));
        // The unknown option adds a text on the error stream; the other two mistakes print the
        // usage alone, on standard output.
        EXPECT_EQ(result.err.empty(), std::string(arguments) != "-x result") << result.err;
        EXPECT_FALSE(present(csv_folder + "pvxpeak.log"));
        EXPECT_FALSE(present(nc_path + ".bak"));
    }
}

// The steps build on each other: each supplies what the one before lacked or clears its obstacle,
// so that the program gets as far as the next failure. Their order matters.
TEST_F(PvxpeakProgram, FileFailuresPrintTheirMessage)
{
    const std::string base = "result\\MAXALL\\";
    const std::string csv = base + "MAXALL_CSV\\";

    pvx_test::ProgramResult result = run("result");
    EXPECT_EQ(result.exit_code, 3);
    EXPECT_EQ(result.err, message(pvxpeak_msg::openFileFailed, csv + "Maxall_Interpolated.csv"));
    // An empty folder names the working folder.
    result = run("''");
    // The path starts with MAXALL and no separator, so an empty folder does not turn into the root
    // of the file system.
    EXPECT_EQ(result.err, message(pvxpeak_msg::openFileFailed, "MAXALL\\MAXALL_CSV\\Maxall_Interpolated.csv"));

    write_interpolated(kInterpolatedRows);
    result = run("result");
    EXPECT_EQ(result.err, message(pvxpeak_msg::openFileFailed, csv + "MAXALL.CSV"));

    write_netcdf(NC_SHORT);
    // A folder in place of the backup makes the copy fail for any user, while withdrawn
    // permissions would not stop a test run as root. The log is blocked the same way below.
    ASSERT_EQ(::mkdir((nc_path + ".bak").c_str(), 0755), 0);
    result = run("-n result");
    EXPECT_EQ(result.exit_code, 3);
    EXPECT_EQ(result.err, message(pvxpeak_msg::copyFailed, base + "MAXALL.nc", base + "MAXALL.nc.bak"));
    ASSERT_EQ(::rmdir((nc_path + ".bak").c_str()), 0);

    ASSERT_EQ(::mkdir((csv_folder + "pvxpeak.log").c_str(), 0755), 0);
    result = run("-n result");
    EXPECT_EQ(result.exit_code, 3);
    EXPECT_EQ(result.err, message(pvxpeak_msg::createFileFailed, csv + "pvxpeak.log"));
    ASSERT_EQ(::rmdir((csv_folder + "pvxpeak.log").c_str()), 0);

    pvx_test::write_file(csv_folder + "MAXALL.CSV", pvx_test::cp932(kMaxallHeader + maxall_rows()));
    // A file cannot be renamed onto a folder, and the entry inside keeps the folder from being
    // removed as an empty one.
    ASSERT_EQ(std::system(("mkdir -p " + csv_folder + "MAXALL.CSV.bak/x").c_str()), 0);
    result = run("result");
    EXPECT_EQ(result.exit_code, 3);
    EXPECT_EQ(result.err, message(pvxpeak_msg::renameFailed, csv + "MAXALL.CSV", csv + "MAXALL.CSV.bak"));
    EXPECT_EQ(log_text(), "");

    // Not a netCDF file: the library's own text.
    pvx_test::write_file(nc_path, "not netCDF");
    result = run("-n result");
    EXPECT_EQ(result.exit_code, 3);
    // This message comes from the netCDF library and not from the program's table, so it has no
    // path. Asking nc_strerror keeps the library's wording out of the test.
    EXPECT_EQ(result.err, std::string(nc_strerror(NC_ENOTNC)) + "\n");
}

// The program is copied into a tree of its own that has no configuration beside it; the inputs are
// valid, so the missing configuration is what stops it.
TEST_F(PvxpeakProgram, WithoutItsConfigurationTheProgramStopsAtStartUp)
{
    ASSERT_EQ(std::system(("mkdir -p " + root + "tree/bin").c_str()), 0);
    const std::string copy = root + "tree/bin/pvxpeak";
    pvx_test::write_file(copy, pvx_test::read_file(orva_test::build_path("PVXPEAK_PROGRAM")));
    // Writing the bytes to a new file does not carry over the permission to execute.
    ASSERT_EQ(::chmod(copy.c_str(), 0755), 0);
    write_interpolated(kInterpolatedRows);
    write_netcdf(NC_SHORT);
    // The copy lies outside the build tree, so the folder of the shared libraries is passed along;
    // without them the process might not start at all, which is a different failure.
    const pvx_test::ProgramResult result = run("-n result", copy, orva_test::build_path("ORVA_LIB_DIR"));
    // 2 marks a failure at start-up, apart from the 3 that the tests above expect for bad
    // arguments and files.
    EXPECT_EQ(result.exit_code, 2) << result.out << result.err;
    EXPECT_FALSE(present(nc_path + ".bak"));
}
} // namespace
