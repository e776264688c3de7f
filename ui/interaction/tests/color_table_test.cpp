// Colour tables: the registry read from "colorTables" documents with images in base folders
// (found, missing, undecodable, of refused depths), tables loaded by file, the generated table,
// the setting's inherit rule and XML forms, and the combo box drawn into a memory context.
#include "legend_test_support.h"

#include "../../controls/tests/control_test_support.h"
#include "../../../kernel/geodata/tests/xml_fixture.h"
#include "scratch_folder.h"

#include <orva/syslog.h>
#include <orva/ui/color_table.h>
#include <orva/ui/log_buffer.h>
#include <orva/xml_configuration.h>
#include <orva/xml_node_io.h>

#include <platform/ui/dc.h>

#include <cairo.h>
#include <jpeglib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace ORVA::legend_tests
{
namespace
{
namespace fs = std::filesystem;
using control_tests::ControlTest;
using platform::ui::COLORREF;
using platform::ui::RGB;

// Turns each byte into one wide character, which is right for ASCII only. The scratch paths and
// file names used here have to keep to that.
std::wstring wide(const std::string &s)
{
    return std::wstring(s.begin(), s.end());
}

// A BMP file of the depth (bytes per pixel) whose first stored row runs through the colours
// given (blue, green, red each), the other rows grey.
void write_bar(const fs::path &file, int bytes_per_pixel, const std::vector<COLORREF> &row, int rows = 1)
{
    image_buffer image;
    // A failed ASSERT leaves only this helper, not the test that called it. The test then goes on
    // without the file.
    ASSERT_TRUE(image.create(size2i{static_cast<int32_t>(row.size()), rows}, bytes_per_pixel));
    unsigned char *pixels = image.pixels();
    // Grey goes over whole scanlines, padding included, so no byte of the file is left undefined.
    std::memset(pixels, 0x80, static_cast<size_t>(image.scanline_bytes()) * rows);
    // At one byte per pixel the colours are ignored and only the length of the row counts, as the
    // image width. With four bytes, the fourth keeps 0x80.
    for (size_t i = 0; i < row.size() && bytes_per_pixel >= 3; ++i)
    {
        // COLORREF holds red in its low byte, while the bitmap stores blue first. RGB(1, 2, 3) is
        // therefore written as the bytes 3, 2, 1.
        pixels[bytes_per_pixel * i] = static_cast<unsigned char>((row[i] >> 16) & 0xFF);
        pixels[bytes_per_pixel * i + 1] = static_cast<unsigned char>((row[i] >> 8) & 0xFF);
        pixels[bytes_per_pixel * i + 2] = static_cast<unsigned char>(row[i] & 0xFF);
    }
    // The buffer is written out whole, as it already holds the bitmap headers in front of the
    // pixels.
    std::ofstream(file, std::ios::binary).write(image.buffer().cdata(), static_cast<std::streamsize>(image.buffer().size()));
}

// Reads from the first stored row, and only from 24-bit images, as the step of three bytes shows.
// The bytes are turned back into COLORREF order, so the result compares directly with the colours
// given to write_bar.
COLORREF pixel_of(const image_buffer &image, int x)
{
    const unsigned char *p = image.pixels() + 3 * x;
    return RGB(p[2], p[1], p[0]);
}

// Gives each test two empty base folders in a scratch folder and a system log of its own. Tests
// write images with write_bar, register them through load or LoadColorTable, and then look at the
// registry, the warnings and the log.
class ColorTables : public ::testing::Test
{
protected:
    ColorTables()
    {
        load_legend_texts();
        first = scratch.path() + "/first";
        second = scratch.path() + "/second";
        fs::create_directories(first);
        fs::create_directories(second);
        syslog &log = ORVAGetSysLog();
        // The system log is shared by the whole process, so its priority is kept here and put back
        // by the destructor. Otherwise it would leak into later tests.
        m_priority = log.get_priority();
        log.set_priority(syslog_plain);
        // The log goes to tables.log in the scratch folder, the file that system_log reads.
        log.init_path(pathname(wide(scratch.path()).c_str()), syslog::option_quiet, L"tables", L".log");
    }
    ~ColorTables() override { ORVAGetSysLog().set_priority(m_priority); }

    // The document in the first folder, loaded.
    bool load(CORVAColorTableDefMgr &mgr, const std::string &body)
    {
        // The document always goes to the same file, so a second load in one test replaces the
        // first document. Being in the first folder, it also makes that folder a base folder, and
        // image names in the body are found there without AddBasePath.
        const fs::path file = first + "/tables.xml";
        std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings>" << body << "</settings>";
        xml::CConfiguration configuration;
        EXPECT_TRUE(configuration.loadDocument(pathname(wide(file.string()).c_str()), nullptr, false, false, nullptr));
        // False means that no table was registered by this document, which some tests expect. A
        // document that cannot be read is a failure of its own, reported above.
        return mgr.Load(configuration);
    }
    // Returns the log from its start, so lines from earlier loads in the same test are included.
    std::string system_log()
    {
        std::ifstream in(scratch.path() + "/tables.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Gives the texts in the order they were logged, as plain wide strings that compare with a
    // literal list and print well on failure.
    std::vector<std::wstring> warnings(const CORVALogBuffer &buffer)
    {
        std::vector<std::wstring> texts;
        for (const auto &entry : buffer.Entries())
            texts.emplace_back(entry.text.GetString());
        return texts;
    }

    platform_test::scratch_folder scratch;
    std::string first, second;
    syslog_priority m_priority = syslog_info;
};

TEST_F(ColorTables, TheDocumentGivesTheDefaultNameAndTheLaterOfTwoNamesWins)
{
    // The two images differ in width, 2 and 3 pixels, so the width alone tells which file a
    // definition was read from.
    write_bar(first + "/rain.bmp", 3, {RGB(0, 0, 255), RGB(255, 0, 0)});
    write_bar(first + "/sea.bmp", 3, {RGB(0, 255, 0), RGB(0, 0, 0), RGB(9, 9, 9)});
    struct document_case
    {
        const char *body;
        bool loaded;
        const wchar_t *default_name;
        std::vector<std::wstring> keys;
    };
    // A document without usable tables gives false and keeps the built-in default name. A blank
    // default counts as none, and names are trimmed: ' Sea ' and 'Sea' are one key, so the fourth
    // case ends with one table. In the last case the elements lacking a name or a file name are
    // passed over and only Rain remains.
    const document_case cases[] = {
        {"", false, L"Seis", {}},
        {"<colorTables/>", false, L"Seis", {}},
        {"<colorTables default='  '><colorTable name='Rain' filename='rain.bmp'/></colorTables>", true, L"Seis",
         {L"Rain"}},
        {"<colorTables default=' Sea '><colorTable name=' Sea ' filename='rain.bmp' minValue=' 0 ' maxValue='9'/>"
         "<colorTable name='Sea' filename='sea.bmp' discrete='TRUE'/></colorTables>",
         true, L"Sea", {L"Sea"}},
        {"<colorTables><colorTable filename='rain.bmp'/><colorTable name='NoFile'/>"
         "<colorTable name='Rain' filename='rain.bmp'/></colorTables>",
         true, L"Seis", {L"Rain"}},
    };
    for (const document_case &c : cases)
    {
        SCOPED_TRACE(c.body);
        // Registry and log buffer are new for each case, so neither tables nor messages carry over
        // from the one before.
        CORVAColorTableDefMgr mgr;
        CORVALogBuffer buffer;
        EXPECT_EQ(load(mgr, c.body), c.loaded);
        EXPECT_EQ(mgr.default_name(), c.default_name);
        std::vector<std::wstring> keys;
        for (const auto &[key, definition] : mgr.definitions())
            keys.emplace_back(key.GetString());
        EXPECT_EQ(keys, c.keys);
        // Skipped elements say nothing.
        EXPECT_FALSE(buffer.HasLogs());
    }
    CORVAColorTableDefMgr mgr;
    ASSERT_TRUE(load(mgr, "<colorTables><colorTable name='Sea' filename='rain.bmp' minValue=' 0 '/>"
                          "<colorTable name='Sea' filename='sea.bmp' discrete='1'/></colorTables>"));
    const color_table_def_ptr sea = mgr.Find(L"Sea");
    ASSERT_TRUE(sea);
    // The later element replaces the earlier one as a whole. The minimum of 0 given by the first
    // is gone, not merged in, and the width of 3 shows that sea.bmp was read.
    EXPECT_EQ(sea->file_name(), L"sea.bmp");
    EXPECT_TRUE(sea->discrete());
    EXPECT_EQ(sea->minimum(), L"");
    EXPECT_EQ(sea->image().bi()->biWidth, 3);
    // The document's folder became the base folder; a default name that matches nothing gives
    // the first table.
    ASSERT_EQ(mgr.base_paths().size(), 1u);
    EXPECT_EQ(mgr.GetDefaultColorTableDef(), sea);
    // Find tells upper from lower case, unlike the search by file name.
    EXPECT_FALSE(mgr.Find(L"sea"));
}

TEST_F(ColorTables, ImagesAreLookedForInTheBaseFoldersInOrder)
{
    write_bar(second + "/only_second.bmp", 3, {RGB(1, 2, 3), RGB(4, 5, 6)});
    // The same name is put in both folders, undecodable in the first and good in the second, to
    // show which of the two decides.
    std::ofstream(first + "/broken.bmp") << "not an image";
    write_bar(second + "/broken.bmp", 3, {RGB(1, 2, 3)});
    CORVAColorTableDefMgr mgr;
    mgr.AddBasePath(pathname(wide(first).c_str()));
    // An empty path is not taken as a base folder, which is why the count below is 2 and not 3.
    mgr.AddBasePath(pathname());
    mgr.AddBasePath(pathname(wide(second).c_str()));
    EXPECT_EQ(mgr.base_paths().size(), 2u);
    CORVALogBuffer buffer;
    // The load as a whole succeeds as long as one table could be registered. The two failures show
    // up as warnings, in document order.
    ASSERT_TRUE(load(mgr, "<colorTables><colorTable name='Second' filename='only_second.bmp'/>"
                          "<colorTable name='Broken' filename='broken.bmp'/>"
                          "<colorTable name='Missing' filename='sub/missing.bmp'/></colorTables>"));
    EXPECT_TRUE(mgr.Find(L"Second"));
    // The undecodable file of the first folder ends the search: the good one is never read.
    EXPECT_FALSE(mgr.Find(L"Broken"));
    EXPECT_FALSE(mgr.Find(L"Missing"));
    // The warning about a missing file shows the path with backslashes, although the document
    // wrote sub/missing.bmp.
    EXPECT_EQ(warnings(buffer), (std::vector<std::wstring>{L"The image broken.bmp could not be loaded.",
                                                           L"The file sub\\missing.bmp could not be found."}));
    const std::string log = system_log();
    // An image that fails to decode is reported in the system log as well as to the user. A file
    // that is not found gives the user warning only.
    EXPECT_NE(log.find("load colorTable: load image failed: broken.bmp"), std::string::npos) << log;
    EXPECT_EQ(log.find("missing"), std::string::npos) << log;
}

// A CMYK JPEG: the decoders give it 32 bits per pixel.
void write_cmyk_jpeg(const fs::path &file)
{
    FILE *out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    jpeg_compress_struct c{};
    jpeg_error_mgr errors{};
    // The standard libjpeg error handler ends the process on a fatal error, so no return codes are
    // checked below.
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, out);
    c.image_width = 4;
    c.image_height = 2;
    c.input_components = 4;
    c.in_color_space = JCS_CMYK;
    // The defaults depend on in_color_space, so this call has to come after the colour space is
    // set.
    jpeg_set_defaults(&c);
    jpeg_start_compress(&c, TRUE);
    // Four pixels of four components each, 16 bytes in all. Both scanlines are written from this
    // same row.
    unsigned char row[16] = {0, 255, 255, 0, 255, 0, 255, 0, 255, 255, 0, 0, 0, 0, 0, 255};
    while (c.next_scanline < c.image_height)
    {
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&c, rows, 1);
    }
    // Finishing writes out what libjpeg still buffers, so it has to come before fclose.
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(out);
}

TEST_F(ColorTables, ImagesThatDecodeToOtherDepthsThan24BitsAreRefused)
{
    write_cmyk_jpeg(first + "/print.jpg");
    CORVAColorTableDefMgr mgr;
    CORVALogBuffer buffer;
    // The file decodes without error but not to 24 bits. Since it was the only table, the whole
    // load gives false.
    EXPECT_FALSE(load(mgr, "<colorTables><colorTable name='T' filename='print.jpg'/></colorTables>"));
    EXPECT_EQ(warnings(buffer), (std::vector<std::wstring>{L"The image format of print.jpg is not supported."}));
    EXPECT_NE(system_log().find("load colorTable: unsupported format: print.jpg"), std::string::npos);

    // Palette and 32-bit bitmaps are expanded to 24 bits by the decoders, so they serve.
    write_bar(first + "/palette.bmp", 1, {0, 0, 0, 0});
    write_bar(first + "/alpha.bmp", 4, {RGB(1, 2, 3), RGB(4, 5, 6)});
    // A buffer of its own, because the first one already holds the warning about the JPEG.
    CORVALogBuffer quiet;
    EXPECT_TRUE(load(mgr, "<colorTables><colorTable name='P' filename='palette.bmp'/>"
                          "<colorTable name='A' filename='alpha.bmp'/></colorTables>"));
    // The registry is the one used for the refused JPEG. A count of 2 shows that the refusal left
    // no entry behind.
    EXPECT_EQ(mgr.definitions().size(), 2u);
    EXPECT_FALSE(quiet.HasLogs());
}

TEST_F(ColorTables, ATableLoadedByFileIsRegisteredOnceUnderItsNumber)
{
    write_bar(first + "/Bar.bmp", 3, {RGB(1, 2, 3), RGB(4, 5, 6)});
    write_bar(first + "/other.bmp", 3, {RGB(7, 8, 9)});
    CORVAColorTableDefMgr mgr;
    mgr.AddBasePath(pathname(wide(first).c_str()));
    // The folder "tables" does not exist, so this path leads nowhere and the load gives null. It
    // also uses up no number: the next table is still colorTable(0).
    const color_table_def_ptr bar = mgr.LoadColorTable(L"tables/../Bar.bmp", L"Bar");
    EXPECT_FALSE(bar);
    const color_table_def_ptr loaded = mgr.LoadColorTable(L"Bar.bmp", L"Bar");
    ASSERT_TRUE(loaded);
    // A file already loaded is found again whatever the case of its name. The existing definition
    // comes back and keeps its first name, so "Again" is dropped.
    EXPECT_EQ(mgr.LoadColorTable(L"bar.BMP", L"Again"), loaded);
    // The full path is compared as text with the relative one and does not match. The same file is
    // therefore registered a second time, as colorTable(1).
    EXPECT_EQ(mgr.LoadColorTable(pathname(wide(first + "/Bar.bmp").c_str()), L"Again") == loaded, false);
    const color_table_def_ptr other = mgr.LoadColorTable(L"other.bmp", L"Other");
    ASSERT_TRUE(other);
    std::vector<std::wstring> keys;
    for (const auto &[key, definition] : mgr.definitions())
        keys.emplace_back(key.GetString());
    // Numbers are handed out in the order of loading: Bar.bmp gets 0, its full path 1 and
    // other.bmp 2.
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"colorTable(0)", L"colorTable(1)", L"colorTable(2)"}));
    EXPECT_EQ(mgr.Find(L"colorTable(0)"), loaded);
    EXPECT_EQ(loaded->name(), L"Bar");
    EXPECT_EQ(mgr.FindByFileName(L"BAR.bmp"), loaded);

    // Slashes count as backslashes.
    CORVAColorTableDefMgr nested;
    fs::create_directories(first + "/sub");
    write_bar(first + "/sub/deep.bmp", 3, {RGB(1, 1, 1)});
    nested.AddBasePath(pathname(wide(first).c_str()));
    const color_table_def_ptr deep = nested.LoadColorTable(L"sub\\deep.bmp", L"Deep");
    ASSERT_TRUE(deep);
    // Both the slash and the case differ from the first call, yet the same definition is returned
    // and the count stays at 1.
    EXPECT_EQ(nested.LoadColorTable(L"SUB/Deep.bmp", L"Deep"), deep);
    EXPECT_EQ(nested.definitions().size(), 1u);
}

