// The trimmed text of an attribute, as the geodata records read their texts from XML.
#pragma once

#include <orva/string_type.h>
#include <orva/xml_node_io.h>
#include <orva/xml_value.h>

namespace ORVA::geodata_xml
{
// False, with text untouched, only when the attribute is missing. The reader is a loaded
// element's (CXmlAttributeReader) or a streamed one's.
template <class Reader> bool get_trimmed(const Reader &reader, const wchar_t *name, CStringW &text)
{
    xml::textNodeValue value;
    if (!static_cast<const wchar_t *>(reader._Init(value, name)))
        return false;
    text = value.trimmedString();
    return true;
}
} // namespace ORVA::geodata_xml
