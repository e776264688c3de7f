/*
 * Drives the XML document model through its handles: documents are parsed from strings or built
 * node by node, changed, queried by path, saved and loaded again. The first tests pin down
 * lifetimes, namely that a handle to any node keeps the tree around it alive after the document's
 * own handle is gone. The next ones cover names, values, failure codes and path queries. The file
 * tests write into a scratch folder and compare bytes, so they fix the exact form of the saved
 * text as well as what is read back.
 */
#include <platform/xml_dom.h>

#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace platform::xml;
using platform::E_FAIL;
using platform::E_INVALIDARG;
using platform::E_POINTER;
using platform::HRESULT;
using platform::S_OK;

// A failed load is recorded as a test failure, but the document is returned all the same. It has
// no root element then, and using the null root handle raises a dom_error.
document_ptr parsed(const std::string &text)
{
    document_ptr doc = create_document();
    EXPECT_TRUE(doc->load(text.data(), text.size())) << text;
    return doc;
}

// Names of the direct children in document order, without going deeper. Text nodes appear as
// "#text", so a comparison also shows whether whitespace was kept. A node without children gives
// an empty list.
std::vector<std::wstring> child_names(const node_ptr &node)
{
    std::vector<std::wstring> names;
    for (node_ptr c = node->firstChild(); c; c = c->nextSibling())
        names.push_back(c->nodeName());
    return names;
}

