// Grid data files written by the test: loading, the refusals with the file's error text, the cache
// key and resizing.
#include <orva_test_paths.h>
#include "pvx_test_util.h"
#include "scratch_folder.h"

#include <pvx/grid_file.h>
#include <pvx/pvx_app.h>

#include <orva/md5.h>
#include <orva/path_conf.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

using pvx_test::utf8;
using pvx_test::wide;

namespace
{
// Data files from one folder, as the project's lookup hands them out.
class FolderFiles : public IPvxDataFiles
{
public:
    explicit FolderFiles(std::string folder) : m_folder(std::move(folder)) {}
    bool OpenDataFile(ORVA::stdio_file_ex &file, const wchar_t *dataName) const override
    {
        // Folder and name are joined as UTF-8 and widened again for the kernel's file class. The
        // result of the open is passed straight back, so a name that is not in the folder reaches
        // Load as a failed open.
        return file.open(wide(m_folder + "/" + utf8(dataName)).c_str(), L"rb", false);
    }

private:
    std::string m_folder;
};

// Lays each value out low byte first, whatever the byte order of the host: 1000 (0x3E8) becomes E8
// 03 00 00. The cast to uint32_t makes the shift well defined for negative values too, so -2 gives
// FE FF FF FF.
std::string int32_bytes(const std::vector<int32_t> &values)
{
    std::string bytes;
    for (int32_t v : values)
        for (int k = 0; k < 4; ++k)
            bytes.push_back(char(uint32_t(v) >> (8 * k) & 0xFF));
    return bytes;
}

// The 3 x 4 values 1000, 2000, ... row by row.
std::vector<int32_t> values_3x4(int32_t base = 1000)
{
    std::vector<int32_t> values;
    // Every second value is 7 below its round number: 1000, 1993, 3000, 3993, up to 12000 - 7 =
    // 11993. A load that mixes up neighbouring cells therefore shows in the values.
    for (int32_t k = 0; k < 12; ++k)
        values.push_back(base * (k + 1) - (k % 2 ? 7 : 0));
    return values;
}

// Records what WriteCacheKey feeds to its updater, in order. Update appends, so each key needs a
// collector of its own.
class CollectBytes : public CCacheUpdater
{
public:
    void Update(const void *data, size_t n) override { bytes.append(static_cast<const char *>(data), n); }
    std::string bytes;
};

// Each test gets its own folder and log, while the English message texts are loaded once for the
// whole suite. The refusal test needs those texts, since it compares the log with them.
class PvxGridFile : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const ORVA::pathname folder(wide(orva_test::build_path("ORVA_DATA_LANG_DIR") + "/ENG/").c_str());
        ASSERT_TRUE(ORVA::CPathConf::InitLangSpecificConfigPath(folder, folder));
        ORVA::resource_mgr::cleanup_instances();
        ORVA::xml::LoadErrorInfo info;
        ASSERT_TRUE(ORVA::resource_mgr::initialize_instances(&info));
    }

    void SetUp() override
    {
        // With an empty path the helpers below would build names such as "/mesh.bin" and write to
        // the root folder.
        ASSERT_FALSE(scratch.path().empty());
        PvxSetSysLog(nullptr);
        // The base name and extension given here make up "grid.log", the file that log() reads
        // back.
        ASSERT_TRUE(PvxOwnSysLog().init_path(wide(scratch.path()).c_str(), 0, L"grid", L".log"));
    }
    void TearDown() override { PvxSetSysLog(nullptr); }

    std::string path(const char *name) const { return scratch.path() + "/" + name; }
    // Writes a 12-byte header (identifier, rows, columns) and then the values. The counts are not
    // checked against the number of values, which is what lets a test write files that contradict
    // themselves.
    void write(const char *name, int32_t id, int32_t rows, int32_t columns, const std::vector<int32_t> &values)
    {
        pvx_test::write_file(path(name), int32_bytes({id, rows, columns}) + int32_bytes(values));
    }
    std::string log() const { return pvx_test::read_file(path("grid.log")); }

    // A grid of rows 5..7 and columns -2..1.
    static CPvxFloatGridPtr grid_3x4()
    {
        // The first indices are inclusive and the end indices exclusive: 8 - 5 = 3 rows and 2 -
        // (-2) = 4 columns.
        const int32_t first[2] = {5, -2};
        const int32_t end[2] = {8, 2};
        return CPvxFloatGridPtr(new CPvxFloatGrid(first, end, 10, 10));
    }

    // Must stay declared before files, whose initializer calls scratch.path(); members are
    // constructed in the order of declaration.
    platform_test::scratch_folder scratch;
    FolderFiles files{scratch.path()};
};

