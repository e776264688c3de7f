// Legend XML: the "legendPattern" element with its "item" children, the element of a legend value,
// and legend files.
#include <orva/geodata/legend_pattern.h>
#include <orva/geodata/legend_value.h>

#include <orva/xml_common_io.h>
#include <orva/xml_node_io.h>

#include "xml_trimmed_text.h"

#include <platform/win32_codes.h>

#include <cmath>

namespace ORVA
{
namespace
{
using geodata_xml::get_trimmed;

constexpr const wchar_t *pattern_element = L"legendPattern";
constexpr const wchar_t *item_element = L"item";

template <class Reader, class E> bool get_enum(const Reader &reader, const wchar_t *name, E &target)
{
    int32_t value;
    if (!reader.getInt(name, value))
        return false;
    target = static_cast<E>(value);
    return true;
}

bool is_element(const xml::node_ptr &node)
{
    return node && node->nodeType() == platform::xml::NODE_ELEMENT;
}

// Comments and processing instructions say nothing about the legend; another program (or a person)
// may well put one before the first child.
bool is_remark(const xml::node_ptr &node)
{
    const auto type = node->nodeType();
    return type == platform::xml::NODE_COMMENT || type == platform::xml::NODE_PROCESSING_INSTRUCTION;
}

// The next child that is not a remark, or null.
xml::node_ptr skip_remarks(xml::node_ptr node)
{
    while (node && is_remark(node))
        node = node->nextSibling();
    return node;
}

// NaN is less than nothing and equal to nothing: an item with it would leave the items without an
// order, and no lookup could ever reach it.
bool is_not_a_number(const CLegendPatternImpl::value_item &item)
{
    if (item.value_class != lvc_value || !item.owner)
        return false;
    switch (item.owner->get_value_type())
    {
    case lvt_float:
        return std::isnan(item.value.r4);
    case lvt_double:
        return std::isnan(item.value.r8);
    default:
        return false;
    }
}

void require(const xml::node_ptr &node)
{
    if (!node)
        throw xml::dom_error(platform::E_POINTER, L"legend: no element");
}
} // namespace

xml::element_ptr CLegendPatternImpl::save(const xml::document_ptr &doc) const
{
    xml::document_ptr document = doc;
    const xml::element_ptr element = document->createElement(pattern_element);
    const CXmlAttributeWriter attributes(document, element);
    attributes.putString(L"name", m_name);
    attributes.putInt(L"style", m_type);
    attributes.putInt(L"valueType", m_value_type);
    attributes.putString(L"unit", m_unit);
    attributes.putString(L"fieldName", m_fieldname);
    attributes.putInt(L"boundary", m_boundary);
    attributes.putBool(L"interpolation", m_interpolation);

    const CXmlNodeWriter children(document, element);
    for (const value_item &item : m_items)
    {
        const CXmlAttributeWriter writer(document, children.appendNode(item_element));
        writer.putString(L"value", item.get_value());
        writer.putString(L"displayText", item.display_text);
        writer.putLineStyle(L"lineStyle", item.line_style);
        writer.putFillStyle(L"fillStyle", item.fill_style);
        writer.putInt(L"valueClass", item.value_class);
    }
    return element;
}

template <class Reader> bool CLegendPatternImpl::read_attributes(const Reader &reader)
{
    // Each attribute is kept as soon as it is read; the first one missing ends the load.
    return get_trimmed(reader, L"name", m_name) && get_enum(reader, L"style", m_type) &&
           get_enum(reader, L"valueType", m_value_type) && get_trimmed(reader, L"unit", m_unit) &&
           get_trimmed(reader, L"fieldName", m_fieldname) && get_enum(reader, L"boundary", m_boundary) &&
           reader.getBool(L"interpolation", m_interpolation);
}

template <class Reader> void CLegendPatternImpl::read_item(const Reader &attributes)
{
    CStringW value;
    value_item item(this);
    int32_t value_class;
    if (!get_trimmed(attributes, L"value", value) || !get_trimmed(attributes, L"displayText", item.display_text) ||
        !attributes.getLineStyle(L"lineStyle", item.line_style) ||
        !attributes.getFillStyle(L"fillStyle", item.fill_style) || !attributes.getInt(L"valueClass", value_class))
        return;
    if (value_class != lvc_minimum && value_class != lvc_maximum)
        value_class = lvc_value;
    if (!item.set_value(value, static_cast<ORVALegendValueClass>(value_class)))
        return;
    if (is_not_a_number(item))
    {
        item.clear_value();
        return;
    }
    try
    {
        m_items.push_back(item);
    }
    catch (...)
    {
        item.clear_value();
        sort_items();
        throw;
    }
}

bool CLegendPatternImpl::load(const xml::element_ptr &element)
{
    require(element);
    // Texts of items already held belong to the value type they were made under.
    clear();
    if (!read_attributes(CXmlAttributeReader(element)))
        return false;

    // The items are the leading run of element children (comments and processing instructions
    // aside): a text ends them. They are sorted once when all are in, not after each one.
    for (xml::node_ptr node = skip_remarks(element->firstChild()); is_element(node);
         node = skip_remarks(node->nextSibling()))
        if (node->nodeName() == item_element)
            read_item(CXmlAttributeReader(node));
    sort_items();
    return true;
}

size_t CLegendPatternImpl::item_elements(const xml::element_ptr &element)
{
    require(element);
    size_t count = 0;
    for (xml::node_ptr node = skip_remarks(element->firstChild()); is_element(node);
         node = skip_remarks(node->nextSibling()))
        count += node->nodeName() == item_element ? 1 : 0;
    return count;
}

bool CLegendPatternImpl::load(const pathname &path, size_t *items)
{
    // A legend file may hold hundreds of thousands of items, a document of a gigabyte and more
    // when loaded whole: it is read as a stream into a pattern of its own, the same way load reads
    // an element, and taken over only once the whole file has parsed.
    const intrusive_ptr<CLegendPatternImpl> read(new CLegendPatternImpl);
    bool named = false, attributes = false;
    size_t elements = 0;
    const bool parsed = platform::xml::read_top_children(
        path.c_str(),
        [&](const platform::xml::streamed_element &root)
        {
            named = root.has_name(pattern_element);
            attributes = named && read->read_attributes(CXmlStreamedAttributeReader(root));
        },
        [&](const platform::xml::streamed_element *child)
        {
            if (!attributes || child == nullptr)
                return false;
            if (child->has_name(item_element))
            {
                ++elements;
                read->read_item(CXmlStreamedAttributeReader(*child));
            }
            return true;
        });
    if (!parsed || !named)
        return false;
    read->sort_items();
    clear();
    m_name = read->m_name;
    m_type = read->m_type;
    m_value_type = read->m_value_type;
    m_unit = read->m_unit;
    m_fieldname = read->m_fieldname;
    m_boundary = read->m_boundary;
    m_interpolation = read->m_interpolation;
    m_items.swap(read->m_items);
    for (value_item &item : m_items)
        item.owner = this;
    if (items != nullptr)
        *items = elements;
    return attributes;
}

bool CLegendValue::save(const xml::document_ptr &doc, const xml::element_ptr &parent,
                        const wchar_t *name) const
{
    xml::document_ptr document = doc;
    const xml::element_ptr element = xml::createChildElement(document, parent, name);
    const CXmlAttributeWriter attributes(document, element);
    attributes.putSizeT(L"active", m_active);
    attributes.putBool(L"hasBorders", m_borders);
    for (const pattern_ptr &pattern : m_patterns)
        if (pattern)
            element->appendChild(pattern->save(document));
    return true;
}

bool CLegendValue::load(const xml::element_ptr &parent, const wchar_t *name)
{
    require(parent);
    const xml::element_ptr element = xml::findElement(parent, name);
    if (!element)
        return false;

    m_patterns.clear();
    // Missing or unreadable, the index and the flag stay as they were.
    const CXmlAttributeReader reader(element);
    reader.getSizeT(L"active", m_active);
    reader.getBool(L"hasBorders", m_borders);

    for (xml::node_ptr node = skip_remarks(element->firstChild()); is_element(node);
         node = skip_remarks(node->nextSibling()))
    {
        if (node->nodeName() != pattern_element)
            continue;
        const pattern_ptr pattern(new CLegendPatternImpl);
        if (pattern->load(xml::element_ptr(node)))
            m_patterns.push_back(pattern);
    }

    if (m_patterns.empty())
        m_active = 0;
    else if (m_active >= m_patterns.size())
        m_active = m_patterns.size() - 1;
    return true;
}
} // namespace ORVA
