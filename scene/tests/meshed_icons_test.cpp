// Meshed icon sets: the globe grid of the cache folder, the ids and the write-through files at
// their byte offsets, damaged files read by the rules of the loader, cells that cannot be written,
// and the per-tile draw with its scale fade and the eviction of idle cells.
#include "gl_recorder.h"
#include "shape_render_fixture.h"
#include "shapes/meshed_icons_impl.h"

#include <orva/geometry/earth_frame.h>
#include <orva/scene/camera.h>
#include <orva/scene/gl_context.h>

#include <platform/clock.h>

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace meshed_icons_tests
{
using namespace ORVA;
namespace fs = std::filesystem;

namespace
{
using bytes = std::vector<unsigned char>;

// A file that cannot be opened gives an empty vector, so a missing file shows up as a wrong size
// in the callers' checks.
bytes read_file(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path &p, const bytes &b)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(b.data()), std::streamsize(b.size()));
}

// Copies the value out because fields such as the double at offset 36 are not aligned for a direct
// read. An offset past the end records a failure and gives zero instead of reading beyond the
// buffer.
template <class T> T at(const bytes &b, size_t offset)
{
    T v{};
    EXPECT_LE(offset + sizeof v, b.size());
    if (offset + sizeof v <= b.size())
        std::memcpy(&v, b.data() + offset, sizeof v);
    return v;
}

// Appends the value's own bytes without padding. The argument's type decides the width, which is
// why callers write int32_t(1) or int16_t(1) rather than a bare 1.
template <class T> void put(bytes &b, T v)
{
    const auto *p = reinterpret_cast<const unsigned char *>(&v);
    b.insert(b.end(), p, p + sizeof v);
}

// A 48-byte header (two integers, four bounds, two counts) followed by 8 bytes per entry.
// entry_count is written as given and not taken from the entries, so a test can make the two
// disagree.
bytes index_bytes(int32_t magic, double south, int32_t icon_count, int32_t entry_count,
                  std::initializer_list<std::pair<int32_t, int32_t>> entries)
{
    bytes b;
    put(b, magic);
    put(b, int32_t(1));
    for (const double v : {south, 0.1, 0.2, 0.3})
        put(b, v);
    put(b, icon_count);
    put(b, entry_count);
    for (const auto &[id, limit] : entries)
    {
        put(b, id);
        put(b, limit);
    }
    return b;
}

// One record is 40 bytes: four 4-byte integers, two 2-byte ones, the 4-byte limit and two doubles.
// The order must match the offsets checked in FilesAtTheirOffsetsAndAcrossCreate.
void put_record(bytes &b, int32_t column, int32_t row, int32_t serial, int16_t image, int32_t limit, double lat,
                double lon)
{
    put(b, column);
    put(b, row);
    put(b, int32_t(0));
    put(b, serial);
    put(b, int16_t(1));
    put(b, image);
    put(b, limit);
    put(b, lat);
    put(b, lon);
}

// A 12-byte header and one record per serial, all in cell (3199, 1599). next_serial is independent
// of the serials, so it can be set too low on purpose.
bytes cell_bytes(int32_t magic, int32_t next_serial, std::initializer_list<int32_t> serials)
{
    bytes b;
    put(b, magic);
    put(b, int32_t(1));
    put(b, next_serial);
    for (const int32_t s : serials)
        put_record(b, 3199, 1599, s, 1, 1000, 0.0001, 0.0001);
    return b;
}

