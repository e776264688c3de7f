// The shapefile set: reading (with and without index, faulty records, HTTP), the dBASE table, the
// CSV export, the style file and legend, the projection file and the shapes' building. Fixtures
// are written by shapefile_writer.h and, where gdal-bin is installed, cross-checked with ogrinfo,
// ogr2ogr and gdalsrsinfo.
#include "shapefile_writer.h"

#include "http_test_util.h"
#include "orva_test_paths.h"
#include "recording_shape_sink.h"

#include <orva/path_conf.h>
#include <orva/profile.h>
#include <orva/ui/shapefile/shapefile.h>
#include <orva/ui/view_resources.h>

#include <platform/codepage.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using namespace ORVA;
using namespace ORVA::SHP;
using shp_test::field;
using shp_test::record;
using shp_test::xyz;

// Each byte becomes one wide character without any decoding, so the text has to be ASCII. Paths
// and base names built in these tests go through here; a UTF-8 name would come out as several
// wrong characters.
pathname wide(const std::string &text)
{
    return pathname(std::wstring(text.begin(), text.end()).c_str());
}

// Cuts each wide character down to one char, which keeps ASCII and garbles the rest. That is
// enough for failure output and for searching a message for an English phrase or a file name.
std::string narrow(const CStringW &text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i)
        out += char(text[i]);
    return out;
}

