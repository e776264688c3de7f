/*
 * Checks how XML documents are built, saved, loaded and queried through the ORVA::xml helpers. The
 * file tests build a tree, save it in a scratch folder, compare the bytes on disk and load them
 * again, using tree_of to compare content. Saves that fail must throw dom_error and leave an
 * existing target untouched. The remaining tests work in memory on attributes, XPath literals and
 * paths, child lookup and the logging of failed queries.
 */
#include "xml_test_util.h"

#include <orva/frame.h>
#include <orva/xml_document.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace
{
using namespace ORVA;
using namespace ORVA::xml;
using files_test::read_file;
using files_test::wide;
using files_test::write_file;
using xml_test::parse;

// The tree under a node as text: names, attributes and texts; an empty text is no node in a file.
std::wstring tree_of(const node_ptr &node)
{
    // Builds the text recursively: an element b with attribute i="1" and text x becomes "b
    // @i=1(#text=x())". Attributes appear in map order, so the same attributes in another order
    // give a different string.
    std::wstring out = node->nodeName();
    // Nodes that carry no attributes, such as texts, may give a null map, hence the test.
    if (const named_node_map_ptr map = node->attributes())
        for (int32_t i = 0; i < map->length(); ++i)
            out += L" @" + map->item(i)->nodeName() + L"=" + *map->item(i)->nodeValue();
    // Other nodes, such as comments, show up by name only; their values do not take part in a
    // comparison.
    if (node->nodeType() == platform::xml::NODE_TEXT)
        out += L"=" + *node->nodeValue();
    out += L"(";
    // An element created with "" and the same element after a reload both come out as "title()",
    // which lets the two trees compare equal.
    for (node_ptr c = node->firstChild(); c; c = c->nextSibling())
        if (c->nodeType() != platform::xml::NODE_TEXT || !c->nodeValue()->empty())
            out += tree_of(c);
    return out + L")";
}

class XmlDocumentFiles : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running without a folder.
    void SetUp() override { ASSERT_FALSE(folder.path().empty()); }
    std::string file(const char *name) const { return folder.path() + "/" + name; }
    // Names the same place as file(), but as the pathname the library takes; file() serves the
    // standard library and the shell.
    pathname path(const char *name) const { return pathname(wide(file(name)).c_str()); }

    platform_test::scratch_folder folder;
};

TEST_F(XmlDocumentFiles, DocumentWithDeclarationSavesIndentedAndLoadsBack)
{
    // Giving an encoding makes the XML declaration the first node of the document. A null or empty
    // encoding, as further down, adds no node.
    document_ptr doc = createDocument(L"UTF-8");
    ASSERT_TRUE(doc->firstChild());
    EXPECT_EQ(doc->firstChild()->nodeType(), platform::xml::NODE_PROCESSING_INSTRUCTION);
    EXPECT_EQ(doc->firstChild()->nodeName(), L"xml");
    EXPECT_EQ(*doc->firstChild()->nodeValue(), L"version=\"1.0\" encoding=\"UTF-8\"");

    element_ptr root = doc->createElement(L"settings");
    appendRootElement(doc, root);
    EXPECT_EQ(doc->documentElement(), root);
    EXPECT_EQ(doc->firstChild()->nextSibling(), root);
    // createChildElement also attaches the new element, while createTextElement only creates one
    // and needs appendChild.
    element_ptr window = createChildElement(doc, root, L"window");
    window->appendChild(createTextElement(doc, L"width", L"800"));
    window->appendChild(createTextElement(doc, L"title", L""));
    root->appendChild(createTextElement(doc, L"name", L"\u6d2a\u6c34"));
    window->attributes()->setNamedItem(createAttribute(doc, L"id", L"main"));
    saveDocument(doc, path("settings.xml"));

    // Indentation goes only between elements. An element holding text stays on one line, since
    // added blanks would become part of its value.
    EXPECT_EQ(read_file(file("settings.xml")), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                               "<settings>\n"
                                               "  <window id=\"main\">\n"
                                               "    <width>800</width>\n"
                                               "    <title></title>\n"
                                               "  </window>\n"
                                               "  <name>\xe6\xb4\xaa\xe6\xb0\xb4</name>\n"
                                               "</settings>\n");
    // A second parser judges the file, so a mistake shared by the library's own writer and reader
    // would still show. It needs xmllint on the path.
    EXPECT_EQ(std::system(("xmllint --noout " + file("settings.xml")).c_str()), 0);
    EXPECT_FALSE(files_test::present(file("settings.xml.tmp")));

    // Created without a declaration and checked to be empty, so whatever it holds afterwards came
    // from the file.
    document_ptr back = createDocument(nullptr);
    EXPECT_FALSE(back->firstChild());
    ASSERT_TRUE(back->load(path("settings.xml")));
    EXPECT_EQ(tree_of(back->documentElement()), tree_of(doc->documentElement()));
    EXPECT_EQ(tree_of(back->documentElement()),
              L"settings(window @id=main(width(#text=800())title())name(#text=\u6d2a\u6c34()))");
    // Load, save, load gives the same content (the empty text element is written "<title/>" now).
    saveDocument(back, path("again.xml"));
    document_ptr third = createDocument(nullptr);
    ASSERT_TRUE(third->load(path("again.xml")));
    EXPECT_EQ(tree_of(third->documentElement()), tree_of(back->documentElement()));

    EXPECT_FALSE(createDocument(L"")->firstChild());
}

