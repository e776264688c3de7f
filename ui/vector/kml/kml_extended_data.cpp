// Schemas and extended data: user data of features as name/value pairs, typed records whose
// fields a schema of an enclosing document describes, and elements of other namespaces kept as
// they were read (the system's own "Rivora-Embeded:path" attaches a file).
#include <orva/ui/kml/kml_objects.h>

#include "kml_html.h"

#include <cwchar>
#include <cwctype>

namespace ORVA::KML
{
namespace
{
// Gives an empty string for a missing attribute as well as for an empty one, so callers cannot
// tell the two apart; set_attribute_if then writes neither back.
CStringW attribute_value(const xml::node_ptr &node, const wchar_t *name)
{
    if (const xml::named_node_map_ptr attributes = node->attributes())
        if (const xml::attribute_ptr attribute = attributes->getNamedItem(name))
            return CStringW(attribute->nodeValue().value_or(std::wstring()).c_str());
    return CStringW();
}

void read_attributes(const xml::node_ptr &node, attribute_list &out)
{
    // Nodes such as text and comments have no attribute map; the DOM gives null for them and the
    // list stays as it was.
    const xml::named_node_map_ptr attributes = node->attributes();
    if (!attributes)
        return;
    const int32_t count = attributes->length();
    for (int32_t i = 0; i < count; ++i)
        if (const xml::attribute_ptr attribute = attributes->item(i))
            out.emplace_back(CStringW(attribute->nodeName().c_str()),
                             CStringW(attribute->nodeValue().value_or(std::wstring()).c_str()));
}

void set_attribute(const xml::document_ptr &doc, const xml::element_ptr &element, const wchar_t *name,
                   const CStringW &value)
{
    // setNamedItem replaces an attribute of the same name, so of two entries with one name in a
    // list the later one stays.
    element->attributes()->setNamedItem(Object::create_attribute(doc, name, value.GetString()));
}

void set_attribute_if(const xml::document_ptr &doc, const xml::element_ptr &element, const wchar_t *name,
                      const CStringW &value)
{
    if (!value.IsEmpty())
        set_attribute(doc, element, name, value);
}

void write_attributes(const xml::document_ptr &doc, const xml::element_ptr &element,
                      const attribute_list &list)
{
    for (const auto &[name, value] : list)
        set_attribute(doc, element, name.GetString(), value);
}

// The shown value of a field: markup as it is, other text escaped.
CStringW shown_name(const CStringW &display_name, const CStringW &name)
{
    return display_name.IsEmpty() ? escape_text(name.GetString()) : display_name;
}

template <class T> void count_all(const kml_list<T> &list, uint64_t &count)
{
    for (const intrusive_ptr<T> &item : list)
        if (item)
            item->count_objects(count);
}

template <class T>
void save_all(const kml_list<T> &list, const xml::document_ptr &doc, const xml::element_ptr &element,
              CORVAFrameProgress *progress)
{
    for (const intrusive_ptr<T> &item : list)
        if (item)
            item->save(doc, element, progress);
}
} // namespace

// --- HTML helpers -----------------------------------------------------------------------------

void escape_char(CStringW &out, wchar_t c)
{
    // A line feed becomes a break and a carriage return vanishes, so a Windows line end (CR, then
    // LF) gives one break and not two.
    switch (c)
    {
    case L'\n':
        out += L"<br>";
        break;
    case L'\r':
        break;
    case L'"':
        out += L"&quot;";
        break;
    case L'&':
        out += L"&amp;";
        break;
    case L'<':
        out += L"&lt;";
        break;
    case L'>':
        out += L"&gt;";
        break;
    default:
        out += c;
    }
}

// Null is taken as empty text. Text that is already escaped gets escaped again, because the
// ampersand of an entity is itself replaced, so a text should pass through here only once.
CStringW escape_text(const wchar_t *text)
{
    CStringW out;
    for (const wchar_t *p = text != nullptr ? text : L""; *p != 0; ++p)
        escape_char(out, *p);
    return out;
}

namespace
{
// The comparison is case-sensitive and covers the start of the text only; 0 means that no link
// begins at p.
size_t link_head_length(const wchar_t *p)
{
    for (const wchar_t *head : {L"http://", L"https://", L"file://"})
        if (std::wcsncmp(p, head, std::wcslen(head)) == 0)
            return std::wcslen(head);
    return 0;
}

// The test for 0 keeps the loop in link_text inside the string. Closing brackets and semicolons
// also end a link, so one written in parentheses does not take the bracket with it.
bool ends_link(wchar_t c)
{
    return c == 0 || std::iswspace(static_cast<wint_t>(c)) || std::iswcntrl(static_cast<wint_t>(c)) ||
           std::wcschr(L"()[]{}<>*;", c) != nullptr;
}
} // namespace

// Walks the text once: a character that starts no link is escaped by itself, while a link runs up
// to the first character ends_link accepts. p moves on by at least one character each round, so
// the loop ends.
CStringW link_text(const wchar_t *text)
{
    CStringW out;
    const wchar_t *p = text != nullptr ? text : L"";
    while (*p != 0)
    {
        const size_t head = link_head_length(p);
        if (head == 0)
        {
            escape_char(out, *p++);
            continue;
        }
        const wchar_t *end = p + head;
        while (!ends_link(*end))
            ++end;
        // The run is escaped before it goes into the markup twice. A double quote does not end a
        // link, so without the escaping it would close the href attribute early.
        const CStringW run = escape_text(CStringW(p, static_cast<int>(end - p)).GetString());
        out += L"<a href=\"" + run + L"\">" + run + L"</a>";
        p = end;
    }
    return out;
}

// Looks for a less-than sign followed by a letter, an exclamation mark, or a slash and one of
// these, and then for a greater-than sign outside quotes. In "x < 5" the space after the sign
// rules it out, so the text counts as plain and markup_or_escaped escapes it.
bool contains_markup(const wchar_t *text)
{
    if (text == nullptr)
        return false;
    for (const wchar_t *p = text; *p != 0; ++p)
    {
        if (*p != L'<')
            continue;
        const wchar_t *q = p + 1;
        if (*q == L'/')
            ++q;
        const bool letter = (*q >= L'A' && *q <= L'Z') || (*q >= L'a' && *q <= L'z');
        if (*q != L'!' && !letter)
            continue;
        // Holds the quote character while the scan is inside a quoted attribute value, where a
        // greater-than sign does not close the tag.
        wchar_t quote = 0;
        for (++q; *q != 0; ++q)
        {
            if (quote != 0)
            {
                if (*q == quote)
                    quote = 0;
            }
            else if (*q == L'"' || *q == L'\'')
                quote = *q;
            else if (*q == L'>')
                return true;
        }
        // The scan has reached the end of the text with the tag still open. A later tag start
        // would lie in the part already scanned, so no second attempt is made.
        return false;
    }
    return false;
}

CStringW markup_or_escaped(const CStringW &text)
{
    return contains_markup(text.GetString()) ? text : escape_text(text.GetString());
}

// --- SimpleField and Schema -------------------------------------------------------------------

void SimpleField::parse(const xml::node_ptr &node)
{
    type = attribute_value(node, L"type");
    name = attribute_value(node, L"name");
    Object::parse(node, {L"type", L"name"});
}

void SimpleField::count_objects(uint64_t &count) const
{
    ++count;
}

void SimpleField::parse_element(const xml::node_ptr &node, const CStringW &element_name)
{
    if (element_name == L"displayName")
        display_name = text(node).string();
    else
        Object::parse_element(node, element_name);
}

void SimpleField::save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                                CORVAFrameProgress *progress) const
{
    Object::save_elements(doc, element, progress);
    set_attribute_if(doc, element, L"type", type);
    set_attribute_if(doc, element, L"name", name);
    append_text(doc, element, L"displayName", display_name.GetString());
}

