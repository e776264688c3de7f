// The document layer through which every XML file of the system passes: documents with an XML
// declaration, saving, elements and attributes, path queries whose failures become log lines,
// and the test of a file's root element.
//
// Documents, nodes, lists and attribute maps are the handles of the platform DOM
// (platform/xml_dom.h). DOM failures raise dom_error out of every function here except the
// queries and safeGetLength, which log them at priority 2, and isRecognizedDocument, which
// answers false. A document is used by one thread at a time.
#pragma once

#include <orva/pathname.h>
#include <orva/string_type.h>

#include <platform/xml_dom.h>

#include <cstdint>
#include <optional>

namespace ORVA::xml
{
using platform::xml::attribute_ptr;
using platform::xml::document_ptr;
using platform::xml::dom_attribute;
using platform::xml::dom_document;
using platform::xml::dom_element;
using platform::xml::dom_error;
using platform::xml::dom_named_node_map;
using platform::xml::dom_node;
using platform::xml::dom_node_list;
using platform::xml::element_ptr;
using platform::xml::named_node_map_ptr;
using platform::xml::node_list_ptr;
using platform::xml::node_ptr;
using platform::xml::node_type;
using platform::xml::parse_error;

// A new document; with an encoding that is neither null nor empty its first child is the
// processing instruction "xml" with 'version="1.0" encoding="<encoding>"'. The file is always
// written as UTF-8 with its own declaration.
document_ptr createDocument(const wchar_t *encoding);

// Writes the document, indented, to a new ".tmp" file beside the path and moves it over the
// path, so a failed write leaves an existing file as it was. Raises on any failure.
void saveDocument(const document_ptr &doc, const pathname &path);

// Appends the element through a new fragment, so it becomes the document element behind any
// processing instruction.
void appendRootElement(const document_ptr &doc, const element_ptr &element);

element_ptr createChildElement(const document_ptr &doc, const element_ptr &parent, const wchar_t *name);

// A detached element holding one text node (also for an empty text). Narrow texts are in the
// ANSI code page.
element_ptr createTextElement(const document_ptr &doc, const wchar_t *name, const wchar_t *text);
element_ptr createTextElement(const document_ptr &doc, const char *name, const char *text);
element_ptr createTextElement(const document_ptr &doc, const wchar_t *name, const char *text);

// A detached attribute with its value.
attribute_ptr createAttribute(const document_ptr &doc, const wchar_t *name, const wchar_t *value);
attribute_ptr createAttribute(const document_ptr &doc, const char *name, const char *value);
attribute_ptr createAttribute(const document_ptr &doc, const wchar_t *name, const char *value);

// The text of the named attribute; none when there is no such attribute (or no map).
std::optional<CStringW> getAttributeText(const named_node_map_ptr &attributes, const wchar_t *name);
// The named attribute as a boolean ("1", "0", "true", "false" in any ASCII case, blanks
// around); the default when it is absent or no boolean.
bool getAttributeBool(const named_node_map_ptr &attributes, const wchar_t *name, bool value);

// Every attribute of source, in order, is created in the document with the source's value and
// set into target's attributes (replacing one of the same name).
void copyAttributes(const document_ptr &doc, const node_ptr &source, const node_ptr &target);

// XPath 1.0 from the node. A null node gives null at once; a failing expression is logged as
// "queryNodes: <expression>: <message>" (or "queryNode: ...") at priority 2 and gives null.
node_list_ptr queryNodes(const node_ptr &node, const wchar_t *xpath);
node_ptr queryNode(const node_ptr &node, const wchar_t *xpath);
// The same, and null for a null expression.
node_list_ptr selectNodes(const node_ptr &node, const wchar_t *xpath);
node_ptr selectNode(const node_ptr &node, const wchar_t *xpath);

// 0 for a null list, else its length.
int32_t safeGetLength(const node_list_ptr &list);

// A path-expression literal whose string value is the text: 'text', "text" when it holds an
// apostrophe, concat(...) of such pieces when it holds both quotes. Outside text that goes into
// an expression must pass through here.
CStringW escapeXPathString(const wchar_t *text);

// An absolute path of the node for messages: '//a/b[1]/c', with 0-based indexes among the
// siblings of the same base name, and no index for an only child of its name.
CStringW getXPathFromNode(const node_ptr &node);

// The first child of the element whose qualified name is name, looking only at the leading run of
// element children: a text, comment or processing instruction ends the search with null.
element_ptr findElement(const element_ptr &element, const wchar_t *name);

// Whether the file's first element has exactly the name (case counts); false for a file that
// cannot be read or is not well formed up to its first element. Reads only the file's start.
bool isRecognizedDocument(const pathname &path, const wchar_t *root);
} // namespace ORVA::xml