TEST_F(XmlDocumentFiles, FailedSavesLeaveTheTargetAsItWas)
{
    document_ptr doc = createDocument(L"UTF-8");
    element_ptr root = doc->createElement(L"root");
    appendRootElement(doc, root);
    // Fifty values of 37 characters make at least 1850 bytes, well beyond the limit of 256 set
    // below.
    for (int i = 0; i < 50; ++i)
        root->appendChild(createTextElement(doc, L"entry", L"a value long enough to pass the limit"));

    // The write stops midway: the file-size limit is lower than the document.
    write_file(file("target.xml"), "<old/>");
    struct rlimit previous
    {
    };
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Passing the file-size limit raises SIGXFSZ, which ends the process by default. Once it is
    // ignored, the write fails with an error that saveDocument can report.
    const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    struct rlimit limited = previous;
    limited.rlim_cur = 256;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    bool raised = false;
    try
    {
        saveDocument(doc, path("target.xml"));
    }
    catch (const dom_error &e)
    {
        raised = true;
        EXPECT_FALSE(e.message.empty());
    }
    // The limit holds for the whole process, so it is lifted before anything else writes. The
    // handler goes back second, when no write can run into the small limit any more.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previous_handler);
    EXPECT_TRUE(raised);
    // The old content was written before the limit was set, so it must still be there in full.
    EXPECT_EQ(read_file(file("target.xml")), "<old/>");

    // A folder stands where the file should go: nothing replaces it and no temporary file stays.
    ASSERT_TRUE(path("folder").mkdir());
    EXPECT_THROW(saveDocument(doc, path("folder")), dom_error);
    EXPECT_TRUE(path("folder").is_directory());
    // Makes sure that nothing was left inside the folder either.
    EXPECT_TRUE(std::filesystem::is_empty(file("folder")));
    // A missing parent folder and a null document are both reported as dom_error, like a failed
    // write.
    EXPECT_THROW(saveDocument(doc, path("missing/x.xml")), dom_error);
    EXPECT_THROW(saveDocument(nullptr, path("x.xml")), dom_error);
}

