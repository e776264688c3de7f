/*
 * Writes nodes and attributes into a small document in memory and reads them back. Writers change
 * the document they are given, while readers look up a path from a node and fill a textNodeValue,
 * so a test writes first and then reads from the same root. The two sides treat absence
 * differently: reading a value without a node gives no text, whereas writing without a node or
 * document raises a dom_error, whose code the tests compare.
 */
#include "xml_test_util.h"

#include <orva/xml_node_io.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace ORVA;
using namespace ORVA::xml;

// A null text becomes a visible marker, which keeps a missing value distinct from an empty one.
std::wstring text(const textNodeValue &value)
{
    const wchar_t *t = value;
    return t ? t : L"<none>";
}

// Names come in document order, direct children only; text nodes would be listed too.
std::vector<std::wstring> child_names(const node_ptr &node)
{
    std::vector<std::wstring> names;
    for (node_ptr c = node->firstChild(); c; c = c->nextSibling())
        names.push_back(c->nodeName());
    return names;
}

// Returns S_OK when nothing is raised. Exceptions other than dom_error pass through and fail the
// test.
platform::HRESULT code_of(const std::function<void()> &operation)
{
    try
    {
        operation();
    }
    catch (const dom_error &e)
    {
        return e.code;
    }
    return platform::S_OK;
}

class XmlNodeIo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        doc = createDocument(L"UTF-8");
        root = doc->createElement(L"layer");
        appendRootElement(doc, root);
    }

    document_ptr doc;
    element_ptr root;
};

TEST_F(XmlNodeIo, NodeWriterAppendsAndTheReaderReadsTheFirst)
{
    CXmlNodeWriter writer(doc, root);
    const node_ptr first = writer._PutValue(L"color", L"255,0,0");
    // A second write under the same name adds another element; compare the attribute writer, which
    // replaces.
    writer._PutValue(L"color", L"0,255,0");
    EXPECT_EQ(child_names(root), (std::vector<std::wstring>{L"color", L"color"}));
    EXPECT_EQ(first, root->firstChild());

    CXmlNodeReader reader(root);
    textNodeValue value;
    EXPECT_EQ(text(reader._Init(value, L"color")), L"255,0,0");
    // XPath positions start at 1, so this is the second color; a plain name takes the first match.
    EXPECT_EQ(text(reader._Init(value, L"color[2]")), L"0,255,0");
    EXPECT_EQ(text(reader._Init(value, L"missing")), L"<none>");
    EXPECT_EQ(reader.nodeName(), L"layer");

    // Children of children, written through nested writers and read by path.
    CXmlNodeWriter style(writer, L"style");
    CXmlNodeWriter line(style, L"line");
    line._PutValue(L"width", L"3");
    // The addresses are compared: a nested writer refers to the caller's document, which must
    // therefore outlive it.
    EXPECT_EQ(&style.doc(), &doc);
    EXPECT_EQ(text(reader._Init(value, L"style/line/width")), L"3");
    CXmlNodeWriter direct(doc, root, L"extent");
    direct._PutValue(L"south", L"35");
    EXPECT_EQ(text(reader._Init(value, L"extent/south")), L"35");
    EXPECT_EQ(child_names(root), (std::vector<std::wstring>{L"color", L"color", L"style", L"extent"}));
}

TEST_F(XmlNodeIo, NullNamesWriteAndReadTheElementsOwnText)
{
    CXmlNodeWriter writer(doc, root, L"title");
    // With a null name the text goes straight into the writer's element, and the new text node is
    // returned instead of an element.
    const node_ptr written = writer._PutValue(nullptr, L"Flood map");
    EXPECT_EQ(written->nodeType(), platform::xml::NODE_TEXT);
    // The cast picks the writer's conversion to its node, here the title element it created.
    CXmlNodeReader reader(static_cast<const node_ptr &>(writer));
    textNodeValue value;
    EXPECT_EQ(text(reader._Init(value, nullptr)), L"Flood map");
    EXPECT_EQ(reader.getNode(nullptr), static_cast<const node_ptr &>(writer));
    // A null path means the node itself for getNode but selects nothing for getNodes.
    EXPECT_FALSE(reader.getNodes(nullptr));
    EXPECT_EQ(safeGetLength(reader.getNodes(L"text()")), 1);
}