// Reads in binary mode, so that line ends are compared as they were written. A missing file gives
// an empty string and no error.
std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The stream is a temporary, closed at the end of the statement, so the file is complete when the
// next line loads it.
void write_file(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Widens byte by byte, which is right for ASCII only; paths and file names passed here must keep
// to it.
std::wstring wide(const std::string &s)
{
    return std::wstring(s.begin(), s.end());
}

// Runs the operation and returns the code it raised, or S_OK if it raised nothing. It takes a
// plain function pointer, so the lambdas passed to it cannot capture and get the document as their
// argument. Exceptions of other types pass through.
HRESULT error_of(void (*operation)(const document_ptr &), const document_ptr &doc)
{
    try
    {
        operation(doc);
    }
    catch (const dom_error &e)
    {
        EXPECT_FALSE(e.message.empty());
        return e.code;
    }
    return S_OK;
}

// --- ownership -------------------------------------------------------------------------------------

TEST(XmlDomOwnership, HandlesKeepTheirDocumentAndDetachedSubtreesAlive)
{
    // Declared outside the block, so that they outlive the document handle and each other handle
    // made inside it.
    node_ptr child;
    node_ptr removed;
    element_ptr loose;
    {
        document_ptr doc = parsed("<r><a><b>text</b></a><c/></r>");
        child = doc->documentElement()->firstChild()->firstChild();
        removed = doc->documentElement()->removeChild(doc->documentElement()->firstChild()->nextSibling());
        loose = doc->createElement(L"loose");
        loose->appendChild(doc->createElement(L"inner"));
    }
    // The document went with its handle, but these keep it.
    EXPECT_EQ(child->nodeName(), L"b");
    EXPECT_EQ(*child->firstChild()->nodeValue(), L"text");
    EXPECT_EQ(child->parentNode()->parentNode()->nodeName(), L"r");
    EXPECT_EQ(removed->nodeName(), L"c");
    EXPECT_FALSE(removed->parentNode());
    // A handle inside a detached subtree keeps the subtree: its top is still there.
    node_ptr inner = loose->firstChild();
    // From here on inner is the only handle into the detached subtree, and it has to keep its
    // parent as well.
    loose = nullptr;
    EXPECT_EQ(inner->parentNode()->nodeName(), L"loose");
    // Moving the only held node out of it frees the rest (seen by the sanitizer builds).
    node_ptr root = child->parentNode()->parentNode();
    // The node is detached from loose and moved, not copied: the handle returned equals the one
    // passed in.
    EXPECT_EQ(root->appendChild(inner), inner);
    EXPECT_EQ(inner->parentNode(), root);
    EXPECT_EQ(child_names(root), (std::vector<std::wstring>{L"a", L"inner"}));
}

TEST(XmlDomOwnership, DetachedNodesMoveWithTheirHandlesBetweenDocuments)
{
    document_ptr source = parsed("<s><item k='1'><leaf/></item></s>");
    document_ptr target = parsed("<t/>");
    node_ptr clone = source->documentElement()->firstChild()->cloneNode(true);
    node_ptr leaf = clone->firstChild();
    source = nullptr; // only the clone's handles keep the source document now
    // The clone has no parent, so the other document takes over the very same nodes. The leaf,
    // held by a handle deeper in the subtree, moves along and still finds the clone as its parent.
    node_ptr inserted = target->documentElement()->appendChild(clone);
    EXPECT_EQ(inserted, clone);
    EXPECT_EQ(leaf->parentNode(), clone);
    EXPECT_EQ(target->documentElement()->firstChild(), clone);
    clone = nullptr;
    inserted = nullptr;
    target = nullptr;
    // The leaf keeps the target document and so the whole tree.
    EXPECT_EQ(leaf->parentNode()->parentNode()->nodeName(), L"t");

    // A node attached in another document is copied; the original stays where it was.
    document_ptr a = parsed("<a><x/></a>");
    document_ptr b = parsed("<b/>");
    node_ptr x = a->documentElement()->firstChild();
    // Here x still has a parent in its own document, which is what makes the difference to the
    // clone above: a new node comes back and x is left in place.
    node_ptr copy = b->documentElement()->appendChild(x);
    EXPECT_NE(copy, x);
    EXPECT_EQ(x->parentNode()->nodeName(), L"a");
    EXPECT_EQ(copy->parentNode()->nodeName(), L"b");
}

TEST(XmlDomOwnership, RemoveReplaceAndReleaseSequences)
{
    document_ptr doc = parsed("<r><a/><b/><c/></r>");
    element_ptr root = doc->documentElement();
    // Walking a snapshot while removing every node of it.
    node_list_ptr children = root->childNodes();
    ASSERT_EQ(children->length(), 3);
    // The list keeps its length of 3 while the tree shrinks. A list that followed the tree would
    // hold b and c after the first removal, so item(1) would be c and b would be skipped.
    for (int32_t i = 0; i < children->length(); ++i)
        root->removeChild(children->item(i));
    EXPECT_FALSE(root->firstChild());
    EXPECT_EQ(children->item(2)->nodeName(), L"c");
    // An index outside the list, on either side, gives a null handle and raises nothing.
    EXPECT_FALSE(children->item(3));
    EXPECT_FALSE(children->item(-1));

    // Put back, replace, and drop the handles in every order.
    root->appendChild(children->item(0));
    node_ptr replacement = doc->createElement(L"z");
    // The new node comes first and the one to be replaced second; the replaced one is returned,
    // detached.
    node_ptr old = root->replaceChild(replacement, children->item(0));
    EXPECT_EQ(old->nodeName(), L"a");
    EXPECT_FALSE(old->parentNode());
    children = nullptr;
    replacement = nullptr;
    EXPECT_EQ(child_names(root), std::vector<std::wstring>{L"z"});
    old = nullptr;
    root = nullptr;
    EXPECT_EQ(doc->documentElement()->firstChild()->nodeName(), L"z");
}

TEST(XmlDomOwnership, ValuesMapsListsAndCopiesOutliveWhatMadeThem)
{
    node_ptr old_text;
    attribute_ptr removed;
    node_list_ptr selected;
    node_ptr copy;
    {
        document_ptr doc = parsed("<r a='1' b='2'><e/><e/></r>");
        named_node_map_ptr map = doc->documentElement()->attributes();
        attribute_ptr a = map->getNamedItem(L"a");
        // An attribute's value is a text node below it. Setting a new value puts another text node
        // in its place, so this handle goes on reading "1" and loses its parent.
        old_text = a->firstChild();
        a->put_nodeValue(L"new");
        removed = map->removeNamedItem(L"b");
        selected = doc->selectNodes(L"//e");
        // Taken after b was removed and a changed, so the copy has a='new' and no b.
        copy = doc->cloneNode(true);
        EXPECT_EQ(*a->nodeValue(), L"new");
    }
    // The old text of the attribute is detached now, the removed attribute too.
    EXPECT_EQ(*old_text->nodeValue(), L"1");
    EXPECT_FALSE(old_text->parentNode());
    EXPECT_EQ(*removed->nodeValue(), L"2");
    EXPECT_EQ(selected->item(1)->parentNode()->nodeName(), L"r");
    // The copy of the document is a document of its own.
    document_ptr other(copy);
    // The conversion gives a null handle for a node that is not a document, so this also checks
    // what kind of node the copy is.
    ASSERT_TRUE(other);
    element_ptr root = other->documentElement();
    EXPECT_EQ(*root->attributes()->getNamedItem(L"a")->nodeValue(), L"new");
    EXPECT_FALSE(root->attributes()->getNamedItem(L"b"));
    // Removes an element from the copy only; the original, reached through the selected list, must
    // still have both.
    root->removeChild(root->firstChild());
    EXPECT_EQ(child_names(selected->item(0)->parentNode()), (std::vector<std::wstring>{L"e", L"e"}));
    EXPECT_EQ(child_names(root), std::vector<std::wstring>{L"e"});
    // A shallow copy of an element keeps its attributes and no children.
    node_ptr shallow = selected->item(0)->parentNode()->cloneNode(false);
    EXPECT_FALSE(shallow->firstChild());
    // Only a is left to copy, since b was taken off this element at the start.
    EXPECT_EQ(shallow->attributes()->length(), 1);
}

TEST(XmlDomOwnership, FragmentsAndTextNodes)
{
    document_ptr doc = create_document();
    node_ptr fragment = doc->createDocumentFragment();
    fragment->appendChild(doc->createElement(L"a"));
    fragment->appendChild(doc->createElement(L"b"));
    element_ptr root = doc->createElement(L"root");
    // Appending a fragment moves its children into the root and not the fragment itself, which is
    // returned empty and could be filled again.
    EXPECT_EQ(root->appendChild(fragment), fragment);
    EXPECT_FALSE(fragment->firstChild());
    EXPECT_EQ(child_names(root), (std::vector<std::wstring>{L"a", L"b"}));

    // Adjacent texts stay two nodes.
    root->insertBefore(doc->createTextNode(L"x"), root->firstChild());
    // With x now first, its next sibling is a, so y lands between the two.
    root->insertBefore(doc->createTextNode(L"y"), root->firstChild()->nextSibling());
    EXPECT_EQ(child_names(root), (std::vector<std::wstring>{L"#text", L"#text", L"a", L"b"}));
    EXPECT_EQ(*root->firstChild()->nextSibling()->nodeValue(), L"y");
}

// --- node operations ----------------------------------------------------------------------------

TEST(XmlDomNodes, NamesTypesAndValues)
{
    document_ptr doc = parsed("<?pi data?><p:r a='1'><!--note--><![CDATA[<raw>]]>t</p:r>");
    // A null value means that the node has no value at all, which differs from an empty one: the
    // fresh attribute has a value, and it is L"".
    struct row
    {
        node_ptr node;
        node_type type;
        const wchar_t *name;
        const wchar_t *base;
        const wchar_t *value; // null: no value
    };
    element_ptr root = doc->documentElement();
    node_ptr comment = root->firstChild();
    const row rows[] = {
        {doc, NODE_DOCUMENT, L"#document", L"", nullptr},
        {doc->firstChild(), NODE_PROCESSING_INSTRUCTION, L"pi", L"pi", L"data"},
        {root, NODE_ELEMENT, L"p:r", L"r", nullptr},
        {root->attributes()->getNamedItem(L"a"), NODE_ATTRIBUTE, L"a", L"a", L"1"},
        {comment, NODE_COMMENT, L"#comment", L"", L"note"},
        {comment->nextSibling(), NODE_CDATA_SECTION, L"#cdata-section", L"", L"<raw>"},
        {comment->nextSibling()->nextSibling(), NODE_TEXT, L"#text", L"", L"t"},
        {doc->createDocumentFragment(), NODE_DOCUMENT_FRAGMENT, L"#document-fragment", L"", nullptr},
        {doc->createAttribute(L"fresh"), NODE_ATTRIBUTE, L"fresh", L"fresh", L""},
    };
    for (const row &r : rows)
    {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.node->nodeType(), r.type);
        EXPECT_EQ(r.node->nodeName(), r.name);
        EXPECT_EQ(r.node->baseName(), r.base);
        // Compares whether there is a value before reading it, since an empty optional must not be
        // dereferenced.
        EXPECT_EQ(r.node->nodeValue().has_value(), r.value != nullptr);
        if (r.value != nullptr)
        {
            EXPECT_EQ(*r.node->nodeValue(), r.value);
        }
    }
    // A null handle and not an empty map is the answer for a node that cannot have attributes.
    EXPECT_FALSE(comment->attributes());
    // The attribute belongs to the root element, yet it reports no parent, because an attribute is
    // not a child of its element.
    EXPECT_FALSE(root->attributes()->getNamedItem(L"a")->parentNode());
}