TEST_F(ColorTables, TheGeneratedTableRunsFromBlueThroughTheHuesToRed)
{
    CORVAColorTableDefMgr mgr;
    ASSERT_TRUE(mgr.CreateDefault(L"Seis"));
    const color_table_def_ptr table = mgr.Find(L"Seis");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->image().bi()->biWidth, 256);
    EXPECT_EQ(table->image().bi()->biHeight, 1);
    struct probe
    {
        int x;
        COLORREF colour;
    };
    // The probes lie a quarter of the width apart, where one hue step ends and the next begins.
    // The last pixel is 255, not 256, so the steps need not meet the probes exactly: 64 * 4 / 255
    // is 1.004 steps. The tolerance of 8 per channel allows for that.
    for (const probe &p : {probe{0, RGB(0, 0, 255)}, probe{64, RGB(0, 255, 255)}, probe{128, RGB(0, 255, 0)},
                           probe{192, RGB(255, 255, 0)}, probe{255, RGB(255, 0, 0)}})
    {
        SCOPED_TRACE(p.x);
        const COLORREF c = pixel_of(table->image(), p.x);
        EXPECT_NEAR(platform::ui::GetRValue(c), platform::ui::GetRValue(p.colour), 8);
        EXPECT_NEAR(platform::ui::GetGValue(c), platform::ui::GetGValue(p.colour), 8);
        EXPECT_NEAR(platform::ui::GetBValue(c), platform::ui::GetBValue(p.colour), 8);
    }
    // Pixel x of the mirror is pixel 255 - x of the table, so 200 corresponds to 55.
    EXPECT_EQ(pixel_of(table->mirror_image(), 0), pixel_of(table->image(), 255));
    EXPECT_EQ(pixel_of(table->mirror_image(), 200), pixel_of(table->image(), 55));
    // In a registry that already has a table, the call gives false and adds nothing, even under a
    // new name.
    EXPECT_FALSE(mgr.CreateDefault(L"Other"));
    EXPECT_EQ(mgr.definitions().size(), 1u);

    // A copy of the registry shares the table; a move leaves the source empty.
    CORVAColorTableDefMgr copy = mgr;
    EXPECT_EQ(copy.Find(L"Seis"), table);
    CORVAColorTableDefMgr moved = std::move(mgr);
    // The source is read after the move on purpose: the registry promises to be empty then, not
    // merely valid.
    EXPECT_TRUE(mgr.definitions().empty());
    EXPECT_EQ(moved.Find(L"Seis"), table);
}

