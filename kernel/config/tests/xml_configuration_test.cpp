/*
 * Checks the life of a CConfiguration document, from loading or creating it through reads, puts
 * and deletes to saving and closing, and the LoadErrorInfo record that a failed load fills. The
 * ConfigFiles tests use a real folder and compare its files and the captured log with what is
 * expected; the others work mostly on documents in memory. Puts and deletes that change something
 * set a modified flag, and that flag decides whether a save or a close writes the file. Several
 * tests therefore clear it with modify(false) before the step they check.
 */
#include "config_test_util.h"

#include <orva/kernel_strings.h>
#include <orva/xml_configuration.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
using namespace ORVA;
using namespace ORVA::xml;
using config_test::ConfigFiles;
using config_test::load_text;
using config_test::stored;
using files_test::present;
using files_test::read_file;
using files_test::write_file;

// Gives the names rather than a count, so a leftover temporary file is named when a comparison
// fails. The iterator promises no order, so comparing with a fixed list is reliable just for
// folders of at most one entry, as in the tests here.
std::vector<std::string> files_in(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

TEST_F(ConfigFiles, MissingFileCreatedOnRequestIsEmptyUnmodifiedAndNotWrittenBack)
{
    CConfiguration conf;
    LoadErrorInfo info;
    // With both flags true a missing file is no failure: nothing is logged and info stays empty.
    // The next test passes true and false, and there the failure is logged before the empty
    // document is made.
    ASSERT_TRUE(conf.loadDocument(path("user.xml"), &info, true, true, L"configuration"));
    ASSERT_TRUE(conf);
    EXPECT_EQ(conf.document()->documentElement()->nodeName(), L"configuration");
    EXPECT_FALSE(conf.document()->documentElement()->firstChild());
    EXPECT_FALSE(conf.is_modified());
    EXPECT_TRUE(info.url.IsEmpty());
    EXPECT_TRUE(log.lines().empty());
    // False lets the close save changes, but a freshly made document is unmodified, so no file
    // appears.
    conf.closeDocument(false);
    EXPECT_FALSE(conf);
    EXPECT_FALSE(present(file("user.xml")));
    EXPECT_TRUE(files_in(folder.path()).empty());
    // The names stay after a close.
    EXPECT_EQ(std::wstring(conf.fileName()), files_test::wide(file("user.xml")));
    EXPECT_EQ(std::wstring(conf.rootNodeName()), L"configuration");
}

TEST_F(ConfigFiles, MissingFileFailsWithLoggedRecord)
{
    CConfiguration conf;
    LoadErrorInfo info;
    EXPECT_FALSE(conf.loadDocument(path("none.xml"), &info, false, false, L"configuration"));
    EXPECT_FALSE(conf);
    EXPECT_EQ(info.line, 0);
    EXPECT_NE(info.errorCode, 0);
    EXPECT_FALSE(info.reason.IsEmpty());
    EXPECT_EQ(std::wstring(info.url), files_test::wide(file("none.xml")));
    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    char code[16];
    // The code is printed as eight hex digits of the unsigned value, so a negative errorCode shows
    // no minus sign.
    std::snprintf(code, sizeof code, "%08x", static_cast<unsigned>(info.errorCode));
    EXPECT_EQ(lines[0], "Error: loadXml: " + file("none.xml") + ": 0: 0: " + code + ": " +
                            std::string(CStringA(info.reason).GetString()));
    // Without line data the message is the file and the reason.
    EXPECT_EQ(std::wstring(info.getMessage()), std::wstring(info.url) + L":\n" + info.reason.GetString());

    // With createOnFailure the failure is still logged and recorded, and an empty document made.
    EXPECT_TRUE(conf.loadDocument(path("none.xml"), &info, true, false, L"configuration"));
    EXPECT_TRUE(conf);
    EXPECT_EQ(info.line, 0);
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(ConfigFiles, RootElementIsCheckedExactly)
{
    write_file(file("res.xml"), "<?xml version=\"1.0\"?>\n<resources><a>1</a></resources>\n");
    CConfiguration conf;
    LoadErrorInfo info;
    // The file is well formed, so the parse succeeds and the root check alone refuses it; the
    // object is then left without a document.
    EXPECT_FALSE(conf.loadDocument(path("res.xml"), &info, false, false, L"configuration"));
    EXPECT_FALSE(conf);
    EXPECT_EQ(std::wstring(info.reason), L"Unexpected root element");
    // A wrong root has no position in the text, so line is -1 and the log line carries no numbers.
    EXPECT_EQ(info.line, -1);
    std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Error: loadXml: Unexpected root element: " + file("res.xml"));

    // The comparison respects case: Resources does not match resources.
    EXPECT_FALSE(conf.loadDocument(path("res.xml"), &info, false, false, L"Resources"));
    // A null name accepts whatever root is found and takes its name over, and the lookup of
    // section a below relies on that name.
    ASSERT_TRUE(conf.loadDocument(path("res.xml"), &info, false, false, nullptr));
    EXPECT_EQ(std::wstring(conf.rootNodeName()), L"resources");
    // A null entry name reads nothing, even though the section a itself holds the text 1.
    EXPECT_EQ(conf.getString(L"a", nullptr, L"x"), CStringW(L"x"));
    EXPECT_TRUE(conf.selectNode(L"a"));
}

TEST_F(ConfigFiles, BrokenBufferLogsPositionWithoutUrl)
{
    CConfiguration conf;
    // The old name shows that loading a buffer clears it. If it stayed, a later saveDocument()
    // without a path would aim at old.xml.
    conf.set_fileName(L"old.xml");
    LoadErrorInfo info;
    EXPECT_FALSE(conf.loadDocument(config_test::bytes_of("<configuration>\n<a></b>\n</configuration>"), &info,
                                   L"configuration"));
    EXPECT_FALSE(conf);
    EXPECT_TRUE(conf.fileName().IsEmpty());
    EXPECT_TRUE(info.url.IsEmpty());
    EXPECT_EQ(info.line, 2);
    EXPECT_GT(info.linepos, 0);
    EXPECT_TRUE(info.getMessage().IsEmpty()); // no url, no message
    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    char head[64];
    std::snprintf(head, sizeof head, "Error: loadXml buffer: 2: %d: %08x: ", info.linepos,
                  static_cast<unsigned>(info.errorCode));
    EXPECT_EQ(lines[0], head + std::string(CStringA(info.reason).GetString()));
    EXPECT_EQ(info.reason.Trim(L" \t\r\n").GetLength(), info.reason.GetLength());
}

// The templates reveal which argument lands where: {0} is the file, {1} the reason, and for parse
// errors {2} is the line and {3} the position. Other ids give an empty string.
CStringW test_kernel_string(unsigned id)
{
    switch (id)
    {
    case kstr_unexpectedRootElement:
        return L"root?";
    case kstr_loadXmlError:
        return L"L[{0}|{1}]";
    case kstr_parseXmlError:
        return L"P[{0}|{1}|{2}|{3}]";
    default:
        return CStringW();
    }
}

// Reports the texts as loaded, so messages are taken from test_kernel_string while the source is
// attached.
bool test_kernel_strings_loaded()
{
    return true;
}

TEST(LoadErrorInfo, MessagesBeforeAndAfterTheKernelStrings)
{
    LoadErrorInfo info;
    EXPECT_EQ(info.line, -1);
    EXPECT_EQ(info.linepos, -1);
    info.url = L"a.xml";
    info.reason = L"bad";
    struct
    {
        int32_t line, linepos;
        const wchar_t *builtin, *loaded;
    } const cases[] = {
        {0, 5, L"a.xml:\nbad", L"L[a.xml|bad]"},
        {3, -1, L"a.xml:\nbad", L"L[a.xml|bad]"},
        {3, 0, L"a.xml\nline:3  linepos:0\nbad", L"P[a.xml|bad|3|0]"},
        {12, 7, L"a.xml\nline:12  linepos:7\nbad", L"P[a.xml|bad|12|7]"},
    };
    // The source is attached by address, so it has to exist for as long as it is attached.
    static const kernel_string_source source{test_kernel_string, test_kernel_strings_loaded};
    for (const auto &c : cases)
    {
        info.line = c.line;
        info.linepos = c.linepos;
        EXPECT_EQ(std::wstring(info.getMessage()), c.builtin) << c.line;
        // Attaching returns the source that was in place. Putting it back after each check makes
        // the next row see the built-in text again and keeps this source out of later tests.
        const kernel_string_source *previous = attach_kernel_strings(&source);
        EXPECT_EQ(std::wstring(info.getMessage()), c.loaded) << c.line;
        attach_kernel_strings(previous);
    }

    // The root check takes the kernel's text once it is loaded.
    const kernel_string_source *previous = attach_kernel_strings(&source);
    CConfiguration conf;
    EXPECT_FALSE(conf.loadDocument(config_test::bytes_of("<r/>"), &info, L"configuration"));
    attach_kernel_strings(previous);
    EXPECT_EQ(std::wstring(info.reason), L"root?");
    EXPECT_TRUE(info.url.IsEmpty());

    // Besides filling the two texts, setInfo sets line to -1 and errorCode to 0, so a record can
    // be reused without carrying these over from an earlier failure.
    info.setInfo(L"f.xml", L"why");
    EXPECT_EQ(info.line, -1);
    EXPECT_EQ(info.errorCode, 0);
    EXPECT_EQ(std::wstring(info.url), L"f.xml");
    EXPECT_EQ(std::wstring(info.reason), L"why");
}

TEST(Configuration, PutStringCreatesOnceAndReplacesTheFirstChild)
{
    xml_test::captured_log log;
    ASSERT_TRUE(log.ok());
    CConfiguration conf;
    ASSERT_TRUE(conf.createDocument(pathname(L"unused.xml"), nullptr, L"configuration"));
    EXPECT_FALSE(conf.is_modified());
    // One put creates both the missing section and the entry inside it.
    ASSERT_TRUE(conf.putString(L"window", L"width", L"800"));
    EXPECT_TRUE(conf.is_modified());
    EXPECT_EQ(stored(conf, L"window", L"width"), L"800");

    conf.modify(false);
    EXPECT_TRUE(conf.putString(L"window", L"width", L"800"));
    // Storing the value that is already there leaves the flag clear, so it causes no new write of
    // the file.
    EXPECT_FALSE(conf.is_modified());
    EXPECT_TRUE(conf.putString(L"window", L"height", nullptr)); // null is the empty text
    EXPECT_TRUE(conf.is_modified());
    EXPECT_EQ(stored(conf, L"window", L"height"), L"");
    EXPECT_EQ(conf.getString(L"window", L"height", L"def"), CStringW(L"def")); // empty reads as missing
    // The puts share one window section. It has two children, width and height, because the
    // repeated width did not append a second element.
    EXPECT_EQ(safeGetLength(conf.selectNodes(L"window")), 1);
    EXPECT_EQ(safeGetLength(conf.selectNodes(L"window", L"*")), 2);

    // An entry whose first child is an element gets that child replaced by the text.
    CConfiguration other;
    load_text(other, "<configuration><s><e><x/>tail</e></s></configuration>");
    // The first child of e is the element x; the text behind it does not count as the value, so
    // the default comes back.
    EXPECT_EQ(other.getString(L"s", L"e", L"none"), CStringW(L"none"));
    ASSERT_TRUE(other.putString(L"s", L"e", L"v"));
    const node_ptr entry = other.selectNode(L"s", L"e");
    EXPECT_EQ(entry->firstChild()->nodeType(), platform::xml::NODE_TEXT);
    EXPECT_EQ(*entry->firstChild()->nodeValue(), L"v");
    // Just the first child was exchanged. The text tail stays behind the new text v as a sibling.
    EXPECT_EQ(*entry->firstChild()->nextSibling()->nodeValue(), L"tail");
    EXPECT_TRUE(log.lines().empty());

    // An entry path that is no element name cannot be created.
    conf.modify(false);
    EXPECT_FALSE(conf.putString(L"window", L"1bad", L"x"));
    // A null entry name and an object without a document are refused without a log line, so of
    // these three failures 1bad alone is logged.
    EXPECT_FALSE(conf.putString(L"window", nullptr, L"x"));
    EXPECT_FALSE(CConfiguration().putString(L"window", L"width", L"x"));
    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("Error: putString: window: 1bad: ", 0), 0u) << lines[0];
}

TEST(Configuration, SectionsAppendUnderTheRootWhateverItsName)
{
    CConfiguration conf;
    load_text(conf, "<settings><a>1</a></settings>");
    // The root name found on load addresses the sections; a section is made under that root.
    EXPECT_FALSE(conf.getSectionNode(L"view", false));
    const node_ptr section = conf.getSectionNode(L"view", true);
    ASSERT_TRUE(section);
    EXPECT_EQ(section->parentNode(), conf.document()->documentElement());
    // A second request finds the section made before and does not append another.
    EXPECT_EQ(conf.getSectionNode(L"view", true), section);
    EXPECT_FALSE(conf.is_modified()); // only puts and deletes set the flag
    EXPECT_FALSE(CConfiguration().createElement(L"x"));
    EXPECT_TRUE(conf.createElement(L"x"));
}

TEST(Configuration, StringsAndDeletes)
{
    xml_test::captured_log log;
    ASSERT_TRUE(log.ok());
    CConfiguration conf;
    // The entries cover the text cases: blanks around abc and b, elements without text, repeated
    // names in s and t, and mixed children in u.
    load_text(conf, "<configuration><s><e>  abc  </e><empty/><i>a</i><i> b </i><i/></s>"
                    "<t><k>1</k><k>2</k></t><u><x/><y/>z</u></configuration>");
    bool found = false;
    EXPECT_EQ(conf.getString(L"s", L"e", &found, L"d"), CStringW(L"abc"));
    EXPECT_TRUE(found);
    EXPECT_EQ(conf.getString(L"s", L"empty", &found, L"d"), CStringW(L"d"));
    EXPECT_FALSE(found);
    // A null default is allowed and gives an empty string.
    EXPECT_EQ(conf.getString(L"s", L"missing", &found, nullptr), CStringW());
    EXPECT_FALSE(found);

    std::vector<CStringW> list{L"first"};
    // Matches are appended to the list, so the element first survives, and finding no match still
    // counts as success.
    EXPECT_TRUE(conf.getStrings(L"s", L"nothing", list, true));
    EXPECT_EQ(list.size(), 1u);
    // The entry name goes into an XPath expression, so it may carry a predicate: position() < 3
    // picks the first two of the three i elements. The last argument true trims the blanks around
    // b.
    EXPECT_TRUE(conf.getStrings(L"s", L"i[position() < 3]", list, true));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1], CStringW(L"a"));
    EXPECT_EQ(list[2], CStringW(L"b"));
    list.clear();
    // Without trimming b keeps its blanks, and the empty third i is listed as an empty string
    // instead of being skipped.
    EXPECT_TRUE(conf.getStrings(L"s", L"i", list, false));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1], CStringW(L" b "));
    EXPECT_EQ(list[2], CStringW());
    EXPECT_FALSE(CConfiguration().getStrings(L"s", L"i", list, true));

    // Deleting something absent succeeds and leaves the flag clear, since the tree did not change.
    EXPECT_TRUE(conf.deleteEntry(L"s", L"missing"));
    EXPECT_FALSE(conf.is_modified());
    // Both k elements match and go in one call, while the section t stays.
    EXPECT_TRUE(conf.deleteEntries(L"t", L"k"));
    EXPECT_TRUE(conf.is_modified());
    EXPECT_FALSE(conf.selectNode(L"t", L"k"));
    EXPECT_TRUE(conf.selectNode(L"t"));

    conf.modify(false);
    // The two elements and the text z are removed, and u itself remains as an empty element.
    EXPECT_TRUE(conf.deleteChildren(L"u"));
    EXPECT_TRUE(conf.is_modified());
    ASSERT_TRUE(conf.selectNode(L"u"));
    EXPECT_FALSE(conf.selectNode(L"u")->firstChild());
    EXPECT_TRUE(conf.deleteChildren(L"missing"));

    EXPECT_TRUE(conf.deleteEntry(L"s", L"e"));
    EXPECT_FALSE(conf.selectNode(L"s", L"e"));
    EXPECT_TRUE(conf.deleteSection(L"s"));
    EXPECT_FALSE(conf.selectNode(L"s"));
    EXPECT_TRUE(conf.deleteSection(L"s"));

    CConfiguration none;
    EXPECT_FALSE(none.deleteEntry(L"s", L"e"));
    EXPECT_FALSE(none.deleteSection(L"s"));
    EXPECT_FALSE(none.deleteChildren(L"s"));
    // deleteEntries answers true without a document, unlike the three deletes above it.
    EXPECT_TRUE(none.deleteEntries(L"s", L"e"));
    // A null entry is refused before a query runs, so the log is still empty on the next line.
    EXPECT_FALSE(conf.deleteEntry(L"s", nullptr));
    EXPECT_TRUE(log.lines().empty());

    // The open bracket makes the expression invalid, and that is an error even though section s is
    // already gone. The logged path shows how root, section and entry are joined.
    EXPECT_FALSE(conf.deleteEntry(L"s", L"e["));
    EXPECT_FALSE(conf.queryNode(L"/configuration/t["));
    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("Error: deleteNode: /configuration/s/e[: ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("Error: queryNode: /configuration/t[: ", 0), 0u) << lines[1];
}

TEST_F(ConfigFiles, SafeSaveWritesIndentedDocumentAndLeavesNoTemporaryFile)
{
    CConfiguration conf;
    ASSERT_TRUE(conf.createDocument(path("conf.xml"), nullptr, L"configuration"));
    EXPECT_TRUE(conf.saveDocument()); // nothing changed: nothing written
    EXPECT_FALSE(present(file("conf.xml")));
    ASSERT_TRUE(conf.putString(L"window", L"width", L"800"));

    // A copy is a second view of the same tree.
    CConfiguration copy(conf);
    ASSERT_TRUE(conf.putString(L"window", L"height", L"600"));
    EXPECT_EQ(copy.getString(L"window", L"height", L""), CStringW(L"600"));
    CConfiguration assigned;
    assigned = conf;
    EXPECT_EQ(assigned.document(), conf.document());

    ASSERT_TRUE(conf.saveDocument());
    EXPECT_FALSE(conf.is_modified());
    EXPECT_TRUE(copy.is_modified()); // each object keeps its own flag
    EXPECT_EQ(read_file(file("conf.xml")), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                           "<configuration>\n"
                                           "  <window>\n"
                                           "    <width>800</width>\n"
                                           "    <height>600</height>\n"
                                           "  </window>\n"
                                           "</configuration>\n");
    // The save leaves no second file beside the target.
    EXPECT_EQ(files_in(folder.path()), std::vector<std::string>{"conf.xml"});

    CConfiguration loaded;
    ASSERT_TRUE(loaded.loadDocument(path("conf.xml"), nullptr, false, true, L"configuration"));
    EXPECT_EQ(loaded.getInt(L"window", L"width", 0), 800);
    ASSERT_TRUE(loaded.putString(L"window", L"width", L"1024"));
    // True drops the change: 1024 was put, but the file still holds 800.
    loaded.closeDocument(true); // discarded
    EXPECT_NE(read_file(file("conf.xml")).find("800"), std::string::npos);

    ASSERT_TRUE(loaded.loadDocument(path("conf.xml"), nullptr, false, true, L"configuration"));
    // The flag dates from the put of 1024 before the discarding close; neither that close nor the
    // new load cleared it. A save right here would therefore write the file although the fresh
    // tree is unchanged.
    EXPECT_TRUE(loaded.is_modified()); // loading leaves the flag
    ASSERT_TRUE(loaded.putString(L"window", L"width", L"1024"));
    // False saves the modified document first and then clears the flag, so 1024 reaches the file.
    loaded.closeDocument(false);
    EXPECT_FALSE(loaded.is_modified());
    EXPECT_NE(read_file(file("conf.xml")).find("1024"), std::string::npos);
    EXPECT_FALSE(loaded.saveDocument(path("other.xml"))); // no document after a close
}

TEST_F(ConfigFiles, ValueXmlCannotCarryFailsTheSaveAndKeepsTheFile)
{
    CConfiguration conf;
    ASSERT_TRUE(conf.createDocument(path("conf.xml"), nullptr, L"configuration"));
    ASSERT_TRUE(conf.putString(L"window", L"title", L"good"));
    ASSERT_TRUE(conf.saveDocument());
    const std::string saved = read_file(file("conf.xml"));

    // XML 1.0 has no way to carry U+0001, not even as a character reference. The put accepts it,
    // and the refusal comes at the save, which has to leave the earlier file as it was.
    ASSERT_TRUE(conf.putString(L"window", L"title", L"bad\u0001"));
    EXPECT_FALSE(conf.saveDocument());
    // The flag survives a failed save, so the change still counts as unsaved and a later save
    // tries again.
    EXPECT_TRUE(conf.is_modified());
    EXPECT_EQ(read_file(file("conf.xml")), saved);
    EXPECT_EQ(files_in(folder.path()), std::vector<std::string>{"conf.xml"});
    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("Error: saveXml: " + file("conf.xml") + ": ", 0), 0u) << lines[0];
    // The message names the path of the offending element, which leads straight to the bad value
    // in a large document.
    EXPECT_NE(lines[0].find("/configuration/window/title"), std::string::npos) << lines[0];

    CConfiguration loaded;
    ASSERT_TRUE(loaded.loadDocument(path("conf.xml"), nullptr, false, true, L"configuration"));
    EXPECT_EQ(loaded.getString(L"window", L"title", L""), CStringW(L"good"));
}

