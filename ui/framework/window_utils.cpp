// Helpers of dialogs and controls over the window table and the standard controls.
#include <orva/ui/afx_exceptions.h>
#include <orva/ui/view_resources.h>
#include <orva/ui/window_utils.h>

#include <orva/frame.h>

#include <platform/ui/controls.h>

namespace ORVA
{
namespace
{
using platform::ui::window_table;

// Gives dialogs and controls their shared helpers: tree items, item data in lists and boxes,
// default buttons and focus, enabling, message pumping, mouse messages, text fitting, screen
// measures and save questions. Helpers that work on window handles fetch the current window table
// through this function at each call and fall back to a harmless answer when there is none. Focus
// and default buttons are tied together: enable_window moves the focus with SetNextFocus before it
// disables the focused window, and SetNextFocus then restyles the push buttons. Text shortening
// rests on CalcPointIndex, which measures with the device context held by the abbreviating object.
window_table *utils_table() noexcept
{
    return window_table::current();
}

bool utils_is_button(window_table &table, HWND window)
{
    return window != nullptr && table.exists(window) &&
           table.class_name(window) == platform::ui::BUTTON_CLASS;
}

unsigned utils_button_kind(window_table &table, HWND window)
{
    // Only the type bits count; other style bits would spoil the comparisons with the push button
    // kinds.
    return table.style(window) & platform::BS_TYPEMASK;
}

bool utils_is_push_button(window_table &table, HWND window)
{
    if (!utils_is_button(table, window))
        return false;
    const unsigned kind = utils_button_kind(table, window);
    return kind == platform::BS_PUSHBUTTON || kind == platform::BS_DEFPUSHBUTTON;
}

// The dialog's default button by its default-id query, which must say that it has one.
HWND utils_default_button(window_table &table, HWND dialog)
{
    // The answer packs two values: the high word is the DC_HASDEFID mark and the low word is the
    // button's id.
    const LRESULT answer = table.send(dialog, platform::DM_GETDEFID, 0, 0);
    if (platform::HIWORD(static_cast<uintptr_t>(answer)) != platform::DC_HASDEFID)
        return nullptr;
    return table.child_by_id(dialog, platform::LOWORD(static_cast<uintptr_t>(answer)));
}

void utils_set_button_kind(window_table &table, HWND button, unsigned kind)
{
    // The last argument asks the button to redraw itself at once.
    table.send(button, platform::BM_SETSTYLE, kind, 1);
}
} // namespace

// ---- tree items ----

CTreeItem CTreeItem::InsertItem(const wchar_t *text, uintptr_t data, int image, int selected_image,
                                HTREEITEM insert_after, int overlay) const
{
    // Without an item, a text or a live tree window the result is an empty item, so callers can
    // test the returned object.
    if (!IsItem() || text == nullptr || !m_pTree->IsWindow())
        return CTreeItem();
    TVINSERTSTRUCTW insert;
    insert.hParent = m_hTreeItem;
    // A null position appends the new item after its last sibling.
    insert.hInsertAfter = insert_after != nullptr ? insert_after : platform::TVI_LAST;
    insert.item.mask = platform::TVIF_TEXT | platform::TVIF_PARAM;
    // The structure's text field is not const because it also serves queries. An insertion only
    // reads it.
    insert.item.pszText = const_cast<wchar_t *>(text);
    insert.item.lParam = static_cast<LPARAM>(data);
    // A negative image index leaves its mask bit unset, so the tree applies its own default
    // instead of a bad index.
    if (image >= 0)
    {
        insert.item.mask |= platform::TVIF_IMAGE;
        insert.item.iImage = image;
    }
    if (selected_image >= 0)
    {
        insert.item.mask |= platform::TVIF_SELECTEDIMAGE;
        insert.item.iSelectedImage = selected_image;
    }
    if (overlay > 0)
    {
        insert.item.mask |= platform::TVIF_STATE;
        // The overlay index sits in bits 8 to 11 of the state, so overlay 2 is stored as 0x200.
        // Zero means no overlay and is skipped.
        insert.item.state = static_cast<unsigned>(overlay) << 8;
        insert.item.stateMask = platform::TVIS_OVERLAYMASK;
    }
    HTREEITEM item = m_pTree->InsertItem(&insert);
    m_pTree->Invalidate(false);
    return CTreeItem(item, item != nullptr ? m_pTree : nullptr);
}

bool CTreeItem::DeleteItem(bool update)
{
    if (!IsItem())
        return false;
    // The object keeps its old handle after the deletion and must not be used for the item again.
    const bool deleted = m_pTree->DeleteItem(m_hTreeItem);
    if (update)
        m_pTree->UpdateWindow();
    return deleted;
}

bool CTreeItem::DeleteChildren()
{
    if (!IsItem())
        return false;
    // The first child is fetched afresh each time, as a deleted item cannot be asked for its next
    // sibling. A failed deletion ends the loop, which would otherwise meet the same child forever.
    for (HTREEITEM child = m_pTree->GetChildItem(m_hTreeItem); child != nullptr;
         child = m_pTree->GetChildItem(m_hTreeItem))
        if (!m_pTree->DeleteItem(child))
            return false;
    return true;
}

bool CTreeItem::Expand() const
{
    return IsItem() && m_pTree->Expand(m_hTreeItem, platform::TVE_EXPAND);
}
bool CTreeItem::Collapse() const
{
    return IsItem() && m_pTree->Expand(m_hTreeItem, platform::TVE_COLLAPSE);
}
bool CTreeItem::Select(unsigned code) const
{
    return IsItem() && m_pTree->Select(m_hTreeItem, code);
}

// Searches depth first: the item itself, everything below it, then its following siblings in the
// same way. Called on an ordinary item, it can therefore find a match outside that item's own
// branch. The first match wins, and an empty item means none.
CTreeItem CTreeItem::FindItem(uintptr_t data) const
{
    if (!IsItem())
        return CTreeItem();
    for (HTREEITEM item = m_hTreeItem; item != nullptr; item = m_pTree->GetNextSiblingItem(item))
    {
        // The root has no data of its own and counts as 0, so a search for 0 that starts at the
        // root returns the root.
        const uintptr_t own = item == platform::TVI_ROOT ? 0 : m_pTree->GetItemData(item);
        if (own == data)
            return CTreeItem(item, m_pTree);
        HTREEITEM child = item == platform::TVI_ROOT ? m_pTree->GetRootItem() : m_pTree->GetChildItem(item);
        // One call for the first child covers all the children, since the loop in that call walks
        // the siblings.
        if (child != nullptr)
            if (CTreeItem found = CTreeItem(child, m_pTree).FindItem(data); found.IsItem())
                return found;
        if (item == platform::TVI_ROOT)
            break; // the root has no siblings
    }
    return CTreeItem();
}

bool CTreeItem::ItemHasChildren() const
{
    return IsItem() && m_pTree->ItemHasChildren(m_hTreeItem);
}
bool CTreeItem::SetText(const wchar_t *text)
{
    return IsItem() && m_pTree->SetItemText(m_hTreeItem, text);
}

bool CTreeItem::SetImage(int image, int selected_image)
{
    if (!IsItem())
        return false;
    TVITEMW record;
    record.mask = platform::TVIF_IMAGE | platform::TVIF_SELECTEDIMAGE;
    record.hItem = m_hTreeItem;
    record.iImage = image;
    record.iSelectedImage = selected_image;
    return m_pTree->SetItem(&record);
}

bool CTreeItem::SetOverlayImage(int index)
{
    // Unlike InsertItem, index 0 is written too, and it removes the overlay.
    return IsItem() &&
           m_pTree->SetItemState(m_hTreeItem, static_cast<unsigned>(index) << 8, platform::TVIS_OVERLAYMASK);
}

bool CTreeItem::SetCheck(bool check)
{
    return IsItem() && m_pTree->SetCheck(m_hTreeItem, check);
}
bool CTreeItem::GetCheck() const
{
    return IsItem() && m_pTree->GetCheck(m_hTreeItem);
}

bool CTreeItem::SetState(int n)
{
    // The state image index is held in bits 12 to 15, where 0 means no image. State 0 is thus
    // stored as 0x1000, and -1 clears the image.
    return IsItem() && m_pTree->SetItemState(m_hTreeItem, static_cast<unsigned>(n + 1) << 12,
                                             platform::TVIS_STATEIMAGEMASK);
}

int CTreeItem::GetState() const
{
    if (!IsItem())
        return -1;
    const int index =
        static_cast<int>((m_pTree->GetItemState(m_hTreeItem, platform::TVIS_STATEIMAGEMASK) >> 12) & 0xF);
    if (index == 0)
        return -1;
    // Indices 1 to 3 give 0 to 2, and from 4 on the count starts again: 4 gives 0 and 5 gives 1. A
    // value above 2 given to SetState therefore reads back three lower.
    return index < 4 ? index - 1 : index - 4;
}

unsigned CTreeItem::GetItemState(unsigned mask) const
{
    return IsItem() ? m_pTree->GetItemState(m_hTreeItem, mask) : 0;
}

void CTreeItem::Invalidate()
{
    if (IsItem())
        m_pTree->Invalidate(false);
}

// ---- lists, boxes and tabs ----

void InvalidateItemRect(CListCtrl &list, int item)
{
    // Lets the -1 of an unsuccessful search pass through, as InvalidateSelectedItemRect relies on.
    if (item < 0)
        return;
    RECT bounds{0, 0, 0, 0};
    // Code 0 asks for the bounds of the whole item, icon and label included.
    if (list.GetItemRect(item, &bounds, 0))
        list.InvalidateRect(&bounds, true);
}

int InvalidateSelectedItemRect(CListCtrl &list, int start)
{
    // The search begins after start, so -1 covers the list from the top. Passing each result back
    // in as start walks through the selected items until -1 comes back.
    const int next = list.GetNextItem(start, platform::LVNI_SELECTED);
    InvalidateItemRect(list, next);
    return next;
}

int FindItemDataIndex(CListCtrl &list, uintptr_t data)
{
    const int count = list.GetItemCount();
    // A linear search; when several items carry the same data, the lowest index is returned.
    for (int i = 0; i < count; ++i)
        if (list.GetItemData(i) == data)
            return i;
    return -1;
}

namespace
{
// Selects the first item with this data and returns what SetCurSel answers. Without a match it
// returns -1 and leaves the selection alone.
template <class Box> int utils_select_by_data(Box &box, uintptr_t data)
{
    const int count = box.GetCount();
    for (int i = 0; i < count; ++i)
        if (box.GetItemData(i) == data)
            return box.SetCurSel(i);
    return -1;
}

template <class Box> int utils_store_data(Box &box, int index, uintptr_t data)
{
    if (index < 0)
        return index; // the box's error codes pass on
    // The index is the one the box reported, which in a sorted box need not be the last. The
    // string stays in the box even when storing its data fails.
    return box.SetItemData(index, data) < 0 ? -1 : index;
}
} // namespace

int SelectByItemData(CComboBox &box, uintptr_t data)
{
    return utils_select_by_data(box, data);
}
int SelectByItemData(CListBox &box, uintptr_t data)
{
    return utils_select_by_data(box, data);
}

int AddStringData(CComboBox &box, const wchar_t *text, uintptr_t data)
{
    return utils_store_data(box, box.AddString(text), data);
}

int AddStringData(CListBox &box, const wchar_t *text, uintptr_t data)
{
    return utils_store_data(box, box.AddString(text), data);
}

int InsertStringData(CComboBox &box, int index, const wchar_t *text, uintptr_t data)
{
    return utils_store_data(box, box.InsertString(index, text), data);
}

int InsertStringData(CListBox &box, int index, const wchar_t *text, uintptr_t data)
{
    return utils_store_data(box, box.InsertString(index, text), data);
}

LPARAM GetItemData(CTabCtrl &tab, int index)
{
    TCITEMW item;
    item.mask = platform::TCIF_PARAM;
    // Zero is returned for a missing tab as well as for a tab whose data is zero.
    return tab.GetItem(index, &item) ? item.lParam : 0;
}

void EnableDoubleBuffer(CTreeCtrl &tree, bool on)
{
    // The first argument is a mask, so only the double-buffer bit changes and the other extended
    // styles stay.
    tree.SendMessage(platform::TVM_SETEXTENDEDSTYLE, platform::TVS_EX_DOUBLEBUFFER,
                     on ? static_cast<LPARAM>(platform::TVS_EX_DOUBLEBUFFER) : 0);
}

// ---- focus and the default button ----

bool SetDefaultButton(HWND dialog, unsigned id)
{
    window_table *table = utils_table();
    if (table == nullptr || dialog == nullptr)
        return false;
    HWND button = table->child_by_id(dialog, static_cast<int>(id));
    if (!utils_is_button(*table, button))
        return false;
    // The old default must be found before DM_SETDEFID below, because the query goes by the id the
    // dialog holds now.
    if (HWND present = utils_default_button(*table, dialog);
        present != nullptr && present != button &&
        utils_button_kind(*table, present) == platform::BS_DEFPUSHBUTTON)
        utils_set_button_kind(*table, present, platform::BS_PUSHBUTTON);
    // Only a plain push button changes its kind. Writing the default push button type to a check
    // box, for instance, would turn it into a push button.
    if (utils_button_kind(*table, button) == platform::BS_PUSHBUTTON)
        utils_set_button_kind(*table, button, platform::BS_DEFPUSHBUTTON);
    table->send(dialog, platform::DM_SETDEFID, id, 0);
    return true;
}

void SetNextFocus(HWND from, HWND to, bool previous)
{
    window_table *table = utils_table();
    if (table == nullptr)
        return;
    HWND parent = from != nullptr ? table->parent(from) : nullptr;
    HWND focus = nullptr;
    // An explicit target wins if it exists and is not the window being left. Otherwise the
    // dialog's tab order decides, starting at from.
    if (to != nullptr && to != from && table->exists(to))
        focus = to;
    else if (parent != nullptr)
    {
        focus = platform::ui::next_dialog_tab_item(*table, parent, from, previous);
        // Coming back to the start means there is no other tab stop. The focus is then cleared,
        // since from may be about to be disabled.
        if (focus == from)
            focus = nullptr;
    }
    table->set_focus(focus);
    if (parent == nullptr)
        return;

    // The default look follows the focus: a focused push button looks default, else the
    // dialog's default button does; every other push button looks plain.
    HWND should_look_default =
        utils_is_push_button(*table, focus) ? focus : utils_default_button(*table, parent);
    // Hidden and disabled buttons keep their look, and a style is sent only where it differs,
    // which avoids needless redrawing.
    for (HWND child : table->children(parent))
    {
        if (!utils_is_push_button(*table, child) || !table->is_visible(child) || !table->is_enabled(child))
            continue;
        const bool looks_default = utils_button_kind(*table, child) == platform::BS_DEFPUSHBUTTON;
        if (child == should_look_default && !looks_default)
            utils_set_button_kind(*table, child, platform::BS_DEFPUSHBUTTON);
        else if (child != should_look_default && looks_default)
            utils_set_button_kind(*table, child, platform::BS_PUSHBUTTON);
    }
}

bool enable_window(HWND window, bool enable)
{
    window_table *table = utils_table();
    if (table == nullptr || window == nullptr || !table->exists(window))
        return false;
    // The result tells whether the window was disabled before, as EnableWindow does. Disabling an
    // already disabled window gives true, and enabling an already enabled one gives false.
    if (table->is_enabled(window) == enable)
        return !enable;
    // The focus moves while the window is still enabled, so a disabled window is not left holding
    // the keyboard.
    if (!enable && table->get_focus() == window)
        SetNextFocus(window, nullptr, false);
    return table->enable_window(window, enable);
}

bool enable_window(CWnd *window, bool enable)
{
    return window != nullptr && enable_window(window->m_hWnd, enable);
}

bool enable_control(CWnd *parent, unsigned id, bool enable)
{
    HWND control = parent != nullptr ? parent->GetDlgItemHandle(static_cast<int>(id)) : nullptr;
    return control != nullptr && enable_window(control, enable);
}

void enable_controls(CWnd *parent, const unsigned *ids, size_t count, bool enable)
{
    // Results are ignored, so an id without a control does not stop the rest.
    for (size_t i = 0; i < count; ++i)
        enable_control(parent, ids[i], enable);
}

void enable_child_windows(HWND window, bool enable)
{
    window_table *table = utils_table();
    if (table == nullptr || window == nullptr)
        return;
    // Goes straight to the table and so, unlike enable_window, neither moves the focus nor
    // restyles buttons. The window itself keeps its state.
    for (HWND child : table->children(window))
        table->enable_window(child, enable);
}

// Returns true for Tab, Return and Escape even when no dialog or button is found to act on them,
// and false for every other key.
bool ORVAProcessDialogKeys(CWnd *control, unsigned key)
{
    if (key != platform::VK_TAB && key != platform::VK_RETURN && key != platform::VK_ESCAPE)
        return false;
    window_table *table = utils_table();
    if (table == nullptr || control == nullptr)
        return true;
    // The dialog that is not itself a child of another dialog.
    HWND dialog = table->parent(control->m_hWnd);
    // Climbs through nested child dialogs to the first one without WS_CHILD. A parent that is
    // missing or not a dialog ends the climb with nothing sent.
    for (;;)
    {
        if (dialog == nullptr || table->class_name(dialog) != platform::ui::DIALOG_CLASS)
            return true;
        if ((table->style(dialog) & platform::WS_CHILD) == 0)
            break;
        dialog = table->parent(dialog);
    }
    if (key == platform::VK_TAB)
    {
        // The key state is negative while the key is held, as the high bit marks it as down. With
        // Shift, the focus goes to the previous control.
        const bool shift = table->get_key_state(platform::VK_SHIFT) < 0;
        table->send(dialog, platform::WM_NEXTDLGCTL, shift ? 1 : 0, 0);
    }
    else if (key == platform::VK_RETURN)
    {
        // Sends what a click would send: id and BN_CLICKED packed together, plus the button's
        // handle. Without a default button, Return does nothing.
        if (HWND button = utils_default_button(*table, dialog))
            table->send(dialog, platform::WM_COMMAND,
                        platform::MAKEWPARAM(static_cast<uint16_t>(table->id(button)), platform::BN_CLICKED),
                        reinterpret_cast<LPARAM>(button));
    }
    else if (HWND cancel = table->child_by_id(dialog, platform::IDCANCEL))
        table->send(dialog, platform::WM_COMMAND,
                    platform::MAKEWPARAM(static_cast<uint16_t>(platform::IDCANCEL), platform::BN_CLICKED),
                    reinterpret_cast<LPARAM>(cancel));
    return true;
}

// ---- message pumping ----

bool DoEvents()
{
    window_table *table = utils_table();
    // Without a table there is nothing to pump, and true is returned.
    return table == nullptr || table->pump_waiting();
}

bool DoEventsWithDisableWindow(HWND window)
{
    window_table *table = utils_table();
    // An already disabled window takes the plain path, because the scope below would clear a bit
    // it had not set.
    if (table == nullptr || window == nullptr || !table->exists(window) || !table->is_enabled(window))
        return DoEvents();
    // The style bit alone keeps input away while the window's state, as its handlers see it, stays.
    struct disabled_while_pumping
    {
        window_table &table;
        HWND window;
        disabled_while_pumping(window_table &t, HWND w) : table(t), window(w)
        {
            table.set_style(window, table.style(window) | platform::WS_DISABLED);
        }
        // Runs on every way out, exceptions included. The check is needed because a pumped message
        // may have destroyed the window.
        ~disabled_while_pumping()
        {
            if (table.exists(window))
                table.set_style(window, table.style(window) & ~platform::WS_DISABLED);
        }
    } scope(*table, window);
    const bool result = DoEvents();
    table->set_cursor(platform::IDC_WAIT);
    return result;
}

// Runs its own message loop until the pointer leaves the drag area, which gives true, or the
// button is released, Escape is pressed or the program quits, which give false.
bool DragDetect(HWND window, POINT screen_point)
{
    window_table *table = utils_table();
    if (table == nullptr || window == nullptr || !table->exists(window))
        return false;
    // The metric is the full size of the drag area, so half of it applies to each side. A metric
    // of 4 gives 2, and a move of 3 pixels starts the drag.
    const int dx = std::max(1, table->sys_metric(platform::SM_CXDRAG) / 2);
    const int dy = std::max(1, table->sys_metric(platform::SM_CYDRAG) / 2);
    POINT origin = screen_point;
    // Mouse moves carry client coordinates, so the start point must be in the same system.
    table->screen_to_client(window, origin);
    for (;;)
    {
        MSG message{};
        if (!table->peek(message, nullptr, 0, 0, platform::PM_NOREMOVE))
        {
            // With an empty queue and no backend the loop stops instead of waiting for input.
            // Otherwise it blocks until a message arrives.
            if (table->backend() == nullptr || !table->get_message(message))
                return false;
        }
        else
            table->peek(message, nullptr, 0, 0, platform::PM_REMOVE);
        if (message.message == platform::WM_LBUTTONUP)
        {
            // The release belongs to the window's own handling.
            table->post(message.hwnd, message.message, message.wParam, message.lParam);
            return false;
        }
        if (message.message == platform::WM_KEYDOWN && message.wParam == platform::VK_ESCAPE)
            return false;
        if (message.message == platform::WM_MOUSEMOVE && message.hwnd == window)
        {
            const int x = platform::GET_X_LPARAM(message.lParam), y = platform::GET_Y_LPARAM(message.lParam);
            if (std::abs(x - origin.x) > dx || std::abs(y - origin.y) > dy)
                return true;
            continue;
        }
        if (message.message == platform::WM_QUIT)
        {
            // The quit message has already been taken from the queue, so it is posted again for
            // the outer loop to end on.
            table->post_quit(static_cast<int>(message.wParam));
            return false;
        }
        // Mouse moves for other windows are dropped, while all remaining messages are handled as
        // usual during the wait.
        if (message.message != platform::WM_MOUSEMOVE)
            table->dispatch(message);
    }
}

void ORVARegisterWndClass(const wchar_t *class_name, platform::ui::HBRUSH background,
                          const wchar_t *cursor_name, unsigned class_style)
{
    // System cursors are named by their resource ids.
    const auto cursor_id = reinterpret_cast<uintptr_t>(cursor_name);
    // A value below 0x10000 is a resource id, not a pointer to text. A real cursor name is not
    // looked up and gives a null cursor.
    ORVARegisterWndClass(class_name, background,
                         cursor_id < 0x10000 ? reinterpret_cast<platform::HCURSOR>(cursor_id) : nullptr,
                         class_style);
}

namespace
{
void utils_mouse_message(CWnd *from, CWnd *to, unsigned keys, const POINT &pt, bool release, bool post)
{
    window_table *table = utils_table();
    if (table == nullptr || to == nullptr)
        return;
    POINT point = pt;
    // A null from means that pt is already in screen coordinates.
    if (from != nullptr)
        table->client_to_screen(from->m_hWnd, point);
    table->screen_to_client(to->m_hWnd, point);
    // The 16-bit casts keep negative positions intact: -5 becomes 0xFFFB, which GET_X_LPARAM reads
    // back as -5.
    const LPARAM where = platform::MAKELPARAM(static_cast<uint16_t>(point.x), static_cast<uint16_t>(point.y));
    auto deliver = [&](unsigned message, unsigned state)
    {
        if (post)
            table->post(to->m_hWnd, message, state, where);
        else
            table->send(to->m_hWnd, message, state, where);
    };
    deliver(platform::WM_LBUTTONDOWN, keys);
    // By the time a button-up message arrives the button is no longer held, so its flag is taken
    // out of the keys.
    if (release)
        deliver(platform::WM_LBUTTONUP, keys & ~platform::MK_LBUTTON);
}
} // namespace

void SendMouseMessage(CWnd *from, CWnd *to, unsigned keys, const POINT &pt, bool release)
{
    utils_mouse_message(from, to, keys, pt, release, false);
}

void PostMouseMessage(CWnd *from, CWnd *to, unsigned keys, const POINT &pt, bool release)
{
    utils_mouse_message(from, to, keys, pt, release, true);
}

// ---- text fitting ----

int CalcPointIndex(const platform::ui::CDC &dc, const CStringW &text, int width)
{
    const int length = text.GetLength();
    // Extents grow with the prefix, so the longest prefix that fits is found by halving.
    int low = 0;
    int high = length;
    while (low < high)
    {
        // Rounding up is what ends the loop. With low 3 and high 4 the middle is 4, whereas
        // rounding down would give 3 and could leave low unchanged forever.
        const int middle = (low + high + 1) / 2;
        if (dc.GetTextExtent(text.GetString(), middle).cx <= width)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

CORVAAbbreviateString::CORVAAbbreviateString(platform::ui::CDC &dc) : m_dc(&dc)
{
    // Measured once with the font selected now. The context is borrowed, so it must outlive this
    // object and keep that font.
    m_dots_width = m_dc->GetTextExtent(L"...", 3).cx;
}

CORVAAbbreviateString::CORVAAbbreviateString(CWnd *window)
    : m_window(window != nullptr ? window->m_hWnd : nullptr), m_dc(&m_own_dc), m_from_window(true)
{
    // Without a display a window's context measures like the screen's.
    if (!m_own_dc.CreateCompatibleDC(nullptr))
        AfxThrowResourceException();
    // A null answer to WM_GETFONT means the window uses the system font, and the new context then
    // keeps its default one.
    if (window != nullptr)
        if (auto font = reinterpret_cast<platform::ui::HGDIOBJ>(window->SendMessage(platform::WM_GETFONT)))
            m_old_font = m_own_dc.SelectObject(font);
    m_dots_width = m_dc->GetTextExtent(L"...", 3).cx;
}

CORVAAbbreviateString::~CORVAAbbreviateString()
{
    if (m_from_window)
    {
        // The window's font is only borrowed, so it is selected out again before the context is
        // deleted.
        if (m_old_font != nullptr)
            m_own_dc.SelectObject(m_old_font);
        m_own_dc.DeleteDC();
    }
}

CStringW CORVAAbbreviateString::Abbreviate(const CStringW &text, int width) const
{
    // The comparison is strict, so a text exactly as wide as the space is shortened too.
    if (m_dc->GetTextExtent(text.GetString(), text.GetLength()).cx < width)
        return text;
    // When the dots alone would fill the space, the result is empty.
    if (m_dots_width >= width)
        return CStringW();
    // The prefix gets what the dots leave. With a width of 50 and dots of 9 it may take up to 41.
    return text.Left(CalcPointIndex(*m_dc, text, width - m_dots_width)) + L"...";
}

void OnMeasureItem_CheckListBox(CWnd *window, platform::ui::MEASUREITEMSTRUCT *measure)
{
    if (window == nullptr || measure == nullptr)
        return;
    const CORVAAbbreviateString fitting(window);
    platform::ui::TEXTMETRICW metrics{};
    // The row height is the font's height plus its line spacing. If the metrics cannot be read,
    // the caller's value stays.
    if (fitting.Context().GetTextMetrics(&metrics))
        measure->itemHeight = static_cast<unsigned>(metrics.tmHeight + metrics.tmExternalLeading);
}

// ---- dots per inch and monitors ----

int GetDPI(HWND)
{
    window_table *table = utils_table();
    // The window is not looked at, as one value serves the whole screen. Without a table, 96 is
    // the usual Windows default.
    return table != nullptr ? table->screen_dpi() : 96;
}

int GetParentDPI(CWnd *window)
{
    // Passes the window's own handle, which GetDPI ignores, so null works as well.
    return GetDPI(window != nullptr ? window->m_hWnd : nullptr);
}

namespace
{
// One monitor: its work area serves every point.
bool utils_work_area(RECT &area)
{
    window_table *table = utils_table();
    if (table == nullptr)
    {
        // The area is zeroed on failure, so callers that ignore the result do not read stale
        // values.
        area = RECT{0, 0, 0, 0};
        return false;
    }
    area = table->work_area();
    return true;
}
} // namespace

bool GetWorkArea(const POINT &, RECT &area)
{
    return utils_work_area(area);
}
bool GetWorkArea(const RECT &, RECT &area)
{
    return utils_work_area(area);
}
bool GetWorkArea(HWND, RECT &area)
{
    return utils_work_area(area);
}

void ForceSetForegroundWindow(HWND window)
{
    if (window_table *table = utils_table())
        table->force_foreground_window(window);
}

// ---- questions ----

int QuerySaveValues(unsigned flags)
{
    // The flags go to the message box as given, and its answer is returned unchanged.
    return ORVAMessageBox(view_resource_mgr().getString(145u).GetString(), flags);
}
int QuerySaveChanges(unsigned flags)
{
    return ORVAMessageBox(view_resource_mgr().getString(146u).GetString(), flags);
}
CStringW GetKmlFilterString()
{
    return view_resource_mgr().getString(361u);
}
} // namespace ORVA