// A text or attribute holding a character that XML 1.0 cannot carry would make a file that never
// loads again: the save is refused with a message naming the node, and the good file stays.
TEST_F(XmlDocumentFiles, CharactersXmlCannotCarryRefuseTheSave)
{
    // One refused value: the text, where it is placed, and the part of the error message that must
    // name that place.
    struct bad_value
    {
        const wchar_t *text;
        bool in_attribute;
        const wchar_t *named;
    };
    // Below U+0020, XML 1.0 allows only tab, line feed and carriage return; it also excludes
    // U+FFFE. The message gives an element by its path and puts the quoted attribute name before
    // it.
    const bad_value cases[] = {
        {L"a\u0001b", false, L"/settings/window/title"},
        {L"\u001f", false, L"/settings/window/title"},
        {L"x\uFFFE", false, L"/settings/window/title"},
        {L"\u0008", true, L"\"id\" of /settings/window"},
    };
    const std::string good = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings><window/></settings>\n";
    for (const bad_value &c : cases)
    {
        // Written anew for each case, so the later comparison does not depend on the round before.
        write_file(file("settings.xml"), good);
        document_ptr doc = createDocument(L"UTF-8");
        element_ptr root = doc->createElement(L"settings");
        appendRootElement(doc, root);
        element_ptr window = createChildElement(doc, root, L"window");
        // Setting the value in the tree succeeds; the refusal comes only when the document is
        // saved.
        if (c.in_attribute)
            window->attributes()->setNamedItem(createAttribute(doc, L"id", c.text));
        else
            window->appendChild(createTextElement(doc, L"title", c.text));
        try
        {
            saveDocument(doc, path("settings.xml"));
            // Reached only when the save did not throw. The failure is recorded and the checks on
            // the file still run.
            ADD_FAILURE() << "saved";
        }
        catch (const dom_error &e)
        {
            EXPECT_NE(e.message.find(c.named), std::wstring::npos) << e.message;
        }
        EXPECT_EQ(read_file(file("settings.xml")), good);
        EXPECT_TRUE(createDocument(nullptr)->load(path("settings.xml")));
        // Exactly one entry, settings.xml itself, means that the refused save left no temporary
        // file.
        int entries = 0;
        for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(folder.path()))
            ++entries;
        EXPECT_EQ(entries, 1);
    }

    // Tab, line feed and carriage return, and characters beyond the basic plane, are carried.
    document_ptr doc = createDocument(L"UTF-8");
    // A parser turns a raw carriage return into a line feed, so this one survives the reload only
    // if it is written as a character reference.
    appendRootElement(doc, createTextElement(doc, L"settings", L"\t\n\r\U0001F30A"));
    saveDocument(doc, path("settings.xml"));
    document_ptr back = createDocument(nullptr);
    ASSERT_TRUE(back->load(path("settings.xml")));
    EXPECT_EQ(*back->documentElement()->firstChild()->nodeValue(), L"\t\n\r\U0001F30A");
}

TEST_F(XmlDocumentFiles, RecognizedDocumentsByTheirRootName)
{
    // The root has to be found behind a declaration and a comment.
    write_file(file("conf.xml"),
               "<?xml version=\"1.0\"?>\n<!-- settings -->\n<configuration><a/></configuration>");
    write_file(file("broken.xml"), "<configuration");
    EXPECT_TRUE(isRecognizedDocument(path("conf.xml"), L"configuration"));
    // The name must match in full and in case: neither "Configuration" nor the prefix "config" is
    // accepted.
    EXPECT_FALSE(isRecognizedDocument(path("conf.xml"), L"Configuration"));
    EXPECT_FALSE(isRecognizedDocument(path("conf.xml"), L"config"));
    // The broken file starts with the right name but is not well formed. Like a missing file, it
    // gives false and no exception.
    EXPECT_FALSE(isRecognizedDocument(path("broken.xml"), L"configuration"));
    EXPECT_FALSE(isRecognizedDocument(path("missing.xml"), L"configuration"));
}

TEST(XmlDocument, NarrowTextsComeFromTheAnsiCodePage)
{
    // The narrow overloads convert through this code page, so the bytes below have their expected
    // meaning only under 932.
    ASSERT_EQ(get_ansi_code_page(), 932u);
    document_ptr doc = createDocument(nullptr);
    // 0x93 0xFA is U+65E5 in code page 932; 0x5C stays a backslash.
    element_ptr both = createTextElement(doc, "n\x93\xfa", "C:\\\x93\xfa");
    element_ptr mixed = createTextElement(doc, L"w", "\x93\xfa");
    // 0xFA can itself start a two-byte character in this code page. The bytes must be paired from
    // the start, or the closing backslash would be taken as a second half.
    attribute_ptr attribute = createAttribute(doc, "a", "\x93\xfa\\");
    EXPECT_EQ(both->nodeName(), L"n\u65e5");
    EXPECT_EQ(*both->firstChild()->nodeValue(), L"C:\\\u65e5");
    EXPECT_EQ(*mixed->firstChild()->nodeValue(), L"\u65e5");
    EXPECT_EQ(*attribute->nodeValue(), L"\u65e5\\");
    // The new element belongs to the document but has no parent until someone appends it.
    EXPECT_FALSE(both->parentNode());
    EXPECT_THROW(createTextElement(doc, L"bad name", L"x"), dom_error);
}

