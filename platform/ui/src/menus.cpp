// Menus held by handle, and popup menus answered headless.
#include <platform/ui/menus.h>
#include <platform/ui/window_table.h>
#include <platform/utf.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::ui
{
namespace
{
// Keeps menus in one process-wide table keyed by made-up handles, and offers Win32-style calls to
// build, query and change them without drawing anything. A menu holds its entries in order, and a
// popup entry stores just the handle of its sub-menu, so trees are followed through the table.
// Calls that touch the table take its one lock, then find the menu or entry by handle, position or
// id. Showing a popup asks an installed callback for the choice and reports it to the owner
// window. Binary templates are parsed into menus through the same public calls.
struct menu_entry
{
    unsigned flags = 0;
    unsigned id = 0;
    std::wstring text;
    HMENU submenu = nullptr;
};

struct menu_record
{
    bool popup = false;
    std::vector<menu_entry> items;
    // Index into items, not an id; -1 means no default is set.
    int default_position = -1;
};

struct menu_store
{
    // Guards the table, the handle counter and the popup answer alike. menu_find, menu_locate and
    // menu_destroy do not take it themselves, so their callers must already hold it.
    std::recursive_mutex lock;
    std::map<HMENU, std::unique_ptr<menu_record>> menus;
    // Counts up and is not wound back when a menu is destroyed, so a stale handle is not found
    // rather than naming a newer menu. Starting above zero keeps handles distinct from nullptr.
    uintptr_t next = 0x20000;
    popup_menu_answer answer;
};

menu_store &menus()
{
    // Built on the first call, so menus can be created even during static initialisation of other
    // code.
    static menu_store store;
    return store;
}

menu_record *menu_find(HMENU menu)
{
    auto it = menus().menus.find(menu);
    return it == menus().menus.end() ? nullptr : it->second.get();
}

// Handles come out 0x10 apart: the first is 0x20000, the second 0x20010.
HMENU menu_make(bool popup)
{
    std::lock_guard<std::recursive_mutex> hold(menus().lock);
    HMENU handle = reinterpret_cast<HMENU>(menus().next);
    menus().next += 0x10;
    auto record = std::make_unique<menu_record>();
    record->popup = popup;
    menus().menus.emplace(handle, std::move(record));
    return handle;
}

// The item named by position or by id (searched in sub-menus as well); its menu in `owner`.
menu_entry *menu_locate(HMENU menu, unsigned item, unsigned flags, menu_record **owner = nullptr, size_t *position = nullptr)
{
    menu_record *r = menu_find(menu);
    if (r == nullptr)
        return nullptr;
    // A position counts within this menu alone; the recursive search below is for ids.
    if ((flags & MF_BYPOSITION) != 0)
    {
        if (item >= r->items.size())
            return nullptr;
        if (owner != nullptr)
            *owner = r;
        if (position != nullptr)
            *position = item;
        return &r->items[item];
    }
    for (size_t i = 0; i < r->items.size(); ++i)
    {
        menu_entry &e = r->items[i];
        // Popup entries hold no id of their own, so they are skipped here; otherwise a search for
        // id 0 would match them.
        if ((e.flags & MF_POPUP) == 0 && e.id == item)
        {
            if (owner != nullptr)
                *owner = r;
            if (position != nullptr)
                *position = i;
            return &e;
        }
        // Depth-first in item order, so with duplicate ids the first one met wins, even if it sits
        // in a sub-menu ahead of a top-level match. A sub-menu handle that is no longer in the
        // table just yields nothing.
        if ((e.flags & MF_POPUP) != 0)
            if (menu_entry *inner = menu_locate(e.submenu, item, flags, owner, position))
                return inner;
    }
    return nullptr;
}

menu_entry menu_entry_of(unsigned flags, UINT_PTR id, const wchar_t *text)
{
    menu_entry e;
    // MF_BYPOSITION says how the caller addressed an item and is not part of the item's state, so
    // it is not stored.
    e.flags = flags & ~MF_BYPOSITION;
    // The id argument carries a menu handle when MF_POPUP is set, and a command id otherwise.
    if ((flags & MF_POPUP) != 0)
        e.submenu = reinterpret_cast<HMENU>(id);
    else
        e.id = static_cast<unsigned>(id);
    if ((flags & MF_SEPARATOR) == 0 && text != nullptr)
        e.text = text;
    return e;
}

void menu_destroy(HMENU menu)
{
    auto it = menus().menus.find(menu);
    if (it == menus().menus.end())
        return;
    // The record leaves the table before its children are visited, so a handle reached a second
    // time is not found and the recursion stops there. Holding it in a local keeps the item list
    // alive for the loop.
    std::unique_ptr<menu_record> record = std::move(it->second);
    menus().menus.erase(it);
    for (const menu_entry &e : record->items)
        if ((e.flags & MF_POPUP) != 0)
            menu_destroy(e.submenu);
}

constexpr unsigned k_menu_none = static_cast<unsigned>(-1);
} // namespace

HMENU CreateMenu()
{
    return menu_make(false);
}

HMENU CreatePopupMenu()
{
    return menu_make(true);
}

bool DestroyMenu(HMENU menu)
{
    std::lock_guard<std::recursive_mutex> hold(menus().lock);
    if (menu_find(menu) == nullptr)
        return false;
    menu_destroy(menu);
    return true;
}

bool IsMenu(HMENU menu)
{
    std::lock_guard<std::recursive_mutex> hold(menus().lock);
    return menu_find(menu) != nullptr;
}

bool AppendMenuW(HMENU menu, unsigned flags, UINT_PTR id, const wchar_t *text)
{
    std::lock_guard<std::recursive_mutex> hold(menus().lock);
    menu_record *r = menu_find(menu);
    // A popup entry is accepted only if its sub-menu exists at this moment. From then on,
    // destroying the parent destroys the sub-menu too.
    if (r == nullptr || ((flags & MF_POPUP) != 0 && menu_find(reinterpret_cast<HMENU>(id)) == nullptr))
        return false;
    r->items.push_back(menu_entry_of(flags, id, text));
    return true;
}

bool InsertMenuW(HMENU menu, unsigned item, unsigned flags, UINT_PTR id, const wchar_t *text)
{
    std::lock_guard<std::recursive_mutex> hold(menus().lock);
    menu_record *r = menu_find(menu);
    if (r == nullptr || ((flags & MF_POPUP) != 0 && menu_find(reinterpret_cast<HMENU>(id)) == nullptr))
        return false;
    menu_record *owner = r;
    size_t position = r->items.size();
    // Position -1, or one at or past the end, appends: with three items, position 3 skips the
    // lookup and keeps position at 3. Otherwise the target must exist, and when given by id it may
    // lie in a sub-menu, in which case owner switches to that menu and the new item goes in just
    // before it.
    if (!((flags & MF_BYPOSITION) != 0 && (item == k_menu_none || item >= r->items.size())))
    {
        if (menu_locate(menu, item, flags, &owner, &position) == nullptr)
            return false;
    }
    owner->items.insert(owner->items.begin() + static_cast<ptrdiff_t>(position), menu_entry_of(flags, id, text));
    return true;
}

// Replaces the whole entry, so check or gray marks survive only if the new flags repeat them.
bool ModifyMenuW(HMENU menu, unsigned item, unsigned flags, UINT_PTR id, const wchar_t *text)
{
    std::lock_guard<std::recursive_mutex> hold(menus().lock);
    menu_entry *e = menu_locate(menu, item, flags);
    if (e == nullptr)
        return false;
    *e = menu_entry_of(flags, id, text);
    return true;
}

bool DeleteMenu(HMENU menu, unsigned item, unsigned flags)
{
    std::lock_guard<std::recursive_mutex> hold(menus().lock);
    menu_record *owner = nullptr;
    size_t position = 0;
    menu_entry *e = menu_locate(menu, item, flags, &owner, &position);
    if (e == nullptr)
        return false;
    // Read before the erase, which leaves e dangling.
    HMENU sub = (e->flags & MF_POPUP) != 0 ? e->submenu : nullptr;
    owner->items.erase(owner->items.begin() + static_cast<ptrdiff_t>(position));
    if (sub != nullptr)
        menu_destroy(sub);
    return true;
}

// Unlike DeleteMenu, this detaches a sub-menu without destroying it; its handle stays valid and
// the caller must destroy it or attach it again.
bool RemoveMenu(HMENU menu, unsigned item, unsigned flags)
{
    std::lock_guard<std::recursive_mutex> hold(menus().lock);
    menu_record *owner = nullptr;
    size_t position = 0;
    if (menu_locate(menu, item, flags, &owner, &position) == nullptr)
        return false;
    owner->items.erase(owner->items.begin() + static_cast<ptrdiff_t>(position));
    return true;
}

int GetMenuItemCount(HMENU menu)
{
    std::lock_guard<std::recursive_mutex> hold(menus().lock);
    menu_record *r = menu_find(menu);
    // An unknown menu gives -1, which keeps it apart from an empty one giving 0.
    return r != nullptr ? static_cast<int>(r->items.size()) : -1;
}

unsigned GetMenuItemID(HMENU menu, int position)
{
    std::lock_guard<std::recursive_mutex> hold(menus().lock);
    menu_entry *e = position < 0 ? nullptr : menu_locate(menu, static_cast<unsigned>(position), MF_BYPOSITION);
    // Popup entries answer -1, the same as a missing item, since they have no command id.
    if (e == nullptr || (e->flags & MF_POPUP) != 0)
        return k_menu_none;
    return e->id;
}

HMENU GetSubMenu(HMENU menu, int position)
{
    std::lock_guard<std::recursive_mutex> hold(menus().lock);
    menu_entry *e = position < 0 ? nullptr : menu_locate(menu, static_cast<unsigned>(position), MF_BYPOSITION);
    return e != nullptr && (e->flags & MF_POPUP) != 0 ? e->submenu : nullptr;
}

unsigned CheckMenuItem(HMENU menu, unsigned item, unsigned flags)
{
    std::lock_guard<std::recursive_mutex> hold(menus().lock);
    menu_entry *e = menu_locate(menu, item, flags);
    if (e == nullptr)
        return k_menu_none;
    // The old mark is returned so the caller can restore it; a missing item gives -1 instead.
    const unsigned previous = e->flags & MF_CHECKED;
    e->flags = (e->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return previous;
}

unsigned EnableMenuItem(HMENU menu, unsigned item, unsigned flags)
{
    std::lock_guard<std::recursive_mutex> hold(menus().lock);
    menu_entry *e = menu_locate(menu, item, flags);
    if (e == nullptr)
        return k_menu_none;
    const unsigned previous = e->flags & (MF_GRAYED | MF_DISABLED);
    // Both bits are replaced together, so passing neither enables the item.
    e->flags = (e->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return previous;
}

// Works on this menu's own items and does not enter sub-menus. With first 10, last 12 and check
// 11, item 11 is marked, 10 and 12 are unmarked, and 13 is untouched. The result is true only if
// the item to check was in the range.
bool CheckMenuRadioItem(HMENU menu, unsigned first, unsigned last, unsigned check, unsigned flags)
{
    std::lock_guard<std::recursive_mutex> hold(menus().lock);
    menu_record *r = menu_find(menu);
    if (r == nullptr || first > last)
        return false;
    bool found = false;
    for (size_t i = 0; i < r->items.size(); ++i)
    {
        menu_entry &e = r->items[i];
        const unsigned key = (flags & MF_BYPOSITION) != 0 ? static_cast<unsigned>(i) : e.id;
        if ((e.flags & MF_POPUP) != 0 || key < first || key > last)
            continue;
        if (key == check)
        {
            e.flags |= MF_CHECKED | MFT_RADIOCHECK;
            found = true;
        }
        else
            e.flags &= ~MF_CHECKED;
    }
    return found;
}

unsigned GetMenuState(HMENU menu, unsigned item, unsigned flags)
{
    std::lock_guard<std::recursive_mutex> hold(menus().lock);
    menu_entry *e = menu_locate(menu, item, flags);
    if (e == nullptr)
        return k_menu_none;
    unsigned state = e->flags;
    if ((e->flags & MF_POPUP) != 0)
        if (menu_record *sub = menu_find(e->submenu))
            state = (state & 0xFF) | (static_cast<unsigned>(sub->items.size()) << 8);
    return state;
}

int GetMenuStringW(HMENU menu, unsigned item, wchar_t *buffer, int size, unsigned flags)
{
    std::lock_guard<std::recursive_mutex> hold(menus().lock);
    menu_entry *e = menu_locate(menu, item, flags);
    if (e == nullptr)
        return 0;
    // Without a usable buffer the full length is returned, so a caller can size one first. This
    // also guarantees size is at least 1 for the subtraction below.
    if (buffer == nullptr || size <= 0)
        return static_cast<int>(e->text.size());
    // One place is kept for the terminator: a 9-character text and size 5 copy 4 characters and
    // return 4.
    const size_t n = std::min(e->text.size(), static_cast<size_t>(size) - 1);
    std::copy_n(e->text.begin(), n, buffer);
    buffer[n] = L'\0';
    return static_cast<int>(n);
}

bool SetMenuDefaultItem(HMENU menu, unsigned item, bool by_position)
{
    std::lock_guard<std::recursive_mutex> hold(menus().lock);
    menu_record *r = menu_find(menu);
    if (r == nullptr)
        return false;
    // Old marks are cleared first so that at most one item carries MF_DEFAULT.
    for (menu_entry &e : r->items)
        e.flags &= ~MF_DEFAULT;
    if (item == k_menu_none)
    {
        r->default_position = -1;
        return true;
    }
    // A popup entry can become the default by position but not by id.
    for (size_t i = 0; i < r->items.size(); ++i)
        if (by_position ? i == item : ((r->items[i].flags & MF_POPUP) == 0 && r->items[i].id == item))
        {
            r->items[i].flags |= MF_DEFAULT;
            r->default_position = static_cast<int>(i);
            return true;
        }
    return false;
}

unsigned GetMenuDefaultItem(HMENU menu)
{
    std::lock_guard<std::recursive_mutex> hold(menus().lock);
    menu_record *r = menu_find(menu);
    if (r == nullptr || r->default_position < 0)
        return k_menu_none;
    return r->items[static_cast<size_t>(r->default_position)].id;
}

popup_menu_answer set_popup_menu_answer(popup_menu_answer answer)
{
    std::lock_guard<std::recursive_mutex> hold(menus().lock);
    // After the swap the parameter holds the former callback, which is returned so the caller can
    // put it back later.
    std::swap(menus().answer, answer);
    return answer;
}

int TrackPopupMenu(HMENU menu, unsigned flags, int x, int y, HWND owner)
{
    window_table *t = window_table::current();
    if (!IsMenu(menu) || t == nullptr || !t->exists(owner))
        return 0;
    // The lock is not held while messages are sent or the callback runs, so other threads can
    // still use menus meanwhile.
    t->send(owner, WM_ENTERMENULOOP, 1, 0);
    t->send(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, 0));
    popup_menu_answer answer;
    {
        std::lock_guard<std::recursive_mutex> hold(menus().lock);
        // A copy is called, so replacing the callback from elsewhere does not disturb one that is
        // running.
        answer = menus().answer;
    }
    unsigned chosen = answer ? answer(menu, POINT{x, y}, owner) : 0;
    if (chosen != 0)
    {
        std::lock_guard<std::recursive_mutex> hold(menus().lock);
        // The answer is checked against the menu as it stands now, after the owner had
        // WM_INITMENUPOPUP and could update its items. An unknown, grayed, disabled or separator
        // item counts as no choice.
        menu_entry *e = menu_locate(menu, chosen, MF_BYCOMMAND);
        if (e == nullptr || (e->flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)) != 0)
            chosen = 0;
    }
    // The handlers or the callback may have destroyed the window in the meantime.
    if (t->exists(owner))
        t->send(owner, WM_EXITMENULOOP, 1, 0);
    // With TPM_RETURNCMD the chosen id itself is the result and no WM_COMMAND is posted; without
    // it the result is just 1 or 0.
    if ((flags & TPM_RETURNCMD) != 0)
        return static_cast<int>(chosen);
    if (chosen == 0)
        return 0;
    if ((flags & TPM_NONOTIFY) == 0)
        t->post(owner, WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(chosen), 0), 0);
    return 1;
}

