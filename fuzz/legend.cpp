// Legend XML: a "legendPattern" element read alone (with the count of its item elements that the
// legend import compares with what was read), and a "legend" list of them under any root, as the
// legend files and the saved views hold them. Legend files are read as a stream: the document
// element's children that stream must be those of the document loaded whole.
#include "support.h"

#include <orva/geodata/legend_value.h>
#include <platform/xml_dom.h>

#include <optional>
#include <string>
#include <vector>

namespace
{
// One child of the document element as the reader of legend files sees it: an element with the
// values of the attributes the loaded element has, or another content (no name).
struct top_child
{
    std::optional<std::wstring> name;
    std::vector<std::optional<std::wstring>> values;
    bool operator==(const top_child &) const = default;
};

// The attributes' names of an element of the loaded document.
std::vector<std::wstring> attribute_names(const platform::xml::node_ptr &element)
{
    std::vector<std::wstring> names;
    const platform::xml::named_node_map_ptr map = element->attributes();
    for (int i = 0; map && i < map->length(); ++i)
        names.push_back(map->item(i)->nodeName());
    return names;
}

// The streamed children of the root must be the loaded ones, with the same answer.
void compare_streamed(const uint8_t *data, size_t size, const ORVA::xml::document_ptr &loaded)
{
    std::vector<top_child> whole;
    std::vector<std::vector<std::wstring>> names;
    std::optional<std::wstring> root_name;
    if (loaded)
    {
        const platform::xml::element_ptr root = loaded->documentElement();
        root_name = root->nodeName();
        for (platform::xml::node_ptr node = root->firstChild(); node; node = node->nextSibling())
        {
            const auto type = node->nodeType();
            if (type == platform::xml::NODE_COMMENT || type == platform::xml::NODE_PROCESSING_INSTRUCTION)
                continue;
            top_child child;
            names.emplace_back();
            if (type == platform::xml::NODE_ELEMENT)
            {
                child.name = node->nodeName();
                names.back() = attribute_names(node);
                for (const std::wstring &name : names.back())
                    child.values.push_back(node->attributes()->getNamedItem(name.c_str())->nodeValue());
            }
            whole.push_back(child);
        }
    }
    std::vector<top_child> streamed;
    std::optional<std::wstring> streamed_root;
    const bool read = platform::xml::read_top_children(
        data, size, [&](const platform::xml::streamed_element &root) { streamed_root = root.name(); },
        [&](const platform::xml::streamed_element *element)
        {
            top_child child;
            if (element != nullptr)
            {
                child.name = element->name();
                if (streamed.size() < names.size())
                    for (const std::wstring &name : names[streamed.size()])
                        child.values.push_back(element->attribute(name.c_str()));
            }
            streamed.push_back(child);
            return true;
        });
    if (read != static_cast<bool>(loaded) || (read && (streamed_root != root_name || streamed != whole)))
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ORVA::xml::document_ptr doc = platform::xml::create_document();
    const bool loaded = doc->load(data, size);
    try
    {
        compare_streamed(data, size, loaded ? doc : ORVA::xml::document_ptr());
    }
    catch (const ORVA::xml::dom_error &)
    {
    }
    if (!loaded)
        return 0;
    const ORVA::xml::element_ptr root = doc->documentElement();
    if (!root)
        return 0;
    try
    {
        ORVA::intrusive_ptr<ORVA::CLegendPatternImpl> pattern(new ORVA::CLegendPatternImpl);
        // The items the reader walks can never be fewer than those it keeps.
        if (pattern->load(root) && ORVA::CLegendPatternImpl::item_elements(root) < pattern->size())
            __builtin_trap();
        ORVA::CLegendValue value;
        (void)value.load(root, L"legend");
    }
    catch (const ORVA::xml::dom_error &)
    {
        // The DOM's own failures are raised by design; only crashes and hangs are findings.
    }
    return 0;
}