TEST_F(ColorTables, TheMirrorImageHoldsTheFirstStoredRowReversed)
{
    // Only the first stored row has the three reds, the other three are grey. A mirror built from
    // any other row would show grey.
    write_bar(first + "/tall.bmp", 3, {RGB(10, 0, 0), RGB(20, 0, 0), RGB(30, 0, 0)}, 4);
    CORVAColorTableDefMgr mgr;
    mgr.AddBasePath(pathname(wide(first).c_str()));
    const color_table_def_ptr tall = mgr.LoadColorTable(L"tall.bmp", L"Tall");
    ASSERT_TRUE(tall);
    EXPECT_EQ(tall->image().bi()->biHeight, 4);
    // The mirror is a single row whatever the height of the image, so code that uses both must not
    // assume equal heights.
    EXPECT_EQ(tall->mirror_image().bi()->biHeight, 1);
    // The stored row 10, 20, 30 comes out as 30, 20, 10.
    EXPECT_EQ(pixel_of(tall->mirror_image(), 0), RGB(30, 0, 0));
    EXPECT_EQ(pixel_of(tall->mirror_image(), 2), RGB(10, 0, 0));
}

// ---- the setting ----------------------------------------------------------------------------

class ColorTableSetting : public ColorTables
{
protected:
    ColorTableSetting()
    {
        // The base constructor has already run, so the folder exists and can be written to. Ranged
        // carries a range and the discrete flag, Open has neither. The tests need both to tell
        // inherited values from those of the element.
        write_bar(first + "/ranged.bmp", 3, {RGB(1, 0, 0), RGB(2, 0, 0)});
        write_bar(first + "/open.bmp", 3, {RGB(3, 0, 0), RGB(4, 0, 0)});
        load(mgr, "<colorTables><colorTable name='Ranged' filename='ranged.bmp' minValue='-5' maxValue='5' "
                  "discrete='true'/><colorTable name='Open' filename='open.bmp'/></colorTables>");
    }
    CORVAColorTableConf read(const std::string &element, bool inherit)
    {
        xml::document_ptr doc = geodata_test::parse(element);
        CORVAColorTableConf conf;
        // A marker that Load must overwrite to count as having set the minimum. If it is still
        // there afterwards, neither the element nor the definition gave one.
        conf.minimum = L"unchanged";
        // Load succeeds even when the table name is unknown. Callers have to look at
        // conf.definition to learn whether a table was found.
        EXPECT_TRUE(conf.Load(CXmlAttributeReader(doc->documentElement()), mgr, inherit));
        return conf;
    }
    CORVAColorTableDefMgr mgr;
};