TEST(XmlDomNodes, HandlesCompareByNodeAndConvertByKind)
{
    document_ptr doc = parsed("<r><a/></r>");
    node_ptr first = doc->documentElement()->firstChild();
    // Reached by another route, this handle has to equal the first, as handles compare by the node
    // they refer to.
    node_ptr again = doc->selectSingleNode(L"/r/a");
    EXPECT_EQ(first, again);
    EXPECT_NE(first, doc->documentElement());
    EXPECT_TRUE(element_ptr(first));
    // Converting to a kind the node is not gives a null handle and raises nothing, so a conversion
    // doubles as a test of the kind.
    EXPECT_FALSE(attribute_ptr(first));
    EXPECT_FALSE(document_ptr(first));
    EXPECT_EQ(document_ptr(node_ptr(doc)), doc);
    EXPECT_TRUE(node_ptr() == nullptr);
}

TEST(XmlDomNodes, FailuresRaiseTheirCodes)
{
    // Calls the operator by itself, because the null check sits there and must raise before any
    // member is reached.
    auto null_handle = [](const document_ptr &) { node_ptr().operator->(); };
    auto bad_name = [](const document_ptr &d) { d->createElement(L"1st"); };
    auto empty_name = [](const document_ptr &d) { d->createAttribute(L""); };
    // The root element is a valid node but not its own child. A wrong reference node has a code of
    // its own, E_INVALIDARG, while the refused changes in the table give E_FAIL.
    auto not_a_child = [](const document_ptr &d) { d->documentElement()->removeChild(d->documentElement()); };
    auto second_root = [](const document_ptr &d) { d->appendChild(d->createElement(L"other")); };
    auto text_in_document = [](const document_ptr &d) { d->appendChild(d->createTextNode(L"x")); };
    // Putting the root below its own child would close the tree into a ring.
    auto own_ancestor = [](const document_ptr &d)
    {
        element_ptr root = d->documentElement();
        root->firstChild()->appendChild(root);
    };
    auto attribute_as_child = [](const document_ptr &d)
    { d->documentElement()->appendChild(d->createAttribute(L"a")); };
    auto value_of_element = [](const document_ptr &d) { d->documentElement()->put_nodeValue(L"x"); };
    auto bad_expression = [](const document_ptr &d) { d->selectNodes(L"/r["); };
    // This expression is well formed but yields a number, so the failure comes from the type of
    // the result and not from the syntax, as in the case before.
    auto no_node_set = [](const document_ptr &d) { d->selectNodes(L"count(/r)"); };
    auto not_an_attribute = [](const document_ptr &d)
    { d->documentElement()->attributes()->setNamedItem(d->createElement(L"e")); };
    // The attribute k still belongs to r, so c may not take it over. It would have to be removed
    // from r first.
    auto attribute_in_use = [](const document_ptr &d)
    {
        node_ptr a = d->documentElement()->attributes()->getNamedItem(L"k");
        d->documentElement()->firstChild()->attributes()->setNamedItem(a);
    };
    const struct
    {
        const char *name;
        void (*operation)(const document_ptr &);
        HRESULT code;
    } cases[] = {
        {"null handle", null_handle, E_POINTER},
        {"bad name", bad_name, E_FAIL},
        {"empty name", empty_name, E_FAIL},
        {"not a child", not_a_child, E_INVALIDARG},
        {"second root", second_root, E_FAIL},
        {"text in document", text_in_document, E_FAIL},
        {"own ancestor", own_ancestor, E_FAIL},
        {"attribute as child", attribute_as_child, E_FAIL},
        {"value of element", value_of_element, E_FAIL},
        {"bad expression", bad_expression, E_FAIL},
        {"no node set", no_node_set, E_FAIL},
        {"not an attribute", not_an_attribute, E_FAIL},
        {"attribute in use", attribute_in_use, E_FAIL},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh document, so the checks below see the effect of one
        // operation only.
        document_ptr doc = parsed("<r k='v'><c/></r>");
        EXPECT_EQ(error_of(c.operation, doc), c.code);
        // Nothing was changed by the failure.
        EXPECT_EQ(child_names(doc), std::vector<std::wstring>{L"r"});
        EXPECT_EQ(child_names(doc->documentElement()), std::vector<std::wstring>{L"c"});
    }
}