void Schema::parse(const xml::node_ptr &node)
{
    name = attribute_value(node, L"name");
    Object::parse(node, {L"name"});
}

void Schema::count_objects(uint64_t &count) const
{
    ++count;
    count_all(simple_fields, count);
}

void Schema::parse_element(const xml::node_ptr &node, const CStringW &element_name)
{
    if (element_name == SimpleField::XmlTagName())
    {
        intrusive_ptr<SimpleField> field(new SimpleField);
        field->parse(node);
        simple_fields.push_back(field);
    }
    else
        Object::parse_element(node, element_name);
}

void Schema::save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                           CORVAFrameProgress *progress) const
{
    Object::save_elements(doc, element, progress);
    set_attribute_if(doc, element, L"name", name);
    save_all(simple_fields, doc, element, progress);
}

// The first field of that name decides. An empty result means either no such field or a field
// without a display name; shown_name then falls back to the field name in both cases.
CStringW Schema::get_display_name(const wchar_t *field_name) const
{
    for (const intrusive_ptr<SimpleField> &field : simple_fields)
        if (field && field->name == (field_name != nullptr ? field_name : L""))
            return field->display_name;
    return CStringW();
}

// --- Data and SimpleData ----------------------------------------------------------------------

void Data::parse(const xml::node_ptr &node)
{
    name = attribute_value(node, L"name");
    Object::parse(node, {L"name"});
}