TEST_F(ColorTableSetting, TheDefinitionsRangeWinsOnlyWhenInheritedAndNotEmpty)
{
    struct inherit_case
    {
        const char *element;
        bool inherit;
        const wchar_t *minimum;
        const wchar_t *maximum;
        bool discrete;
    };
    // With inherit, the range of Ranged (-5 to 5) beats the 1 to 2 of the element. Without it, the
    // element's range holds and the definition's discrete flag is not taken over. An explicit
    // discrete='false' wins even when inheriting. Open has no range, so the element's minimum of 1
    // stays in both modes. For the unknown table the marker survives and ' 7 ' is trimmed.
    const inherit_case cases[] = {
        {"<use colorTable=' Ranged ' minValue='1' maxValue='2'/>", true, L"-5", L"5", true},
        {"<use colorTable='Ranged' minValue='1' maxValue='2'/>", false, L"1", L"2", false},
        {"<use colorTable='Ranged' discrete='false'/>", true, L"-5", L"5", false},
        {"<use colorTable='Open' minValue='1'/>", true, L"1", L"", false},
        {"<use colorTable='Open' minValue='1'/>", false, L"1", L"", false},
        {"<use colorTable='Nothing' maxValue=' 7 '/>", true, L"unchanged", L"7", false},
    };
    for (const inherit_case &c : cases)
    {
        SCOPED_TRACE(c.element);
        const CORVAColorTableConf conf = read(c.element, c.inherit);
        EXPECT_EQ(conf.minimum, c.minimum);
        EXPECT_EQ(conf.maximum, c.maximum);
        EXPECT_EQ(conf.discrete, c.discrete);
    }
    EXPECT_FALSE(read("<use colorTable='Nothing'/>", true).definition);
}