TEST(XmlDomNodes, AttributeMapKeepsInsertionOrderAndReplacesInPlace)
{
    document_ptr doc = parsed("<r b='1' a='2' c='3'/>");
    named_node_map_ptr map = doc->documentElement()->attributes();
    attribute_ptr replacement = doc->createAttribute(L"a");
    // The value is held as given, special characters and control characters included. Escaping is
    // left to saving, so reading it back at the end returns the same string.
    replacement->put_nodeValue(L"x&<\"'\t\n");
    // Fetched before the replacement, because afterwards the name a finds the new attribute.
    attribute_ptr old = map->getNamedItem(L"a");
    // The return value is the attribute put in, not the one it displaced.
    EXPECT_EQ(map->setNamedItem(replacement), replacement);
    attribute_ptr added = doc->createAttribute(L"d");
    map->setNamedItem(added);
    std::vector<std::wstring> names;
    for (int32_t i = 0; i < map->length(); ++i)
        names.push_back(map->item(i)->nodeName());
    // The replacement keeps the second place of the old a, and only the new name d goes to the
    // end.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"b", L"a", L"c", L"d"}));
    EXPECT_FALSE(map->item(4));
    // The replaced attribute lives on, detached, with its value.
    EXPECT_EQ(*old->nodeValue(), L"2");
    EXPECT_EQ(map->removeNamedItem(L"b")->nodeName(), L"b");
    // Removing or looking up a name that is not there gives a null handle instead of raising.
    EXPECT_FALSE(map->removeNamedItem(L"b"));
    EXPECT_FALSE(map->getNamedItem(L"b"));
    EXPECT_EQ(*map->getNamedItem(L"a")->nodeValue(), L"x&<\"'\t\n");
}

