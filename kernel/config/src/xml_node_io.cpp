// Readers and writers of the values of one DOM element.
#include <orva/xml_node_io.h>

namespace ORVA
{
// --- node reader ----------------------------------------------------------------------------------

CStringW CXmlNodeReader::nodeName() const
{
    return CStringW(m_node->nodeName().c_str());
}

// A null xpath means the node itself here, whereas getNodes answers it with a null list. queryNode
// and queryNodes pass the expression on without that check.
xml::node_ptr CXmlNodeReader::getNode(const wchar_t *xpath) const
{
    return xpath ? xml::queryNode(m_node, xpath) : m_node;
}

xml::node_list_ptr CXmlNodeReader::getNodes(const wchar_t *xpath) const
{
    return xpath ? xml::queryNodes(m_node, xpath) : nullptr;
}

xml::node_ptr CXmlNodeReader::queryNode(const wchar_t *xpath) const
{
    return xml::queryNode(m_node, xpath);
}

xml::node_list_ptr CXmlNodeReader::queryNodes(const wchar_t *xpath) const
{
    return xml::queryNodes(m_node, xpath);
}

xml::textNodeValue &CXmlNodeReader::_Init(xml::textNodeValue &value, const wchar_t *name) const
{
    // The result of init is dropped because the value shows it: if no node matches, init clears
    // the value, so a reused object never keeps the text of an earlier read.
    value.init(name ? xml::queryNode(m_node, name) : m_node);
    return value;
}

// --- attribute reader -------------------------------------------------------------------------------

CXmlAttributeReader::CXmlAttributeReader(const xml::node_ptr &node)
    : m_attributes(node ? node->attributes() : nullptr)
{
}

CXmlAttributeReader &CXmlAttributeReader::operator=(const xml::node_ptr &node)
{
    // A null node leaves the reader without attributes, and each later read then gives an empty
    // value instead of failing.
    m_attributes = node ? node->attributes() : nullptr;
    return *this;
}

xml::textNodeValue &CXmlAttributeReader::_Init(xml::textNodeValue &value, const wchar_t *name) const
{
    value.init(m_attributes, name);
    return value;
}

xml::textNodeValue &CXmlStreamedAttributeReader::_Init(xml::textNodeValue &value, const wchar_t *name) const
{
    // A null name is turned into an absent value, matching what textNodeValue::init does for a
    // null name on a DOM attribute map.
    value.init(name != nullptr ? m_element.attribute(name) : std::nullopt);
    return value;
}

// --- node writer --------------------------------------------------------------------------------

CXmlNodeWriter::CXmlNodeWriter(xml::document_ptr &doc, const xml::element_ptr &parent, const wchar_t *name)
    : m_node(xml::createChildElement(doc, parent, name)), m_doc(doc)
{
}

// The new element is appended to the parent's node at construction, so it is part of the tree
// before anything is written to it.
CXmlNodeWriter::CXmlNodeWriter(const CXmlNodeWriter &parent, const wchar_t *name)
    : m_node(parent.appendNode(name)), m_doc(parent.m_doc)
{
}

xml::element_ptr CXmlNodeWriter::appendNode(const wchar_t *name) const
{
    xml::element_ptr element = m_doc->createElement(name);
    m_node->appendChild(element);
    return element;
}

// With a null name the text is added to the writer's own element: putting "a" and then "b" leaves
// both. With a name each call appends another element, even if one of that name exists. Null text
// is written as empty text.
xml::node_ptr CXmlNodeWriter::_PutValue(const wchar_t *name, const wchar_t *text) const
{
    const xml::node_ptr content = m_doc->createTextNode(text ? text : L"");
    if (name == nullptr)
        return m_node->appendChild(content);
    const xml::element_ptr element = appendNode(name);
    element->appendChild(content);
    return element;
}

void CXmlNodeWriter::remove(const wchar_t *xpath) const
{
    const xml::node_ptr found = xml::queryNode(m_node, xpath);
    // removeChild accepts only a direct child, so xpath must not select a deeper descendant. No
    // match is not an error.
    if (found)
        m_node->removeChild(found);
}

// --- attribute writer -------------------------------------------------------------------------------

xml::node_ptr CXmlAttributeWriter::_PutValue(const wchar_t *name, const wchar_t *text) const
{
    const xml::attribute_ptr attribute = xml::createAttribute(m_doc, name, text);
    // setNamedItem replaces an attribute of the same name, so repeated puts keep one attribute,
    // unlike repeated puts of a named element.
    return m_attributes->setNamedItem(attribute);
}

void CXmlAttributeWriter::remove(const wchar_t *name) const
{
    m_attributes->removeNamedItem(name);
}
} // namespace ORVA
