// Readers and writers of the values of one DOM element: the texts of its child elements (or of
// itself) and its attributes. Reads give a textNodeValue; writes take a text already in its
// written form.
//
// Readers without a node or map read no text and raise nothing. The writers keep a reference to
// the caller's document handle, which must outlive every writer made from it; a write on a writer
// without a node, map or document raises dom_error with E_POINTER, and other DOM failures raise
// as the DOM does. Nothing here catches except the path queries, which log and give null.
#pragma once

#include <orva/string_type.h>
#include <orva/xml_common_io.h>
#include <orva/xml_document.h>
#include <orva/xml_value.h>

namespace ORVA
{
class CXmlNodeReader : public CXmlCommonReader<CXmlNodeReader>
{
public:
    CXmlNodeReader() = default;
    CXmlNodeReader(const xml::node_ptr &node) : m_node(node) {}
    CXmlNodeReader &operator=(const xml::node_ptr &node)
    {
        m_node = node;
        return *this;
    }

    explicit operator bool() const noexcept { return static_cast<bool>(m_node); }
    operator const xml::node_ptr &() const noexcept { return m_node; }
    const xml::dom_node *operator->() const { return m_node.operator->(); }

    // E_POINTER without a node.
    CStringW nodeName() const;
    // A null path gives the node itself, otherwise the first node the path selects from it.
    xml::node_ptr getNode(const wchar_t *xpath) const;
    // A null path gives a null list.
    xml::node_list_ptr getNodes(const wchar_t *xpath) const;
    xml::node_ptr queryNode(const wchar_t *xpath) const;
    xml::node_list_ptr queryNodes(const wchar_t *xpath) const;

    // Fills value with the text of the held node (null name), or of the first node the name
    // selects as a path from it ('a/b' is the b under the first a), and returns it.
    xml::textNodeValue &_Init(xml::textNodeValue &value, const wchar_t *name) const;

protected:
    xml::node_ptr m_node;
};

class CXmlAttributeReader : public CXmlCommonReader<CXmlAttributeReader>
{
public:
    CXmlAttributeReader() = default;
    CXmlAttributeReader(const xml::named_node_map_ptr &attributes) : m_attributes(attributes) {}
    // The node's attributes; none for a null node or one without attributes.
    CXmlAttributeReader(const xml::node_ptr &node);
    CXmlAttributeReader &operator=(const xml::node_ptr &node);

    explicit operator bool() const noexcept { return static_cast<bool>(m_attributes); }

    // Fills value with the value of the named attribute and returns it.
    xml::textNodeValue &_Init(xml::textNodeValue &value, const wchar_t *name) const;

protected:
    xml::named_node_map_ptr m_attributes;
};

// The attributes of an element of a file read as a stream (platform::xml::read_top_children),
// with the same readings as those of a loaded element. Valid while the element is.
class CXmlStreamedAttributeReader : public CXmlCommonReader<CXmlStreamedAttributeReader>
{
public:
    explicit CXmlStreamedAttributeReader(const platform::xml::streamed_element &element) noexcept
        : m_element(element)
    {
    }

    xml::textNodeValue &_Init(xml::textNodeValue &value, const wchar_t *name) const;

private:
    const platform::xml::streamed_element &m_element;
};

class CXmlNodeWriter : public CXmlCommonWriter<CXmlNodeWriter>
{
public:
    CXmlNodeWriter(xml::document_ptr &doc, const xml::element_ptr &element) : m_node(element), m_doc(doc) {}
    CXmlNodeWriter(xml::document_ptr &doc, const xml::node_ptr &node) : m_node(node), m_doc(doc) {}
    // Writes into a new child element of that name under parent.
    CXmlNodeWriter(xml::document_ptr &doc, const xml::element_ptr &parent, const wchar_t *name);
    // Writes into a new child element of that name under the parent writer's node.
    CXmlNodeWriter(const CXmlNodeWriter &parent, const wchar_t *name);
    CXmlNodeWriter(const CXmlNodeWriter &) = default;
    CXmlNodeWriter(CXmlNodeWriter &&) noexcept = default;

    xml::document_ptr &doc() const noexcept { return m_doc; }
    operator const xml::node_ptr &() const noexcept { return m_node; }

    // A new element of that name, appended as the last child of the node.
    xml::element_ptr appendNode(const wchar_t *name) const;
    // With a name, a new child element holding the text, which is returned: a name written twice
    // gives two elements. With a null name, a text node appended to the node itself.
    xml::node_ptr _PutValue(const wchar_t *name, const wchar_t *text) const;
    // Removes the first node the path selects from the node, which must be a child of it
    // (E_INVALIDARG otherwise); nothing when nothing is selected.
    void remove(const wchar_t *xpath) const;

private:
    xml::node_ptr m_node;
    xml::document_ptr &m_doc;
};

class CXmlAttributeWriter : public CXmlAttributeReader, public CXmlCommonWriter<CXmlAttributeWriter>
{
public:
    CXmlAttributeWriter(xml::document_ptr &doc, const xml::node_ptr &node)
        : CXmlAttributeReader(node), m_doc(doc)
    {
    }
    CXmlAttributeWriter(xml::document_ptr &doc, const xml::named_node_map_ptr &attributes)
        : CXmlAttributeReader(attributes), m_doc(doc)
    {
    }
    // The attributes of the writer's element.
    explicit CXmlAttributeWriter(const CXmlNodeWriter &writer)
        : CXmlAttributeReader(static_cast<const xml::node_ptr &>(writer)), m_doc(writer.doc())
    {
    }
    CXmlAttributeWriter(const CXmlAttributeWriter &) = default;
    CXmlAttributeWriter(CXmlAttributeWriter &&) noexcept = default;

    // Sets the attribute, replacing one of the same name in its place; returns the attribute.
    xml::node_ptr _PutValue(const wchar_t *name, const wchar_t *text) const;
    // Removes the attribute; an absent one is no error.
    void remove(const wchar_t *name) const;

private:
    xml::document_ptr &m_doc;
};
} // namespace ORVA