// --- selection --------------------------------------------------------------------------------------

TEST(XmlDomSelection, PathsFromANode)
{
    document_ptr doc = parsed("<r><s id='a'><e>1</e><e>2</e></s><s id='b'><e>3</e></s></r>");
    node_list_ptr all = doc->selectNodes(L"//e");
    ASSERT_EQ(all->length(), 3);
    // Results come in document order across both sections, so the third one is the e of section b.
    EXPECT_EQ(*all->item(2)->firstChild()->nodeValue(), L"3");
    node_ptr section = doc->selectSingleNode(L"/r/s[@id='b']");
    ASSERT_TRUE(section);
    // A path without a leading slash starts at the node it is called on. From the document's first
    // section the same path would find 1.
    EXPECT_EQ(*section->selectSingleNode(L"e")->firstChild()->nodeValue(), L"3");
    // Positions in a path count from 1, unlike the indexes of item(): s[1]/e[2] is the second e of
    // the first section.
    EXPECT_EQ(*doc->selectSingleNode(L"/r/s[1]/e[2]")->firstChild()->nodeValue(), L"2");
    EXPECT_EQ(*doc->selectSingleNode(L"/r/s/@id")->nodeValue(), L"a");
    EXPECT_FALSE(doc->selectSingleNode(L"/r/missing"));
    // Without a match the list is empty but not null, whereas the single selection above gives a
    // null handle.
    EXPECT_EQ(doc->selectNodes(L"/r/missing")->length(), 0);
}

// --- loading and saving ---------------------------------------------------------------------------

class XmlDomFiles : public ::testing::Test
{
protected:
    // With an empty folder path, file("out.xml") would be "/out.xml" in the root directory, so the
    // test stops here.
    void SetUp() override { ASSERT_FALSE(folder.path().empty()); }
    std::string file(const char *name) const { return folder.path() + "/" + name; }

    platform_test::scratch_folder folder;
};