TEST_F(XmlNodeIo, AttributeWritesReplaceAndRemovesForgiveAbsence)
{
    CXmlAttributeWriter writer(doc, root);
    writer._PutValue(L"name", L"first");
    const node_ptr second = writer._PutValue(L"name", L"second");
    writer._PutValue(L"kind", L"2");
    named_node_map_ptr map = root->attributes();
    ASSERT_EQ(map->length(), 2);
    EXPECT_EQ(map->item(0)->nodeName(), L"name");
    // The second write leaves two attributes after three writes, and the node it returned is the
    // one now in the map.
    EXPECT_EQ(map->item(0), second);
    textNodeValue value;
    EXPECT_EQ(text(writer._Init(value, L"name")), L"second");
    EXPECT_EQ(text(CXmlAttributeReader(root)._Init(value, L"kind")), L"2");

    writer.remove(L"absent");
    writer.remove(L"name");
    // The map obtained before the removal reflects it, so it is a live view of the element.
    EXPECT_EQ(map->length(), 1);
    writer.remove(L"name");

    CXmlNodeWriter node_writer(doc, root, L"child");
    // An attribute writer made from a node writer works on that writer's element, so id lands on
    // child and not on layer.
    CXmlAttributeWriter from_writer(node_writer);
    from_writer._PutValue(L"id", L"7");
    EXPECT_EQ(text(CXmlAttributeReader(doc->selectSingleNode(L"/layer/child"))._Init(value, L"id")), L"7");
}

TEST_F(XmlNodeIo, RemovingChildren)
{
    CXmlNodeWriter writer(doc, root);
    writer._PutValue(L"a", L"1");
    CXmlNodeWriter group(writer, L"group");
    group._PutValue(L"b", L"2");
    // A path that matches nothing is no error; a match at the wrong depth is, as shown next.
    writer.remove(L"nothing");
    EXPECT_EQ(child_names(root), (std::vector<std::wstring>{L"a", L"group"}));
    // A grandchild is not a child of the writer's node.
    EXPECT_EQ(code_of([&] { writer.remove(L"group/b"); }), platform::E_INVALIDARG);
    writer.remove(L"a");
    EXPECT_EQ(child_names(root), std::vector<std::wstring>{L"group"});
}

TEST_F(XmlNodeIo, ReadersWithoutANodeReadNothing)
{
    const CXmlNodeReader none;
    const CXmlNodeReader null_node{node_ptr()};
    const CXmlAttributeReader no_map;
    const CXmlAttributeReader of_null{node_ptr()};
    // A text node has no attribute map, so its reader behaves like one without a node.
    const CXmlAttributeReader of_text{doc->createTextNode(L"x")};
    textNodeValue value;
    EXPECT_FALSE(none);
    EXPECT_FALSE(of_text);
    EXPECT_EQ(text(none._Init(value, nullptr)), L"<none>");
    EXPECT_EQ(text(null_node._Init(value, L"a")), L"<none>");
    EXPECT_EQ(text(no_map._Init(value, L"a")), L"<none>");
    EXPECT_EQ(text(of_null._Init(value, L"a")), L"<none>");
    EXPECT_EQ(text(of_text._Init(value, L"a")), L"<none>");
    EXPECT_FALSE(none.getNode(L"a"));
    EXPECT_FALSE(none.queryNodes(L"a"));
    // Reads can answer with no text, but there is no name to return without a node, so this
    // raises.
    EXPECT_EQ(code_of([&] { none.nodeName(); }), platform::E_POINTER);
}

TEST_F(XmlNodeIo, WritesWithoutANodeOrDocumentRaise)
{
    document_ptr no_document;
    CXmlNodeWriter without_node(doc, node_ptr());
    CXmlNodeWriter without_document(no_document, root);
    CXmlAttributeWriter without_map(doc, named_node_map_ptr());
    CXmlAttributeWriter attributes_without_document(no_document, root);
    EXPECT_EQ(code_of([&] { without_node._PutValue(L"a", L"1"); }), platform::E_POINTER);
    EXPECT_EQ(code_of([&] { without_node.appendNode(L"a"); }), platform::E_POINTER);
    EXPECT_EQ(code_of([&] { without_document._PutValue(L"a", L"1"); }), platform::E_POINTER);
    EXPECT_EQ(code_of([&] { without_map._PutValue(L"a", L"1"); }), platform::E_POINTER);
    EXPECT_EQ(code_of([&] { attributes_without_document._PutValue(L"a", L"1"); }), platform::E_POINTER);
    // A space is not allowed in an XML name, so creating the element fails even though node and
    // document are present.
    EXPECT_EQ(code_of([&] { CXmlNodeWriter(doc, root)._PutValue(L"bad name", L"1"); }), platform::E_FAIL);
    // The failed writes must leave nothing half attached to the root.
    EXPECT_TRUE(child_names(root).empty());
    EXPECT_EQ(root->attributes()->length(), 0);
}
} // namespace