TEST(XmlDocument, AttributesReadAndCopied)
{
    document_ptr doc = parse("<r><s a='1' b=' TRUE ' c='yes' d=''/><t a='old' z='9'/></r>");
    named_node_map_ptr map = doc->selectSingleNode(L"/r/s")->attributes();
    // The optional keeps an empty attribute (d) apart from an absent one (x). A null map counts as
    // having no attributes.
    EXPECT_EQ(getAttributeText(map, L"a"), std::optional<CStringW>(CStringW(L"1")));
    EXPECT_EQ(getAttributeText(map, L"d"), std::optional<CStringW>(CStringW(L"")));
    EXPECT_FALSE(getAttributeText(map, L"x"));
    EXPECT_FALSE(getAttributeText(nullptr, L"a"));
    // Blanks and case are ignored and "1" also counts as true, while "yes" does not. An absent
    // attribute gives the default.
    EXPECT_TRUE(getAttributeBool(map, L"b", false));
    EXPECT_TRUE(getAttributeBool(map, L"a", false));
    EXPECT_FALSE(getAttributeBool(map, L"c", false));
    EXPECT_TRUE(getAttributeBool(map, L"x", true));

    node_ptr target = doc->selectSingleNode(L"/r/t");
    copyAttributes(doc, doc->selectSingleNode(L"/r/s"), target);
    std::vector<std::wstring> names;
    named_node_map_ptr copied = target->attributes();
    for (int32_t i = 0; i < copied->length(); ++i)
        names.push_back(copied->item(i)->nodeName());
    // An existing name keeps its position and takes the new value, z stays although the source
    // lacks it, and new names follow in source order.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"a", L"z", L"b", L"c", L"d"}));
    EXPECT_EQ(*copied->getNamedItem(L"a")->nodeValue(), L"1");
    EXPECT_EQ(*copied->getNamedItem(L"b")->nodeValue(), L" TRUE ");
    // The source keeps its own attributes.
    EXPECT_EQ(map->length(), 4);
}

TEST(XmlDocument, PathLiteralsDenoteTheirText)
{
    // XPath 1.0 has no escape inside a literal, so a text is put in the kind of quote it lacks. A
    // text with both kinds is split for concat, each piece running as far as one kind of quote
    // allows: a'b"c gives a'b in double quotes, then "c in single quotes.
    const struct
    {
        const wchar_t *text;
        const wchar_t *literal;
    } cases[] = {
        {L"abc", L"'abc'"},
        {L"it's", L"\"it's\""},
        {L"", L"''"},
        {L"say \"hi\"", L"'say \"hi\"'"},
        {L"a'b\"c", L"concat(\"a'b\",'\"c')"},
        {L"\"'\"'", L"concat('\"',\"'\",'\"',\"'\")"},
        {L"x'y'z\"w\"v", L"concat(\"x'y'z\",'\"w\"v')"},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.text);
        const CStringW literal = escapeXPathString(c.text);
        EXPECT_EQ(literal, c.literal);
        // The expression's string value is the text itself.
        document_ptr doc = createDocument(nullptr);
        element_ptr root = doc->createElement(L"r");
        doc->appendChild(root);
        element_ptr entry = createChildElement(doc, root, L"e");
        entry->attributes()->setNamedItem(createAttribute(doc, L"v", c.text));
        // A second element with another value ensures that the query must select by the literal
        // and not just find the only candidate.
        createChildElement(doc, root, L"e")->attributes()->setNamedItem(createAttribute(doc, L"v", L"other"));
        const CStringW expression = L"/r/e[@v=" + literal + L"]";
        EXPECT_EQ(doc->selectSingleNode(expression), entry) << expression.GetString();
    }
    // A null text is treated like an empty one.
    EXPECT_EQ(escapeXPathString(nullptr), L"''");
}