TEST_F(PvxGridFile, LoadsTheValuesRowByRow)
{
    write("mesh.bin", CPvxFloatGrid::kMeshIdentifier, 3, 4, values_3x4());
    const CPvxFloatGridPtr grid = grid_3x4();
    ASSERT_TRUE(grid->Load(files, L"mesh.bin", CPvxFloatGrid::kMeshIdentifier));
    EXPECT_EQ(grid->Values().Rows(), 3);
    EXPECT_EQ(grid->Values().Columns(), 4);
    EXPECT_EQ(grid->Values().At(0, 0), 1000);
    EXPECT_EQ(grid->Values().At(0, 1), 1993);
    // The last cell is element 2 * 4 + 3 = 11 of the written values, so this fails if rows and
    // columns are swapped while loading.
    EXPECT_EQ(grid->Values().At(2, 3), 11993);
    EXPECT_EQ(grid->Scale(), 1000.0);
    EXPECT_EQ(grid->Rows(), 3);
    EXPECT_EQ(grid->Columns(), 4);
    // The local pointer is still the only owner: loading must not leave an extra reference behind.
    EXPECT_EQ(grid->get_ref_count(), 1);
}

TEST_F(PvxGridFile, RefusesForeignAndMismatchedFilesWithTheFilesText)
{
    // One damaged file: format selects the expected error text, true for an invalid format and
    // false for a read error.
    struct Case
    {
        const char *what;
        int32_t id;
        int32_t rows;
        size_t values;
        bool format;
    };
    // Each row departs from a good file in one respect. The file with 4 rows carries the 16 values
    // its header promises, so only the comparison with the grid's 3 rows can refuse it.
    const Case cases[] = {
        {"wrong identifier", CPvxFloatGrid::kPaddyDamIdentifier, 3, 12, true},
        {"one row too many", CPvxFloatGrid::kMeshIdentifier, 4, 16, true},
        {"short value block", CPvxFloatGrid::kMeshIdentifier, 3, 11, false},
        {"header only", CPvxFloatGrid::kMeshIdentifier, 3, 0, false},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<int32_t> values = values_3x4();
        // Cuts the twelve values to 11 or 0, or pads them with fives to 16.
        values.resize(c.values, 5);
        write("bad.bin", c.id, c.rows, 4, values);
        // The log keeps growing over the cases. Its size before the load marks where this case's
        // lines begin, so a text logged for an earlier case cannot satisfy the check.
        const size_t before = log().size();
        EXPECT_FALSE(grid_3x4()->Load(files, L"bad.bin", CPvxFloatGrid::kMeshIdentifier));

        // The text the file object records for that failure.
        ORVA::stdio_file_ex reference;
        reference.set_filename(ORVA::pathname(wide(path("bad.bin")).c_str()));
        if (c.format)
            reference.set_invalid_format();
        else
            reference.set_read_error();
        const std::string text = utf8(reference.get_error_message());
        ASSERT_NE(text.find("bad.bin"), std::string::npos);
        // The two parts of the text around its first line feed are searched for separately, so the
        // check does not depend on how the log joins them. For a text without a line feed, npos +
        // 1 wraps to 0 and both parts are the whole text.
        const std::string added = log().substr(before);
        for (const std::string &part : {text.substr(0, text.find('\n')), text.substr(text.find('\n') + 1)})
            EXPECT_NE(added.find(part), std::string::npos) << added;
    }

    // A missing file fails too.
    EXPECT_FALSE(grid_3x4()->Load(files, L"missing.bin", CPvxFloatGrid::kMeshIdentifier));

    // A header as large as int32 allows is checked against the file's size before allocating.
    const int32_t first[2] = {0, 0};
    const int32_t end[2] = {INT32_MAX, INT32_MAX};
    CPvxFloatGridPtr huge(new CPvxFloatGrid(first, end, 1, 1));
    // The header agrees with the grid's rectangle, so the sizes alone give no ground for refusal.
    // It promises about 4.6e18 cells, nearly 2^64 bytes, while only 12 bytes of values follow.
    write("huge.bin", CPvxFloatGrid::kMeshIdentifier, INT32_MAX, INT32_MAX, {1, 2, 3});
    EXPECT_FALSE(huge->Load(files, L"huge.bin", CPvxFloatGrid::kMeshIdentifier));
    EXPECT_EQ(huge->Values().CellCount(), 0u);

    // Two billion rows of no columns hold no values: loaded at once, not row by row.
    const int32_t wide_end[2] = {2046885888, 0};
    CPvxFloatGridPtr empty_rows(new CPvxFloatGrid(first, wide_end, 1, 1));
    write("empty-rows.bin", CPvxFloatGrid::kMeshIdentifier, 2046885888, 0, {});
    // The header matches the grid and zero values are due, so a file that ends after its header is
    // complete here, unlike the "header only" case above.
    EXPECT_TRUE(empty_rows->Load(files, L"empty-rows.bin", CPvxFloatGrid::kMeshIdentifier));
    EXPECT_EQ(empty_rows->Values().CellCount(), 0u);
}

