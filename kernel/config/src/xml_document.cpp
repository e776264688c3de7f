// The document layer: creation and saving of documents, elements and attributes, path queries
// and the root-element test.
#include <orva/xml_document.h>

#include <orva/format.h>
#include <orva/syslog.h>
#include <orva/xml_value.h>

#include <cwchar>
#include <string>
#include <vector>

namespace ORVA::xml
{
namespace
{
// A failing query is a log line and a null result; running out of memory still raises.
template <class Result, class Query>
Result logged_query(const node_ptr &node, const wchar_t *xpath, const wchar_t *format, Query query)
{
    if (!node)
        return nullptr;
    try
    {
        return query(node);
    }
    catch (const dom_error &error)
    {
        if (error.code == platform::E_OUTOFMEMORY)
            throw;
        ORVASysLog(syslog_error, format, xpath ? xpath : L"", error.message.c_str());
        return nullptr;
    }
}

element_ptr text_element(const document_ptr &doc, const wchar_t *name, const wchar_t *text)
{
    element_ptr element = doc->createElement(name);
    element->appendChild(doc->createTextNode(text ? text : L""));
    return element;
}

attribute_ptr valued_attribute(const document_ptr &doc, const wchar_t *name, const wchar_t *value)
{
    attribute_ptr attribute = doc->createAttribute(name);
    attribute->put_nodeValue(value ? value : L"");
    return attribute;
}

void append_quoted(CStringW &out, const wchar_t *run, size_t length, bool has_apostrophe)
{
    const wchar_t quote = has_apostrophe ? L'"' : L'\'';
    out.AppendFormat(L"%c%.*s%c", quote, static_cast<int>(length), run, quote);
}
} // namespace

document_ptr createDocument(const wchar_t *encoding)
{
    document_ptr doc = platform::xml::create_document();
    if (encoding != nullptr && encoding[0] != 0)
    {
        const small_format_buffer<1024> data(L"version=\"1.0\" encoding=\"%s\"", encoding);
        doc->appendChild(doc->createProcessingInstruction(L"xml", data));
    }
    return doc;
}

void saveDocument(const document_ptr &doc, const pathname &path)
{
    // The DOM replaces the file whole, so a failed save leaves the target as it was. A file
    // that cannot be written (a system code) is named in the message.
    try
    {
        doc->save(path);
    }
    catch (const dom_error &error)
    {
        const auto code = static_cast<uint32_t>(error.code);
        if ((code & 0xFFFF0000u) != 0x80070000u || error.code == platform::E_OUTOFMEMORY)
            throw;
        throw dom_error(error.code, std::wstring(path.c_str()) + L": " + error.message);
    }
}

void appendRootElement(const document_ptr &doc, const element_ptr &element)
{
    const node_ptr fragment = doc->createDocumentFragment();
    fragment->appendChild(element);
    doc->appendChild(fragment);
}

element_ptr createChildElement(const document_ptr &doc, const element_ptr &parent, const wchar_t *name)
{
    element_ptr element = doc->createElement(name);
    parent->appendChild(element);
    return element;
}

element_ptr createTextElement(const document_ptr &doc, const wchar_t *name, const wchar_t *text)
{
    return text_element(doc, name, text);
}

element_ptr createTextElement(const document_ptr &doc, const char *name, const char *text)
{
    return text_element(doc, CStringW(name), CStringW(text));
}

element_ptr createTextElement(const document_ptr &doc, const wchar_t *name, const char *text)
{
    return text_element(doc, name, CStringW(text));
}

attribute_ptr createAttribute(const document_ptr &doc, const wchar_t *name, const wchar_t *value)
{
    return valued_attribute(doc, name, value);
}

attribute_ptr createAttribute(const document_ptr &doc, const char *name, const char *value)
{
    return valued_attribute(doc, CStringW(name), CStringW(value));
}

attribute_ptr createAttribute(const document_ptr &doc, const wchar_t *name, const char *value)
{
    return valued_attribute(doc, name, CStringW(value));
}

std::optional<CStringW> getAttributeText(const named_node_map_ptr &attributes, const wchar_t *name)
{
    const textNodeValue value(attributes, name);
    const wchar_t *text = value;
    if (text == nullptr)
        return std::nullopt;
    return CStringW(text);
}

bool getAttributeBool(const named_node_map_ptr &attributes, const wchar_t *name, bool value)
{
    return textNodeValue(attributes, name).toBool(value);
}

void copyAttributes(const document_ptr &doc, const node_ptr &source, const node_ptr &target)
{
    const named_node_map_ptr from = source->attributes();
    if (!from)
        return;
    const int32_t count = from->length();
    for (int32_t i = 0; i < count; ++i)
    {
        const attribute_ptr original = from->item(i);
        attribute_ptr copy = doc->createAttribute(original->nodeName().c_str());
        const std::optional<std::wstring> value = original->nodeValue();
        copy->put_nodeValue(value ? value->c_str() : L"");
        target->attributes()->setNamedItem(copy);
    }
}

node_list_ptr queryNodes(const node_ptr &node, const wchar_t *xpath)
{
    return logged_query<node_list_ptr>(node, xpath, L"queryNodes: %s: %s\n",
                                       [xpath](const node_ptr &n) { return n->selectNodes(xpath); });
}

node_ptr queryNode(const node_ptr &node, const wchar_t *xpath)
{
    return logged_query<node_ptr>(node, xpath, L"queryNode: %s: %s\n",
                                  [xpath](const node_ptr &n) { return n->selectSingleNode(xpath); });
}

node_list_ptr selectNodes(const node_ptr &node, const wchar_t *xpath)
{
    return xpath ? queryNodes(node, xpath) : nullptr;
}

node_ptr selectNode(const node_ptr &node, const wchar_t *xpath)
{
    return xpath ? queryNode(node, xpath) : nullptr;
}

int32_t safeGetLength(const node_list_ptr &list)
{
    return list ? list->length() : 0;
}

CStringW escapeXPathString(const wchar_t *text)
{
    if (text == nullptr || text[0] == 0)
        return CStringW(L"''");
    // Runs as long as they hold at most one kind of quote, each quoted with the other kind.
    struct run
    {
        const wchar_t *start;
        size_t length;
        bool apostrophe;
    };
    std::vector<run> runs;
    const wchar_t *start = text;
    bool apostrophe = false;
    bool quote = false;
    for (const wchar_t *p = text;; ++p)
    {
        const bool ends = *p == 0 || (*p == L'\'' && quote) || (*p == L'"' && apostrophe);
        if (ends)
        {
            runs.push_back({start, static_cast<size_t>(p - start), apostrophe});
            if (*p == 0)
                break;
            start = p;
            apostrophe = false;
            quote = false;
        }
        apostrophe = apostrophe || *p == L'\'';
        quote = quote || *p == L'"';
    }
    CStringW out;
    if (runs.size() == 1)
    {
        append_quoted(out, runs[0].start, runs[0].length, runs[0].apostrophe);
        return out;
    }
    out = L"concat(";
    for (size_t i = 0; i < runs.size(); ++i)
    {
        if (i > 0)
            out += L',';
        append_quoted(out, runs[i].start, runs[i].length, runs[i].apostrophe);
    }
    out += L')';
    return out;
}

CStringW getXPathFromNode(const node_ptr &node)
{
    CStringW path;
    for (node_ptr current = node; current && current->nodeType() != platform::xml::NODE_DOCUMENT;)
    {
        const node_ptr parent = current->parentNode();
        const std::wstring name = current->nodeName();
        const std::wstring base = current->baseName();
        int same = 1;
        int index = 0;
        if (parent)
        {
            // Counting stops once the node has been met and a second of its name seen.
            same = 0;
            index = -1;
            for (node_ptr child = parent->firstChild(); child; child = child->nextSibling())
            {
                if (child->baseName() != base)
                    continue;
                if (child == current)
                    index = same;
                ++same;
                if (index >= 0 && same >= 2)
                    break;
            }
        }
        CStringW segment;
        if (same == 1)
            segment.Format(L"/%s", name.c_str());
        else
            segment.Format(L"/%s[%d]", name.c_str(), index);
        path = segment + path;
        current = parent;
    }
    return L"/" + path;
}

element_ptr findElement(const element_ptr &element, const wchar_t *name)
{
    if (!element)
        return nullptr;
    for (node_ptr child = element->firstChild(); child; child = child->nextSibling())
    {
        if (child->nodeType() != platform::xml::NODE_ELEMENT)
            return nullptr;
        if (name != nullptr && child->nodeName() == name)
            return element_ptr(child);
    }
    return nullptr;
}

bool isRecognizedDocument(const pathname &path, const wchar_t *root)
{
    const std::optional<std::wstring> name = platform::xml::read_root_element_name(path);
    return name && root != nullptr && *name == root;
}
} // namespace ORVA::xml