std::string support_log_text()
{
    // getenv gives null for an unset variable, and a std::string must not be built from null,
    // hence the fallback. If there is no log file the text is empty.
    const char *data = std::getenv("XDG_DATA_HOME");
    std::ifstream in(std::string(data != nullptr ? data : "") + "/Kestrow/Rivora/log/opengl-support.log",
                     std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fresh cache folder per test.
class icon_folder
{
public:
    // The test's name and the process id keep tests and parallel runs apart. Anything left under
    // the same name is removed first. It needs a running test, since current_test_info() is null
    // outside one.
    icon_folder()
    {
        const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              (std::string("orva_meshed_icons_") + info->name() + "_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // Tests declare the folder before the icon set, so the set is destroyed first and the folder
    // is deleted after it.
    ~icon_folder() { fs::remove_all(dir); }
    pathname path() const { return pathname(dir.wstring().c_str()); }

    fs::path dir;
};

// Valid only after a successful create(): a handle whose create() failed has no impl() to
// dereference.
gls_meshed_icons_impl &impl(const gls_meshed_icons &s)
{
    return *static_cast<gls_meshed_icons_impl *>(s.impl());
}

// Falls in cell (3199, 1599), which is why the tests below spell out the file name
// 3199_1599.imgbin.
const latlon kOrigin{0, 0};
} // namespace

TEST(MeshedIconGrid, CellsOfPositions)
{
    const double pi = latlon_pi;
    // The grid has 6400 columns from west to east and 3200 rows from north to south. A position on
    // the line between two cells takes the lower one: longitude 0 is 3200 cells from the west edge
    // and gives 3199, while 0.001, about 1.02 cells further, gives 3201. Positions beyond the
    // globe are clamped to the border cells, and NaN goes to cell (0, 0).
    const struct
    {
        latlon p;
        int32_t column, row;
    } rows[] = {
        {{0, 0}, 3199, 1599},
        {{0, pi}, 6399, 1599},
        {{0, -pi}, 0, 1599},
        {{-pi / 2, 0}, 3199, 3199},
        {{pi / 2, 0}, 3199, 0},
        {{0, 4}, 6399, 1599},
        {{-2, -4}, 0, 3199},
        {{0.001, 0.001}, 3201, 1598},
        {{-0.0001, -0.0001}, 3199, 1600},
        {{std::nan(""), std::nan("")}, 0, 0},
    };
    for (const auto &r : rows)
    {
        const auto [column, row] = detail::icon_cell_of(r.p);
        EXPECT_EQ(column, r.column) << r.p.latitude << " " << r.p.longitude;
        EXPECT_EQ(row, r.row) << r.p.latitude << " " << r.p.longitude;
    }
}

TEST(MeshedIcons, IdsSerialsAndRemoval)
{
    icon_folder folder;
    gls_meshed_icons missing;
    // create() does not make the folder: a missing one fails and leaves the handle empty, so the
    // calls below fail too.
    EXPECT_FALSE(missing.create(pathname((folder.dir / "absent").wstring().c_str())));
    EXPECT_FALSE(missing.impl());
    // An empty handle reports all bits set, which tells it apart from a created set without
    // pictures, whose count is 0.
    EXPECT_EQ(missing.get_image_count(), 0xFFFFFFFFu);
    vobj_id id;
    EXPECT_FALSE(missing.add_icon(kOrigin, 1, 1000, id));
    EXPECT_FALSE(missing.clear());

    gls_meshed_icons set;
    ASSERT_TRUE(set.create(folder.path()));
    EXPECT_TRUE(set.clear());
    EXPECT_EQ(set.get_image_count(), 0u);
    vobj_id first, second, third;
    ASSERT_TRUE(set.add_icon(kOrigin, 1, 1000, first));
    ASSERT_TRUE(set.add_icon({0.0001, -0.0001}, 1, 1000, second));
    // The id is the cell's column and row, a zero, and the serial within the cell; both icons
    // share a cell, so only the serial differs.
    EXPECT_EQ(first, (vobj_id{3199, 1599, 0, 0}));
    EXPECT_EQ(second, (vobj_id{3199, 1599, 0, 1}));
    EXPECT_TRUE(fs::exists(folder.dir / "3199_1599.imgbin"));
    ASSERT_TRUE(set.remove_icon(first));
    ASSERT_TRUE(set.add_icon(kOrigin, 1, 1000, third));
    EXPECT_EQ(third.serial, 2u) << "serials are never reused";
    // Three adds and one removal.
    EXPECT_EQ(impl(set).header.icon_count, 2);

    // Absent ids change no count and no file; ids outside the grid make no cell.
    const bytes cell = read_file(folder.dir / "3199_1599.imgbin");
    const bytes index = read_file(folder.dir / "index.bin");
    // Serial 7 was never given out in a cell that exists; 6400 and 3200 are the first column and
    // row past the grid; uint32_t(-1) wraps to the largest value.
    EXPECT_FALSE(set.remove_icon(vobj_id{3199, 1599, 0, 7}));
    EXPECT_FALSE(set.remove_icon(vobj_id{6400, 0, 0, 0}));
    EXPECT_FALSE(set.remove_icon(vobj_id{0, 3200, 0, 0}));
    vobj_id moved;
    EXPECT_FALSE(set.modify_icon(vobj_id{uint32_t(-1), 5, 0, 0}, kOrigin, 1, 1000, moved));
    EXPECT_EQ(impl(set).header.icon_count, 2);
    EXPECT_EQ(read_file(folder.dir / "3199_1599.imgbin"), cell);
    EXPECT_EQ(read_file(folder.dir / "index.bin"), index);
    // Just the index and the one cell file: a lookup of an id outside the grid must not leave a
    // new file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.dir), fs::directory_iterator()), 2);
    EXPECT_TRUE(set.remove_icon(second));
    EXPECT_FALSE(set.remove_icon(second));
    EXPECT_EQ(impl(set).header.icon_count, 1);
}

TEST(MeshedIcons, FilesAtTheirOffsetsAndAcrossCreate)
{
    icon_folder folder;
    {
        // A set that changes nothing writes nothing.
        gls_meshed_icons idle;
        ASSERT_TRUE(idle.create(folder.path()));
    }
    EXPECT_FALSE(fs::exists(folder.dir / "index.bin"));

    const latlon a{0.1, 0.2}, b{0.3, -0.1};
    vobj_id ida, idb;
    {
        gls_meshed_icons set;
        ASSERT_TRUE(set.create(folder.path()));
        ASSERT_TRUE(set.add_icon(a, 3, 5000, ida));
        const auto [column, row] = detail::icon_cell_of(a);
        const bytes cell = read_file(folder.dir / (std::to_string(column) + "_" + std::to_string(row) + ".imgbin"));
        // 12 bytes of header and one record of 40.
        ASSERT_EQ(cell.size(), 52u);
        EXPECT_EQ(at<int32_t>(cell, 0), 0x1873fb24);
        EXPECT_EQ(at<int32_t>(cell, 4), 1);
        EXPECT_EQ(at<int32_t>(cell, 8), 1) << "the next serial";
        EXPECT_EQ(at<int32_t>(cell, 12), column);
        EXPECT_EQ(at<int32_t>(cell, 16), row);
        EXPECT_EQ(at<int32_t>(cell, 20), 0);
        EXPECT_EQ(at<int32_t>(cell, 24), 0);
        EXPECT_EQ(at<int16_t>(cell, 28), 1);
        EXPECT_EQ(at<int16_t>(cell, 30), 3);
        EXPECT_EQ(at<int32_t>(cell, 32), 5000);
        EXPECT_EQ(at<double>(cell, 36), 0.1);
        EXPECT_EQ(at<double>(cell, 44), 0.2);

        bytes index = read_file(folder.dir / "index.bin");
        // 48 bytes of header and one table entry of 8.
        ASSERT_EQ(index.size(), 56u);
        EXPECT_EQ(at<int32_t>(index, 0), 0x1873fb24);
        EXPECT_EQ(at<int32_t>(index, 4), 1);
        // The bounds are stored as south, west, north, east from offset 8. With a single icon
        // south equals north and west equals east, so each value appears twice.
        for (const size_t o : {8u, 24u})
            EXPECT_EQ(at<double>(index, o), 0.1);
        for (const size_t o : {16u, 32u})
            EXPECT_EQ(at<double>(index, o), 0.2);
        // The number of icons, then the number of table entries; the first entry, picture id 3
        // with limit 5000, follows at 48.
        EXPECT_EQ(at<int32_t>(index, 40), 1);
        EXPECT_EQ(at<int32_t>(index, 44), 1);
        EXPECT_EQ(at<int32_t>(index, 48), 3);
        EXPECT_EQ(at<int32_t>(index, 52), 5000);

        // The bounds widen; the table is kept in ascending id with the first limit of each id.
        ASSERT_TRUE(set.add_icon(b, -2, 700, idb));
        vobj_id again;
        // Id 3 already has the limit 5000, so the 9 is not taken over. Removing the icon brings
        // the count back to 2, but serial 1 of b's cell is used up, which matters for the move
        // further down.
        ASSERT_TRUE(set.add_icon(b, 3, 9, again));
        ASSERT_TRUE(set.remove_icon(again));
        index = read_file(folder.dir / "index.bin");
        ASSERT_EQ(index.size(), 64u);
        // South 0.1 and east 0.2 come from a, west -0.1 and north 0.3 from b.
        EXPECT_EQ(at<double>(index, 8), 0.1);
        EXPECT_EQ(at<double>(index, 16), -0.1);
        EXPECT_EQ(at<double>(index, 24), 0.3);
        EXPECT_EQ(at<double>(index, 32), 0.2);
        EXPECT_EQ(at<int32_t>(index, 40), 2);
        EXPECT_EQ(at<int32_t>(index, 44), 2);
        EXPECT_EQ(at<int32_t>(index, 48), -2);
        EXPECT_EQ(at<int32_t>(index, 52), 700);
        EXPECT_EQ(at<int32_t>(index, 56), 3);
        EXPECT_EQ(at<int32_t>(index, 60), 5000);
        EXPECT_EQ(set.impl()->bounds.south, 0.1) << "the shape's bounds follow the header";
        EXPECT_EQ(set.impl()->bounds.west, -0.1);
    }
    // The new folder's icons are there at the next create.
    gls_meshed_icons set;
    // The first handle is gone by now, so everything checked next was read from the files.
    ASSERT_TRUE(set.create(folder.path()));
    EXPECT_TRUE(impl(set).index_loaded);
    EXPECT_EQ(impl(set).header.icon_count, 2);
    EXPECT_EQ(impl(set).header.bounds.north, 0.3);
    EXPECT_EQ(impl(set).header.bounds.east, 0.2);
    EXPECT_EQ(set.impl()->bounds.north, 0.3);
    EXPECT_EQ(impl(set).scale_limits, (std::map<int32_t, int32_t>{{-2, 700}, {3, 5000}}));

    // A move saves the old cell, the new one and the index.
    vobj_id moved;
    // A move gives the icon a new id in the target cell. Serials 0 and 1 were already given out
    // there, so it gets 2.
    ASSERT_TRUE(set.modify_icon(ida, b, 3, 5000, moved));
    EXPECT_EQ(moved.x, idb.x);
    EXPECT_EQ(moved.serial, 2u);
    const auto [ca, ra] = detail::icon_cell_of(a);
    // The emptied cell keeps its file with the 12-byte header alone.
    EXPECT_EQ(read_file(folder.dir / (std::to_string(ca) + "_" + std::to_string(ra) + ".imgbin")).size(), 12u);
    EXPECT_EQ(impl(set).header.icon_count, 2);
}

TEST(MeshedIcons, DamagedIndexFilesStartTheEmptyHeader)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // `used` tells whether the index is accepted; if not, the set starts with zero counts and zero
    // bounds. The entry count is not trusted on its own: only whole entries present in the file
    // are read, so 0x7FFFFFFF still yields 2, and a negative count yields none.
    const struct
    {
        const char *what;
        bytes index;
        bool used;
        int32_t icon_count;
        size_t entries;
    } rows[] = {
        {"sound", index_bytes(0x1873fb24, 0.1, 5, 2, {{1, 10}, {2, 20}}), true, 5, 2},
        {"40 bytes", [] {
             bytes b = index_bytes(0x1873fb24, 0.1, 5, 0, {});
             // Eight bytes short of the 48-byte header.
             b.resize(40);
             return b;
         }(),
         false, 0, 0},
        {"wrong magic", index_bytes(0x1873fb25, 0.1, 5, 0, {}), false, 0, 0},
        {"huge entry count", index_bytes(0x1873fb24, 0.1, 5, 0x7FFFFFFF, {{1, 10}, {2, 20}}), true, 5, 2},
        {"negative entry count", index_bytes(0x1873fb24, 0.1, 5, -3, {{1, 10}}), true, 5, 0},
        {"negative icon count", index_bytes(0x1873fb24, 0.1, -1, 0, {}), false, 0, 0},
        {"NaN bound", index_bytes(0x1873fb24, nan, 5, 0, {}), false, 0, 0},
        {"a partial entry", [] {
             bytes b = index_bytes(0x1873fb24, 0.1, 5, 2, {{1, 10}, {2, 20}});
             // Leaves 61 bytes: the header, one whole entry and 5 bytes of the second, which is
             // dropped.
             b.resize(b.size() - 3);
             return b;
         }(),
         true, 5, 1},
    };
    for (const auto &r : rows)
    {
        SCOPED_TRACE(r.what);
        icon_folder folder;
        // The file must be in place before create(), which is what reads it.
        write_file(folder.dir / "index.bin", r.index);
        gls_meshed_icons set;
        ASSERT_TRUE(set.create(folder.path()));
        EXPECT_EQ(impl(set).index_loaded, r.used);
        EXPECT_EQ(impl(set).header.icon_count, r.icon_count);
        EXPECT_EQ(impl(set).scale_limits.size(), r.entries);
        // The empty header still carries the right magic, so a later save would write a readable
        // file.
        EXPECT_EQ(impl(set).header.magic, 0x1873fb24);
        EXPECT_EQ(impl(set).header.bounds.south, r.used ? 0.1 : 0.0);
    }
}

TEST(MeshedIcons, DamagedCellFilesStartEmptyOrAreCut)
{
    // `records` is how many stored icons survive, `next_serial` the serial the next add must get.
    // In the last row the header says 0 but serial 3 is stored, so the next one is 4; going by the
    // header would hand out an id already in use.
    const struct
    {
        const char *what;
        bytes cell;
        size_t records;
        int32_t next_serial;
    } rows[] = {
        {"5 bytes", bytes{0x24, 0xfb, 0x73, 0x18, 1}, 0, 0},
        {"wrong magic", cell_bytes(0x1873fb23, 2, {0, 1}), 0, 0},
        {"a trailing partial record", [] {
             bytes b = cell_bytes(0x1873fb24, 2, {0, 1});
             // 17 bytes are less than one record of 40, so they cannot be read as another icon.
             b.resize(b.size() + 17, 0xAB);
             return b;
         }(),
         2, 2},
        {"next serial below the stored ones", cell_bytes(0x1873fb24, 0, {0, 3}), 2, 4},
    };
    for (const auto &r : rows)
    {
        SCOPED_TRACE(r.what);
        icon_folder folder;
        write_file(folder.dir / "3199_1599.imgbin", r.cell);
        // The index is sound in every row, so that only the cell file differs between them.
        write_file(folder.dir / "index.bin", index_bytes(0x1873fb24, 0, 2, 1, {{1, 1000}}));
        gls_meshed_icons set;
        ASSERT_TRUE(set.create(folder.path()));
        vobj_id id;
        ASSERT_TRUE(set.add_icon(kOrigin, 1, 1000, id));
        // The serial shows what was read from the damaged file: 0 when it was dropped as a whole,
        // otherwise one past the highest stored.
        EXPECT_EQ(int32_t(id.serial), r.next_serial);
        // The cell file is rewritten whole: its records, the new one, nothing of the damage.
        const bytes written = read_file(folder.dir / "3199_1599.imgbin");
        // With two surviving records this is 12 + 40 x 3 = 132 bytes; the 17 stray bytes are gone.
        EXPECT_EQ(written.size(), 12 + 40 * (r.records + 1));
        EXPECT_EQ(at<int32_t>(written, 0), 0x1873fb24);
        EXPECT_EQ(at<int32_t>(written, 8), r.next_serial + 1);
        if (r.records == 2)
        {
            // The highest stored serial is 3 in the row that holds 0 and 3, else 1. Removing it
            // shows that the old records can still be found by their ids.
            EXPECT_TRUE(set.remove_icon(vobj_id{3199, 1599, 0, r.next_serial == 4 ? 3u : 1u}));
        }
    }
}

TEST(MeshedIcons, ACellThatCannotBeWrittenRefusesTheChange)
{
    // The failure is read back from the support log, which a view made by an earlier test of the
    // process leaves switched off.
    struct support_log_on
    {
        // Members are initialised before the constructor's body runs, so this holds the earlier
        // setting. The destructor restores it even when an ASSERT leaves the test early.
        const bool saved = detail::support_log().get_disable_output();
        support_log_on() { detail::support_log().set_disable_output(false); }
        ~support_log_on() { detail::support_log().set_disable_output(saved); }
    } log_on;
    icon_folder folder;
    gls_meshed_icons set;
    ASSERT_TRUE(set.create(folder.path()));
    vobj_id kept;
    const latlon elsewhere{0.5, 0.5};
    ASSERT_TRUE(set.add_icon(elsewhere, 1, 1000, kept));
    const auto [column, row] = detail::icon_cell_of(elsewhere);
    const fs::path kept_file = folder.dir / (std::to_string(column) + "_" + std::to_string(row) + ".imgbin");
    const bytes kept_bytes = read_file(kept_file);
    const bytes index = read_file(folder.dir / "index.bin");

    // The origin's cell file name is taken by a folder.
    fs::create_directory(folder.dir / "3199_1599.imgbin");
    // Filled with nines so that a failed add can be seen to leave the output alone.
    vobj_id id{9, 9, 9, 9};
    EXPECT_FALSE(set.add_icon(kOrigin, 1, 1000, id));
    EXPECT_EQ(id, (vobj_id{9, 9, 9, 9}));
    EXPECT_EQ(impl(set).header.icon_count, 1);
    EXPECT_NE(support_log_text().find("3199_1599.imgbin"), std::string::npos);

    // A move into that cell puts the first cell back as it was, on disk too.
    vobj_id moved;
    EXPECT_FALSE(set.modify_icon(kept, kOrigin, 1, 1000, moved));
    // Equal bytes cover the next serial in the header as well as the record, so the failed move
    // leaves no trace in the cell.
    EXPECT_EQ(read_file(kept_file), kept_bytes);
    EXPECT_EQ(read_file(folder.dir / "index.bin"), index);
    EXPECT_EQ(impl(set).header.icon_count, 1);
    // The bounds were not widened to the origin, which would have made the south 0.
    EXPECT_EQ(impl(set).header.bounds.south, 0.5);
    EXPECT_TRUE(set.remove_icon(kept)) << "the icon is still there";
}

// --- drawing ---

namespace
{
using scene_test::H;
using scene_test::kTile;
using scene_test::W;

// The time in file-time ticks of 100 ns, moved by hand. It is global because the time source is a
// plain function.
uint64_t g_clock = 0;
uint64_t test_clock()
{
    return g_clock;
}

class MeshedIconDraw : public scene_test::shape_render_fixture
{
protected:
    void SetUp() override
    {
        shape_render_fixture::SetUp();
        // The picture lies beside the set's folder, not in it, so that folder holds only the set's
        // own files.
        picture = folder.dir / "red.png";
        scene_test::image red;
        red.width = red.height = 16;
        // All bytes start at 255; clearing the second and third of every four leaves opaque red.
        red.pixels.assign(16 * 16 * 4, 255);
        for (size_t i = 0; i < red.pixels.size(); i += 4)
            red.pixels[i + 1] = red.pixels[i + 2] = 0;
        ASSERT_TRUE(scene_test::save_png(red, picture.string()));
        icons = folder.dir / "icons";
        fs::create_directories(icons);
        ASSERT_TRUE(set.create(pathname(icons.wstring().c_str())));
        // 16 x 16 is the size by which draw() tells the pictures from other pixel drawing.
        ASSERT_TRUE(set.append_image(1, pathname(picture.wstring().c_str()), {16, 16}));
        ASSERT_TRUE(set.finish(as_view()));
    }
    void TearDown() override
    {
        // The set leaves the view before the base class takes the view down, and the real clock
        // returns so that later tests do not run on g_clock.
        set.detach();
        platform::set_file_time_source(nullptr);
        shape_render_fixture::TearDown();
    }

    // Draws the tile of the level from above and gives the calls made.
    struct drawn
    {
        size_t pictures = 0;
        std::vector<double> alpha_scales;
    };
    drawn draw(uint32_t level = 12)
    {
        tile = scene_test::make_tile(level, kTile);
        tile.surface->mode = 2;
        begin_frame();
        // Without a camera the icons draw at full opacity; once camera_above() has been called the
        // camera stays on for the rest of the test.
        dc->camera = camera_on ? &camera : nullptr;
        detail::time_budget budget{0, 0, 0};
        // Made just before the draw, so that the calls of begin_frame() are not among those
        // counted.
        scene_test::gl_recorder recorder;
        detail::draw_tile_shapes(tile, 0, view->shape_lists[impl(set).list_byte], *dc, budget);
        drawn out;
        // The occlusion probe draws 8 x 8 pixels; the pictures are 16 x 16.
        for (const auto &call : recorder.calls_of("glDrawPixels"))
            out.pictures += call.args[0] == 16 ? 1 : 0;
        // An alpha scale of 1 is the neutral value and is left out, so an empty list means that
        // nothing was faded.
        for (const auto &call : recorder.calls_of("glPixelTransferf"))
            if (call.args[0] == GL_ALPHA_SCALE && call.args[1] != 1)
                out.alpha_scales.push_back(call.args[1]);
        return out;
    }
    // The camera s metres straight above the icon's drawn place, the scale factor 1.
    void camera_above(const latlon &p, double s, double tilt)
    {
        camera_on = true;
        // The height at which the icon is drawn; measuring from the ground would make the distance
        // wrong by this amount.
        const double lift = kTile.width() * detail::kFloatScalePerRadian;
        const point_3<double> at = detail::sphere_point(p, lift);
        const double n = std::hypot(at.x, at.y, at.z);
        // Moves s metres outwards along the line from the earth's centre, so the distance from eye
        // to icon is s up to rounding.
        camera.eye = {at.x + at.x / n * s, at.y + at.y / n * s, at.z + at.z / n * s};
        camera.frame_pose.tilt = tilt;
        // The occlusion probe reads the stencil where the camera puts the icon: the window centre,
        // where the view from above draws it.
        camera.window_rect[2] = W;
        camera.window_rect[3] = H;
        // With the diagonal zeroed only the translation is left, so any world point lands on (W /
        // 2, H / 2 - 1).
        camera.world_to_window = detail::matrix4::identity();
        camera.world_to_window.m[0] = camera.world_to_window.m[5] = camera.world_to_window.m[10] = 0;
        camera.world_to_window.m[3] = W / 2;
        camera.world_to_window.m[7] = H / 2 - 1;
    }

    // Declared first and so destroyed last, after the set that keeps its files in it.
    icon_folder folder;
    fs::path picture, icons;
    gls_meshed_icons set;
    detail::camera_state camera;
    bool camera_on = false;
};
} // namespace

TEST_F(MeshedIconDraw, PicturesAreClampedAndCountedByTheirIds)
{
    ASSERT_TRUE(set.append_image(7, pathname(picture.wstring().c_str()), {4, 100}));
    image_buffer img;
    ASSERT_TRUE(set.get_image(7, img));
    // Width 4 is raised to 8 and height 100 cut to 48. The height is compared without its sign,
    // since a bitmap with its top row first has a negative biHeight.
    EXPECT_EQ(img.bi()->biWidth, 8);
    EXPECT_EQ(std::abs(img.bi()->biHeight), 48);
    EXPECT_EQ(set.get_image_count(), 2u);
    short id = 0;
    // The unsigned argument picks the overload that takes a position: the second picture, whose id
    // is 7. Position 2 equals the count and is refused.
    ASSERT_TRUE(set.get_image(1u, img, id));
    EXPECT_EQ(id, 7);
    EXPECT_FALSE(set.get_image(2u, img, id));
    EXPECT_FALSE(set.append_image(8, pathname((folder.dir / "none.png").wstring().c_str()), {16, 16}));
    EXPECT_TRUE(set.remove_image(7));
    // Back to one picture, so the failed append of id 8 added nothing either.
    EXPECT_EQ(set.get_image_count(), 1u);
}

TEST_F(MeshedIconDraw, LevelsIconCountAndPictures)
{
    vobj_id id;
    ASSERT_TRUE(set.add_icon(kTile.center(), 1, 100000, id));
    EXPECT_EQ(draw(12).pictures, 1u);
    EXPECT_EQ(draw(9).pictures, 1u);
    // Level 9 still draws and level 8 does not, so the lowest level with icons lies between these
    // two calls.
    EXPECT_EQ(draw(8).pictures, 0u);
    // An icon of an unregistered picture id is skipped.
    vobj_id other;
    ASSERT_TRUE(set.add_icon(kTile.center(), 5, 100000, other));
    EXPECT_EQ(draw().pictures, 1u);

    // With an icon count of 0 in the index nothing draws, though the cell file holds records.
    set.detach();
    set = gls_meshed_icons();
    bytes index = read_file(icons / "index.bin");
    // Offset 40 holds the icon count; the table entries and the cell file stay as they were.
    std::memset(index.data() + 40, 0, 4);
    write_file(icons / "index.bin", index);
    ASSERT_TRUE(set.create(pathname(icons.wstring().c_str())));
    // The picture is registered again under the same id, so a missing picture cannot be the reason
    // that nothing draws.
    ASSERT_TRUE(set.append_image(1, pathname(picture.wstring().c_str()), {16, 16}));
    ASSERT_TRUE(set.finish(as_view()));
    EXPECT_EQ(draw().pictures, 0u);
}

TEST_F(MeshedIconDraw, IconsFadeByTheDistanceScaleProduct)
{
    const latlon p = kTile.center();
    vobj_id id;
    ASSERT_TRUE(set.add_icon(p, 1, 1000, id));
    const double pi = latlon_pi;
    // The distance divided by the sine of the tilt is compared with the limit of 1000. Up to half
    // the limit the icon is opaque, then it fades evenly to nothing at the limit: 750 gives 0.5,
    // cut to 127 of 255, and 875 gives 0.25, cut to 63. At tilt pi/4 the distance is shortened by
    // the sine, so the result is 750 again.
    const struct
    {
        double s;
        double tilt;
        size_t pictures;
        double alpha; // 1: no alpha scale
    } rows[] = {
        {400, pi / 2, 1, 1},
        {499.9, pi / 2, 1, 1}, // half the limit, short of the rounding of the distance
        {750, pi / 2, 1, 127 / 255.0},
        {875, pi / 2, 1, 63 / 255.0},
        {999, pi / 2, 1, 0},
        {1001, pi / 2, 0, 1},
        // Below a tilt of pi/8 the fade factor stays sin(pi/8).
        {0.75 * 1000 * std::sin(pi / 8), 0.1, 1, 127 / 255.0},
        {0.75 * 1000 * std::sin(pi / 8), pi / 8, 1, 127 / 255.0},
        {0.75 * 1000 * std::sin(pi / 4), pi / 4, 1, 127 / 255.0},
    };
    for (const auto &r : rows)
    {
        SCOPED_TRACE(testing::Message() << r.s << " m at tilt " << r.tilt);
        camera_above(p, r.s, r.tilt);
        const drawn d = draw();
        if (r.alpha == 0)
        {
            // Just under the limit the opacity rounds to nothing.
            EXPECT_EQ(d.pictures, 1u);
            ASSERT_EQ(d.alpha_scales.size(), 1u);
            // One and a half steps of the 255 levels leave room for the rounding of the distance.
            EXPECT_NEAR(d.alpha_scales[0], 0, 1.5 / 255);
            continue;
        }
        EXPECT_EQ(d.pictures, r.pictures);
        if (r.pictures == 0 || r.alpha == 1)
            EXPECT_TRUE(d.alpha_scales.empty());
        else
        {
            ASSERT_EQ(d.alpha_scales.size(), 1u);
            EXPECT_NEAR(d.alpha_scales[0], r.alpha, 1.5 / 255);
        }
    }
}

TEST_F(MeshedIconDraw, IdleCellsAreDroppedAfterTenSeconds)
{
    g_clock = 133'000'000'000'000'000ull;
    // Set before the first add, so that the cell's time stamp already comes from the test clock.
    platform::set_file_time_source(test_clock);
    vobj_id id;
    ASSERT_TRUE(set.add_icon(kTile.center(), 1, 100000, id));
    set.impl(); // the cell of the icon is in memory from the add
    ASSERT_EQ(draw().pictures, 1u);
    const size_t loaded = impl(set).cells.size();
    // Drawing also loads the cells of the tile that hold no icon; these are the ones expected to
    // go first.
    ASSERT_GT(loaded, 1u) << "the tile covers several cells";
    g_clock += 60'000'000; // 6 s
    ASSERT_EQ(draw().pictures, 1u);
    EXPECT_EQ(impl(set).cells.size(), loaded);
    // The empty cells have been idle for 11 s and are dropped. The icon's cell drew at 6 s, so it
    // has been idle for only 5 s and stays.
    g_clock += 50'000'000; // 11 s after loading, 5 s after the icon's cell last drew
    ASSERT_EQ(draw().pictures, 1u);
    ASSERT_EQ(impl(set).cells.size(), 1u);
    EXPECT_EQ(impl(set).cells.begin()->first, detail::icon_cell_of(kTile.center()));
    // Eviction runs on tiles that draw nothing too.
    g_clock += 110'000'000;
    EXPECT_EQ(draw(9).pictures, 1u);
    // A billion metres is far past the icon's limit of 100000, so the icon no longer draws and its
    // cell is not kept in use; 11 s later that one goes as well.
    camera_above(kTile.center(), 1e9, latlon_pi / 2);
    g_clock += 110'000'000;
    EXPECT_EQ(draw().pictures, 0u);
    EXPECT_TRUE(impl(set).cells.empty());
}

} // namespace meshed_icons_tests