TEST_F(ConfigFiles, SafeSaveFailures)
{
    CConfiguration conf;
    // The folder named missing does not exist, and the save does not create it, so the test folder
    // stays empty.
    ASSERT_TRUE(conf.createDocument(path("missing/conf.xml"), nullptr, L"configuration"));
    ASSERT_TRUE(conf.putString(L"a", L"b", L"c"));
    EXPECT_FALSE(conf.saveDocument());
    EXPECT_TRUE(conf.is_modified());
    EXPECT_TRUE(files_in(folder.path()).empty());

    // An empty name leaves no target. The next save passes its own path and so gets as far as
    // trying to move a file.
    conf.set_fileName(L"");
    EXPECT_FALSE(conf.saveDocument());

    // A folder in the target's place refuses every move: ten attempts 50 ms apart, and the
    // temporary file goes again; the document stays modified.
    std::filesystem::create_directory(file("taken.xml"));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(conf.saveDocument(path("taken.xml")));
    // Ten attempts have nine pauses between them, and 9 * 50 ms = 450 ms is the least time that
    // can pass.
    EXPECT_GE(files_test::elapsed_ms(start), 450);
    EXPECT_EQ(files_in(folder.path()), std::vector<std::string>{"taken.xml"});
    EXPECT_TRUE(conf.is_modified());
}
} // namespace