TEST_F(XmlDomFiles, SavedFilesAreIndentedUtf8WithOneDeclarationAndLoadBack)
{
    document_ptr doc = create_document();
    // A declaration instruction of the document's own is not written a second time.
    doc->appendChild(doc->createProcessingInstruction(L"xml", L"version=\"1.0\" encoding=\"Shift_JIS\""));
    element_ptr root = doc->createElement(L"root");
    doc->appendChild(root);
    element_ptr a = doc->createElement(L"a");
    root->appendChild(a);
    a->appendChild(doc->createTextNode(L"\u65e5\u672c & <x>"));
    attribute_ptr v = doc->createAttribute(L"v");
    // The tab and the line feed have to be saved as character references. A parser turns raw ones
    // inside an attribute into spaces, and the value loaded back would differ.
    v->put_nodeValue(L"q\"'\t\nz");
    a->attributes()->setNamedItem(v);
    element_ptr b = doc->createElement(L"b");
    root->appendChild(b);
    b->appendChild(doc->createElement(L"c"));
    doc->save(wide(file("out.xml")).c_str());

    // Element a holds text and stays on one line, since line breaks added inside it would become
    // part of that text. Element b holds only an element, so it is spread out, two spaces a level.
    EXPECT_EQ(read_file(file("out.xml")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<root>\n"
              "  <a v=\"q&quot;'&#9;&#10;z\">\xe6\x97\xa5\xe6\x9c\xac &amp; &lt;x&gt;</a>\n"
              "  <b>\n"
              "    <c/>\n"
              "  </b>\n"
              "</root>\n");
    // Lets a separate parser confirm that the file is well formed. This needs xmllint on the
    // search path; without it the shell's exit code is not 0 and the check fails.
    EXPECT_EQ(std::system(("xmllint --noout " + file("out.xml")).c_str()), 0);

    document_ptr back = create_document();
    ASSERT_TRUE(back->load(wide(file("out.xml")).c_str()));
    // After loading, the declaration is not among the document's children, so the root element
    // stands alone.
    EXPECT_EQ(child_names(back), std::vector<std::wstring>{L"root"});
    node_ptr first = back->documentElement()->firstChild();
    EXPECT_EQ(*first->firstChild()->nodeValue(), L"\u65e5\u672c & <x>");
    EXPECT_EQ(*first->attributes()->getNamedItem(L"v")->nodeValue(), L"q\"'\t\nz");
    EXPECT_EQ(child_names(first->nextSibling()), std::vector<std::wstring>{L"c"});
    back->save(wide(file("again.xml")).c_str());
    // Saving what was loaded gives the same bytes: the indentation is dropped on loading and made
    // anew, so it does not grow with each round.
    EXPECT_EQ(read_file(file("again.xml")), read_file(file("out.xml")));
}

TEST_F(XmlDomFiles, WhitespaceOnlyTextIsDroppedUnlessPreserved)
{
    document_ptr doc = parsed("<a>\n  <b/>\n  <c xml:space='preserve'> <d> </d>\t</c>\n"
                              "<e xml:space='preserve'><f xml:space='default'> </f></e> x </a>");
    element_ptr a = doc->documentElement();
    // The blanks between the elements are gone, while " x " stays with its own blanks because it
    // holds more than whitespace.
    EXPECT_EQ(child_names(a), (std::vector<std::wstring>{L"b", L"c", L"e", L"#text"}));
    EXPECT_EQ(*a->selectSingleNode(L"text()")->nodeValue(), L" x ");
    // Under xml:space='preserve' the blank before d and the tab after it both stay as text nodes.
    EXPECT_EQ(child_names(a->selectSingleNode(L"c")), (std::vector<std::wstring>{L"#text", L"d", L"#text"}));
    // The setting is inherited: d has no attribute of its own and keeps its blank because c asks
    // for it.
    EXPECT_EQ(child_names(a->selectSingleNode(L"c/d")), std::vector<std::wstring>{L"#text"});
    // The nearest setting wins, so 'default' on f cancels the 'preserve' of e around it and the
    // blank is dropped.
    EXPECT_FALSE(a->selectSingleNode(L"e/f")->firstChild());

    document_ptr one = parsed("<a>\n  <b/>\n</a>");
    EXPECT_EQ(one->documentElement()->childNodes()->length(), 1);
}

TEST_F(XmlDomFiles, NamespacesStayAsWritten)
{
    // The prefix u is declared nowhere. The document must load all the same and keep the name
    // u:free as written.
    const std::string text = "<k:doc xmlns:k=\"urn:k\" xmlns=\"urn:d\" id=\"1\"><k:item k:ref=\"2\" "
                             "xml:lang=\"ja\"/><plain/><u:free/></k:doc>";
    document_ptr doc = parsed(text);
    element_ptr root = doc->documentElement();
    EXPECT_EQ(root->nodeName(), L"k:doc");
    EXPECT_EQ(root->baseName(), L"doc");
    named_node_map_ptr map = root->attributes();
    // Namespace declarations count as attributes and stand in the map in the order written, before
    // id here.
    ASSERT_EQ(map->length(), 3);
    EXPECT_EQ(map->item(0)->nodeName(), L"xmlns:k");
    EXPECT_EQ(*map->item(0)->nodeValue(), L"urn:k");
    EXPECT_EQ(map->item(1)->nodeName(), L"xmlns");
    EXPECT_EQ(map->item(2)->nodeName(), L"id");
    EXPECT_EQ(child_names(root), (std::vector<std::wstring>{L"k:item", L"plain", L"u:free"}));
    node_ptr item = root->firstChild();
    EXPECT_EQ(item->attributes()->item(0)->nodeName(), L"k:ref");
    EXPECT_EQ(item->attributes()->item(0)->baseName(), L"ref");
    EXPECT_EQ(item->attributes()->item(1)->nodeName(), L"xml:lang");
    // Names are plain names to path queries.
    EXPECT_EQ(doc->selectSingleNode(L"/*[name()='k:doc']/plain"), item->nextSibling());
    // A declaration set by hand is an attribute like any other.
    element_ptr added = doc->createElement(L"n:x");
    attribute_ptr declaration = doc->createAttribute(L"xmlns:n");
    declaration->put_nodeValue(L"urn:n");
    added->attributes()->setNamedItem(declaration);
    root->appendChild(added);

    doc->save(wide(file("ns.xml")).c_str());
    // Only the start tags are searched for, so the layout of the rest of the file does not matter
    // to this test.
    const std::string saved = read_file(file("ns.xml"));
    EXPECT_NE(saved.find("<k:doc xmlns:k=\"urn:k\" xmlns=\"urn:d\" id=\"1\">"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<k:item k:ref=\"2\" xml:lang=\"ja\"/>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<n:x xmlns:n=\"urn:n\"/>"), std::string::npos) << saved;
}

TEST_F(XmlDomFiles, ShiftJisNamesReadAsCodePage932)
{
    // "C:\a" and the circled digit one, 0x87 0x40 in code page 932.
    for (const char *name :
         {"Shift_JIS", "SHIFT-JIS", "SJIS", "x-sjis", "MS_Kanji", "csShiftJIS", "Windows-31J"})
    {
        SCOPED_TRACE(name);
        // The literal is split after the backslash byte because a hex escape takes in every hex
        // digit that follows, and the a would become part of it. That byte, 0x5C, must be read as
        // a backslash and not as a yen sign.
        const std::string bytes = std::string("<?xml version=\"1.0\" encoding=\"") + name +
                                  "\"?><a>C:\x5c"
                                  "a \x87\x40</a>";
        document_ptr doc = parsed(bytes);
        ASSERT_TRUE(doc->documentElement());
        EXPECT_EQ(*doc->documentElement()->firstChild()->nodeValue(), L"C:\\a \u2460");
    }
}

TEST_F(XmlDomFiles, Utf16WithByteOrderMark)
{
    const std::u16string text = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>\u00e9\u4e2d</a>";
    // The mark FF FE announces little-endian order, so each unit is written low byte first: U+4E2D
    // becomes 2D 4E.
    std::string bytes = "\xff\xfe";
    for (char16_t u : text)
    {
        bytes.push_back(static_cast<char>(u & 0xFF));
        bytes.push_back(static_cast<char>(u >> 8));
    }
    write_file(file("utf16.xml"), bytes);
    document_ptr doc = create_document();
    ASSERT_TRUE(doc->load(wide(file("utf16.xml")).c_str()));
    EXPECT_EQ(*doc->documentElement()->firstChild()->nodeValue(), L"\u00e9\u4e2d");
}

TEST_F(XmlDomFiles, LoadFailuresLeaveAnEmptyDocumentAndTheirPosition)
{
    document_ptr doc = parsed("<old/>");
    // Held across the failed load to show that replacing the document's content does not free the
    // old tree under a handle.
    node_ptr old_root = doc->documentElement();
    const std::string broken = "<a>\n  <b>\n</a>";
    EXPECT_FALSE(doc->load(broken.data(), broken.size()));
    EXPECT_FALSE(doc->documentElement());
    // The document is emptied as a whole: neither the old content nor the part read before the
    // error is left.
    EXPECT_FALSE(doc->firstChild());
    EXPECT_EQ(old_root->nodeName(), L"old");
    parse_error error = doc->parseError();
    EXPECT_EQ(error.errorCode, 76); // tag name mismatch
    EXPECT_EQ(error.line, 3);
    EXPECT_GT(error.linepos, 0);
    EXPECT_NE(error.reason.find(L"mismatch"), std::wstring::npos) << error.reason;
    EXPECT_NE(error.reason.back(), L'\n');

    // No text was read from a missing file, so there is a code and a reason but the line is 0.
    EXPECT_FALSE(doc->load(wide(file("missing.xml")).c_str()));
    error = doc->parseError();
    EXPECT_EQ(error.errorCode, 1549);
    EXPECT_EQ(error.line, 0);
    EXPECT_FALSE(error.reason.empty());

    // Empty input counts as an error and not as an empty document, since XML needs a root element.
    EXPECT_FALSE(doc->load("", 0));
    EXPECT_NE(doc->parseError().errorCode, 0);
    // A later good load clears the record.
    ASSERT_TRUE(doc->load("<n/>", 4));
    EXPECT_EQ(doc->parseError().errorCode, 0);
    EXPECT_EQ(doc->documentElement()->nodeName(), L"n");
}

TEST_F(XmlDomFiles, ExternalEntitiesAreNeverRead)
{
    write_file(file("secret.txt"), "classified content");
    const std::string text =
        "<!DOCTYPE a [<!ENTITY x SYSTEM \"file://" + file("secret.txt") + "\">]><a>&x;<b v='&#65;'/></a>";
    document_ptr doc = parsed(text);
    // The reference to the external entity does not make the load fail; it is only left
    // unresolved.
    ASSERT_TRUE(doc->documentElement());
    EXPECT_EQ(doc->firstChild()->nodeType(), NODE_DOCUMENT_TYPE);
    element_ptr a = doc->documentElement();
    // The reference stays in the tree as a node of its own, and having no children it shows that
    // nothing was put in for it.
    EXPECT_EQ(a->firstChild()->nodeType(), NODE_ENTITY_REFERENCE);
    EXPECT_FALSE(a->firstChild()->firstChild());
    // Character references are still resolved on loading, 65 being the letter A.
    EXPECT_EQ(*a->selectSingleNode(L"b/@v")->nodeValue(), L"A");
    doc->save(wide(file("entity.xml")).c_str());
    // Saving must not fetch the entity's content either.
    EXPECT_EQ(read_file(file("entity.xml")).find("classified"), std::string::npos);
}

TEST_F(XmlDomFiles, SaveFailuresRaiseTheSystemCode)
{
    document_ptr doc = parsed("<a/>");
    try
    {
        doc->save(wide(file("no/such/folder.xml")).c_str());
        // Reached only when save returns normally; without it a save that raised nothing would
        // pass unnoticed.
        ADD_FAILURE() << "saved into a missing folder";
    }
    catch (const dom_error &e)
    {
        // An HRESULT made from a system error has 0x8007 in its upper half and the error number in
        // the lower. Only the upper half is checked, which leaves the particular error open.
        // HRESULT is signed, hence the cast before masking.
        EXPECT_EQ(static_cast<uint32_t>(e.code) & 0xFFFF0000u, 0x80070000u);
        EXPECT_FALSE(e.message.empty());
    }
}

TEST_F(XmlDomFiles, RootElementNameFromTheStartOfAFile)
{
    // The elements are never closed, so loading this as a document would fail. Reading the root
    // name needs no more than the first start tag and passes over the declaration and the comment.
    write_file(file("good.xml"), "<?xml version=\"1.0\"?>\n<!-- c --><p:configuration><x/>");
    // The doubled bracket is an error before any element name has been read, so there is no name
    // to return.
    write_file(file("bad.xml"), "<?xml version=\"1.0\"?><<configuration/>");
    EXPECT_EQ(read_root_element_name(wide(file("good.xml")).c_str()),
              std::optional<std::wstring>(L"p:configuration"));
    EXPECT_FALSE(read_root_element_name(wide(file("bad.xml")).c_str()));
    // A missing file gives an empty optional just as a broken one does; the caller cannot tell the
    // two apart.
    EXPECT_FALSE(read_root_element_name(wide(file("missing.xml")).c_str()));
}
} // namespace