// The output of a command, empty when it cannot run.
std::string run(const std::string &command)
{
    std::string out;
    // Error output is thrown away and the exit status from pclose is dropped, so a failing command
    // shows itself just as missing text or a missing output file. Callers therefore check what the
    // command should have produced.
    if (std::FILE *pipe = ::popen((command + " 2>/dev/null").c_str(), "r"))
    {
        char buffer[4096];
        // Appending by count keeps zero bytes in the output. A read of 0 bytes, at the end of the
        // output or on an error, ends the loop.
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

// Starts ogrinfo anew on each call and looks for "GDAL" in its version line. A hit stands for
// ogr2ogr and gdalsrsinfo as well, which the tests call without a further check.
bool have_gdal()
{
    return run("ogrinfo --version").find("GDAL") != std::string::npos;
}

class ShapefileTest : public http_test::environment
{
protected:
    void SetUp() override
    {
        environment::SetUp();
        // The static runs the lambda at the first SetUp of the process and keeps the result. Later
        // tests reuse the loaded resources; a failed load is kept too, so they stop at the
        // assertion below instead of trying again.
        static const bool loaded = []
        {
            const pathname folder = wide(orva_test::build_path("ORVA_DATA_LANG_DIR") + "/ENG/");
            CPathConf::InitLangSpecificConfigPath(folder, folder);
            return view_resource_mgr().initialize(nullptr);
        }();
        // A fatal failure in SetUp keeps gtest from running the test body. Without the resources
        // the message comparisons made through expected() would mean nothing.
        ASSERT_TRUE(loaded);
    }

    std::string at(const std::string &name) const { return folder.path() + "/" + name; }

    // Writes base.shp and base.shx (unless without_index) and base.dbf when fields are given.
    std::string write_set(const std::string &base, const std::vector<record> &records,
                          const std::vector<field> &fields = {},
                          const std::vector<std::vector<std::string>> &rows = {}, bool with_index = true,
                          int32_t type = 3)
    {
        const shp_test::file_set set = shp_test::build(records, type);
        shp_test::write(at(base + ".shp"), set.shp);
        // An index or table already on disk is left alone when this call does not write one. A
        // test that reuses a base name and wants none has to delete the old file itself.
        if (with_index)
            shp_test::write(at(base + ".shx"), set.shx);
        if (!fields.empty())
            shp_test::write(at(base + ".dbf"), shp_test::dbf(fields, rows));
        return at(base + ".shp");
    }

    // Builds the wanted message from the same resource string the program uses, with the full path
    // filled in. Tests thus compare by string id and path and do not depend on the English
    // wording.
    CStringW expected(uint32_t id, const std::string &path)
    {
        return view_resource_mgr().formatString(id, wide(path).c_str());
    }

    // gtest makes a new fixture object for each test, so this is constructed anew as well. Files
    // stay in place between the loads within one test, and several tests rely on that.
    http_test::temp_dir folder;
};

record point(double x, double y)
{
    return record{1, {}, {{x, y, 0}}};
}
// The parts are start indexes into the one list of points. {0, 2} with four points gives a first
// part of points 0 and 1 and a second of points 2 and 3; an empty or odd list is written as given,
// which the error tests use.
record polyline(std::vector<int32_t> parts, std::vector<xyz> points)
{
    return record{3, std::move(parts), std::move(points)};
}

// --- Reading --------------------------------------------------------------------------------------------

TEST_F(ShapefileTest, FixturesLoadWithTheirRecordsCoordinatesAndAttributes)
{
    // Both rings are closed by repeating their first point and turn the same way. With areas of
    // 100 and 4, size is what can tell the outer ring from the hole.
    const std::vector<xyz> square_ccw{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    const std::vector<xyz> inner_ccw{{2, 2, 0}, {4, 2, 0}, {4, 4, 0}, {2, 4, 0}, {2, 2, 0}};
    std::vector<xyz> ring_points(inner_ccw);
    // The five points of the hole go first, so the outer ring starts at index 5. This is what the
    // part list {0, 5} of the polygon case says.
    ring_points.insert(ring_points.end(), square_ccw.begin(), square_ccw.end());

    struct fixture_case
    {
        const char *name;
        // Type written to the file header. The records carry their own types, and in the "mixed"
        // case the two differ: the header says 1 while the second record is a 3.
        int32_t type;
        std::vector<record> records;
        // Objects expected after loading, which is not the number of records by definition: a
        // MultiPoint record yields one object per member. The cases here have one member per
        // record, so the ogrinfo feature count further down agrees.
        size_t objects;
        // One bit per shape type number found among the loaded objects, such as 1u << 13 = 0x2000
        // for type 13. Two types in one file set two bits.
        uint32_t bits;
    };
    const std::vector<fixture_case> cases{
        {"point", 1, {point(135.5, 35.25), point(-1.5, 2.75)}, 2, 1u << 1},
        {"polyline", 3, {polyline({0, 2}, {{1, 2, 0}, {3, 4, 0}, {5, 6, 0}, {7, 8, 0}})}, 1, 1u << 3},
        // The hole comes first and has the outer ring's orientation.
        {"polygon", 5, {record{5, {0, 5}, ring_points}}, 1, 1u << 5},
        {"polylinez",
         13,
         {record{13, {0}, {{1, 1, 0}, {2, 2, 0}}}, record{13, {0}, {{1, 1, 0}, {2, 2, 5}}}},
         2,
         1u << 13},
        // A MultiPoint record's members are points, each with the record's attributes.
        {"multipoint", 8, {record{8, {}, {{1, 1, 0}}}, record{8, {}, {{2, 2, 0}}}}, 2, 1u << 1},
        {"mixed", 1, {point(1, 2), polyline({0}, {{1, 1, 0}, {2, 2, 0}})}, 2, (1u << 1) | (1u << 3)},
    };
    const std::vector<field> fields{{"NAME", 'C', 10}, {"VALUE", 'N', 8}};
    for (const fixture_case &c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<std::string>> rows;
        // Record 0 gets "rowa" and "   0.5", record 1 "rowb" and "   1.5". The leading blanks are
        // there to be trimmed: the second field is expected back as "0.5", while the first is
        // compared with the row as written.
        for (size_t i = 0; i < c.records.size(); ++i)
            rows.push_back({std::string("row") + char('a' + i), "   " + std::to_string(i) + ".5"});
        const std::string path = write_set(c.name, c.records, fields, rows, true, c.type);
        Shape shape;
        ASSERT_TRUE(shape.load(wide(path), nullptr)) << narrow(shape.get_error_message());
        EXPECT_EQ(shape.record_count(), c.objects);
        EXPECT_EQ(shape.type_bits(), c.bits);
        // No projection file was written with the set, and -1 is how the Shape reports that it has
        // no coordinate system yet.
        EXPECT_EQ(shape.get_cs().type, -1);
        ASSERT_EQ(shape.field_count(), 2u);
        for (size_t i = 0; i < shape.record_count(); ++i)
        {
            EXPECT_STREQ(shape.objects()[i]->text(shape.fields()[0]), rows[i][0].c_str());
            EXPECT_EQ(std::string(shape.objects()[i]->text(shape.fields()[1])), std::to_string(i) + ".5");
        }
        // The mixed set is kept from ogrinfo because a shapefile is meant to hold one shape type.
        // Reading such a file is this program's own leniency and not something to compare.
        if (have_gdal() && std::string(c.name) != "mixed")
        {
            const std::string info = run("ogrinfo -ro -al -q '" + path + "'");
            EXPECT_NE(info.find("NAME (String) = rowa"), std::string::npos) << info;
            size_t features = 0;
            // Stepping one character past each hit keeps the search from finding the same feature
            // again and looping forever.
            for (size_t p = 0; (p = info.find("OGRFeature(", p)) != std::string::npos; ++p)
                ++features;
            EXPECT_EQ(features, c.objects);
        }
    }

    // The coordinates as read.
    Shape shape;
    // The files of the loop above are still in the folder. One Shape is loaded three times from
    // here on; each load replaces its objects, so the pointers p, line and z are good just until
    // the next load.
    ASSERT_TRUE(shape.load(wide(at("point.shp")), nullptr));
    const auto *p = dynamic_cast<const SHP::CPoint *>(shape.objects()[0].get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->point().x, 135.5);
    EXPECT_EQ(p->point().y, 35.25);
    EXPECT_EQ(p->marker_size(), 8);
    if (have_gdal())
        EXPECT_NE(run("ogrinfo -ro -al -q '" + at("point.shp") + "'").find("POINT (135.5 35.25)"),
                  std::string::npos);

    ASSERT_TRUE(shape.load(wide(at("polyline.shp")), nullptr));
    const auto *line = dynamic_cast<const CPolyLine *>(shape.objects()[0].get());
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->parts().size(), 2u);
    EXPECT_EQ(line->parts().front().size(), 2u);
    // The last point of the second part is {7, 8}. Finding 7 here shows that the second part
    // begins at point 2 and runs to the end of the list.
    EXPECT_EQ(line->parts().back().back().x, 7);
    if (have_gdal())
        EXPECT_NE(run("ogrinfo -ro -al -q '" + at("polyline.shp") + "'")
                      .find("MULTILINESTRING ((1 2,3 4),(5 6,7 8))"),
                  std::string::npos);

    ASSERT_TRUE(shape.load(wide(at("polylinez.shp")), nullptr));
    const auto *z = dynamic_cast<const CPolyLineZ *>(shape.objects()[1].get());
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->parts().front().back().z, 5); // the measures after the Z values are not taken
}

// Sorts faults by how far they reach. A bad main header or a missing .shp refuses the set, a bad
// index header is ignored, a faulty record is dropped alone, and an unusable record length ends
// the reading but keeps the records before it.
TEST_F(ShapefileTest, HeaderAndRecordErrors)
{
    const std::vector<record> two{polyline({0}, {{1, 1, 0}, {2, 2, 0}}),
                                  polyline({0}, {{3, 3, 0}, {4, 4, 0}})};
    const shp_test::file_set good = shp_test::build(two);

    // The header: file code big-endian, version little-endian.
    struct header_case
    {
        int32_t code, version;
        bool loads;
    };
    // 9994 is 0x270A, and 0x0A270000 is the same four bytes in reverse. A reader using the wrong
    // byte order for the code would accept that case, so it has to be refused; the third case
    // guards the version in a like manner.
    for (const header_case &c : {header_case{9994, 1000, true}, header_case{0x0A270000, 1000, false},
                                 header_case{9994, 0x03E80000, false}, header_case{9995, 1000, false}})
    {
        std::string bytes = good.shp;
        // Replaces just the 100 header bytes. The two records behind them stay valid, so the
        // header alone decides whether the set loads.
        bytes.replace(0, 100, shp_test::header(3, 0, c.code, c.version));
        shp_test::write(at("h.shp"), bytes);
        Shape shape;
        EXPECT_EQ(shape.load(wide(at("h.shp")), nullptr), c.loads) << c.code << " " << c.version;
        if (!c.loads)
        {
            // A refused load must leave the Shape empty: a message naming the file, no records and
            // no file name that a later save could use.
            EXPECT_EQ(shape.get_error_message(), expected(153, at("h.shp")));
            EXPECT_EQ(shape.record_count(), 0u);
            EXPECT_TRUE(shape.filename().empty());
        }
    }
    {
        // 60 bytes is less than the 100-byte header. A cut header gives the same message as a
        // wrong one (153), while a file that does not exist has its own (152).
        shp_test::write(at("short.shp"), good.shp.substr(0, 60));
        Shape shape;
        EXPECT_FALSE(shape.load(wide(at("short.shp")), nullptr));
        EXPECT_EQ(shape.get_error_message(), expected(153, at("short.shp")));
    }
    {
        Shape shape;
        EXPECT_FALSE(shape.load(wide(at("missing.shp")), nullptr));
        EXPECT_EQ(shape.get_error_message(), expected(152, at("missing.shp")));
    }
    {
        // An index with a wrong code is ignored; without any companion file the set still loads.
        shp_test::write(at("badindex.shp"), good.shp);
        std::string index = good.shx;
        // The file code takes bytes 0 to 3, highest first, so clearing byte 3 turns 0x270A into
        // 0x2700. The .shp is untouched, and its two records must still be found.
        index[3] = 0;
        shp_test::write(at("badindex.shx"), index);
        Shape shape;
        ASSERT_TRUE(shape.load(wide(at("badindex.shp")), nullptr));
        EXPECT_EQ(shape.record_count(), 2u);
        EXPECT_EQ(shape.field_count(), 0u);
        // With no table loaded, asking an object for a text gives an empty string, even for a
        // field description that belongs to no table.
        EXPECT_STREQ(shape.objects()[0]->text(FieldDesc{}), "");
    }

    // Faulty records are dropped, the records after them still read (with and without index).
    struct record_case
    {
        const char *name;
        record faulty;
        size_t objects; // of: good, faulty, good
    };
    // The second part would start at point 3, but the record has two points, so the record cannot
    // be split and is dropped.
    record beyond = polyline({0, 3}, {{1, 1, 0}, {2, 2, 0}});
    record decreasing = polyline({1, 0}, {{1, 1, 0}, {2, 2, 0}});
    // The one part starts at point 1 of three. This is unusual but usable: the record stays, with
    // a part of two points, and point 0 is left out.
    record late_start = polyline({1}, {{1, 1, 0}, {2, 2, 0}, {3, 3, 0}});
    record negative = polyline({0}, {{1, 1, 0}, {2, 2, 0}});
    negative.point_count = -1;
    record huge = polyline({0}, {{1, 1, 0}, {2, 2, 0}});
    // The count is written as 2^31-1 while two points follow. At 16 bytes a point that claims
    // nearly 32 GiB, so the count has to be held against the record's real size before memory is
    // taken or a 32-bit product overflows.
    huge.point_count = 0x7FFFFFFF;
    for (const record_case &c : {record_case{"beyond", beyond, 2}, record_case{"decreasing", decreasing, 2},
                                 record_case{"late start", late_start, 3},
                                 record_case{"count -1", negative, 2}, record_case{"count 2^31-1", huge, 2}})
        for (bool with_index : {true, false})
        {
            SCOPED_TRACE(std::string(c.name) + (with_index ? " indexed" : " sequential"));
            const std::string path =
                write_set(with_index ? "ri" : "rs", {two[0], c.faulty, two[1]}, {}, {}, with_index);
            // write_set does not delete an index, so this makes certain that none lies beside the
            // set and the records are found by walking through the .shp.
            if (!with_index)
                std::remove(at("rs.shx").c_str());
            Shape shape;
            ASSERT_TRUE(shape.load(wide(path), nullptr));
            // Two objects mean that the faulty record in the middle was dropped and the good one
            // after it was still read. Just the late start keeps its record and gives three.
            EXPECT_EQ(shape.record_count(), c.objects);
            if (c.objects == 3)
            {
                const auto *line = dynamic_cast<const CPolyLine *>(shape.objects()[1].get());
                ASSERT_EQ(line->parts().size(), 1u);
                EXPECT_EQ(line->parts().front().size(),
                          2u); // the point before the first part belongs to none
            }
        }

    // Content lengths that do not move the reading on end it, keeping what came before.
    for (int32_t words : {-4, 0, 0x7FFFFFFF, -2})
    {
        SCOPED_TRACE(words);
        record bad = two[1];
        // The length counts 16-bit words of content after the 8-byte record header. -4 words are
        // -8 bytes, which cancels the header exactly: a reader adding both would stand on the same
        // record forever. 0x7FFFFFFF words overflow 32 bits when doubled to bytes.
        bad.content_words = words;
        write_set("len", {two[0], two[1], bad, two[0]}, {}, {}, false);
        std::remove(at("len.shx").c_str());
        Shape shape;
        ASSERT_TRUE(shape.load(wide(at("len.shp")), nullptr));
        // The file holds good, good, bad, good. The first two must be there, and the bad one may
        // or may not give an object, hence 2 or 3. A count of 4 would mean that reading went on
        // past the bad length.
        EXPECT_GE(shape.record_count(), 2u);
        EXPECT_LE(shape.record_count(), 3u);
    }
}

TEST_F(ShapefileTest, RefusedDownloadGivesTheDownloadsTextAndHttpWritesNoSideFiles)
{
    const shp_test::file_set set = shp_test::build({point(1, 2)}, 1);
    // The server offers just the .shp and the .dbf. The set has to load although the other
    // companion files cannot be fetched.
    server.set("/a.shp", {200, {}, set.shp});
    server.set("/a.dbf", {200, {}, shp_test::dbf({{"NAME", 'C', 4}}, {{"x"}})});
    Shape shape;
    ASSERT_TRUE(shape.load(pathname(server.wurl("/a.shp").c_str()), nullptr))
        << narrow(shape.get_error_message());
    EXPECT_EQ(shape.record_count(), 1u);
    EXPECT_STREQ(shape.objects()[0]->text(shape.fields()[0]), "x");
    EXPECT_EQ(shape.source_scheme(), 1);
    shape.set_save_attributes(true);
    shape.set_save_projection(true);
    // Both saving switches are on and the coordinate system has changed, so there is something to
    // save. The two saves must still report false, because a set read over HTTP has no folder to
    // write beside.
    EXPECT_TRUE(shape.set_cs(CoordinateSystem(CoordinateSystemGeogGrs, 0)));
    EXPECT_FALSE(shape.save_attributes());
    EXPECT_FALSE(shape.save_projection_file());

    Shape missing;
    EXPECT_FALSE(missing.load(pathname(server.wurl("/none.shp").c_str()), nullptr));
    EXPECT_FALSE(missing.get_error_message().IsEmpty());
    // The text comes from the download and not from the "missing file" string used for local
    // paths, so the user learns why the fetch failed.
    EXPECT_EQ(missing.get_error_message(), CStringW(L"The server or the resource cannot be found."));
}

// --- dBASE
// ---------------------------------------------------------------------------------------------------

TEST_F(ShapefileTest, DbaseHeaderAndRecords)
{
    const std::vector<record> three{point(1, 1), point(2, 2), point(3, 3)};
    const std::vector<field> fields{{"NUM", 'N', 8}, {"TEXT", 'C', 6}, {"CUT", 'C', 4}};
    // The third text is built with its length, since a plain literal would stop at the zero byte.
    // All three bytes reach the table, and the loaded text ends at the zero as "a". The second row
    // tests short and empty values.
    std::vector<std::vector<std::string>> rows{{"   12.5", "abc   ", std::string("a\0b", 3)}, {"1", "", ""}};
    struct dbf_case
    {
        const char *name;
        shp_test::dbf_options options;
        bool loads;
    };
    shp_test::dbf_options deleted;
    // The first row is marked deleted and the second live. The rows are still matched to the
    // shapes by position, so both are kept; leaving out a deleted row would shift the later
    // attributes onto the wrong shapes.
    deleted.flags = {'*', ' '};
    // The right header length for three fields is 32 + 3 * 32 + 1 = 129 and the right record
    // length 1 + 8 + 6 + 4 = 19. The faulty cases break one value each: 128 lacks the terminator
    // byte, 17 does not match the fields, and 32 + 32 * 300 + 1 has the right form but lies beyond
    // the file.
    for (const dbf_case &c : {dbf_case{"plain", {}, true}, dbf_case{"deleted", deleted, true},
                              dbf_case{"header 32", {32, 1, 0x0D, {}}, false},
                              dbf_case{"header not 32n+1", {32 + 3 * 32, -1, 0x0D, {}}, false},
                              dbf_case{"no terminator", {-1, -1, 0x20, {}}, false},
                              dbf_case{"record length", {-1, 17, 0x0D, {}}, false},
                              dbf_case{"header beyond file", {32 + 32 * 300 + 1, -1, 0x0D, {}}, false}})
    {
        SCOPED_TRACE(c.name);
        const shp_test::file_set set = shp_test::build(three, 1);
        shp_test::write(at("d.shp"), set.shp);
        shp_test::write(at("d.shx"), set.shx);
        shp_test::write(at("d.dbf"), shp_test::dbf(fields, rows, c.options));
        Shape shape;
        ASSERT_EQ(shape.load(wide(at("d.shp")), nullptr), c.loads);
        if (!c.loads)
        {
            // A bad table refuses the whole set although its shapes are good. The message names
            // the .dbf, not the .shp that was asked for.
            EXPECT_EQ(shape.get_error_message(), expected(154, at("d.dbf")));
            EXPECT_EQ(shape.record_count(), 0u);
            continue;
        }
        ASSERT_EQ(shape.field_count(), 3u);
        EXPECT_STREQ(shape.fields()[1].name, "TEXT");
        EXPECT_EQ(shape.fields()[0].type, 'N');
        // Each text is kept with one extra byte for its terminating zero. After the leading flag
        // byte, NUM takes 8 + 1 bytes, so TEXT starts at 10; TEXT takes 6 + 1, so CUT starts at
        // 17.
        EXPECT_EQ(shape.fields()[1].text_offset, 1 + 8 + 1);
        EXPECT_EQ(shape.fields()[2].text_offset, 1 + 8 + 6 + 2);
        // The table has two rows for three shapes: reading stops at the last row.
        ASSERT_EQ(shape.record_count(), 2u);
        EXPECT_STREQ(shape.objects()[0]->text(shape.fields()[0]), "12.5");
        EXPECT_STREQ(shape.objects()[0]->text(shape.fields()[1]), "abc");
        EXPECT_STREQ(shape.objects()[0]->text(shape.fields()[2]), "a");
        EXPECT_STREQ(shape.objects()[1]->text(shape.fields()[1]), "");
        // Names match regardless of case but have to match in full: "text" finds index 1, while
        // the beginning "TEX" finds nothing and gives -1.
        EXPECT_EQ(shape.find_field_desc("text"), 1);
        EXPECT_EQ(shape.find_field_desc("TEX"), -1);
    }

    // A field length of 0.
    std::string bytes = shp_test::dbf({{"A", 'C', 0}, {"B", 'C', 3}}, {{"", "xyz"}});
    // d.shp and d.shx are left from the last case of the loop and are good, so the zero length in
    // the table is the sole reason for the refusal.
    shp_test::write(at("d.dbf"), bytes);
    Shape shape;
    EXPECT_FALSE(shape.load(wide(at("d.shp")), nullptr));
    EXPECT_EQ(shape.get_error_message(), expected(154, at("d.dbf")));
}

TEST_F(ShapefileTest, TrimmingKeepsDoubleByteCharactersWhole)
{
    // The ANSI code page is a setting of the whole process. It is put back at the end, as later
    // tests would otherwise read their tables as code page 932.
    const uint32_t previous = platform::get_ansi_code_page();
    ASSERT_TRUE(platform::set_ansi_code_page(932));
    // 0x82 0x20 is no character, but 0x81 0x40 (the wide space) ends in a byte that is no blank;
    // a field of "ab" followed by the lead byte 0x83 and the blank-valued trail 0x20 keeps both.
    Object *object = new SHP::CPoint;
    // Holds a reference for the rest of the test, so the object is released when the pointer goes
    // out of scope.
    intrusive_ptr<Object> hold(object);
    std::vector<FieldDesc> fields(1);
    fields[0].length = 6;
    fields[0].text_offset = 1;
    const char record[] = " ab\x83\x20  ";
    // The 7 bytes are one leading flag byte and a field of 6. From the end, two blanks are
    // trimmed; the next 0x20 is the second byte of the character begun by 0x83, so trimming stops
    // there. Looking at single bytes would cut it off and leave a lone lead byte.
    object->set_recdata(fields, record, 7);
    EXPECT_STREQ(object->text(fields[0]), "ab\x83\x20");
    platform::set_ansi_code_page(previous);
}

// --- Sets as other programs write them ------------------------------------------------------------

// The size of the process's address space in bytes.
int64_t address_space_bytes()
{
    long pages = 0;
    if (std::FILE *f = std::fopen("/proc/self/statm", "r"))
    {
        // The first number in statm is the total size in pages. If the file cannot be opened or
        // parsed the result is 0.
        if (std::fscanf(f, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(f);
    }
    return int64_t(pages) * ::sysconf(_SC_PAGESIZE);
}

// Guards against memory use that grows with the index instead of the data: 50,000 copies of a 160
// KB record would need about 8 GB, while one copy fits easily under the limit.
TEST_F(ShapefileTest, AnIndexNamingOneRecordAgainAndAgainLoadsItOnceWithin100MB)
{
    // One PolyLine of 10,000 points (160 KB) and an index of 50,000 entries that all name it.
    std::vector<xyz> points;
    for (int i = 0; i < 10000; ++i)
        points.push_back({double(i % 360) - 180, double(i % 170) - 85, 0});
    const std::string path = write_set("rep", {polyline({0}, points)}, {{"ID", 'N', 4}}, {}, true);
    // Builds the same bytes again in memory. The index made here supplies the 100-byte header and
    // the one 8-byte entry that is then repeated.
    const shp_test::file_set set = shp_test::build({polyline({0}, points)});
    std::string index = set.shx.substr(0, 100);
    for (int i = 0; i < 50000; ++i)
        index += set.shx.substr(100, 8);
    shp_test::write(at("rep.shx"), index);
    // Reading stops at the last row of the table, so there must be a row for each index entry.
    // With fewer rows the repeated entries would not be reached and the test would prove nothing.
    std::vector<std::vector<std::string>> rows(50000, std::vector<std::string>{"1"});
    shp_test::write(at("rep.dbf"), shp_test::dbf({{"ID", 'N', 4}}, rows));

    // In a child whose address space may grow by 100 MB at most: a bad_alloc ends it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // The child inherits the parent's address space, so the 100 MB are added to the size
        // already in use. An absolute limit of 100 MB could lie below that.
        const rlim_t limit = static_cast<rlim_t>(address_space_bytes() + (int64_t(100) << 20));
        const rlimit bound{limit, limit};
        // The child leaves through _exit so that it does not run exit handlers or flush buffered
        // output copied from the parent. Its codes are 0 for a good load, 1 for a wrong result, 2
        // for an exception and 3 when the limit could not be set.
        if (::setrlimit(RLIMIT_AS, &bound) != 0)
            ::_exit(3);
        try
        {
            Shape shape;
            ::_exit(shape.load(wide(path), nullptr) && shape.record_count() == 1 ? 0 : 1);
        }
        catch (...)
        {
            ::_exit(2);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit code has a meaning just when the child ended by itself, so this must come before
    // WEXITSTATUS is read.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);

    Shape shape;
    ASSERT_TRUE(shape.load(wide(path), nullptr));
    ASSERT_EQ(shape.record_count(), 1u);
    ASSERT_EQ(shape.skipped().size(), 1u);
    // One entry is loaded and the other 49,999 are refused. Record numbers start at 1, so the
    // first one skipped is record 2.
    EXPECT_EQ(shape.skipped()[0].records.size(), 49999u);
    EXPECT_EQ(shape.skipped()[0].records.front(), 2);
    const std::string message = narrow(shape.skipped_message());
    EXPECT_NE(message.find("rep.shp"), std::string::npos) << message;
    EXPECT_NE(message.find("Named again by the index"), std::string::npos) << message;
    EXPECT_NE(message.find("2, 3, 4"), std::string::npos) << message;

    // Records that overlap one read (an index entry a few bytes into it) are refused the same way.
    std::string shifted = set.shx.substr(0, 108);
    // Offsets in the index count 16-bit words, so adding 4 points 8 bytes into the first record,
    // right behind its record header. The entry before it is the correct one and is loaded first.
    shp_test::put_be32(shifted, shp_test::be32_at(set.shx, 100) + 4);
    shp_test::put_be32(shifted, 100);
    shp_test::write(at("rep.shx"), shifted);
    ASSERT_TRUE(shape.load(wide(path), nullptr));
    EXPECT_EQ(shape.record_count(), 1u);
    ASSERT_EQ(shape.skipped().size(), 1u);
    EXPECT_EQ(shape.skipped()[0].records, std::vector<long>{2});
}

// The texts of a field as the user sees them: decoded in the table's code page.
std::wstring shown(const Shape &shape, size_t object, size_t field)
{
    std::wstring out;
    platform::append_decoded(shape.code_page(), shape.objects()[object]->text(shape.fields()[field]), out);
    return out;
}

// Gives the expected text by the same decoder that shown() uses, so both sides of a comparison are
// wide strings made in one way.
std::wstring from_utf8(const std::string &text)
{
    std::wstring out;
    platform::append_decoded(platform::CP_UTF8, text, out);
    return out;
}

TEST_F(ShapefileTest, TablesAreReadInTheEncodingTheirCpgNames)
{
    // The second name is split into two literals because a hex escape takes as many hex digits as
    // follow it: "\xb8" directly before "bing" would swallow the b.
    const std::vector<std::string> names{"M\xc3\xa9xico",
                                         "\xc3\x86r\xc3\xb8sk\xc3\xb8"
                                         "bing",
                                         "Z\xc3\xbcrich"};
    // Written directly: the UTF-8 bytes with ".cpg" files of the spellings in use.
    for (const char *cpg : {"UTF-8", "utf8\r\n", "65001"})
    {
        // The three spellings are the usual name, one in lower case without a hyphen and with a
        // line end, and the bare code page number. All must lead to the same code page.
        SCOPED_TRACE(cpg);
        std::vector<std::vector<std::string>> rows;
        for (const std::string &n : names)
            rows.push_back({n});
        const std::string path =
            write_set("u8", {point(1, 1), point(2, 2), point(3, 3)}, {{"NAME", 'C', 20}}, rows, true, 1);
        shp_test::write(at("u8.cpg"), cpg);
        Shape shape;
        ASSERT_TRUE(shape.load(wide(path), nullptr));
        EXPECT_EQ(shape.code_page(), platform::CP_UTF8);
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(shown(shape, i, 0), from_utf8(names[i]));
        // The CSV carries the bytes that were read.
        ASSERT_TRUE(shape.export_csv(wide(at("u8.csv"))));
        // The cells are written back byte for byte, with no conversion to another code page and no
        // byte order mark before the header.
        EXPECT_EQ(shp_test::read(at("u8.csv")),
                  "NAME\r\n" + names[0] + "\r\n" + names[1] + "\r\n" + names[2] + "\r\n");
    }

    // Without a ".cpg" the ANSI code page stands.
    ::unlink(at("u8.cpg").c_str());
    {
        Shape shape;
        ASSERT_TRUE(shape.load(wide(at("u8.shp")), nullptr));
        // 0 means that the table names no code page of its own. The .dbf is the same as before;
        // just the .cpg has gone.
        EXPECT_EQ(shape.code_page(), 0u);
    }

    // Sets GDAL wrote from UTF-8 text in UTF-8, Latin-1 and code page 1252.
    if (!have_gdal())
        GTEST_SKIP() << "ogr2ogr is not installed";
    std::string csv = "WKT,NAME\n";
    for (size_t i = 0; i < names.size(); ++i)
        csv += "\"POINT (" + std::to_string(i) + " 1)\"," + names[i] + "\n";
    csv += "\"POINT (9 9)\",\xe2\x82\xac 5\n"; // the euro sign: in 1252, not in Latin-1
    shp_test::write(at("src.csv"), csv);
    const struct
    {
        const char *encoding;
        uint32_t code_page;
        bool euro;
    } sets[] = {{"UTF-8", platform::CP_UTF8, true}, {"ISO-8859-1", 28591, false}, {"CP1252", 1252, true}};
    // Latin-1 has no euro sign, so the fourth row is compared only for the two encodings that can
    // hold it. The three names exist in all of them.
    for (const auto &c : sets)
    {
        SCOPED_TRACE(c.encoding);
        const std::string base = std::string("g") + std::to_string(c.code_page);
        // The output is ignored here; if ogr2ogr fails, the load below fails and reports it.
        run("ogr2ogr -f 'ESRI Shapefile' -lco ENCODING=" + std::string(c.encoding) + " '" +
            at(base + ".shp") + "' '" + at("src.csv") + "'");
        Shape shape;
        ASSERT_TRUE(shape.load(wide(at(base + ".shp")), nullptr)) << narrow(shape.get_error_message());
        EXPECT_EQ(shape.code_page(), c.code_page) << shp_test::read(at(base + ".cpg"));
        ASSERT_EQ(shape.record_count(), 4u);
        // Looked up by name because ogr2ogr may also copy the WKT column of the source into the
        // table, which would move NAME away from index 0.
        const int name = shape.find_field_desc("NAME");
        ASSERT_GE(name, 0);
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(shown(shape, i, size_t(name)), from_utf8(names[i]));
        if (c.euro)
            EXPECT_EQ(shown(shape, 3, size_t(name)), L"\u20ac 5");
        // The CSV export writes the texts in the table's own encoding.
        ASSERT_TRUE(shape.export_csv(wide(at(base + ".csv"))));
        std::wstring csv_text;
        platform::append_decoded(c.code_page, shp_test::read(at(base + ".csv")), csv_text);
        EXPECT_NE(csv_text.find(from_utf8(names[1])), std::wstring::npos)
            << shp_test::read(at(base + ".csv"));
    }
}

TEST_F(ShapefileTest, EmptyDatesShowEmptyAndLineFeedsStayInTheCsv)
{
    const std::string path =
        write_set("dt", {point(1, 1), point(2, 2)}, {{"WHEN", 'D', 8}, {"NOTE", 'C', 10}},
                  {{"00000000", "a\nb"}, {"20240131", "c\r\nd"}}, true, 1);
    Shape shape;
    ASSERT_TRUE(shape.load(wide(path), nullptr));
    // A date of eight zeros is the way an empty date is stored in a fixed-width field, so it shows
    // as no text. A real date keeps its digits as they are.
    EXPECT_STREQ(shape.objects()[0]->text(shape.fields()[0]), "");
    EXPECT_STREQ(shape.objects()[1]->text(shape.fields()[0]), "20240131");
    ASSERT_TRUE(shape.export_csv(wide(at("dt.csv"))));
    // The empty date becomes an empty cell. Line breaks inside a cell stay as they were, "\n" or
    // "\r\n", and cause the quoting, while rows themselves end in "\r\n".
    EXPECT_EQ(shp_test::read(at("dt.csv")), "WHEN,NOTE\r\n,\"a\nb\"\r\n20240131,\"c\r\nd\"\r\n");
}

// Numbers without a value, as GDAL writes them (asterisks across the field), show and export empty
// as GDAL's own CSV has them; a text of asterisks stays.
TEST_F(ShapefileTest, NumbersWithoutAValueShowAndExportEmpty)
{
    const std::string path = write_set("nn", {point(1, 1), point(2, 2)},
                                       {{"DEPTH", 'N', 24}, {"RATE", 'F', 10}, {"NOTE", 'C', 6}},
                                       {{"2.5", "0.25", "**"}, {std::string(24, '*'), "  ******", "***"}}, true, 1);
    Shape shape;
    ASSERT_TRUE(shape.load(wide(path), nullptr));
    EXPECT_STREQ(shape.objects()[0]->text(shape.fields()[0]), "2.5");
    EXPECT_STREQ(shape.objects()[1]->text(shape.fields()[0]), "");
    EXPECT_STREQ(shape.objects()[1]->text(shape.fields()[1]), "");
    EXPECT_STREQ(shape.objects()[1]->text(shape.fields()[2]), "***");
    ASSERT_TRUE(shape.export_csv(wide(at("nn.csv"))));
    EXPECT_EQ(shp_test::read(at("nn.csv")), "DEPTH,RATE,NOTE\r\n2.5,0.25,**\r\n,,***\r\n");

    // The checks above have run by now; without GDAL just the comparison with its own files is
    // left out.
    if (!have_gdal())
        GTEST_SKIP() << "ogr2ogr is not installed";
    shp_test::write(at("gdal.csv"), "WKT,DEPTH,COUNT\n\"POINT (1 2)\",2.5,7\n\"POINT (3 4)\",,\n");
    run("ogr2ogr -f 'ESRI Shapefile' -oo AUTODETECT_TYPE=YES -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO '" +
        at("gdal.shp") + "' '" + at("gdal.csv") + "'");
    ASSERT_TRUE(shape.load(wide(at("gdal.shp")), nullptr)) << narrow(shape.get_error_message());
    ASSERT_EQ(shape.record_count(), 2u);
    ASSERT_TRUE(shape.export_csv(wide(at("ours.csv"))));
    run("ogr2ogr -f CSV -lco LINEFORMAT=CRLF -lco STRING_QUOTING=IF_NEEDED '" + at("theirs.csv") + "' '" +
        at("gdal.shp") + "'");
    // GDAL writes the numbers it reads with its own digits; the empty cells are what must agree.
    const std::string ours = shp_test::read(at("ours.csv")), theirs = shp_test::read(at("theirs.csv"));
    // Takes the last row with the line end before it. The file ends in "\r\n" at size - 2, so
    // searching back from size - 3 finds the previous line end. "\r\n,\r\n" is then a row of two
    // empty cells.
    EXPECT_EQ(ours.substr(ours.rfind("\r\n", ours.size() - 3)), "\r\n,\r\n") << ours;
    EXPECT_EQ(theirs.substr(theirs.rfind("\r\n", theirs.size() - 3)), "\r\n,\r\n") << theirs;
    EXPECT_EQ(ours.find('*'), std::string::npos) << ours;
}

TEST_F(ShapefileTest, ZAndMSetsGdalWroteLoadAsTheirBaseShapes)
{
    if (!have_gdal())
        GTEST_SKIP() << "ogr2ogr is not installed";
    // Each case becomes a CSV of WKT rows that ogr2ogr turns into a set of the given layer type.
    // The bits are those of the plain types 1, 3 and 5, and MultiPoint members count one by one,
    // so three members in one record give three objects.
    const struct
    {
        const char *name;
        const char *layer_type;
        std::vector<std::string> wkt;
        size_t objects;
        uint32_t bits;
    } cases[] = {
        {"pointz", "POINT25D", {"POINT Z (139 35 12.5)", "POINT Z (140 36 3)"}, 2, 1u << 1},
        {"pointm", "POINTM", {"POINT M (139 35 7)"}, 1, 1u << 1},
        {"multipoint", "MULTIPOINT", {"MULTIPOINT ((139 35),(140 36),(141 37))"}, 3, 1u << 1},
        {"multipointz", "MULTIPOINT25D", {"MULTIPOINT Z ((139 35 1),(140 36 2))"}, 2, 1u << 1},
        {"multipointm", "MULTIPOINTM", {"MULTIPOINT M ((139 35 1),(140 36 2))"}, 2, 1u << 1},
        {"polylinem", "LINESTRINGM", {"LINESTRING M (139 35 1,140 36 2)"}, 1, 1u << 3},
        {"polygonm", "POLYGONM", {"POLYGON M ((0 0 1,10 0 2,10 10 3,0 0 1))"}, 1, 1u << 5},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string csv = "WKT,ID\n";
        for (size_t i = 0; i < c.wkt.size(); ++i)
            csv += "\"" + c.wkt[i] + "\"," + std::to_string(i + 1) + "\n";
        shp_test::write(at(std::string(c.name) + ".csv"), csv);
        const std::string shp = at(std::string(c.name) + ".shp");
        run("ogr2ogr -f 'ESRI Shapefile' -nlt " + std::string(c.layer_type) + " '" + shp + "' '" +
            at(std::string(c.name) + ".csv") + "'");
        Shape shape;
        ASSERT_TRUE(shape.load(wide(shp), nullptr)) << narrow(shape.get_error_message());
        EXPECT_EQ(shape.record_count(), c.objects);
        EXPECT_EQ(shape.type_bits(), c.bits);
        // Nothing may be reported as skipped, so a Z or M type that was dropped in silence or
        // refused would fail here or in the count above.
        EXPECT_TRUE(shape.skipped().empty()) << narrow(shape.skipped_message());
    }

    // A PointZ keeps its height; the members of a MultiPoint share their record's attributes.
    Shape shape;
    ASSERT_TRUE(shape.load(wide(at("pointz.shp")), nullptr));
    const auto *z = dynamic_cast<const SHP::CPoint *>(shape.objects()[0].get());
    ASSERT_NE(z, nullptr);
    EXPECT_TRUE(z->has_height());
    EXPECT_EQ(z->height(), 12.5);
    EXPECT_EQ(z->point().x, 139);
    ASSERT_TRUE(shape.load(wide(at("multipoint.shp")), nullptr));
    ASSERT_GE(shape.find_field_desc("ID"), 0);
    // The three points come from one record, so all show ID 1. The field index is found by name,
    // as the table may hold further columns.
    for (const auto &object : shape.objects())
        EXPECT_STREQ(object->text(shape.fields()[size_t(shape.find_field_desc("ID"))]), "1");

    // Records with no geometry are named in the message.
    shp_test::write(at("nulls.csv"), "WKT,ID\n\"POINT (1 2)\",1\n,2\n\"POINT (3 4)\",3\n,4\n");
    run("ogr2ogr -f 'ESRI Shapefile' -nlt POINT '" + at("nulls.shp") + "' '" + at("nulls.csv") + "'");
    ASSERT_TRUE(shape.load(wide(at("nulls.shp")), nullptr));
    EXPECT_EQ(shape.record_count(), 2u);
    ASSERT_EQ(shape.skipped().size(), 1u);
    // The numbers are places in the file, counted from 1, and not indexes of the loaded objects:
    // of four records, the second and fourth have no geometry, and the second object is record 3.
    EXPECT_EQ(shape.skipped()[0].records, (std::vector<long>{2, 4}));
    EXPECT_NE(narrow(shape.skipped_message()).find("Null: records 2, 4"), std::string::npos)
        << narrow(shape.skipped_message());
}

// The program may not recognise the system in an existing projection file, but the file still
// belongs to the user. The answer given with set_cs is used for the session and is not written
// over it.
TEST_F(ShapefileTest, AProjectionFileThatIsThereIsNeverRewritten)
{
    // A system the program does not know (GDAL's Lambert-93), answered as the program asks for one.
    const std::string lambert =
        "PROJCS[\"RGF93_Lambert_93\",GEOGCS[\"GCS_RGF_1993\",DATUM[\"D_RGF_1993\",SPHEROID[\"GRS_1980\","
        "6378137.0,298.257222101]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],"
        "PROJECTION[\"Lambert_Conformal_Conic\"],PARAMETER[\"False_Easting\",700000.0],PARAMETER["
        "\"False_Northing\",6600000.0],PARAMETER[\"Central_Meridian\",3.0],PARAMETER[\"Standard_Parallel_1\","
        "49.0],PARAMETER[\"Standard_Parallel_2\",44.0],PARAMETER[\"Latitude_Of_Origin\",46.5],UNIT[\"Meter\","
        "1.0]]";
    // One text is a valid definition that the program does not know, the other no definition at
    // all. Both must survive unchanged.
    for (const std::string &prj : {lambert, std::string("not well-known text at all\n")})
    {
        const std::string path = write_set("pj2", {point(1, 1)}, {}, {}, true, 1);
        shp_test::write(at("pj2.prj"), prj);
        {
            Shape shape;
            shape.set_save_projection(true);
            shape.set_save_attributes(true);
            ASSERT_TRUE(shape.load(wide(path), nullptr));
            EXPECT_EQ(shape.get_cs().type, -1);
            // The type is still -1, so "a file is there" has to be remembered apart from "a system
            // was read". Judging by the type alone would lead to the file being overwritten.
            EXPECT_TRUE(shape.has_projection_file());
            EXPECT_TRUE(shape.set_cs(CoordinateSystem(CoordinateSystemGeogGrs, 0)));
        }
        // Checked after the block has closed, because releasing the Shape is when pending changes
        // are written.
        EXPECT_EQ(shp_test::read(at("pj2.prj")), prj);
    }
    // Without one, the system chosen is written beside the set, as before.
    ::unlink(at("pj2.prj").c_str());
    {
        Shape shape;
        shape.set_save_projection(true);
        ASSERT_TRUE(shape.load(wide(at("pj2.shp")), nullptr));
        EXPECT_FALSE(shape.has_projection_file());
        // This time there is no projection file, so the choice is written when the block ends. The
        // text is looked up after that.
        shape.set_cs(CoordinateSystem(CoordinateSystemGeogGrs, 0));
    }
    EXPECT_NE(shp_test::read(at("pj2.prj")).find("GCS_JGD_2000"), std::string::npos);
}

// --- CSV
// -------------------------------------------------------------------------------------------------------

TEST_F(ShapefileTest, CsvExportQuotesOnlyWhereNeededAndMatchesOgr2ogr)
{
    const std::vector<field> fields{{"NAME", 'C', 12}, {"NOTE", 'C', 12}};
    const std::vector<std::vector<std::string>> rows{{"plain", "a,b"}, {"say \"hi\"", "x"}, {"", "end"}};
    const std::string path = write_set("csv", {point(1, 1), point(2, 2), point(3, 3)}, fields, rows, true, 1);
    Shape shape;
    ASSERT_TRUE(shape.load(wide(path), nullptr));
    // A stale file is replaced whole.
    shp_test::write(at("out.csv"), std::string(4096, 'z'));
    ASSERT_TRUE(shape.export_csv(wide(at("out.csv"))));
    const std::string written = shp_test::read(at("out.csv"));
    // Quotes appear around the cell with a comma and the one with quotes, whose inner quotes are
    // doubled. An empty first cell is written as nothing before the comma.
    EXPECT_EQ(written, "NAME,NOTE\r\nplain,\"a,b\"\r\n\"say \"\"hi\"\"\",x\r\n,end\r\n");
    if (have_gdal())
    {
        run("ogr2ogr -f CSV -lco LINEFORMAT=CRLF -lco STRING_QUOTING=IF_NEEDED '" + at("ogr.csv") + "' '" +
            path + "'");
        EXPECT_EQ(written, shp_test::read(at("ogr.csv")));
    }

    // A folder that cannot be written leaves the target as it was.
    const std::string locked = at("locked");
    ::mkdir(locked.c_str(), 0755);
    shp_test::write(locked + "/t.csv", "old");
    ::chmod(locked.c_str(), 0555);
    // Root can write in spite of mode 0555, so the check is left out for it.
    if (::access((locked + "/probe").c_str(), F_OK) != 0 && ::geteuid() != 0)
    {
        CStringW message;
        // The old file itself can still be written to; it is the folder that refuses new entries.
        // A failure here shows that the export needs to make or rename a file in the folder and
        // does not open the target directly.
        EXPECT_FALSE(shape.export_csv(wide(locked + "/t.csv"), &message));
        EXPECT_EQ(shp_test::read(locked + "/t.csv"), "old");
    }
    ::chmod(locked.c_str(), 0755);
}

TEST_F(ShapefileTest, CsvExportKeepsTheAnsiCodePageBytes)
{
    // Set for the whole process, as in the trimming test, and restored at the end. With no .cpg
    // beside the table, this is the code page its bytes are taken to be in.
    const uint32_t previous = platform::get_ansi_code_page();
    ASSERT_TRUE(platform::set_ansi_code_page(932));
    // "河川" and "名前" in CP932.
    const std::string river = "\x89\xcd\x90\xec", name = "\x96\xbc\x91\x4f";
    const std::string path = write_set("sj", {point(1, 1)}, {{name, 'C', 8}}, {{river}}, true, 1);
    Shape shape;
    ASSERT_TRUE(shape.load(wide(path), nullptr));
    EXPECT_STREQ(shape.objects()[0]->text(shape.fields()[0]), river.c_str());
    ASSERT_TRUE(shape.export_csv(wide(at("sj.csv"))));
    // Header and cell come out with the bytes that went in. The name ends in 0x4F, which alone
    // would be the letter O, so handling single bytes could damage the character.
    EXPECT_EQ(shp_test::read(at("sj.csv")), name + "\r\n" + river + "\r\n");
    platform::set_ansi_code_page(previous);
}

TEST_F(ShapefileTest, TableAlignmentByFieldType)
{
    for (const auto &[type, alignment] :
         std::vector<std::pair<char, int>>{{'F', 4}, {'N', 4}, {'L', 3}, {'C', 2}, {'D', 2}})
        EXPECT_EQ(Shape::table_alignment(type), alignment) << type;
}

// --- Style file and legend
// ----------------------------------------------------------------------------------

TEST_F(ShapefileTest, StyleFileDefaultsClampsAndValueSections)
{
    const std::vector<field> fields{{"KIND", 'C', 8}};
    const std::string path = write_set("st", {polyline({0}, {{0, 0, 0}, {1, 1, 0}})}, fields, {{"a"}});
    {
        // No style file exists yet, so these are the built-in defaults: blue lines of width 2,
        // green fill, red points of size 8.
        Shape shape;
        ASSERT_TRUE(shape.load(wide(path), nullptr));
        EXPECT_EQ(shape.line_style().style, 0);
        EXPECT_EQ(shape.line_style().width, 2);
        EXPECT_EQ(shape.line_style().colour.b, 255);
        EXPECT_EQ(shape.fill_style().kind, 0);
        EXPECT_EQ(shape.fill_style().pattern, 0);
        EXPECT_EQ(shape.fill_style().colour.g, 255);
        EXPECT_EQ(shape.point_color().r, 255);
        EXPECT_EQ(shape.point_frame_color().a, 255);
        EXPECT_EQ(shape.get_point_marker_type(), 6);
        EXPECT_EQ(shape.get_point_marker_size(), 8);
        EXPECT_EQ(shape.fit_mode(), 1);
    }
    struct clamp_case
    {
        const char *width, *style;
        int32_t want_width, want_style;
    };
    // Widths are held to 1 to 5 and styles to 0 to 5: width 9 becomes 5 and 0 becomes 1, style -3
    // becomes 0 and 7 becomes 5. The third case lies inside both ranges and passes through.
    for (const clamp_case &c :
         {clamp_case{"9", "-3", 5, 0}, clamp_case{"0", "7", 1, 5}, clamp_case{"3", "2", 3, 2}})
    {
        // The colour lists have blanks around some numbers to show that these are ignored. Three
        // numbers are taken as r, g, b with alpha 255; a fourth sets alpha, so pointColor ends as
        // 1, 2, 3, 4.
        shp_test::write(at("st.atr"), std::string("[DefaultAttributes]\r\nlineWidth=") + c.width +
                                          "\r\nlineStyle=" + c.style +
                                          "\r\nfillColor=10, 20 ,30\r\npointColor=1 , 2,3 , 4\r\n");
        Shape shape;
        ASSERT_TRUE(shape.load(wide(path), nullptr));
        EXPECT_EQ(shape.line_style().width, c.want_width);
        EXPECT_EQ(shape.line_style().style, c.want_style);
        const color_4<unsigned char> fill = shape.fill_style().colour;
        EXPECT_EQ((std::array<int, 4>{fill.r, fill.g, fill.b, fill.a}),
                  (std::array<int, 4>{10, 20, 30, 255}));
        const color_4<unsigned char> pc = shape.point_color();
        EXPECT_EQ((std::array<int, 4>{pc.r, pc.g, pc.b, pc.a}), (std::array<int, 4>{1, 2, 3, 4}));
    }

    // Value sections: the field matches ignoring case, values by "%s%d", an empty value skipped,
    // a duplicate keeping its last listing, defaults from DefaultAttributes.
    shp_test::write(at("st.atr"),
                    "[DefaultAttributes]\r\nlineWidth=4\r\nparticularAttributeName=kind\r\n"
                    "[kind]\r\ncount=4\r\nvalue0=  b \r\nlineWidth0=9\r\nvalue1=\r\nvalue2=a\r\n"
                    "lineColor2=1,2,3,4\r\nvalue3=b\r\nlineStyle3=3\r\n"
                    "[NOFIELD]\r\ncount=1\r\nvalue0=x\r\n");
    Shape shape;
    ASSERT_TRUE(shape.load(wide(path), nullptr));
    // Just [kind] is kept, because it names a field of the table. [NOFIELD] matches none and is
    // left out without failing the load.
    ASSERT_EQ(shape.value_styles().size(), 1u);
    // The key is the section's name as written in the style file, "kind", and not the field's own
    // spelling "KIND".
    const FieldStyles &styles = shape.value_styles().at(CStringW(L"kind"));
    ASSERT_EQ(styles.size(), 2u);
    const ValueStyle &a = styles.at("a");
    // The ident is the value's index plus 1: "a" is value2, so 3, and "b" was last listed as
    // value3, so 4. Counting from 1 leaves null free to mean an object without a value style.
    EXPECT_EQ(a.ident, reinterpret_cast<const void *>(3));
    EXPECT_EQ(a.line_style.width, 4);
    EXPECT_EQ(a.line_style.colour.a, 4);
    EXPECT_EQ(a.fill_style.pattern, 40);
    const ValueStyle &b = styles.at("b");
    EXPECT_EQ(b.ident, reinterpret_cast<const void *>(4));
    EXPECT_EQ(b.line_style.style, 3);
    // The first listing of "b" had width 9, which is clamped in the file's defaults but is dropped
    // here altogether: value3 has no width of its own and takes 4 from the defaults.
    EXPECT_EQ(b.line_style.width, 4); // the keys of its last listing
    // The particular attribute name must equal the section's name exactly.
    shape.init_legend();
    EXPECT_EQ(shape.legend_items().size(), 2u);
    shp_test::write(
        at("st.atr"),
        "[DefaultAttributes]\r\nparticularAttributeName=KIND\r\n[kind]\r\ncount=1\r\nvalue0=a\r\n");
    // The section still matches the field, as that comparison ignores case, so the value styles
    // load. "KIND" is not the section's name "kind", so the legend finds no section to show and
    // stays empty.
    ASSERT_TRUE(shape.load(wide(path), nullptr));
    EXPECT_EQ(shape.value_styles().size(), 1u);
    shape.init_legend();
    EXPECT_TRUE(shape.legend_items().empty());
}

TEST_F(ShapefileTest, SavingWritesTheNineDefaultKeysAndKeepsHandWrittenSections)
{
    const std::string path =
        write_set("sv", {polyline({0}, {{0, 0, 0}, {1, 1, 0}})}, {{"KIND", 'C', 4}}, {{"a"}});
    const std::string hand =
        "[DefaultAttributes]\r\nparticularAttributeName=KIND\r\n[KIND]\r\ncount=1\r\nvalue0=a\r\n";
    shp_test::write(at("sv.atr"), hand);
    {
        Shape shape;
        shape.set_save_attributes(true);
        ASSERT_TRUE(shape.load(wide(path), nullptr));
        // Differs from the loaded style, which marks the attributes as changed. A successful save
        // clears the mark again.
        shape.set_line_style(shape_line_style{1, 3, {9, 8, 7, 255}});
        EXPECT_TRUE(shape.is_attributes_modified());
        EXPECT_TRUE(shape.save_attributes());
        EXPECT_FALSE(shape.is_attributes_modified());
    }
    const std::wstring file = wide(at("sv.atr")).c_str();
    EXPECT_EQ(GetLocalProfileString(file.c_str(), L"DefaultAttributes", L"lineColor", L""),
              CStringW(L"9,8,7,255"));
    EXPECT_EQ(GetLocalProfileInt(file.c_str(), L"DefaultAttributes", L"lineStyle", 0), 1u);
    EXPECT_EQ(GetLocalProfileString(file.c_str(), L"DefaultAttributes", L"particularAttributeName", L""),
              CStringW(L"KIND"));
    EXPECT_EQ(GetLocalProfileString(file.c_str(), L"KIND", L"value0", L""), CStringW(L"a"));
    const CStringW keys = GetLocalProfileKeyNames(file.c_str(), L"DefaultAttributes");
    std::vector<std::wstring> names;
    // The names come as one block, each ended by a zero and the whole by an empty name. Stepping
    // by length + 1 moves to the next name, and a zero there ends the loop.
    for (const wchar_t *p = keys.GetString(); *p != 0; p += std::wcslen(p) + 1)
        names.emplace_back(p);
    // The key that was in the file already keeps its first place, and the nine written by the save
    // follow in their fixed order.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"particularAttributeName", L"lineColor", L"lineWidth",
                                                L"lineStyle", L"fillColor", L"pointColor", L"pointFrameColor",
                                                L"pointMarkerType", L"pointMarkerSize", L"fitMode"}));

    // A style file that cannot be written (a folder of its name, which stops root too): false
    // and a line in the system log.
    const std::string locked = at("ro");
    write_set("ro/x", {polyline({0}, {{0, 0, 0}, {1, 1, 0}})});
    ::mkdir((locked + "/x.atr").c_str(), 0755);
    {
        Shape shape;
        shape.set_save_attributes(true);
        ASSERT_TRUE(shape.load(wide(locked + "/x.shp"), nullptr));
        shape.set_point_marker_size(12);
        // After a failed save the mark must stay set, so the change still counts as unsaved.
        EXPECT_FALSE(shape.save_attributes());
        EXPECT_TRUE(shape.is_attributes_modified());
    }
    bool logged = false;
    for (const std::string &line : log_lines())
        logged = logged || line.find("x.atr could not be written") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(ShapefileTest, ProjectionFileWrittenAfterSetCs)
{
    const std::string path = write_set("pj", {point(139.7, 35.6)}, {}, {}, true, 1);
    {
        Shape shape;
        shape.set_save_projection(true);
        ASSERT_TRUE(shape.load(wide(path), nullptr));
        EXPECT_EQ(shape.get_cs().type, -1);
        // The result tells whether the system changed: true the first time, false when the same
        // system is set again.
        EXPECT_TRUE(shape.set_cs(CoordinateSystem(CoordinateSystemProjJprJgd, 9)));
        EXPECT_FALSE(shape.set_cs(CoordinateSystem(CoordinateSystemProjJprJgd, 9)));
    } // written when released
    // A fresh Shape has nothing but the file to go by, so type and zone prove that the written
    // text can be read back.
    Shape again;
    ASSERT_TRUE(again.load(wide(path), nullptr));
    EXPECT_EQ(again.get_cs().type, CoordinateSystemProjJprJgd);
    EXPECT_EQ(again.get_cs().zone, 9u);
    if (have_gdal())
    {
        const std::string info = run("gdalsrsinfo -o proj4 '" + at("pj.prj") + "'");
        EXPECT_NE(info.find("+proj=tmerc"), std::string::npos) << info;
        // Zone 9 has its central meridian at 139 degrees 50 minutes, which is 139 + 50 / 60 =
        // 139.8333.
        EXPECT_NE(info.find("+lon_0=139.8333"), std::string::npos) << info;
    }
}

TEST_F(ShapefileTest, GeometryTypeAndColourByTypeBits)
{
    struct type_case
    {
        const char *name;
        std::vector<record> records;
        int32_t type;
        bool has;
        GeometryType geometry;
        platform::COLORREF colour;
    };
    const std::vector<xyz> ring{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}};
    // Colours are COLORREF values with red in the lowest byte: points red, lines blue, polygons
    // green, as in the default styles. Flat and Z types give the same geometry. Two kinds in one
    // set, or a record type that is not read, give no single answer.
    const std::vector<type_case> cases{
        {"point", {point(1, 1)}, 1, true, geometry_point_symbol, 0x0000FF},
        {"line", {polyline({0}, {{0, 0, 0}, {1, 1, 0}})}, 3, true, geometry_line_string, 0xFF0000},
        {"linez", {record{13, {0}, {{0, 0, 1}, {1, 1, 1}}}}, 13, true, geometry_line_string, 0xFF0000},
        {"polygon", {record{5, {0}, ring}}, 5, true, geometry_polygon, 0x00FF00},
        {"polygonz", {record{15, {0}, ring}}, 15, true, geometry_polygon, 0x00FF00},
        {"point and polygon", {point(1, 1), record{5, {0}, ring}}, 1, false, geometry_point, 0},
        {"nothing", {record{31, {0}, {{1, 1, 0}}}}, 31, false, geometry_point, 0},
    };
    IconIndices icons;
    icons.entries[4] = 44;
    for (const type_case &c : cases)
    {
        SCOPED_TRACE(c.name);
        Shape shape;
        ASSERT_TRUE(shape.load(wide(write_set("g", c.records, {}, {}, true, c.type)), nullptr));
        // The start values differ from the results expected of the sets with one geometry, so a
        // function that left them untouched would be noticed.
        GeometryType type = geometry_multi;
        platform::COLORREF colour = 1;
        EXPECT_EQ(shape.GeometryTypeAndColor(type, colour), c.has);
        int index = 0;
        EXPECT_TRUE(shape.IconImageIndex(false, &icons, index));
        if (c.has)
        {
            EXPECT_EQ(type, c.geometry);
            EXPECT_EQ(colour, c.colour);
            // A set with one geometry gets -1, meaning no icon from the list. The others get entry
            // 4, which was set to 44 above to be recognisable.
            EXPECT_EQ(index, -1);
        }
        else
            EXPECT_EQ(index, 44);
    }
}

TEST_F(ShapefileTest, PropertyMapAndAttributesValue)
{
    Shape shape;
    const ORVA_PROPERTY_MAP &map = shape.GetPropertyMap();
    struct entry_case
    {
        const wchar_t *name;
        uint32_t caption, flags;
    };
    const entry_case want[] = {{L"filename", 147, 0x2E000000u},
                               {L"attributes", 151, 0x08000000u},
                               {L"lineStyle", 148, 0x06000000u},
                               {L"fillStyle", 149, 0x06000000u},
                               {L"pointColor", 150, 0x06000000u}};
    size_t i = 0;
    // An entry without a name ends the table. The index is checked inside the loop so that an
    // extra entry fails instead of reading past the wanted list, and the count after it catches a
    // missing one.
    for (const ORVA_PROPERTY_MAP_ENTRY *e = map.entries; e != nullptr && e->name != nullptr; ++e, ++i)
    {
        ASSERT_LT(i, std::size(want));
        EXPECT_STREQ(e->name, want[i].name);
        EXPECT_EQ(e->caption_id, want[i].caption);
        EXPECT_EQ(e->flags, want[i].flags);
    }
    EXPECT_EQ(i, std::size(want));

    CStringW text;
    // Taken before the load and read again after it, so the reference has to stay valid and follow
    // the Shape. Its text changes from string 156 to 155, and the property becomes enabled, once a
    // table is there.
    const CORVAPropertyValue &attributes = shape.ValueAt(map.entries[1]);
    EXPECT_EQ(CStringW(attributes.GetTextRaw(0, 0, text)), view_resource_mgr().getString(156));
    CORVAPropertyExchange px(const_cast<CORVAPropertyValue *>(&attributes));
    EXPECT_FALSE(shape.OnPropIsEnabled(px));
    ASSERT_TRUE(shape.load(wide(write_set("pm", {point(1, 1)}, {{"A", 'C', 2}}, {{"x"}}, true, 1)), nullptr));
    EXPECT_EQ(CStringW(attributes.GetTextRaw(0, 0, text)), view_resource_mgr().getString(155));
    EXPECT_TRUE(shape.OnPropIsEnabled(px));

    // An edit in the grid marks the style file for saving; another property changes nothing.
    EXPECT_FALSE(shape.is_attributes_modified());
    // Editing the file name is not a matter of style and must not cause the style file to be
    // written.
    CORVAPropertyExchange filename(&shape.ValueAt(map.entries[0]));
    shape.OnPropAfterEdit(filename);
    EXPECT_FALSE(shape.is_attributes_modified());
    CORVAPropertyExchange line(&shape.ValueAt(map.entries[2]));
    shape.OnPropAfterEdit(line);
    EXPECT_TRUE(shape.is_attributes_modified());
}

// --- Shapes
// ------------------------------------------------------------------------------------------------------

TEST_F(ShapefileTest, OuterRingIsTheLargestOfAtLeastFourPointsEarlierOnTies)
{
    using ring = std::vector<point_2<double>>;
    // The area of this ring is 50, that of the small one 0.5 and that of the huge triangle 5000.
    // The triangle has three points and so cannot be the outer ring, however large; alone it gives
    // -1.
    const ring big{{0, 0}, {10, 0}, {10, 10}, {0, 0}};
    const ring small{{0, 0}, {1, 0}, {1, 1}, {0, 0}};
    const ring triangle_huge{{0, 0}, {100, 0}, {0, 100}};
    EXPECT_EQ(outer_ring_index(std::list<ring>{small, big}), 1);
    EXPECT_EQ(outer_ring_index(std::list<ring>{big, big}), 0);
    EXPECT_EQ(outer_ring_index(std::list<ring>{triangle_huge, small}), 1);
    EXPECT_EQ(outer_ring_index(std::list<ring>{triangle_huge}), -1);
    // Area 50 for the right triangle of legs 10, whatever the orientation.
    const ring reversed(big.rbegin(), big.rend());
    // Reversing the ring changes the sign of its area but not the size. Both count as 50, and the
    // tie goes to the first.
    EXPECT_EQ(outer_ring_index(std::list<ring>{reversed, big}), 0);
}

// The Shape's drawing sinks, recording, with access to what they were given.
struct recorded_sinks
{
    ui_test::recording_shape_sink *shape;
    ui_test::recording_point_marker_sink *points;
    ui_test::recording_polylines3d_sink *lines3d;
};
recorded_sinks record_into(Shape &shape)
{
    auto compound = std::make_unique<ui_test::recording_shape_sink>();
    auto points = std::make_unique<ui_test::recording_point_marker_sink>();
    auto lines3d = std::make_unique<ui_test::recording_polylines3d_sink>();
    // The plain pointers are taken before the sinks are moved into the Shape, which owns them from
    // then on. They must not be used after the Shape is gone or has been given other sinks.
    const recorded_sinks kept{compound.get(), points.get(), lines3d.get()};
    shape.set_shape_sinks(std::move(compound), std::move(points), std::move(lines3d));
    return kept;
}

TEST_F(ShapefileTest, BuildingSortsObjectsIntoTheThreeShapesWithTheirRecords)
{
    const std::vector<xyz> outer{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    const std::vector<xyz> hole{{2, 2, 0}, {4, 2, 0}, {4, 4, 0}, {2, 4, 0}, {2, 2, 0}};
    std::vector<xyz> polygon_points(hole);
    polygon_points.insert(polygon_points.end(), outer.begin(), outer.end());
    // Clockwise outer ring in X and Y, so it must be reversed.
    std::vector<xyz> polygonz_points(outer.rbegin(), outer.rend());
    for (xyz &p : polygonz_points)
        p.z = 3;

    // Five records of four kinds with the KIND values a, a, b, a, b. Just "b" has a style, so
    // records 3 and 5 carry its ident and the others take the defaults.
    const std::string path = write_set(
        "b",
        {record{5, {0, 5}, polygon_points}, record{13, {0}, {{1, 1, 0}, {2, 2, 0}}},
         record{13, {0}, {{1, 1, 0}, {2, 2, std::nan("")}}}, record{15, {0}, polygonz_points}, point(5, 6)},
        {{"KIND", 'C', 4}}, {{"a"}, {"a"}, {"b"}, {"a"}, {"b"}}, true, 5);
    // Value "b" has its own style; the fit mode 0 draws at the given heights.
    shp_test::write(at("b.atr"), "[DefaultAttributes]\r\nparticularAttributeName=KIND\r\nfitMode=0\r\n"
                                 "[KIND]\r\ncount=1\r\nvalue0=b\r\nlineColor0=1,2,3,255\r\n"
                                 "pointColor0=9,8,7,255\r\npointMarkerSize0=12\r\n");
    Shape shape;
    ASSERT_TRUE(shape.load(wide(path), nullptr));
    shape.set_cs(CoordinateSystem(CoordinateSystemGeogGrs, 0));
    // The recorders have to be in place before the build, since it hands the geometry to whatever
    // sinks the Shape holds at that moment.
    const recorded_sinks sinks = record_into(shape);
    shape.create_shape(intrusive_ptr<view3d>());
    // "b" is value0, and idents are the index plus 1.
    const void *b = reinterpret_cast<const void *>(1);

    // Each sink starts afresh and is finished; terrain items in the compound, the point markers at
    // render order 2.
    EXPECT_EQ(sinks.shape->calls.front(), "create");
    EXPECT_EQ(sinks.shape->order, gls_render_order_default);
    EXPECT_FALSE(sinks.shape->sorted);
    EXPECT_TRUE(sinks.shape->finished && sinks.points->finished && sinks.lines3d->finished);
    EXPECT_EQ(sinks.points->order, glsRenderOrder(2));

    // The polygon: the larger ring outer, the other a hole, with the fill record.
    ASSERT_EQ(sinks.shape->flat_polygons.size(), 1u);
    const auto &polygon = sinks.shape->flat_polygons[0];
    ASSERT_EQ(polygon.outer.size(), 5u);
    // Point 1 of the square is (10, 0) in degrees, handed on in radians. That it is still point 1
    // shows that the order of the points was kept; the hole is checked the same way with (4, 2).
    EXPECT_NEAR(polygon.outer[1].longitude, 10 * M_PI / 180, 1e-12);
    ASSERT_EQ(polygon.holes.size(), 1u);
    EXPECT_NEAR(polygon.holes.front()[1].longitude, 4 * M_PI / 180, 1e-12);
    EXPECT_EQ(polygon.style.altitude_mode, 1);
    EXPECT_EQ(polygon.style.ident, nullptr);
    EXPECT_TRUE(polygon.style.simplify && polygon.style.outline && polygon.style.filled &&
                polygon.style.visible);
    EXPECT_FALSE(polygon.style.extrude);
    EXPECT_EQ(polygon.style.fill.colour.g, 255);
    EXPECT_TRUE(dynamic_cast<const CPolygon *>(shape.objects()[0].get())->filled());

    // PolyLineZ with all Z 0 on the terrain; one NaN Z sends the other to the 3-D shape, with the
    // value's line colour and ident.
    ASSERT_EQ(sinks.shape->polylines.size(), 1u);
    const auto &flat = sinks.shape->polylines[0];
    EXPECT_EQ(flat.style.line.width, 2);
    EXPECT_EQ(flat.style.altitude_mode, 1);
    EXPECT_TRUE(flat.style.simplify);
    EXPECT_FALSE(flat.style.closed || flat.style.outline || flat.style.filled || flat.style.extrude);
    ASSERT_EQ(sinks.lines3d->polylines.size(), 1u);
    EXPECT_EQ(sinks.lines3d->polylines[0].style.ident, b);
    EXPECT_EQ(sinks.lines3d->polylines[0].style.line.colour.r, 1);
    EXPECT_TRUE(dynamic_cast<const CPolyLineZ *>(shape.objects()[2].get())->has_heights());

    // PolygonZ always in 3-D, the outer ring turned to orientation -1, heights kept.
    ASSERT_EQ(sinks.lines3d->polygons.size(), 1u);
    const auto &pz = sinks.lines3d->polygons[0];
    EXPECT_EQ(pz.outer.orientation(), -1);
    EXPECT_EQ(pz.outer[1].altitude, 3);

    // The point with its value's colours and size; marker colour also in the text and back fields.
    ASSERT_EQ(sinks.points->points.size(), 1u);
    const auto &marker = sinks.points->points[0];
    EXPECT_NEAR(marker.position.longitude, 5 * M_PI / 180, 1e-12);
    EXPECT_EQ(marker.style.ident, b);
    EXPECT_EQ(marker.style.fill_color.r, 9);
    EXPECT_EQ(marker.style.text_color.r, 9);
    EXPECT_EQ(marker.style.back_color.r, 9);
    EXPECT_EQ(marker.style.outline_color.a, 255);
    EXPECT_EQ(marker.style.size, 12);
    EXPECT_EQ(marker.style.font, 2);
    EXPECT_TRUE(marker.style.visible);

    // A default style change goes to the null ident of the compound and the 3-D shape; the point
    // style to the point set.
    shape.set_line_style(shape_line_style{1, 3, {5, 5, 5, 255}});
    ASSERT_EQ(sinks.shape->line_styles.size(), 1u);
    EXPECT_EQ(sinks.shape->line_styles[0].first, nullptr);
    EXPECT_EQ(sinks.lines3d->line_styles.size(), 1u);
    shape.set_point_marker_size(20);
    ASSERT_EQ(sinks.points->styles.size(), 1u);
    EXPECT_EQ(sinks.points->styles[0].ident, nullptr);
    EXPECT_EQ(sinks.points->styles[0].size, 20);

    // Fill off for hatch 41 or a transparent fill.
    for (const shape_fill_style &fill :
         {shape_fill_style{41, 0, {0, 0, 0, 255}}, shape_fill_style{0, 0, {1, 1, 1, 0}}})
    {
        // Each fill is followed by a new build, since the filled state of a polygon is looked at
        // after building.
        shape.set_fill_style(fill);
        shape.create_shape(intrusive_ptr<view3d>());
        EXPECT_FALSE(dynamic_cast<const CPolygon *>(shape.objects()[0].get())->filled());
        EXPECT_EQ(sinks.shape->flat_polygons.size(), 1u); // a new build starts empty
    }
}

TEST_F(ShapefileTest, LegendValuesHideExactlyTheirObjects)
{
    const std::vector<field> fields{{"KIND", 'C', 4}};
    const std::string path =
        write_set("lg",
                  {polyline({0}, {{0, 0, 0}, {1, 1, 0}}), polyline({0}, {{1, 1, 0}, {2, 2, 0}}),
                   polyline({0}, {{2, 2, 0}, {3, 3, 0}}), polyline({0}, {{3, 3, 0}, {4, 4, 0}})},
                  fields, {{"b"}, {"a"}, {"b"}, {"zz"}});
    // Value b is listed first and gets ident 1, value a gets 2. The text "zz" of the last object
    // is not listed, so that object has a null ident and no legend item.
    shp_test::write(at("lg.atr"), "[DefaultAttributes]\r\nparticularAttributeName=KIND\r\n"
                                  "[KIND]\r\ncount=2\r\nvalue0=b\r\nlineColor0=1,2,3,255\r\nvalue1=a\r\n");
    Shape shape;
    ASSERT_TRUE(shape.load(wide(path), nullptr));
    shape.create_shape(intrusive_ptr<view3d>());
    shape.init_legend();
    ASSERT_EQ(shape.legend_items().size(), 2u);
    const intrusive_ptr<CORVAShapeLegendImpl> a = shape.legend_items().front();
    const intrusive_ptr<CORVAShapeLegendImpl> b = shape.legend_items().back();
    EXPECT_EQ(a->Name(), CStringW(L"a")); // byte order of the values
    // The colour 1,2,3 with red in the lowest byte gives 0x030201.
    EXPECT_EQ(b->colour(), 0x030201u);
    GeometryType type;
    platform::COLORREF colour;
    EXPECT_TRUE(b->GeometryTypeAndColor(type, colour));
    EXPECT_EQ(type, geometry_line_string);
    const auto &objects = shape.objects();
    EXPECT_EQ(objects[0]->ident(), reinterpret_cast<const void *>(1));
    EXPECT_EQ(objects[3]->ident(), nullptr);

    // The recorders go in after the shapes were built, so their lists hold just the visibility
    // calls made below.
    const recorded_sinks sinks = record_into(shape);
    shape.set_visible(intrusive_ptr<CORVAShapeItemImpl>(b.get()), false);
    // Value b's items hide in all three shapes; the Shape stays shown.
    using shown = std::pair<const void *, bool>;
    // Hiding is sent once per sink by ident, not per object, although value b has two objects. The
    // sinks do not need to know which of them holds those objects.
    EXPECT_EQ(sinks.shape->visibility, (std::vector<shown>{{b->ident(), false}}));
    EXPECT_EQ(sinks.points->visibility, (std::vector<shown>{{b->ident(), false}}));
    EXPECT_EQ(sinks.lines3d->visibility, (std::vector<shown>{{b->ident(), false}}));
    EXPECT_TRUE(sinks.shape->shown);
    EXPECT_FALSE(objects[0]->visible());
    EXPECT_TRUE(objects[1]->visible());
    EXPECT_FALSE(objects[2]->visible());
    EXPECT_TRUE(objects[3]->visible());
    EXPECT_TRUE(shape.IsVisible());
    shape.set_visible(intrusive_ptr<CORVAShapeItemImpl>(a.get()), false);
    EXPECT_FALSE(objects[1]->visible());
    // With both legend items off, the Shape as a whole counts as hidden, and its sinks are
    // switched off too. The object with "zz" has no item that could keep it shown.
    EXPECT_FALSE(shape.IsVisible());
    EXPECT_FALSE(sinks.shape->shown || sinks.points->shown || sinks.lines3d->shown);
    shape.set_visible(true);
    EXPECT_TRUE(a->IsVisible() && b->IsVisible() && objects[0]->visible() && shape.IsVisible());
}

TEST_F(ShapefileTest, LookAtRangeOfASinglePointIsFifteenArcSeconds)
{
    Shape shape;
    ASSERT_TRUE(shape.load(wide(write_set("one", {point(135, 35)}, {}, {}, true, 1)), nullptr));
    shape.set_cs(CoordinateSystem(CoordinateSystemGeogGrs, 0));
    latlon_range range;
    // A Shape without objects has nothing to look at and says so by false, leaving the caller to
    // decide.
    EXPECT_FALSE(Shape().look_range(range)); // no objects
    shape.create_shape(intrusive_ptr<view3d>());
    ASSERT_TRUE(shape.look_range(range));
    // A single point has no extent, so the range is widened around it by 15 arc seconds on each
    // side: 15 / 3600 degrees is 7.2722e-5 radians. From south to north it thus spans 30.
    EXPECT_NEAR(range.south, 35 * M_PI / 180 - 7.27220521664304e-5, 1e-15);
    EXPECT_NEAR(range.east, 135 * M_PI / 180 + 7.27220521664304e-5, 1e-15);
    EXPECT_NEAR(range.north - range.south, 2 * 7.27220521664304e-5, 1e-15);
}
} // namespace