namespace
{
TEST(Configuration, DomFailuresAreLoggedWithTheirOperation)
{
    xml_test::captured_log log;
    ASSERT_TRUE(log.ok());
    struct
    {
        // Each lambda returns false when its operation fails as expected. getString has no success
        // result, so its case compares with the default d: getting d back counts as the failure.
        // The load case passes both flags true, so the missing file is not what gets logged; the
        // line comes from the root name 1bad, which cannot be created.
        bool (*run)(CConfiguration &);
        const char *line;
    } const cases[] = {
        {[](CConfiguration &c) { return c.createDocument(pathname(L"n.xml"), nullptr, L"1bad"); },
         "Error: createDocument: n.xml: "},
        {[](CConfiguration &c) { return c.loadDocument(pathname(L"/nonexistent/n.xml"), nullptr, true, true, L"1bad"); },
         "Error: loadXml: /nonexistent/n.xml: "},
        {[](CConfiguration &c) { return c.getString(L"s", L"e[", L"d") != CStringW(L"d"); }, "Error: getNode: s: e[: "},
        {[](CConfiguration &c) { return c.deleteChildren(L"s["); }, "Error: deleteChildNodes: /configuration/s[: "},
        {[](CConfiguration &c) { return c.deleteSection(L"s["); }, "Error: deleteNode: /configuration/s[: "},
        {[](CConfiguration &c)
         {
             std::vector<CStringW> list;
             return c.getStrings(L"s", L"e[", list, true);
         },
         "Error: queryNodes: /configuration/s/e[: "},
    };
    // The log is shared by the cases and not emptied between them, so its size must grow by
    // exactly one per case; a second line from one operation would fail the test.
    size_t count = 0;
    for (const auto &c : cases)
    {
        // Every case gets a fresh document, so the outcome of one cannot influence the next.
        CConfiguration conf;
        load_text(conf, "<configuration><s><e>1</e></s></configuration>");
        EXPECT_FALSE(c.run(conf)) << c.line;
        const std::vector<std::string> lines = log.lines();
        ASSERT_EQ(lines.size(), ++count) << c.line;
        EXPECT_EQ(lines.back().rfind(c.line, 0), 0u) << lines.back();
        // The error text after the prefix is not compared, but it must be there, so a line that
        // ends with the prefix fails.
        EXPECT_GT(lines.back().size(), std::string(c.line).size()) << c.line;
    }
}
} // namespace
