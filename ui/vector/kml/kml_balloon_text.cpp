// The text of a feature's balloon: its balloon style's template with the KML entities replaced,
// or else its description, name and extended data, followed by links to the files attached to
// it; and the search for the feature a request names through the tree.
#include <orva/ui/kml/kml_balloon.h>
#include <orva/ui/kml/kml_document.h>
#include <orva/ui/kml/kml_objects.h>

#include "kml_html.h"

#include <cwctype>

namespace ORVA::KML
{
namespace
{
// Blanks go from the two ends inwards, and start < end stops the walk, so a part made of blanks
// comes out empty. In an entity, " name " and "name" therefore find the same thing.
CStringW trimmed_part(const wchar_t *start, const wchar_t *end)
{
    while (start < end && std::iswspace(static_cast<wint_t>(*start)))
        ++start;
    while (end > start && std::iswspace(static_cast<wint_t>(end[-1])))
        --end;
    return CStringW(start, static_cast<int>(end - start));
}

bool is_separator(wchar_t c)
{
    return c == L'/' || c == L':';
}

// The inner text of an entity split into its first part, second part and the rest.
void split_entity(const wchar_t *start, const wchar_t *end, CStringW &first, CStringW &second, CStringW &rest)
{
    // The first two separators split and the rest keeps its own: "S/f/displayName" gives S, f and
    // displayName, while "a/b/c/d" leaves "c/d" as the rest. The early returns leave the later
    // strings untouched, so the caller has to pass them in empty.
    const wchar_t *p = start;
    while (p < end && !is_separator(*p))
        ++p;
    first = trimmed_part(start, p);
    if (p == end)
        return;
    const wchar_t *second_start = ++p;
    while (p < end && !is_separator(*p))
        ++p;
    second = trimmed_part(second_start, p);
    if (p == end)
        return;
    rest = trimmed_part(p + 1, end);
}

bool starts_with(const CStringW &text, const wchar_t *head)
{
    return std::wcsncmp(text.GetString(), head, std::wcslen(head)) == 0;
}

constexpr const wchar_t *kEmbededBlockHead =
    L"\n<div style=\"height: 100px; overflow: auto; padding: 3px; background: #fffffc; "
    L"border-left: 1px solid #808080; border-top: 1px solid #808080; border-right: 1px solid #c0c0c0; "
    L"border-bottom: 1px solid #c0c0c0; word-break: keep-all; white-space: nowrap; \">\n";
} // namespace

// The feature's own fields come first. An extended data item called "name" is therefore hidden
// behind the feature's name for $[name], though $[name/displayName] still reaches it through the
// other overload.
CStringW Feature::get_data(const wchar_t *name) const
{
    const CStringW wanted(name != nullptr ? name : L"");
    if (wanted == L"name")
        return escape_text(this->name.GetString());
    // Markup goes in unchanged and plain text through link_text; the other fixed fields are
    // escaped, since they land inside HTML.
    if (wanted == L"description")
        return contains_markup(description.GetString()) ? description : link_text(description.GetString());
    if (wanted == L"address")
        return escape_text(address.GetString());
    if (wanted == L"id")
        return escape_text(id.GetString());
    if (wanted == L"Snippet")
        return escape_text(snippet.GetString());
    return get_data(wanted.GetString(), false);
}

// The first block that reports a match wins, in the order of extended_data, even when the value it
// gives is empty. No match and an empty value look the same to the caller.
CStringW Feature::get_data(const wchar_t *name, bool display_name) const
{
    CStringW out;
    for (const intrusive_ptr<ExtendedData> &data : extended_data)
        if (data && data->get_data(name, display_name, out))
            return out;
    return CStringW();
}

CStringW Feature::get_schema_data(const wchar_t *schema_name, const wchar_t *field_name,
                                  const CDocumentList *documents, bool display_name) const
{
    CStringW out;
    for (const intrusive_ptr<ExtendedData> &data : extended_data)
        if (data && data->get_schema_data(schema_name, field_name, documents, display_name, out))
            return out;
    return CStringW();
}

// A single pass from left to right. Replacements are appended to the output and not scanned again,
// so a value that itself contains "$[name]" stays as it is and cannot start a loop.
CStringW Feature::substitute_entities(const CStringW &text, const CDocumentList *documents) const
{
    CStringW out;
    const wchar_t *p = text.GetString();
    const wchar_t *const end = p + text.GetLength();
    while (p < end)
    {
        const wchar_t *open = std::wcsstr(p, L"$[");
        if (open == nullptr || open >= end)
        {
            out.Append(p, static_cast<int>(end - p));
            break;
        }
        out.Append(p, static_cast<int>(open - p));
        const wchar_t *inner = open + 2;
        const wchar_t *stop = inner;
        // The scan ends at the closing bracket or at the next "$[". In "$[a $[name]" the piece
        // "$[a " is copied as text and $[name] is still replaced.
        while (stop < end && *stop != L']' && !(stop[0] == L'$' && stop + 1 < end && stop[1] == L'['))
            ++stop;
        if (stop == end || *stop != L']')
        {
            // No closing bracket before the next entity or the end: kept as written.
            out.Append(open, static_cast<int>(stop - open));
            p = stop;
            continue;
        }
        CStringW first, second, rest;
        split_entity(inner, stop, first, second, rest);
        // The number of parts picks the lookup: $[x] is a field or data item, $[x/displayName] the
        // item's display name, $[S/f] a schema field, $[S/f/displayName] that field's display
        // name. A third part with another word is replaced by nothing, and "$[x/]" counts as $[x].
        if (!rest.IsEmpty())
        {
            if (rest == L"displayName")
                out += get_schema_data(first.GetString(), second.GetString(), documents, true);
        }
        else if (!second.IsEmpty())
        {
            if (second == L"displayName")
                out += get_data(first.GetString(), true);
            else
                out += get_schema_data(first.GetString(), second.GetString(), documents, false);
        }
        else
            out += get_data(first.GetString());
        p = stop + 1;
    }
    return out;
}

CStringW Feature::create_embeded_tags() const
{
    CStringW links;
    for (const intrusive_ptr<ExtendedData> &data : extended_data)
    {
        if (!data)
            continue;
        for (const intrusive_ptr<CustomData> &custom : data->custom_data)
        {
            if (!custom || custom->tag != CustomData::m_embeded_tag || custom->text.IsEmpty())
                continue;
            CStringW path = custom->text;
            path.Replace(L'\\', L'/');
            const CStringW target =
                starts_with(path, L"http:") || starts_with(path, L"file:") ? path : L"file://" + path;
            const int slash = path.ReverseFind(L'/');
            const CStringW label = slash >= 0 ? path.Mid(slash + 1) : path;
            links.AppendFormat(L"<a href=\"%s\" title=\"%s\">%s</a><br>\n", escape_text(target.GetString()).GetString(),
                               escape_text(path.GetString()).GetString(), escape_text(label.GetString()).GetString());
        }
    }
    // Without links the result is empty, so no empty frame is added to the balloon.
    return links.IsEmpty() ? links : kEmbededBlockHead + links + L"</div>";
}

// True means that this is the feature asked for, not that a balloon came up; it ends the search in
// Container::show_balloon.
bool Feature::show_balloon(const CBalloonInfo &info, const CDocumentList *documents)
{
    if (info.feature != this)
        return false;
    CStringW text;
    if (balloon_style && !balloon_style->text.IsEmpty())
    {
        text = balloon_style->text;
        // A plain template is escaped before its entities are replaced. The other way round, the
        // HTML that the replacements bring would be escaped too.
        if (!contains_markup(text.GetString()))
            text = L"<div>" + escape_text(text.GetString()) + L"</div>";
        text = substitute_entities(text, documents);
    }
    else
    {
        if (!description.IsEmpty())
        {
            text = description;
            if (!contains_markup(text.GetString()))
                text.Format(L"<p>%s</p>", link_text(description.GetString()).GetString());
        }
        else
        {
            // Neither description nor extended data: the feature counts as found, but info.kml is
            // not called, even if the feature has a name.
            if (extended_data.empty())
                return true;
            for (const intrusive_ptr<ExtendedData> &data : extended_data)
                if (data)
                    text += data->format_html(documents);
            if (!text.IsEmpty())
                text = L"<table>\n" + text + L"</table>";
        }
        if (!name.IsEmpty())
        {
            CStringW headed;
            headed.Format(L"<h4>%s</h4>\n%s", name.GetString(), text.GetString());
            text = headed;
        }
        text += create_embeded_tags();
    }
    if (info.kml != nullptr)
        info.kml->show_balloon(info, balloon_style, text);
    return true;
}

// Depth first: the container itself, then its children in order, until one of them is the feature
// asked for.
bool Container::show_balloon(const CBalloonInfo &info, const CDocumentList *documents)
{
    if (Feature::show_balloon(info, documents))
        return true;
    for (const intrusive_ptr<Feature> &child : features)
        if (child && child->show_balloon(info, documents))
            return true;
    return false;
}

bool Document::show_balloon(const CBalloonInfo &info, const CDocumentList *documents)
{
    // Adds this document to the list passed down, so that schema lookups further in have it at
    // hand. The list is a local and is valid only until the search returns.
    const CDocumentList link(documents, this);
    return Container::show_balloon(info, &link);
}
} // namespace ORVA::KML