TEST_F(ColorTableSetting, ADefaultSettingWritesNothingAndReverseSelectsTheMirror)
{
    xml::document_ptr doc = geodata_test::parse("<root><use/></root>");
    const xml::node_ptr use = doc->documentElement()->firstChild();
    const CORVAColorTableConf none;
    // Values equal to their defaults are not written, so a fresh setting leaves the element
    // without attributes.
    ASSERT_TRUE(none.Save(CXmlAttributeWriter(doc, use)));
    EXPECT_EQ(use->attributes()->length(), 0);

    const CORVAColorTableConf reversed =
        read("<use colorTable='Open' reverse='true' logScale='1' clampToMinValue='false'/>", false);
    ASSERT_TRUE(reversed.definition);
    EXPECT_TRUE(reversed.IsReverseColorTable());
    // Open stores the reds 3 and 4, so the mirrored image starts with 4.
    EXPECT_EQ(pixel_of(reversed.image, 0), RGB(4, 0, 0));
    EXPECT_TRUE(reversed.log_scale);
    EXPECT_FALSE(reversed.clamp_to_minimum);
    // Clamping is on by default, and switching it off for the minimum leaves the maximum alone.
    EXPECT_TRUE(reversed.clamp_to_maximum);

    ASSERT_TRUE(reversed.Save(CXmlAttributeWriter(doc, use)));
    EXPECT_EQ(geodata_test::attr(use, L"colorTable"), L"Open");
    EXPECT_EQ(geodata_test::attr(use, L"reverse"), L"true");
    // The marker set by read counts as an ordinary minimum here and is written like one.
    EXPECT_EQ(geodata_test::attr(use, L"minValue"), L"unchanged");
    EXPECT_EQ(geodata_test::attr(use, L"logScale"), L"true");
    EXPECT_EQ(geodata_test::attr(use, L"clampToMinValue"), L"false");
    EXPECT_EQ(geodata_test::attr(use, L"clampToMaxValue"), L"<none>");
    EXPECT_EQ(geodata_test::attr(use, L"discrete"), L"<none>");
    // Read back, the setting is the same one.
    CORVAColorTableConf again;
    again.minimum = L"unchanged";
    // Inherit is off, so the values come from the attributes just written and the comparison tests
    // the round trip alone.
    ASSERT_TRUE(again.Load(CXmlAttributeReader(use), mgr, false));
    EXPECT_TRUE(again == reversed);

    // The element form writes the definition by reference.
    xml::document_ptr nodes = geodata_test::parse("<root/>");
    reversed.Save(CXmlNodeWriter(nodes, nodes->documentElement()));
    const xml::element_ptr root = nodes->documentElement();
    // Here the definition is described by its name and file name. The colorTable entry belongs to
    // the attribute form only.
    EXPECT_TRUE(xml::selectNode(root, L"name"));
    EXPECT_TRUE(xml::selectNode(root, L"filename"));
    EXPECT_TRUE(xml::selectNode(root, L"reverse"));
    EXPECT_FALSE(xml::selectNode(root, L"colorTable"));

    CORVAColorTableConf chosen;
    EXPECT_TRUE(chosen.SetImage(mgr.Find(L"Ranged"), false));
    EXPECT_FALSE(chosen.IsReverseColorTable());
    // The image is swapped directly, without SetImage, to show that the direction follows from
    // which image is set. RefreshImage must then keep the mirror and not fall back to the normal
    // image.
    chosen.image = chosen.definition->mirror_image();
    EXPECT_TRUE(chosen.RefreshImage());
    EXPECT_TRUE(chosen.IsReverseColorTable());
    // Without a definition there is nothing to show: the call gives false and also clears the
    // image that was set before.
    EXPECT_FALSE(chosen.SetImage(nullptr, true));
    EXPECT_TRUE(chosen.image.empty());
}