void Data::count_objects(uint64_t &count) const
{
    ++count;
}

void Data::parse_element(const xml::node_ptr &node, const CStringW &element_name)
{
    if (element_name == L"displayName")
        display_name = text(node).string();
    else if (element_name == L"value")
        value = text(node).string();
    else
        Object::parse_element(node, element_name);
}

void Data::save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                         CORVAFrameProgress *progress) const
{
    Object::save_elements(doc, element, progress);
    set_attribute_if(doc, element, L"name", name);
    append_text(doc, element, L"displayName", display_name.GetString());
    append_text(doc, element, L"value", value.GetString());
}

CStringW Data::format_html() const
{
    CStringW row;
    // GetString hands Format pointers into temporary strings, which live until the end of this
    // statement; moving the calls into earlier pointer variables would leave them dangling.
    row.Format(L"<tr><td>%s</td><td>%s</td></tr>\n", shown_name(display_name, name).GetString(),
               markup_or_escaped(value).GetString());
    return row;
}

// The element's own text is the value, so it is taken directly, and Object::parse, which the
// sibling types go through, is not called.
void SimpleData::parse(const xml::node_ptr &node)
{
    name = attribute_value(node, L"name");
    value = text(node).string();
}

void SimpleData::count_objects(uint64_t &count) const
{
    ++count;
}

void SimpleData::save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                               CORVAFrameProgress *progress) const
{
    Object::save_elements(doc, element, progress);
    set_attribute_if(doc, element, L"name", name);
    element->appendChild(doc->createTextNode(value.GetString()));
}

// The schema only supplies the label. Without one, or when it does not know the field, the escaped
// field name is shown.
CStringW SimpleData::format_html(const intrusive_ptr<Schema> &schema, const CDocumentList *) const
{
    CStringW shown;
    if (schema)
        shown = schema->get_display_name(name.GetString());
    CStringW row;
    row.Format(L"<tr><td>%s</td><td>%s</td>\n", shown_name(shown, name).GetString(),
               markup_or_escaped(value).GetString());
    return row;
}

// --- SchemaData -------------------------------------------------------------------------------

void SchemaData::parse(const xml::node_ptr &node)
{
    schema_url = attribute_value(node, L"schemaUrl");
    Object::parse(node, {L"schemaUrl"});
}

void SchemaData::count_objects(uint64_t &count) const
{
    ++count;
    count_all(simple_data, count);
}

void SchemaData::parse_element(const xml::node_ptr &node, const CStringW &element_name)
{
    if (element_name == SimpleData::XmlTagName())
    {
        intrusive_ptr<SimpleData> item(new SimpleData);
        item->parse(node);
        simple_data.push_back(item);
    }
    else
        Object::parse_element(node, element_name);
}

void SchemaData::save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                               CORVAFrameProgress *progress) const
{
    Object::save_elements(doc, element, progress);
    set_attribute_if(doc, element, L"schemaUrl", schema_url);
    save_all(simple_data, doc, element, progress);
}

// Finds the schema by id, not by name: the reference "#types" looks for the id "types". The search
// starts at the head of the list and follows the outer links, so an inner document's schema hides
// one with the same id further out. A reference that does not start with "#" gives null, as does a
// null list.
intrusive_ptr<Schema> SchemaData::resolve_schema(const CDocumentList *documents) const
{
    if (documents == nullptr || schema_url.IsEmpty() || schema_url[0] != L'#')
        return intrusive_ptr<Schema>();
    const CStringW wanted = schema_url.Mid(1);
    for (const CDocumentList *link = documents; link != nullptr; link = link->outer)
    {
        if (link->document == nullptr)
            continue;
        for (const intrusive_ptr<Schema> &schema : link->document->schemas)
            if (schema && schema->id == wanted)
                return schema;
    }
    return intrusive_ptr<Schema>();
}

CStringW SchemaData::format_html(const CDocumentList *documents) const
{
    CStringW rows;
    if (simple_data.empty())
        return rows;
    // Resolved once for all rows, since each lookup may walk every enclosing document.
    const intrusive_ptr<Schema> schema = resolve_schema(documents);
    for (const intrusive_ptr<SimpleData> &item : simple_data)
        if (item)
            rows += item->format_html(schema, documents);
    return rows;
}

