// The recent file list: adding moves a path to the front, the menu shows numbered items with
// their ampersands doubled, and the configuration keeps one "fileName" element per entry.
#include <orva/ui/menu.h>
#include <orva/ui/recent_file_list.h>
#include <orva/ui/view_resources.h>

#include <orva/syslog.h>
#include <orva/xml_configuration.h>
#include <orva/xml_value.h>

#include <platform/os_path.h>

namespace ORVA
{
namespace
{
// Keeps paths in order of use, newest first, and moves them between a menu and a configuration
// section. Init comes first: while the first command id is 0, Add, UpdateMenu, Load and Save do
// nothing. Load fills the list, Add and Remove change it and set m_modified, and Save writes only
// if that flag is set. Exists does the lookup for the others and answers with this value, which no
// index can reach, when a path is absent.
constexpr size_t kNoEntry = static_cast<size_t>(-1);

// Every "&" doubled, so the menu shows the path as it is.
CStringW menu_text_of(const wchar_t *text)
{
    CStringW out;
    for (const wchar_t *p = text; p != nullptr && *p != 0; ++p)
    {
        if (*p == L'&')
            out += L'&';
        out += *p;
    }
    return out;
}
} // namespace

// Claims the command ids from first_id to first_id + maximum - 1: 100 and 4 take 100 to 103. A
// maximum of 0 is refused and leaves the earlier values.
bool CORVARecentFileList::Init(CORVAModule &, unsigned first_id, size_t maximum)
{
    if (maximum == 0)
        return false;
    m_first_id = first_id;
    m_maximum = maximum;
    return true;
}

pathname CORVARecentFileList::Get(size_t index) const
{
    return index < m_entries.size() ? m_entries[index] : pathname();
}

size_t CORVARecentFileList::Exists(const pathname &path) const
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i] == path)
            return i;
    return kNoEntry;
}

void CORVARecentFileList::Add(const pathname &path)
{
    if (m_first_id == 0)
        return;
    // For A, B, C and a maximum of 3, adding C gives C, A, B; adding D then gives D, C, A and
    // drops B. Adding the entry already in front changes nothing and does not cause a save.
    const size_t at = Exists(path);
    if (at == 0)
        return;
    if (at != kNoEntry)
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(at));
    m_entries.insert(m_entries.begin(), path);
    Trim();
    m_modified = true;
}

bool CORVARecentFileList::Remove(size_t index)
{
    if (index >= m_entries.size())
        return false;
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(index));
    m_modified = true;
    return true;
}

bool CORVARecentFileList::Remove(const pathname &path)
{
    const size_t at = Exists(path);
    return at != kNoEntry && Remove(at);
}

void CORVARecentFileList::Trim()
{
    if (m_entries.size() <= m_maximum)
        return;
    m_entries.resize(m_maximum);
    m_modified = true;
}

void CORVARecentFileList::UpdateMenu(CMenu *menu, int position)
{
    if (m_first_id == 0 || menu == nullptr)
        return;
    // Deletes the whole id range, not just the entries now held, so items of a longer earlier list
    // go too.
    for (size_t i = 0; i < m_maximum; ++i)
        menu->DeleteMenu(m_first_id + static_cast<unsigned>(i), platform::MF_BYCOMMAND);
    const size_t shown = std::min(m_maximum, m_entries.size());
    for (size_t i = 0; i < shown; ++i)
    {
        CStringW text;
        // Digits 1 to 9 are the access keys of the first nine items and 0 that of the tenth; later
        // items show their number without a key.
        if (i + 1 < 10)
            text.Format(L"&%Iu ", i + 1);
        else if (i + 1 == 10)
            text = L"1&0 ";
        else
            text.Format(L"%Iu ", i + 1);
        // The path as the user writes it on this system.
        std::wstring shown(m_entries[i].c_str());
        platform::show_linux_separators(shown);
        text += menu_text_of(shown.c_str());
        menu->InsertMenu(static_cast<unsigned>(position) + static_cast<unsigned>(i),
                         platform::MF_BYPOSITION | platform::MF_STRING, m_first_id + i, text.GetString());
    }
    if (shown == 0)
    {
        const CStringW none = menu_text_of(view_resource_mgr().getString(L"noRecentFiles").GetString());
        // Shares the id of the first entry, so the deletion above removes it at the next update.
        menu->InsertMenu(static_cast<unsigned>(position), platform::MF_BYPOSITION | platform::MF_STRING | platform::MF_GRAYED,
                         m_first_id, none.GetString());
    }
}

bool CORVARecentFileList::Load(xml::CConfiguration &document, const wchar_t *section)
{
    if (m_first_id == 0)
        return false;
    bool ok = true;
    try
    {
        const xml::node_list_ptr nodes = document.selectNodes(section, L"fileName");
        const int32_t count = nodes != nullptr ? nodes->length() : 0;
        for (int32_t i = 0; i < count; ++i)
        {
            pathname path;
            const xml::textNodeValue text(nodes->item(i));
            // Empty and repeated paths are passed over. Appending keeps the stored order, so the
            // first element read stays the newest.
            if (text.getPathName(path) && !path.empty() && Exists(path) == kNoEntry)
                m_entries.push_back(path);
        }
    }
    catch (const xml::dom_error &error)
    {
        ORVASysLog(syslog_error, L"Load recent files: %s\n", error.message.c_str());
        ok = false;
    }
    Trim();
    // Cleared after Trim, which may have set it: loading alone never leads to a save. Entries read
    // before an error stay in the list.
    m_modified = false;
    return ok;
}

bool CORVARecentFileList::Save(xml::CConfiguration &document, const wchar_t *section) const
{
    if (m_first_id == 0)
        return false;
    // An emptied list writes nothing: the stored entries come back with the next load.
    if (!m_modified || m_entries.empty())
        return true;
    m_modified = false;
    try
    {
        // The old elements go first, or each save would add the list to the one already stored.
        document.deleteChildren(section);
        const xml::node_ptr node = document.getSectionNode(section, true);
        if (node == nullptr)
            return false;
        for (const pathname &path : m_entries)
            node->appendChild(xml::createTextElement(document.document(), L"fileName", path.c_str()));
        document.modify();
        return true;
    }
    catch (const xml::dom_error &error)
    {
        ORVASysLog(syslog_error, L"Save recent files: %s\n", error.message.c_str());
        return false;
    }
}
} // namespace ORVA