// ---- the combo box ------------------------------------------------------------------------------

class ColorTableCombo : public ControlTest
{
protected:
    ColorTableCombo()
    {
        load_legend_texts();
        // The window colour is fixed at white, so the pixel checks do not depend on the colours of
        // the system.
        table.set_sys_color(platform::COLOR_WINDOW, RGB(255, 255, 255));
        EXPECT_TRUE(combo.Create(platform::WS_CHILD | platform::WS_VISIBLE | platform::CBS_DROPDOWNLIST |
                                     platform::CBS_OWNERDRAWFIXED,
                                 CRect(10, 10, 310, 200), host.get(), 5));
        EXPECT_TRUE(mgr.CreateDefault(L"Seis"));
        dc.CreateCompatibleDC(nullptr);
        platform::ui::dib_layout layout;
        layout.width = 300;
        layout.height = 60;
        // Top-down rows put y = 0 at the start of the memory, which is what the index y * 300 + x
        // in at() relies on.
        layout.bottom_up = false;
        bitmap.CreateDIB(layout, nullptr, &bits);
        dc.SelectObject(&bitmap);
        // Filled with a dark grey that is not the window colour. A background the control fails to
        // paint then shows up as a mismatch.
        dc.FillSolidRect(0, 0, 300, 60, RGB(10, 10, 10));
    }
    COLORREF at(int x, int y)
    {
        // GDI may hold back drawing calls, so they are flushed before the bitmap memory is read
        // directly.
        platform::ui::GdiFlush();
        const uint32_t p = static_cast<const uint32_t *>(bits)[y * 300 + x];
        // A pixel of the bitmap has red in bits 16 to 23, a COLORREF in its low byte, so the
        // channels are put together anew.
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    void draw(int index, int top, unsigned state)
    {
        platform::ui::DRAWITEMSTRUCT item;
        item.itemID = static_cast<unsigned>(index);
        item.itemState = state;
        item.hDC = dc.GetSafeHdc();
        // The item always spans the full width and 20 pixels of height. With top at 0, 20 or 40
        // the three items fill the bitmap without overlapping.
        item.rcItem = RECT{0, top, 300, top + 20};
        // The item data comes from the combo box itself, so InitItems has to run before anything
        // is drawn.
        item.itemData = combo.GetItemData(index);
        combo.DrawItem(&item);
    }

    CORVAColorTableComboBox combo;
    CORVAColorTableDefMgr mgr;
    platform::ui::CDC dc;
    platform::ui::CBitmap bitmap;
    // Points into the memory of the bitmap and is valid only as long as the bitmap lives.
    void *bits = nullptr;
};

TEST_F(ColorTableCombo, TheBarFillsTheLeft150PixelsAndTheNameFollows)
{
    // A definition that is not in the registry. InitItems appends it behind the registered ones
    // and selects it, hence two items and selection 1.
    const color_table_def_ptr outside(new CORVAColorTableDefImpl());
    outside->set_name(L"Elsewhere");
    combo.InitItems(mgr, outside.get());
    ASSERT_EQ(combo.GetCount(), 2);
    EXPECT_EQ(combo.GetCurSel(), 1);
    EXPECT_EQ(combo.GetSelectedItem(), outside);
    // Empties the list so that the count of 1 below belongs to the second fill alone: a definition
    // that is already registered is not listed twice.
    combo.ResetContent();
    const color_table_def_ptr seis = mgr.Find(L"Seis");
    combo.InitItems(mgr, seis.get());
    ASSERT_EQ(combo.GetCount(), 1);
    EXPECT_EQ(combo.GetSelectedItem(), seis);

    draw(0, 0, 0);
    draw(0, 20, platform::ODS_SELECTED | platform::ODS_FOCUS);
    draw(0, 40, platform::ODS_DISABLED);
    // The bar, inset by 2: blue at its left, red at its right, the background around it.
    EXPECT_EQ(at(1, 10), RGB(255, 255, 255));
    // The bar area is 150 pixels wide and inset by 2, so it covers 2 to 147. Pixels 3 and 146 lie
    // just inside its ends, 1 and 148 outside.
    const COLORREF left = at(3, 10), right = at(146, 10);
    EXPECT_GT(platform::ui::GetBValue(left), 200);
    EXPECT_GT(platform::ui::GetRValue(right), 200);
    EXPECT_EQ(at(148, 10), RGB(255, 255, 255));
    // The name from 152 pixels: no ink left of it in the text area.
    int ink_before = 0, ink_after = 0;
    for (int y = 0; y < 20; ++y)
    {
        for (int x = 150; x < 152; ++x)
            ink_before += at(x, y) != RGB(255, 255, 255) ? 1 : 0;
        for (int x = 152; x < 200; ++x)
            ink_after += at(x, y) != RGB(255, 255, 255) ? 1 : 0;
    }
    EXPECT_EQ(ink_before, 0);
    EXPECT_GT(ink_after, 0);
    // Row 30 is the middle of the selected item. Two places are tried because a letter of the name
    // may cover one of them.
    EXPECT_EQ(at(160, 30) == table.sys_color(platform::COLOR_HIGHLIGHT) ||
                  at(200, 30) == table.sys_color(platform::COLOR_HIGHLIGHT),
              true);

    platform::ui::GdiFlush();
    std::vector<uint32_t> pixels(static_cast<const uint32_t *>(bits), static_cast<const uint32_t *>(bits) + 300 * 60);
    for (uint32_t &p : pixels)
        p |= 0xFF000000u;
    const char *dir = std::getenv("ORVA_TEST_OUTPUT_DIR");
    // An unset and an empty variable both lead to the temporary folder.
    const std::string folder = dir != nullptr && *dir != '\0' ? dir : fs::temp_directory_path().string();
    // The surface uses the vector's memory without copying it, so the vector has to outlive the
    // surface.
    cairo_surface_t *s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char *>(pixels.data()),
                                                             CAIRO_FORMAT_ARGB32, 300, 60, 300 * 4);
    EXPECT_EQ(cairo_surface_write_to_png(s, (folder + "/ColorTableCombo.Items.png").c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(s);

    platform::ui::MEASUREITEMSTRUCT measure;
    CORVAColorTableComboBox::MeasureItem(&combo, &measure);
    EXPECT_GT(measure.itemHeight, 2u);
    // A null combo box must be accepted. The call has only to return, and the measure is not
    // looked at again.
    CORVAColorTableComboBox::MeasureItem(nullptr, &measure);
}
} // namespace
} // namespace ORVA::legend_tests