// Answers with the label or the value of the first field of that name, ready to go into HTML. A
// missing field gives an empty string, the same as a field with an empty value.
CStringW SchemaData::get_data(const intrusive_ptr<Schema> &schema, const wchar_t *field_name,
                              bool display_name) const
{
    const wchar_t *wanted = field_name != nullptr ? field_name : L"";
    for (const intrusive_ptr<SimpleData> &item : simple_data)
    {
        if (!item || item->name != wanted)
            continue;
        if (display_name)
            return shown_name(schema ? schema->get_display_name(wanted) : CStringW(), item->name);
        return markup_or_escaped(item->value);
    }
    return CStringW();
}

// --- CustomData -------------------------------------------------------------------------------

void CustomData::parse(const xml::node_ptr &node)
{
    read_attributes(node, attributes);
    // The member text hides the inherited function of that name here, hence the qualified call.
    text = Object::text(node).string();
}

// Adds nothing, so the call for custom_data in ExtendedData::count_objects leaves the count as it
// is.
void CustomData::count_objects(uint64_t &) const {}

void CustomData::save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                               CORVAFrameProgress *) const
{
    write_attributes(doc, element, attributes);
    element->appendChild(doc->createTextNode(text.GetString()));
}

// --- ExtendedData -----------------------------------------------------------------------------

void ExtendedData::parse(const xml::node_ptr &node)
{
    // The attributes are kept so that save_elements can write them back, including any namespace
    // declarations placed here, which prefixed child elements rely on.
    read_attributes(node, attributes);
    Object::parse(node, {}, false);
}

void ExtendedData::count_objects(uint64_t &count) const
{
    count_all(data, count);
    count_all(schema_data, count);
    count_all(custom_data, count);
}

void ExtendedData::parse_element(const xml::node_ptr &node, const CStringW &element_name)
{
    // Nodes such as comments and text between the elements are dropped here.
    if (node->nodeType() != xml::node_type::NODE_ELEMENT)
        return;
    if (element_name == Data::XmlTagName())
    {
        intrusive_ptr<Data> item(new Data);
        item->parse(node);
        data.push_back(item);
    }
    else if (element_name == SchemaData::XmlTagName())
    {
        intrusive_ptr<SchemaData> item(new SchemaData);
        item->parse(node);
        schema_data.push_back(item);
    }
    else if (element_name.Find(L':') >= 0)
    {
        // A colon means a prefixed name from another namespace. The tag is passed to the
        // constructor because, unlike Data or SchemaData, the class has no fixed element name.
        intrusive_ptr<CustomData> item(new CustomData(element_name.GetString()));
        item->parse(node);
        custom_data.push_back(item);
    }
    else
        Object::parse_element(node, element_name);
}

void ExtendedData::save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                                 CORVAFrameProgress *progress) const
{
    write_attributes(doc, element, attributes);
    save_all(data, doc, element, progress);
    save_all(schema_data, doc, element, progress);
    save_all(custom_data, doc, element, progress);
}

// Gives table rows only, without a table around them; the Data rows come first, then the schema
// records. custom_data adds no row.
CStringW ExtendedData::format_html(const CDocumentList *documents) const
{
    CStringW rows;
    for (const intrusive_ptr<Data> &item : data)
        if (item)
            rows += item->format_html();
    for (const intrusive_ptr<SchemaData> &item : schema_data)
        if (item)
            rows += item->format_html(documents);
    return rows;
}

// Searches the untyped Data entries only. True means that the entry exists, even when its value is
// empty; on false, out is left untouched.
bool ExtendedData::get_data(const wchar_t *name, bool display_name, CStringW &out) const
{
    const wchar_t *wanted = name != nullptr ? name : L"";
    for (const intrusive_ptr<Data> &item : data)
    {
        if (!item || item->name != wanted)
            continue;
        out = display_name ? shown_name(item->display_name, item->name) : markup_or_escaped(item->value);
        return true;
    }
    return false;
}

// The record is picked by the name of its schema, while its reference is resolved by id: if "#s1"
// leads to a schema with the name "Road", the caller has to ask for "Road".
bool ExtendedData::get_schema_data(const wchar_t *schema_name, const wchar_t *field_name,
                                   const CDocumentList *documents, bool display_name, CStringW &out) const
{
    if (documents == nullptr)
        return false;
    const wchar_t *wanted = schema_name != nullptr ? schema_name : L"";
    for (const intrusive_ptr<SchemaData> &item : schema_data)
    {
        if (!item || item->schema_url.IsEmpty() || item->schema_url[0] != L'#')
            continue;
        const intrusive_ptr<Schema> schema = item->resolve_schema(documents);
        if (schema && schema->name == wanted)
        {
            // True says that the record was found; a field it lacks leaves out empty. Later
            // records with the same schema are not searched.
            out = item->get_data(schema, field_name, display_name);
            return true;
        }
    }
    return false;
}
} // namespace ORVA::KML
