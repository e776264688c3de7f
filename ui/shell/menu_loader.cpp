// Menus and toolbar item lists from the menu configuration and the modules' resource files.
#include <orva/resource_mgr.h>
#include <orva/syslog.h>
#include <orva/ui/menu_loader.h>
#include <orva/ui/module_mgr.h>
#include <orva/ui/toolbars.h>

#include <platform/ui/menus.h>

#include <cwchar>
#include <cwctype>
#include <memory>

namespace ORVA
{
// --- Shared menu handles ---------------------------------------------------------------------

CORVAMenuImpl::~CORVAMenuImpl()
{
    // The map entry goes before the handle is destroyed. The system may give the same handle value
    // to a later menu, which would otherwise be matched to this dead object.
    auto &map = menu_handle_map();
    for (auto it = map.begin(); it != map.end();)
        it = it->first == m_menu ? map.erase(it) : std::next(it);
    if (m_menu != nullptr)
        platform::ui::DestroyMenu(m_menu);
}

// Takes over the handle. The map keeps one CORVAMenuImpl for a handle, so assigning the same
// handle to two CORVAMenu objects makes them share it, and the handle is destroyed once.
CORVAMenu &CORVAMenu::operator=(platform::HMENU menu)
{
    // Null drops this object's hold and leaves the map alone; the entry goes when the
    // CORVAMenuImpl does.
    if (menu == nullptr)
    {
        m_impl = nullptr;
        return *this;
    }
    auto &map = menu_handle_map();
    const auto found = map.find(menu);
    if (found != map.end())
    {
        m_impl = found->second;
        return *this;
    }
    auto *impl = new CORVAMenuImpl(menu);
    map.emplace(menu, impl);
    m_impl = impl;
    return *this;
}

namespace xml
{
namespace
{
// Keeps a missing attribute (no value) apart from a blank one (an empty string). LoadToolBar needs
// the difference for "space".
std::optional<CStringW> trimmed_attribute(const named_node_map_ptr &attributes, const wchar_t *name)
{
    std::optional<CStringW> value = getAttributeText(attributes, name);
    if (value)
        value->Trim();
    return value;
}

// For callers to whom a missing and a blank attribute mean the same.
CStringW attribute_or_empty(const named_node_map_ptr &attributes, const wchar_t *name)
{
    return trimmed_attribute(attributes, name).value_or(CStringW());
}

// The text of "/root/section/string[@id=...]" in the document, empty when there is none.
CStringW caption_string(const CConfiguration &document, const wchar_t *section, const CStringW &id)
{
    if (!document)
        return {};
    CStringW path;
    // The pattern has no quotes around the id, so quoting is left to escapeXPathString. With the
    // root "menus" and the section "menuCaptions" the path begins /menus/menuCaptions/string.
    path.Format(L"/%s/%s/string[@id=%s]", document.rootNodeName().GetString(), section,
                escapeXPathString(id).GetString());
    const node_ptr node = document.queryNode(path);
    if (!node)
        return {};
    CStringW text;
    // A text may be split over several child nodes, for example text beside a CDATA section; their
    // values are joined. Child elements have no node value and add nothing.
    for (node_ptr child = node->firstChild(); child; child = child->nextSibling())
        if (std::optional<std::wstring> value = child->nodeValue())
            text += value->c_str();
    text.Trim();
    return text;
}

bool is_element(const node_ptr &node)
{
    return node && node->nodeType() == platform::xml::NODE_ELEMENT;
}

// LoadMenu creates its menu late, so a menu without a handle is a normal case and counts as empty.
int menu_count(const CMenu &menu)
{
    return menu.GetSafeHmenu() != nullptr ? menu.GetMenuItemCount() : 0;
}
} // namespace

CConfigMenuLoader::CConfigMenuLoader(CORVAModuleMgr &mgr, const CConfiguration &document,
                                     const CConfiguration &global_resources, const CORVAModule *default_module)
    : m_mgr(mgr), m_document(document), m_global(global_resources), m_default_module(default_module)
{
}

// A module name that is not found is treated like a missing one: the default module stands in. The
// result is null when there is no default module either.
const CORVAModule *CConfigMenuLoader::resolve_module(const named_node_map_ptr &attributes) const
{
    const CStringW name = attribute_or_empty(attributes, L"module");
    if (!name.IsEmpty())
        if (const CORVAModule *module = m_mgr.find_module(name))
            return module;
    return m_default_module;
}

// Null covers three cases alike: no module, no command attribute, or a name the module has not
// registered. The loaders skip such items.
const ORVACommandInfo *CConfigMenuLoader::resolve_command(const named_node_map_ptr &attributes) const
{
    const CORVAModule *module = resolve_module(attributes);
    const CStringW command = attribute_or_empty(attributes, L"command");
    if (module == nullptr || command.IsEmpty())
        return nullptr;
    return m_mgr.FindCommandInfo(module, command);
}

// Looks from the most specific source to the least: the caption attribute, the named module's
// resources, the menu document, the global resources and at last the id itself. A source that
// yields an empty text does not end the search.
CStringW CConfigMenuLoader::LoadCaption(const named_node_map_ptr &attributes, const wchar_t *section) const
{
    const CStringW caption = attribute_or_empty(attributes, L"caption");
    if (!caption.IsEmpty())
        return caption;
    const CStringW id = attribute_or_empty(attributes, L"id");
    if (id.IsEmpty())
        return {};
    const CStringW module_name = attribute_or_empty(attributes, L"module");
    if (!module_name.IsEmpty())
        if (CORVAModule *module = m_mgr.find_module(module_name))
            if (const resource_mgr *resources = module->get_resource_mgr())
            {
                const CStringW text = caption_string(*resources, section, id);
                if (!text.IsEmpty())
                    return text;
            }
    for (const CConfiguration *document : {&m_document, &m_global})
    {
        const CStringW text = caption_string(*document, section, id);
        if (!text.IsEmpty())
            return text;
    }
    // An id without any text is shown as it is, so the item keeps a visible label.
    return id;
}

// Marks the access key in a caption. "Open" with "o" becomes "&Open"; a key that does not occur is
// added in brackets, so "Save as..." with "X" becomes "Save as(&X)...". A leading star, as in
// "*X", asks for the bracket form even if the letter occurs.
CStringW CConfigMenuLoader::InitMnemonic(CStringW caption, CStringW mnemonic)
{
    // An ampersand in the text is doubled to be shown as a character. This has to come before the
    // access mark is put in, or the mark would be doubled too.
    caption.Replace(L"&", L"&&");
    if (mnemonic.IsEmpty())
        return caption;
    wchar_t key = mnemonic[0];
    // A star on its own is not a prefix but the key itself.
    const bool starred = key == L'*' && mnemonic.GetLength() > 1;
    if (starred)
        key = mnemonic[1];
    else
    {
        int position = caption.Find(key);
        // For ASCII letters both cases are searched and the earlier hit wins. "Close all" with "A"
        // has no capital A, but finds "a" at 6 and gives "Close &all".
        if (key < 0x80 && std::iswalpha(key))
        {
            const wchar_t other = std::iswupper(key) ? static_cast<wchar_t>(std::towlower(key))
                                                     : static_cast<wchar_t>(std::towupper(key));
            const int other_position = caption.Find(other);
            if (other_position >= 0 && (position < 0 || other_position < position))
                position = other_position;
        }
        if (position >= 0)
        {
            caption.Insert(position, L'&');
            return caption;
        }
    }
    CStringW access;
    access.Format(L"(&%c)", key);
    // The bracket goes in front of a closing ellipsis, which stays at the end.
    const int length = caption.GetLength();
    if (length >= 3 && caption.Right(3) == L"...")
        caption.Insert(length - 3, access);
    else
        caption += access;
    return caption;
}

// Builds one menu level from the child elements of parent and calls itself for nested popups. The
// handle is created when the first usable item turns up, so a level without one yields false and
// no empty menu.
bool CConfigMenuLoader::LoadMenu(const node_ptr &parent, CMenu &menu, bool popup, int depth,
                                 int maximum_depth) const
{
    if (menu.GetSafeHmenu() != nullptr)
        menu.DestroyMenu();
    // The callers start at depth 0 with a limit of 5, so levels 0 to 5 are built and a popup
    // nested deeper is left out.
    if (!parent || depth > maximum_depth)
        return false;
    try
    {
        // A plain separator is only remembered here and drawn before the next item. Leading,
        // trailing and repeated separators therefore leave no stray lines.
        bool pending = false;
        for (node_ptr child = parent->firstChild(); child; child = child->nextSibling())
        {
            if (!is_element(child))
                continue;
            const std::wstring name = child->nodeName();
            const named_node_map_ptr attributes = child->attributes();
            CStringW text;
            CMenu sub;
            unsigned id = 0;
            if (name == L"separator")
            {
                // A strong separator is added at once, even if no item follows it, though not at
                // the top of the menu.
                if (getAttributeBool(attributes, L"strong", false))
                {
                    if (menu_count(menu) > 0)
                        menu.AppendMenu(platform::MF_SEPARATOR);
                    pending = false;
                }
                else
                    pending = true;
                continue;
            }
            if (name == L"popup")
            {
                text = LoadCaption(attributes, L"menuCaptions");
                // A popup that ends up without items, or fails to load, is dropped together with
                // its caption; the items after it still load.
                if (!LoadMenu(child, sub, true, depth + 1, maximum_depth))
                {
                    sub.DestroyMenu();
                    continue;
                }
            }
            else if (name == L"item")
            {
                const ORVACommandInfo *command = resolve_command(attributes);
                // Commands with a control class appear on toolbars only.
                if (command == nullptr || !command->text.IsEmpty())
                    continue;
                id = command->id;
                text = command->caption.IsEmpty() ? command->name : command->caption;
            }
            else
                continue;

            text = InitMnemonic(text, attribute_or_empty(attributes, L"mnemonic"));
            // The menu bar and a drop-down need different kinds of handle, which is what the popup
            // flag decides.
            if (menu.GetSafeHmenu() == nullptr && !(popup ? menu.CreatePopupMenu() : menu.CreateMenu()))
            {
                sub.DestroyMenu();
                return false;
            }
            if (pending && menu_count(menu) > 0)
                menu.AppendMenu(platform::MF_SEPARATOR);
            // Detach gives the sub-menu handle to the parent menu. If sub kept it, its destructor
            // would destroy the handle at the end of this round.
            if (sub.GetSafeHmenu() != nullptr)
                menu.AppendMenu(platform::MF_POPUP | platform::MF_STRING,
                                reinterpret_cast<platform::UINT_PTR>(sub.Detach()), text);
            else
            {
                menu.AppendMenu(platform::MF_STRING, id, text);
                // Stores the text with its access mark as the command's dynamic caption. When a
                // command stands in several menus, the one loaded last sets it.
                if (m_mgr.FindCommandInfo(id) != nullptr)
                    m_mgr.update_caption_text(id, text);
            }
            pending = false;
        }
    }
    catch (const dom_error &error)
    {
        // Items added before the error remain in the menu, so a caller that gets false may still
        // hold a handle. The recursive call and LoadToolBar destroy it.
        ORVASysLog(syslog_error, L"LoadMenu: %s\n", error.message.c_str());
        return false;
    }
    return menu_count(menu) > 0;
}

bool CConfigMenuLoader::LoadMenuBar(CMenu &menu, const wchar_t *element) const
{
    return LoadMenu(m_document.selectNode(element), menu, false, 0, 5);
}

bool CConfigMenuLoader::LoadPopupMenu(CMenu &menu, const wchar_t *section, const wchar_t *id) const
{
    if (!m_document || section == nullptr || id == nullptr)
        return false;
    CStringW path;
    path.Format(L"/%s/%s/popup[@id=%s]", m_document.rootNodeName().GetString(), section,
                escapeXPathString(id).GetString());
    return LoadMenu(m_document.queryNode(path), menu, true, 0, 5);
}

// Appends to items without clearing it first; true means that the list is not empty at the end.
bool CConfigMenuLoader::LoadToolBar(const node_ptr &toolbar, std::vector<CORVACustomToolBarItem> &items) const
{
    if (!toolbar)
        return false;
    try
    {
        // The width of a waiting separator, or -1 when none waits. 0 is a valid width, so it
        // cannot serve as the mark.
        int pending = -1;
        for (node_ptr child = toolbar->firstChild(); child; child = child->nextSibling())
        {
            if (!is_element(child))
                continue;
            const std::wstring name = child->nodeName();
            const named_node_map_ptr attributes = child->attributes();
            if (name == L"separator")
            {
                int width = 0;
                if (const std::optional<CStringW> space = trimmed_attribute(attributes, L"space"))
                {
                    wchar_t *end = nullptr;
                    // The whole attribute has to be a number, and it is held to 0 to 32: "12"
                    // gives 12, "40" gives 32, "-3" gives 0 and "8px" gives 0.
                    const long value = std::wcstol(space->GetString(), &end, 10);
                    if (end != space->GetString() && *end == 0)
                        width = value < 1 ? 0 : value > 32 ? 32 : static_cast<int>(value);
                }
                pending = width;
                if (getAttributeBool(attributes, L"strong", false))
                {
                    if (!items.empty())
                        items.emplace_back(width);
                    pending = -1;
                }
                continue;
            }
            if (name != L"item")
                continue;
            const ORVACommandInfo *command = resolve_command(attributes);
            if (command == nullptr)
                continue;
            const bool has_control = !command->text.IsEmpty();
            // A plain button needs an image to show; a command with a control class does without.
            if (!has_control && (command->module == nullptr || command->module->OnQueryItemImageIndex(command->id) < 0))
                continue;
            CORVAMenu menu;
            CORVACustomCmdItem *control = nullptr;
            if (has_control)
            {
                // The object stays in the unique_ptr until its type is known, so one that is not a
                // CORVACustomCmdItem is deleted on the continue.
                std::unique_ptr<CObject> object(CRuntimeClass::CreateObject(command->text));
                control = dynamic_cast<CORVACustomCmdItem *>(object.get());
                if (control == nullptr)
                    continue;
                object.release();
                control->InitItem(command, attributes);
            }
            else
            {
                const CStringW menu_id = attribute_or_empty(attributes, L"menuId");
                if (!menu_id.IsEmpty())
                {
                    CStringW path;
                    // Unlike LoadPopupMenu, this finds the popup anywhere in the document,
                    // whatever its section.
                    path.Format(L"//popup[@id=%s]", escapeXPathString(menu_id).GetString());
                    CMenu drop_down;
                    // If the popup is missing or empty, the button is still added, just without a
                    // drop-down. On success Detach moves the handle into the shared CORVAMenu.
                    if (LoadMenu(m_document.queryNode(path), drop_down, true, 0, 5))
                        menu = drop_down.Detach();
                    else
                        drop_down.DestroyMenu();
                }
            }
            if (pending >= 0 && !items.empty())
                items.emplace_back(pending);
            pending = -1;
            items.emplace_back(command, std::move(menu), control);
        }
    }
    catch (const dom_error &error)
    {
        ORVASysLog(syslog_error, L"LoadToolBar: %s\n", error.message.c_str());
        return false;
    }
    return !items.empty();
}
} // namespace xml

// Lists a menu as text, two blanks of indent for each level. A sub-menu line starts with ">", a
// separator is "-", and other items show their id, text and whether they are grayed.
CStringW dump_menu(platform::HMENU menu)
{
    CStringW out;
    // A lambda has no name for itself inside its body, so it gets itself as the first argument to
    // recurse.
    const auto walk = [&out](const auto &self, platform::HMENU level, int depth) -> void {
        const int count = platform::ui::GetMenuItemCount(level);
        for (int i = 0; i < count; ++i)
        {
            CStringW indent;
            for (int k = 0; k < depth; ++k)
                indent += L"  ";
            wchar_t text[512] = L"";
            platform::ui::GetMenuStringW(level, static_cast<unsigned>(i), text, 512, platform::MF_BYPOSITION);
            const unsigned state = platform::ui::GetMenuState(level, static_cast<unsigned>(i), platform::MF_BYPOSITION);
            CStringW line;
            // Sub-menus are handled before the state is tested. On Win32 the state of such an item
            // holds its item count in the high byte, where it could pass for MF_SEPARATOR.
            if (platform::HMENU sub = platform::ui::GetSubMenu(level, i))
            {
                line.Format(L"%s> %s\n", indent.GetString(), text);
                out += line;
                self(self, sub, depth + 1);
                continue;
            }
            if ((state & platform::MF_SEPARATOR) != 0)
                line.Format(L"%s-\n", indent.GetString());
            else
                line.Format(L"%s%u %s%s\n", indent.GetString(), platform::ui::GetMenuItemID(level, i), text,
                            (state & platform::MF_GRAYED) != 0 ? L" (grayed)" : L"");
            out += line;
        }
    };
    if (menu != nullptr)
        walk(walk, menu, 0);
    return out;
}
} // namespace ORVA
