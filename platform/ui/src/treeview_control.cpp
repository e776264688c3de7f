// Tree views.
#include <platform/ui/controls.h>

#include "control_helpers.h"

#include <algorithm>

namespace platform::ui
{
namespace
{
// Keeps the items of a tree view and answers its window messages. Items are nodes in a map keyed
// by handle, while their order lives in vectors of handles: one for the roots and one in each node
// for its children. handle takes each message and passes it to insert, remove, expand, select and
// the other methods, which change the nodes, record the change and notify through send_notify. A
// notification handler may change the tree while it runs, so pointers to nodes are looked up again
// by handle after a call. Rows on screen come from visible_items, which hit testing, item
// rectangles, scrolling and the arrow keys share.
bool tree_is_root(HTREEITEM item)
{
    return item == nullptr || item == TVI_ROOT;
}
} // namespace

// Gives nullptr both for a null handle and for one with no node, so callers use it to learn
// whether an item still exists, above all after a notification.
const treeview_model::node *treeview_model::find(HTREEITEM item) const
{
    if (item == nullptr)
        return nullptr;
    const auto at = m_nodes.find(item);
    return at != m_nodes.end() ? at->second.get() : nullptr;
}

// Used alone for settings of the whole control, such as indent or item height, where no single
// item changed and no entry belongs in m_changes.
void treeview_model::touched(window_table &table)
{
    table.note_change(m_window);
}

// Call this after m_nodes has taken the change, since the node count is passed along with the
// entry: insert records after emplacing, remove after erasing. For a reorder, what goes in as item
// is the parent whose children moved, or null for the roots.
void treeview_model::record(window_table &table, change::kind what, HTREEITEM item, HTREEITEM parent,
                            size_t position)
{
    touched(table);
    m_changes.add(change{what, item, parent, position}, m_nodes.size());
}

bool treeview_model::take_changes(std::vector<change> &out)
{
    return m_changes.take(out);
}

// Shares the lookup with the const find. The cast is sound because the nodes are owned through
// m_nodes by this object and are not const themselves.
treeview_model::node *treeview_model::find_mutable(HTREEITEM item)
{
    return const_cast<node *>(find(item));
}

// The parent must be null, TVI_ROOT or an existing item, as the result of the lookup is used
// unchecked. Callers check unknown handles first.
std::vector<HTREEITEM> &treeview_model::siblings_of(HTREEITEM parent)
{
    if (tree_is_root(parent))
        return m_roots;
    return find_mutable(parent)->children;
}

// Unlike the overload that takes a handle, this one falls back to the roots when the parent has no
// node.
const std::vector<HTREEITEM> &treeview_model::siblings_of(const node &n) const
{
    const node *parent = n.parent != nullptr ? find(n.parent) : nullptr;
    return parent != nullptr ? parent->children : m_roots;
}

// The place held in a node is only a hint, checked against the list before use. With A, B, C at
// places 0, 1, 2, erasing A leaves B with place 1, where C now stands. The mismatch renumbers B to
// 0 and C to 1, so later calls for either are direct again. Inserting, erasing and sorting
// therefore need not update places. An item that is not in the list gives siblings.size(), which
// callers must test for.
size_t treeview_model::sibling_index(const node &n) const
{
    const std::vector<HTREEITEM> &siblings = siblings_of(n);
    if (n.place < siblings.size() && siblings[n.place] == n.handle)
        return n.place;
    // The siblings moved since: all their places are taken again at once.
    for (size_t i = 0; i < siblings.size(); ++i)
        if (const node *s = find(siblings[i]))
            s->place = i;
    return n.place < siblings.size() && siblings[n.place] == n.handle ? n.place : siblings.size();
}

// Returns the new handle, or nullptr when the given parent does not exist. No notification is sent
// from here, and repainting is left to the caller.
HTREEITEM treeview_model::insert(window_table &table, const TVINSERTSTRUCTW &insert)
{
    // Null and TVI_ROOT both become null, so a root has a null parent throughout the model.
    HTREEITEM parent = tree_is_root(insert.hParent) ? nullptr : insert.hParent;
    if (parent != nullptr && find(parent) == nullptr)
        return nullptr;
    auto n = std::make_unique<node>();
    // The counter only goes up here, so the handle of a removed item is not given out again and a
    // stale one fails in find. A counter of 5 gives handle 80.
    n->handle = reinterpret_cast<HTREEITEM>(m_next++ * 16);
    n->parent = parent;
    const TVITEMW &item = insert.item;
    if ((item.mask & TVIF_TEXT) != 0 && item.pszText != nullptr)
    {
        // LPSTR_TEXTCALLBACKW is a marker and not a pointer to text, so it has to be recognised
        // before the string is read. The text is then asked for in fill_item each time.
        if (item.pszText == LPSTR_TEXTCALLBACKW)
            n->text_callback = true;
        else
            n->text = item.pszText;
    }
    if ((item.mask & TVIF_IMAGE) != 0)
        n->image = item.iImage;
    if ((item.mask & TVIF_SELECTEDIMAGE) != 0)
        n->selected_image = item.iSelectedImage;
    if ((item.mask & TVIF_PARAM) != 0)
        n->data = item.lParam;
    if ((item.mask & TVIF_STATE) != 0)
        n->state = item.state & item.stateMask;
    if ((item.mask & TVIF_CHILDREN) != 0)
        n->children_flag = item.cChildren;
    // With check boxes, state image 1 is the unchecked box and 2 the checked one. An item that
    // brings no state image starts unchecked.
    if ((table.style(m_window) & TVS_CHECKBOXES) != 0 && state_image_index(n->state) == 0)
        n->state |= INDEXTOSTATEIMAGEMASK(1);
    HTREEITEM handle = n->handle;
    // The node is moved into the map on the next line, so the text is copied first for the sorted
    // search below.
    const std::wstring text = n->text;
    m_nodes.emplace(handle, std::move(n));
    std::vector<HTREEITEM> &siblings = siblings_of(parent);
    HTREEITEM after = insert.hInsertAfter;
    // The end is the default: it serves TVI_LAST, a null hInsertAfter and a handle that is not
    // among these siblings.
    std::vector<HTREEITEM>::iterator at = siblings.end();
    if (after == TVI_FIRST)
        at = siblings.begin();
    else if (after == TVI_SORT)
        at = std::find_if(siblings.begin(), siblings.end(), [&](HTREEITEM s) { return find(s)->text > text; });
    else if (after != TVI_LAST && after != nullptr)
    {
        at = std::find(siblings.begin(), siblings.end(), after);
        if (at != siblings.end())
            ++at;
    }
    // Taken before the insertion, which invalidates the iterator. Inserting after B in A, B, C
    // moves the iterator past B and gives position 2.
    const size_t position = static_cast<size_t>(at - siblings.begin());
    siblings.insert(at, handle);
    m_nodes.at(handle)->place = position;
    record(table, change::kind::inserted, handle, parent, position);
    return handle;
}

// Removes the item and everything below it, children before their parent, with a TVN_DELETEITEMW
// for each. With unlink false the handle stays in its sibling list and the caller must clear it
// out afterwards, which spares shifting the list once for each child. An item that a handler
// removed in the meantime counts as success.
bool treeview_model::remove(window_table &table, HTREEITEM item, bool unlink)
{
    if (tree_is_root(item))
    {
        // Each root goes as it does alone, but the list of roots is emptied once at the end
        // rather than shifted for every one of them.
        const std::vector<HTREEITEM> all = m_roots;
        for (HTREEITEM r : all)
            remove(table, r, false);
        // Only handles without a node are dropped. A root that a handler inserted during the loop
        // is not in the copied list, still has its node and so stays.
        std::erase_if(m_roots, [this](HTREEITEM r) { return find(r) == nullptr; });
        return true;
    }
    node *n = find_mutable(item);
    if (n == nullptr)
        return false;
    // The loop works on a copy because handlers called from the nested removals may change the
    // children list, which would upset an iteration over it.
    const std::vector<HTREEITEM> kids = n->children;
    for (HTREEITEM k : kids)
        remove(table, k, false);
    // Handlers ran while the children went, and one of them may have removed this very item, which
    // would leave the old pointer dangling.
    n = find_mutable(item);
    if (n == nullptr)
        return true;
    // A child the parent's handler added while its siblings went goes too.
    std::erase_if(n->children, [this](HTREEITEM k) { return find(k) == nullptr; });
    NMTREEVIEWW info;
    info.itemOld.mask = TVIF_HANDLE | TVIF_PARAM;
    info.itemOld.hItem = item;
    info.itemOld.lParam = n->data;
    // The node is still in the map at this point, so the handler can query the item and release
    // whatever its lParam refers to.
    send_notify(m_window, info.hdr, TVN_DELETEITEMW);
    n = find_mutable(item);
    if (n == nullptr)
        return true;
    const HTREEITEM parent = n->parent;
    if (unlink)
    {
        std::vector<HTREEITEM> &siblings = siblings_of(parent);
        const size_t at = sibling_index(*n);
        if (at < siblings.size())
            siblings.erase(siblings.begin() + static_cast<ptrdiff_t>(at));
    }
    // These three handles must not outlive their item. They are cleared without a selection
    // notification, and next then falls back to the first root for the first visible item.
    if (m_caret == item)
        m_caret = nullptr;
    if (m_drop == item)
        m_drop = nullptr;
    if (m_first_visible == item)
        m_first_visible = nullptr;
    m_nodes.erase(item);
    record(table, change::kind::removed, item, parent);
    table.invalidate(m_window);
    return true;
}

// Returns true only if the state really changed. An item already in the wanted state, one with
// nothing to open and one whose change the handler refused all give false.
bool treeview_model::expand(window_table &table, HTREEITEM item, unsigned code)
{
    node *n = find_mutable(item);
    if (n == nullptr)
        return false;
    const bool expanded = (n->state & TVIS_EXPANDED) != 0;
    // The low two bits hold the action and further flag bits are ignored. Whatever is neither
    // toggle nor expand counts as collapse.
    const unsigned action = code & 3;
    const bool want = action == TVE_TOGGLE ? !expanded : action == TVE_EXPAND;
    if (want == expanded)
        return false;
    // A nonzero children_flag lets an item without children be opened, so that the handler of the
    // notification below can add them just in time.
    if (n->children.empty() && n->children_flag == 0)
        return false;
    NMTREEVIEWW info;
    info.action = want ? TVE_EXPAND : TVE_COLLAPSE;
    info.itemNew.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
    info.itemNew.hItem = item;
    info.itemNew.state = n->state;
    info.itemNew.lParam = n->data;
    // A nonzero answer refuses the change. Nothing has been modified up to here, so returning is
    // enough.
    if (send_notify(m_window, info.hdr, TVN_ITEMEXPANDINGW) != 0)
        return false;
    n = find_mutable(item);
    if (n == nullptr)
        return false;
    // TVIS_EXPANDEDONCE survives a collapse: an open item with 0x60 becomes 0x40, which still
    // tells that it was open before.
    n->state = want ? (n->state | TVIS_EXPANDED | TVIS_EXPANDEDONCE) : (n->state & ~TVIS_EXPANDED);
    record(table, change::kind::edited, item);
    info.itemNew.state = n->state;
    send_notify(m_window, info.hdr, TVN_ITEMEXPANDEDW);
    table.invalidate(m_window);
    return true;
}

// The code chooses which of three marks moves: drop highlight, first visible item or caret. A null
// item clears the mark, while an unknown handle is refused. Only the caret sends notifications,
// and action tells their receiver what caused the move.
bool treeview_model::select(window_table &table, HTREEITEM item, unsigned code, unsigned action)
{
    if (item != nullptr && find(item) == nullptr)
        return false;
    if (code == TVGN_DROPHILITE)
    {
        // The old highlight is cleared before the new one is set, so choosing the same item again
        // leaves it highlighted.
        if (node *old = find_mutable(m_drop))
            old->state &= ~TVIS_DROPHILITED;
        m_drop = item;
        if (node *n = find_mutable(item))
            n->state |= TVIS_DROPHILITED;
        table.invalidate(m_window);
        return true;
    }
    if (code == TVGN_FIRSTVISIBLE)
    {
        m_first_visible = item;
        touched(table);
        return true;
    }
    if (code != TVGN_CARET)
        return false;
    // Selecting the current item again succeeds without any notification, so a handler does not
    // see a change that did not happen.
    if (item == m_caret)
        return true;
    NMTREEVIEWW info;
    info.action = action;
    info.itemOld.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
    info.itemOld.hItem = m_caret;
    if (const node *old = find(m_caret))
    {
        info.itemOld.state = old->state;
        info.itemOld.lParam = old->data;
    }
    info.itemNew.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
    info.itemNew.hItem = item;
    if (const node *n = find(item))
    {
        info.itemNew.state = n->state;
        info.itemNew.lParam = n->data;
    }
    // The handler can refuse with a nonzero answer, so neither the caret nor a TVIS_SELECTED bit
    // is touched before this call.
    if (send_notify(m_window, info.hdr, TVN_SELCHANGINGW) != 0)
        return false;
    if (node *old = find_mutable(m_caret))
        old->state &= ~TVIS_SELECTED;
    m_caret = item;
    if (node *n = find_mutable(item))
    {
        n->state |= TVIS_SELECTED;
        // The selected item is shown: its parents open.
        for (HTREEITEM up = n->parent; up != nullptr;)
        {
            node *p = find_mutable(up);
            if (p == nullptr)
                break;
            // Goes through expand so that the usual notifications are sent. A handler may refuse
            // to open one parent, and the climb still goes on to the next.
            if ((p->state & TVIS_EXPANDED) == 0)
                expand(table, up, TVE_EXPAND);
            up = p->parent;
        }
    }
    send_notify(m_window, info.hdr, TVN_SELCHANGEDW);
    table.invalidate(m_window);
    return true;
}

// Only this path checks that the window is enabled. A program's own TVM_SELECTITEM goes straight
// to select and works on a disabled window too.
bool treeview_model::select_by_user(window_table &table, HTREEITEM item)
{
    if (!table.is_enabled(m_window))
        return false;
    return select(table, item, TVGN_CARET, TVC_BYMOUSE);
}

// Does nothing without TVS_CHECKBOXES, so callers need not test the style themselves.
void treeview_model::toggle_check(window_table &table, HTREEITEM item)
{
    node *n = find_mutable(item);
    if (n == nullptr || (table.style(m_window) & TVS_CHECKBOXES) == 0)
        return;
    const unsigned old_state = n->state;
    // Image 2 turns into 1 and anything else into 2. A state of 0x2000 thus becomes 0x1000, and
    // the next toggle brings back 0x2000, with the bits outside the state image mask kept.
    const unsigned index = state_image_index(n->state) == 2 ? 1u : 2u;
    n->state = (n->state & ~TVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(index);
    record(table, change::kind::edited, item);
    NMTVITEMCHANGE change;
    change.uChanged = TVIF_STATE;
    change.hItem = item;
    change.uStateNew = n->state;
    change.uStateOld = old_state;
    change.lParam = n->data;
    send_notify(m_window, change.hdr, TVN_ITEMCHANGEDW);
    NMHDR click;
    send_notify(m_window, click, NM_CLICK);
    table.invalidate(m_window);
}

// Lists the items whose parents are all open, in display order from the top, whether or not they
// are scrolled into view. An open A with children A1 and A2, followed by B, gives A, A1, A2, B.
// The index in this list is the row number before scrolling.
std::vector<HTREEITEM> treeview_model::visible_items() const
{
    std::vector<HTREEITEM> out;
    // Each entry is a sibling list and the position to go on from, so a parent's list resumes
    // after its children are done, without recursion.
    std::vector<std::pair<const std::vector<HTREEITEM> *, size_t>> stack{{&m_roots, 0}};
    while (!stack.empty())
    {
        auto &[list, at] = stack.back();
        if (at >= list->size())
        {
            stack.pop_back();
            continue;
        }
        // The position must advance before the push below, because growing the stack may
        // invalidate the references into its last entry.
        HTREEITEM item = (*list)[at++];
        out.push_back(item);
        const node *n = find(item);
        if (n != nullptr && (n->state & TVIS_EXPANDED) != 0 && !n->children.empty())
            stack.push_back({&n->children, 0});
    }
    return out;
}

// Most relations start from the item, but root, caret, drop highlight, first and last visible
// ignore it, so those can be asked with a null handle. Nothing found gives nullptr.
HTREEITEM treeview_model::next(HTREEITEM item, unsigned relation) const
{
    const node *n = find(item);
    switch (relation)
    {
    case TVGN_ROOT:
        return m_roots.empty() ? nullptr : m_roots.front();
    case TVGN_CARET:
        return m_caret;
    case TVGN_DROPHILITE:
        return m_drop;
    case TVGN_CHILD:
        if (tree_is_root(item))
            return m_roots.empty() ? nullptr : m_roots.front();
        return n == nullptr || n->children.empty() ? nullptr : n->children.front();
    case TVGN_PARENT:
        return n != nullptr ? n->parent : nullptr;
    case TVGN_NEXT:
    case TVGN_PREVIOUS: {
        if (n == nullptr)
            return nullptr;
        const std::vector<HTREEITEM> &siblings = siblings_of(*n);
        const size_t at = sibling_index(*n);
        if (at >= siblings.size())
            return nullptr;
        if (relation == TVGN_NEXT)
            return at + 1 < siblings.size() ? siblings[at + 1] : nullptr;
        return at > 0 ? siblings[at - 1] : nullptr;
    }
    case TVGN_FIRSTVISIBLE: {
        if (m_first_visible != nullptr)
            return m_first_visible;
        return m_roots.empty() ? nullptr : m_roots.front();
    }
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE:
    case TVGN_LASTVISIBLE: {
        std::vector<HTREEITEM> shown = visible_items();
        if (relation == TVGN_LASTVISIBLE)
            return shown.empty() ? nullptr : shown.back();
        // An item under a closed parent is not in the list and so has no visible neighbours.
        auto at = std::find(shown.begin(), shown.end(), item);
        if (at == shown.end())
            return nullptr;
        if (relation == TVGN_NEXTVISIBLE)
            return at + 1 < shown.end() ? *(at + 1) : nullptr;
        return at != shown.begin() ? *(at - 1) : nullptr;
    }
    default:
        return nullptr;
    }
}

// Fills only the fields named in the mask. For callback text it sends TVN_GETDISPINFOW, so a plain
// query can run the owner's handler.
void treeview_model::fill_item(window_table &, const node &n, TVITEMW &item)
{
    if ((item.mask & TVIF_TEXT) != 0)
    {
        std::wstring text = n.text;
        if (n.text_callback)
        {
            wchar_t buffer[1024] = {};
            NMTVDISPINFOW info;
            info.item.mask = TVIF_TEXT;
            info.item.hItem = n.handle;
            info.item.lParam = n.data;
            info.item.pszText = buffer;
            info.item.cchTextMax = static_cast<int>(std::size(buffer));
            send_notify(m_window, info.hdr, TVN_GETDISPINFOW);
            // The handler may fill the buffer or point pszText at a string of its own, so the
            // pointer is read back. A null pointer or the callback marker again gives empty text.
            text = info.item.pszText != nullptr && info.item.pszText != LPSTR_TEXTCALLBACKW ? info.item.pszText : L"";
        }
        detail::copy_to_buffer(text, item.pszText, item.cchTextMax);
    }
    if ((item.mask & TVIF_IMAGE) != 0)
        item.iImage = n.image;
    if ((item.mask & TVIF_SELECTEDIMAGE) != 0)
        item.iSelectedImage = n.selected_image;
    if ((item.mask & TVIF_PARAM) != 0)
        item.lParam = n.data;
    // An empty stateMask means the caller asked for no particular bits and gets the low 16.
    if ((item.mask & TVIF_STATE) != 0)
        item.state = n.state & (item.stateMask != 0 ? item.stateMask : 0xFFFFu);
    // Real children win over the flag. Without them, any nonzero flag reports 1.
    if ((item.mask & TVIF_CHILDREN) != 0)
        item.cChildren = n.children.empty() ? (n.children_flag != 0 ? 1 : 0) : 1;
}

// Runs the message against the model and returns its result. Mouse messages call back into it with
// TVM_HITTEST, and what it does not know goes to the default window procedure.
LRESULT treeview_model::handle(window_table &table, HWND window, unsigned message, WPARAM wparam, LPARAM lparam)
{
    switch (message)
    {
    case TVM_INSERTITEMW: {
        const auto *insert_record = reinterpret_cast<const TVINSERTSTRUCTW *>(lparam);
        if (insert_record == nullptr)
            return 0;
        HTREEITEM made = insert(table, *insert_record);
        if (made != nullptr)
            table.invalidate(window);
        return reinterpret_cast<LRESULT>(made);
    }
    case TVM_DELETEITEM:
        return remove(table, reinterpret_cast<HTREEITEM>(lparam)) ? 1 : 0;
    case TVM_EXPAND:
        return expand(table, reinterpret_cast<HTREEITEM>(lparam), static_cast<unsigned>(wparam)) ? 1 : 0;
    case TVM_GETCOUNT:
        return static_cast<LRESULT>(m_nodes.size());
    case TVM_GETNEXTITEM:
        return reinterpret_cast<LRESULT>(next(reinterpret_cast<HTREEITEM>(lparam), static_cast<unsigned>(wparam)));
    case TVM_SELECTITEM:
        return select(table, reinterpret_cast<HTREEITEM>(lparam), static_cast<unsigned>(wparam), TVC_UNKNOWN) ? 1 : 0;
    case TVM_GETITEMW: {
        auto *item = reinterpret_cast<TVITEMW *>(lparam);
        const node *n = item != nullptr ? find(item->hItem) : nullptr;
        if (n == nullptr)
            return 0;
        fill_item(table, *n, *item);
        return 1;
    }
    case TVM_SETITEMW: {
        const auto *item = reinterpret_cast<const TVITEMW *>(lparam);
        node *n = item != nullptr ? find_mutable(item->hItem) : nullptr;
        if (n == nullptr)
            return 0;
        if ((item->mask & TVIF_TEXT) != 0)
        {
            n->text_callback = item->pszText == LPSTR_TEXTCALLBACKW;
            n->text = item->pszText != nullptr && !n->text_callback ? item->pszText : L"";
        }
        if ((item->mask & TVIF_IMAGE) != 0)
            n->image = item->iImage;
        if ((item->mask & TVIF_SELECTEDIMAGE) != 0)
            n->selected_image = item->iSelectedImage;
        if ((item->mask & TVIF_PARAM) != 0)
            n->data = item->lParam;
        if ((item->mask & TVIF_CHILDREN) != 0)
            n->children_flag = item->cChildren;
        record(table, change::kind::edited, n->handle);
        if ((item->mask & TVIF_STATE) != 0)
        {
            const unsigned old_state = n->state;
            n->state = (n->state & ~item->stateMask) | (item->state & item->stateMask);
            // TVN_ITEMCHANGEDW goes out only when a bit really changed. Writing the same state
            // again still records an edit and repaints, but does not notify.
            if (n->state != old_state)
            {
                NMTVITEMCHANGE change;
                change.uChanged = TVIF_STATE;
                change.hItem = n->handle;
                change.uStateNew = n->state;
                change.uStateOld = old_state;
                change.lParam = n->data;
                send_notify(window, change.hdr, TVN_ITEMCHANGEDW);
            }
        }
        table.invalidate(window);
        return 1;
    }
    case TVM_GETITEMSTATE: {
        const node *n = find(reinterpret_cast<HTREEITEM>(wparam));
        return n != nullptr ? static_cast<LRESULT>(n->state & static_cast<unsigned>(lparam)) : 0;
    }
    case TVM_GETITEMRECT: {
        auto *r = reinterpret_cast<RECT *>(lparam);
        if (r == nullptr)
            return 0;
        // The caller passes the handle in the same memory that receives the rectangle, so it must
        // be read before the rectangle is written.
        HTREEITEM item = *reinterpret_cast<HTREEITEM *>(lparam);
        std::vector<HTREEITEM> shown = visible_items();
        auto at = std::find(shown.begin(), shown.end(), item);
        if (at == shown.end())
            return 0;
        auto first = std::find(shown.begin(), shown.end(), next(nullptr, TVGN_FIRSTVISIBLE));
        // Rows count from the first visible item, so items scrolled off the top get negative ones.
        // Index 5 with the first visible at 3 gives row 2, and at a height of 16 the rectangle
        // runs from 32 to 48.
        const int row = static_cast<int>(at - shown.begin()) - static_cast<int>(first == shown.end() ? 0 : first - shown.begin());
        int depth = 0;
        for (const node *n = find(item); n != nullptr && n->parent != nullptr; n = find(n->parent))
            ++depth;
        RECT client;
        table.client_rect(window, client);
        *r = RECT{wparam != 0 ? (depth + 1) * m_indent : 0, row * m_item_height, client.right, (row + 1) * m_item_height};
        return 1;
    }
    case TVM_ENSUREVISIBLE: {
        const node *n = find(reinterpret_cast<HTREEITEM>(lparam));
        if (n == nullptr)
            return 0;
        // Opens the parents from the nearest outwards. The result of expand does not matter here,
        // as parents that are already open answer false.
        for (HTREEITEM up = n->parent; up != nullptr; up = find(up)->parent)
            expand(table, up, TVE_EXPAND);
        return 1;
    }
    case TVM_SORTCHILDREN: {
        HTREEITEM parent = reinterpret_cast<HTREEITEM>(lparam);
        if (!tree_is_root(parent) && find(parent) == nullptr)
            return 0;
        std::vector<HTREEITEM> &siblings = siblings_of(tree_is_root(parent) ? nullptr : parent);
        // Sorts only the direct children and keeps the order of equal texts. The places in the
        // nodes go stale here and are put right by sibling_index.
        std::stable_sort(siblings.begin(), siblings.end(), [&](HTREEITEM a, HTREEITEM b) { return find(a)->text < find(b)->text; });
        record(table, change::kind::reordered, tree_is_root(parent) ? nullptr : parent);
        table.invalidate(window);
        return 1;
    }
    case TVM_SETEXTENDEDSTYLE: {
        const uint32_t previous = m_extended;
        // A zero mask means that all bits are replaced. Otherwise only the masked ones change: 0x5
        // with mask 0x4 and value 0 gives 0x1.
        const auto mask = wparam == 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(wparam);
        m_extended = (m_extended & ~mask) | (static_cast<uint32_t>(lparam) & mask);
        touched(table);
        return static_cast<LRESULT>(previous);
    }
    case TVM_GETEXTENDEDSTYLE:
        return static_cast<LRESULT>(m_extended);
    case TVM_SETIMAGELIST: {
        // Larger indexes are clamped to the last slot, so the array access stays in range. Slot 0
        // also decides whether hit testing leaves room for icons.
        const size_t which = std::min<size_t>(wparam, 2);
        const intptr_t previous = m_image_lists[which];
        m_image_lists[which] = lparam;
        touched(table);
        return previous;
    }
    case TVM_GETIMAGELIST:
        return m_image_lists[std::min<size_t>(wparam, 2)];
    case TVM_SORTCHILDRENCB: {
        const auto *sort = reinterpret_cast<const TVSORTCB *>(lparam);
        if (sort == nullptr || sort->lpfnCompare == nullptr || (!tree_is_root(sort->hParent) && find(sort->hParent) == nullptr))
            return 0;
        std::vector<HTREEITEM> &siblings = siblings_of(tree_is_root(sort->hParent) ? nullptr : sort->hParent);
        // The list is sorted in place while the callback runs, so the callback must not add or
        // remove siblings. A negative answer puts the first item ahead, and ties keep their order.
        std::stable_sort(siblings.begin(), siblings.end(), [&](HTREEITEM a, HTREEITEM b) {
            return sort->lpfnCompare(find(a)->data, find(b)->data, sort->lParam) < 0;
        });
        record(table, change::kind::reordered, tree_is_root(sort->hParent) ? nullptr : sort->hParent);
        table.invalidate(window);
        return 1;
    }
    case TVM_HITTEST: {
        auto *hit = reinterpret_cast<TVHITTESTINFO *>(lparam);
        if (hit == nullptr)
            return 0;
        hit->hItem = nullptr;
        RECT client;
        table.client_rect(window, client);
        if (hit->pt.y < 0)
        {
            hit->flags = TVHT_ABOVE;
            return 0;
        }
        if (hit->pt.y >= client.bottom)
        {
            hit->flags = TVHT_BELOW;
            return 0;
        }
        std::vector<HTREEITEM> shown = visible_items();
        auto first = std::find(shown.begin(), shown.end(), next(nullptr, TVGN_FIRSTVISIBLE));
        const size_t base = first == shown.end() ? 0 : static_cast<size_t>(first - shown.begin());
        // The row under the point is added to the index of the first visible item: y 40 at height
        // 16 is row 2, and with the first visible at 3 it gives item 5.
        const size_t row = base + static_cast<size_t>(hit->pt.y / m_item_height);
        if (row >= shown.size())
        {
            hit->flags = TVHT_NOWHERE;
            return 0;
        }
        HTREEITEM item = shown[row];
        int depth = 0;
        for (const node *n = find(item); n != nullptr && n->parent != nullptr; n = find(n->parent))
            ++depth;
        // Lines at the root give the roots an indent step too, which makes room for their button.
        if ((table.style(window) & TVS_LINESATROOT) != 0)
            ++depth;
        // Indent with the button in its last step, the check box, the icon, the label (eight pixels a
        // character), then the rest of the row.
        int x = depth * m_indent;
        const node *n = find(item);
        const bool checks = (table.style(window) & TVS_CHECKBOXES) != 0;
        const bool icons = m_image_lists[0] != 0;
        const int label = 8 * static_cast<int>(n->text.size()) + 6;
        if (hit->pt.x < x)
            hit->flags = hit->pt.x >= x - m_indent && (!n->children.empty() || n->children_flag != 0) ? TVHT_ONITEMBUTTON
                                                                                                       : TVHT_ONITEMINDENT;
        else if (checks && hit->pt.x < (x += 16))
            hit->flags = TVHT_ONITEMSTATEICON;
        else if (icons && hit->pt.x < (x += 16))
            hit->flags = TVHT_ONITEMICON;
        else if (hit->pt.x < x + label)
            hit->flags = TVHT_ONITEMLABEL;
        else
            hit->flags = TVHT_ONITEMRIGHT;
        hit->hItem = item;
        return reinterpret_cast<LRESULT>(item);
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: {
        TVHITTESTINFO hit;
        hit.pt = POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
        handle(table, window, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        table.set_focus(window);
        if (hit.hItem == nullptr)
            return 0;
        if (message == WM_RBUTTONDOWN)
        {
            NMHDR right;
            send_notify(window, right, NM_RCLICK);
            return 0;
        }
        // TVHT_ONITEM covers the icon, the label and the state icon. This test comes before the
        // one for the check box, so a double click there opens or closes the item.
        if (hit.flags == TVHT_ONITEMBUTTON || (message == WM_LBUTTONDBLCLK && (hit.flags & TVHT_ONITEM) != 0))
        {
            expand(table, hit.hItem, TVE_TOGGLE);
            if (message == WM_LBUTTONDBLCLK)
            {
                NMHDR twice;
                send_notify(window, twice, NM_DBLCLK);
            }
            return 0;
        }
        if (hit.flags == TVHT_ONITEMSTATEICON)
        {
            toggle_check(table, hit.hItem);
            return 0;
        }
        if ((hit.flags & TVHT_ONITEM) != 0)
        {
            select_by_user(table, hit.hItem);
            NMHDR click;
            send_notify(window, click, NM_CLICK);
        }
        return 0;
    }
    case WM_KEYDOWN: {
        const int key = static_cast<int>(wparam);
        if (key == VK_SPACE && m_caret != nullptr)
            toggle_check(table, m_caret);
        else if (key == VK_DOWN || key == VK_UP)
        {
            // Without a caret either arrow starts at the first root. At the first or last shown
            // item next gives nullptr and the caret stays where it is.
            HTREEITEM to = m_caret == nullptr ? next(nullptr, TVGN_ROOT)
                                              : next(m_caret, key == VK_DOWN ? TVGN_NEXTVISIBLE : TVGN_PREVIOUSVISIBLE);
            if (to != nullptr)
                select(table, to, TVGN_CARET, TVC_BYKEYBOARD);
        }
        else if ((key == VK_RIGHT || key == VK_LEFT || key == VK_ADD || key == VK_SUBTRACT) && m_caret != nullptr)
            expand(table, m_caret, key == VK_RIGHT || key == VK_ADD ? TVE_EXPAND : TVE_COLLAPSE);
        return 0;
    }
    case WM_VSCROLL: {
        // One row up or down: the first shown item moves along the shown items.
        const unsigned code = LOWORD(wparam);
        if (code != SB_LINEUP && code != SB_LINEDOWN)
            return 0;
        std::vector<HTREEITEM> shown = visible_items();
        if (shown.empty())
            return 0;
        auto first = std::find(shown.begin(), shown.end(), next(nullptr, TVGN_FIRSTVISIBLE));
        // If the first visible item is no longer shown, for instance because its parent was
        // closed, scrolling starts again from the top.
        size_t at = first == shown.end() ? 0 : static_cast<size_t>(first - shown.begin());
        if (code == SB_LINEUP && at > 0)
            --at;
        else if (code == SB_LINEDOWN && at + 1 < shown.size())
            ++at;
        // Scrolling up at the top changes nothing, so no repaint is asked for. If m_first_visible
        // was still null, the top item is stored now.
        if (shown[at] != m_first_visible)
        {
            m_first_visible = shown[at];
            table.invalidate(window);
        }
        return 0;
    }
    case TVM_GETVISIBLECOUNT: {
        RECT client;
        table.client_rect(window, client);
        return client.bottom / m_item_height;
    }
    case TVM_SETITEMHEIGHT: {
        const int previous = m_item_height;
        const auto height = static_cast<int>(static_cast<intptr_t>(wparam));
        // -1 restores the default height. Other values are kept at 1 or more because hit testing
        // and the visible count divide by the height.
        m_item_height = height == -1 ? row_height : std::max(height, 1);
        touched(table);
        return previous;
    }
    case TVM_GETITEMHEIGHT:
        return m_item_height;
    case TVM_SETBKCOLOR:
    case TVM_SETTEXTCOLOR: {
        COLORREF &slot = m_colours[message == TVM_SETBKCOLOR ? 0 : 1];
        const COLORREF previous = slot;
        slot = static_cast<COLORREF>(lparam);
        table.invalidate(window);
        // The cast through a signed type extends the sign, so a stored 0xFFFFFFFF comes back as -1
        // in a 64-bit result too.
        return static_cast<LRESULT>(static_cast<int32_t>(previous));
    }
    case TVM_GETBKCOLOR:
    case TVM_GETTEXTCOLOR:
        return static_cast<LRESULT>(static_cast<int32_t>(m_colours[message == TVM_GETBKCOLOR ? 0 : 1]));
    case TVM_GETINDENT:
        return m_indent;
    case TVM_SETINDENT:
        m_indent = std::max(static_cast<int>(wparam), 0);
        touched(table);
        return 0;
    case WM_DESTROY:
        // Takes the items down one by one while the window can still notify, so the owner gets
        // TVN_DELETEITEMW for each and can free its data.
        remove(table, TVI_ROOT);
        return 0;
    default: {
        LRESULT answer = 0;
        if (detail::common_control_focus(window, message, answer))
            return answer;
        return table.def_window_proc(window, message, wparam, lparam);
    }
    }
}
} // namespace platform::ui