TEST_F(PvxGridFile, CacheKeyIsTheRectangleAndTheDigestOfTheValues)
{
    const std::vector<int32_t> values = values_3x4();
    write("mesh.bin", CPvxFloatGrid::kMeshIdentifier, 3, 4, values);
    const CPvxFloatGridPtr grid = grid_3x4();
    ASSERT_TRUE(grid->Load(files, L"mesh.bin", CPvxFloatGrid::kMeshIdentifier));
    CollectBytes key;
    grid->WriteCacheKey(key);

    const std::string value_bytes = int32_bytes(values);
    ASSERT_EQ(value_bytes.size(), 48u);
    unsigned char digest[16];
    ORVA::MD5_CTX context;
    ORVA::MD5Init(&context);
    // The digest covers the 48 value bytes alone; the identifier and the sizes in the file's
    // header do not enter it.
    ORVA::MD5Update(&context, value_bytes.data(), value_bytes.size());
    ORVA::MD5Final(digest, &context);
    // The key is 32 bytes long: first row, first column, end row and end column as int32, then the
    // 16 bytes of the digest.
    const std::string expected =
        int32_bytes({5, -2, 8, 2}) + std::string(reinterpret_cast<const char *>(digest), sizeof digest);
    EXPECT_EQ(key.bytes, expected);

    // Equal content read again keeps the key; other content gives another.
    ASSERT_TRUE(grid->Load(files, L"mesh.bin", CPvxFloatGrid::kMeshIdentifier));
    CollectBytes again;
    grid->WriteCacheKey(again);
    EXPECT_EQ(again.bytes, expected);
    write("other.bin", CPvxFloatGrid::kMeshIdentifier, 3, 4, values_3x4(999));
    ASSERT_TRUE(grid->Load(files, L"other.bin", CPvxFloatGrid::kMeshIdentifier));
    CollectBytes other;
    grid->WriteCacheKey(other);
    // The rectangle is the same, so the first 16 bytes agree and the difference must come from the
    // digest.
    EXPECT_EQ(other.bytes.substr(0, 16), expected.substr(0, 16));
    EXPECT_NE(other.bytes, expected);
}

TEST(PvxIntGrid, ResizeKeepsCellsAtTheirArrayPositions)
{
    CPvxIntGrid grid;
    grid.Resize(2, 3, 7);
    ASSERT_EQ(grid.CellCount(), 6u);
    for (int32_t k = 0; k < 6; ++k)
        grid.Data()[k] = k;
    // Six cells before and after, so the fill value -1 appears nowhere. The cells are not moved to
    // keep their row and column: the 5 that was at (1, 2) is now at (2, 1), element 2 * 2 + 1.
    grid.Resize(3, 2, -1);
    EXPECT_EQ((std::vector<int32_t>(grid.Data(), grid.Data() + 6)), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(grid.At(2, 1), 5);
    // Growing from six to eight cells gives the fill value to the two new ones at the end only.
    grid.Resize(2, 4, 9);
    EXPECT_EQ((std::vector<int32_t>(grid.Data(), grid.Data() + 8)), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 9, 9}));
    grid.Resize(1, 2, 0);
    EXPECT_EQ((std::vector<int32_t>(grid.Data(), grid.Data() + 2)), (std::vector<int32_t>{0, 1}));
    // Resizing to the size the grid already has keeps the cell count at two.
    grid.Resize(1, 2, 8);
    EXPECT_EQ(grid.CellCount(), 2u);
}
} // namespace
