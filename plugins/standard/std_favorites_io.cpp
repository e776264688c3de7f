// Favourites in the user settings document and the list's own rules: names are unique, the
// initial favourite follows its entry.
#include "std_favorites.h"

#include <orva/syslog.h>
#include <orva/xml_configuration.h>
#include <orva/xml_document.h>
#include <orva/xml_node_io.h>
#include <orva/xml_value.h>

#include <utility>

namespace
{
// Reads the favourites from their settings section, edits them in memory and writes them back.
// Load replaces the whole list; put, remove and swap change it and set the modified flag, without
// which Save does nothing. Load and put both look a name up with find before adding it, which
// keeps names from repeating. The initial favourite is stored as an index into the list, so every
// removal or exchange has to adjust it. DOM errors raised while the elements are read or written
// are caught and logged.
constexpr wchar_t kFavoritesSection[] = L"favorites";
constexpr wchar_t kInitialLocation[] = L"initialLocation";
} // namespace

bool StdFavorites::Load(const ORVA::xml::CConfiguration &user)
{
    // The reset comes before the section is looked up, so a failed load leaves an empty list and
    // not the previous one.
    items.clear();
    initial = -1;
    modified = false;
    const ORVA::xml::node_ptr section = user.selectNode(kFavoritesSection);
    if (!section)
        return false;
    // Held in a local until the elements are read, because its range can only be checked against
    // the finished list.
    int32_t stored = -1;
    if (!ORVA::CXmlAttributeReader(section).getInt(kInitialLocation, stored))
        stored = -1;
    ORVA::xml::node_list_ptr children;
    try
    {
        children = section->selectNodes(L"favorite");
    }
    catch (const ORVA::xml::dom_error &error)
    {
        ORVA::ORVASysLog(ORVA::syslog_error, L"load favorites: %s\n", error.message.c_str());
        // The section does exist, so this still counts as loaded, with an empty list and no
        // initial favourite.
        return true;
    }
    const int32_t count = ORVA::xml::safeGetLength(children);
    for (int32_t i = 0; i < count; ++i)
    {
        // The try block sits inside the loop so that one failing element costs only itself and the
        // rest are still read.
        try
        {
            const ORVA::xml::node_ptr child = children->item(i);
            const ORVA::CXmlAttributeReader reader(child);
            StdFavorite favorite;
            if (!favorite.view.Load(reader))
                continue;
            ORVA::xml::textNodeValue name;
            if (!static_cast<const wchar_t *>(reader._Init(name, L"name")))
                continue;
            favorite.name = name.trimmedString();
            // The lookup uses the trimmed name, so elements whose trimmed names agree are merged.
            // Elements A, B, A give the list A, B, with A holding the view of the third element.
            const int existing = find(favorite.name);
            if (existing >= 0)
                items[static_cast<size_t>(existing)].view = favorite.view;
            else
                items.push_back(std::move(favorite));
        }
        catch (const ORVA::xml::dom_error &error)
        {
            ORVA::ORVASysLog(ORVA::syslog_error, L"load favorites: %s\n", error.message.c_str());
        }
    }
    // With three favourites a stored 2 is accepted, while 3 or any negative number becomes -1.
    initial = stored >= 0 && static_cast<size_t>(stored) < items.size() ? stored : -1;
    modified = false;
    return true;
}

bool StdFavorites::Save(ORVA::xml::CConfiguration &user)
{
    if (!modified)
        return true;
    try
    {
        // The elements are appended anew below, so without this step the old ones would stay
        // beside them. Asking for the first child again after each removal avoids walking a list
        // that is changing.
        if (const ORVA::xml::node_ptr old = user.selectNode(kFavoritesSection))
            while (const ORVA::xml::node_ptr child = old->firstChild())
                old->removeChild(child);
        const ORVA::xml::node_ptr section = user.getSectionNode(kFavoritesSection, true);
        if (!section)
            return false;
        ORVA::xml::document_ptr document = user.document();
        const ORVA::CXmlAttributeWriter attributes(document, section);
        // The section node itself survives the clearing, so an old attribute has to be removed
        // explicitly. Load reads a missing attribute as -1.
        if (initial >= 0)
            attributes.putInt(kInitialLocation, initial);
        else
            attributes.remove(kInitialLocation);
        for (const StdFavorite &favorite : items)
        {
            const ORVA::xml::element_ptr element = user.createElement(L"favorite");
            if (!element)
                return false;
            const ORVA::CXmlAttributeWriter writer(document, element);
            writer.putString(L"name", favorite.name);
            favorite.view.Save(writer);
            section->appendChild(element);
        }
        user.modify();
        // Cleared only after every element is written; any earlier exit leaves the flag set, so
        // the next Save tries again.
        modified = false;
        return true;
    }
    catch (const ORVA::xml::dom_error &error)
    {
        ORVA::ORVASysLog(ORVA::syslog_error, L"save favorites: %s\n", error.message.c_str());
        return false;
    }
}

int StdFavorites::find(const wchar_t *name) const
{
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].name == name)
            return static_cast<int>(i);
    return -1;
}

void StdFavorites::put(const ORVA::CORVAViewParameter &view, const ORVA::CStringW &name)
{
    const int existing = find(name);
    // An existing entry keeps its place, so the initial index stays right.
    if (existing >= 0)
        items[static_cast<size_t>(existing)].view = view;
    else
        items.push_back({view, name});
    modified = true;
}

void StdFavorites::remove(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= items.size())
        return;
    // Erasing moves the later entries down by one. With initial at 4, removing 2 makes it 3,
    // removing 4 makes it -1, and removing 6 leaves it alone.
    items.erase(items.begin() + index);
    if (initial == index)
        initial = -1;
    else if (initial > index)
        --initial;
    modified = true;
}

void StdFavorites::swap(int first, int second)
{
    const int count = static_cast<int>(items.size());
    // Equal indexes change nothing, so they do not mark the list modified either.
    if (first < 0 || second < 0 || first >= count || second >= count || first == second)
        return;
    std::swap(items[static_cast<size_t>(first)], items[static_cast<size_t>(second)]);
    // With initial at 1, swap(1, 3) makes it 3. The second test must stay an else branch, or it
    // would turn that 3 straight back into 1.
    if (initial == first)
        initial = second;
    else if (initial == second)
        initial = first;
    modified = true;
}