TEST(XmlDocument, PathsOfNodes)
{
    document_ptr doc = parse("<?pi x?><a><b/><b><c/></b><d/><d><e/><e/></d></a>");
    EXPECT_EQ(getXPathFromNode(doc->documentElement()), L"//a");
    // The query counts from 1 but the returned path counts from 0, so b[2] comes back as b[1]. An
    // index appears only where siblings share the name, which is why c has none.
    EXPECT_EQ(getXPathFromNode(doc->selectSingleNode(L"/a/b[2]/c")), L"//a/b[1]/c");
    EXPECT_EQ(getXPathFromNode(doc->selectSingleNode(L"/a/b[1]")), L"//a/b[0]");
    EXPECT_EQ(getXPathFromNode(doc->selectSingleNode(L"/a/d[2]/e[2]")), L"//a/d[1]/e[1]");
    // An element without a parent still gets a path, made of its own name.
    EXPECT_EQ(getXPathFromNode(doc->createElement(L"loose")), L"//loose");
}

TEST(XmlDocument, FirstChildElementsOnly)
{
    document_ptr doc = parse("<r><a/><B/><b>1</b><!--x--><c/></r><!--end-->");
    element_ptr root = doc->documentElement();
    // Names are compared with case, so the earlier B is passed over.
    EXPECT_EQ(findElement(root, L"b"), doc->selectSingleNode(L"/r/b"));
    // The search walks the leading elements and ends at the first child of another kind, so c is
    // not reached.
    EXPECT_FALSE(findElement(root, L"c")); // behind the comment
    EXPECT_FALSE(findElement(root, L"missing"));
    EXPECT_FALSE(findElement(nullptr, L"a"));
    // With a comment as first child the search ends at once, even though an a follows.
    document_ptr commented = parse("<r><!--first--><a/></r>");
    EXPECT_FALSE(findElement(commented->documentElement(), L"a"));
}

TEST(XmlDocument, QueriesLogTheirFailures)
{
    xml_test::captured_log log;
    ASSERT_TRUE(log.ok());
    document_ptr doc = parse("<r><a/><a/></r>");
    // Two elements match; the first in document order is returned.
    EXPECT_EQ(queryNode(doc, L"/r/a"), doc->documentElement()->firstChild());
    EXPECT_EQ(safeGetLength(queryNodes(doc, L"//a")), 2);
    EXPECT_EQ(safeGetLength(nullptr), 0);
    // Successful queries, and the length of a null list, write nothing to the log.
    EXPECT_TRUE(log.lines().empty());

    EXPECT_FALSE(queryNode(doc, L"/r/a[")); // invalid
    // A null document or a null path quietly gives null. Of these five calls only the invalid
    // expression is logged, hence the single line expected below.
    EXPECT_FALSE(queryNode(nullptr, L"/r/a["));
    EXPECT_FALSE(queryNodes(nullptr, L"/r"));
    EXPECT_FALSE(selectNode(doc, nullptr));
    EXPECT_FALSE(selectNodes(doc, nullptr));
    std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    // rfind with position 0 tests whether the line starts with this prefix.
    EXPECT_EQ(lines[0].rfind("Error: queryNode: /r/a[: ", 0), 0u) << lines[0];
    // Some text must follow the prefix, so the reason for the failure is logged too.
    EXPECT_GT(lines[0].size(), std::string("Error: queryNode: /r/a[: ").size());

    // The expression is valid but yields a number and no nodes, which counts as a failure. The log
    // names queryNodes although selectNodes was called.
    EXPECT_FALSE(selectNodes(doc, L"count(//a)"));
    lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].rfind("Error: queryNodes: count(//a): ", 0), 0u) << lines[1];
}
} // namespace