namespace
{
constexpr unsigned kMenuTemplateEnd = 0x80;
// Deeper nesting than this shows in no menu; a template that claims it is taken as broken.
constexpr int kMenuTemplateDepth = 16;

// A cursor over bytes it does not own, which must outlive it. Every read goes through word(),
// which keeps at from passing size.
struct menu_template_reader
{
    const unsigned char *bytes;
    size_t size;
    size_t at = 0;

    bool word(uint16_t &out)
    {
        // Subtracting cannot wrap because at never exceeds size; a lone last byte counts as the
        // end of data.
        if (size - at < 2)
            return false;
        // Low byte first on every host, and without needing alignment: bytes 0x34 0x12 give
        // 0x1234.
        out = static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
        at += 2;
        return true;
    }
    bool text(std::wstring &out)
    {
        std::u16string units;
        for (uint16_t unit = 0;;)
        {
            // Running out of data before the terminating zero fails the whole template.
            if (!word(unit))
                return false;
            if (unit == 0)
                break;
            units.push_back(static_cast<char16_t>(unit));
        }
        out = from_utf16(units);
        return true;
    }
    // The items of one level, up to and including the one marked as its last.
    bool level(HMENU menu, int depth)
    {
        if (depth > kMenuTemplateDepth)
            return false;
        for (;;)
        {
            uint16_t flags = 0, id = 0;
            std::wstring caption;
            if (!word(flags))
                return false;
            const bool popup = (flags & MF_POPUP) != 0;
            // Popup items have no id word in the template; their caption follows the flags
            // directly.
            if (!popup && !word(id))
                return false;
            if (!text(caption))
                return false;
            // The end mark belongs to the template rather than the item, so it is not stored.
            const unsigned kept = flags & ~(kMenuTemplateEnd | MF_POPUP);
            if (popup)
            {
                HMENU sub = CreatePopupMenu();
                if (!level(sub, depth + 1))
                {
                    // The sub-menu is not attached to its parent yet, so destroying the parent
                    // would not reach it.
                    DestroyMenu(sub);
                    return false;
                }
                AppendMenuW(menu, kept | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), caption.c_str());
            }
            else if (kept == 0 && id == 0 && caption.empty())
                AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            else
                AppendMenuW(menu, kept, id, caption.c_str());
            // Tested after the item is added, because the last item carries the mark itself.
            if ((flags & kMenuTemplateEnd) != 0)
                return true;
        }
    }
};
} // namespace

HMENU LoadMenuIndirectW(const void *bytes, size_t size)
{
    if (bytes == nullptr)
        return nullptr;
    menu_template_reader reader{static_cast<const unsigned char *>(bytes), size};
    uint16_t version = 0, offset = 0;
    // The offset counts extra header bytes after these two words, so it is compared with what is
    // left: with 20 bytes in all, at most 16.
    if (!reader.word(version) || !reader.word(offset) || version != 0 || offset > size - reader.at)
        return nullptr;
    reader.at += offset;
    HMENU menu = CreateMenu();
    if (!reader.level(menu, 0))
    {
        // Takes with it the sub-menus already attached, so a broken template leaves no menus
        // behind.
        DestroyMenu(menu);
        return nullptr;
    }
    return menu;
}
} // namespace platform::ui
