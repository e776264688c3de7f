// The multi-legend control: entries of equal legends, their captions, class rows and pattern
// menu, folding and unfolding, scrolling and the mouse.
#include <orva/ui/menu.h>
#include <orva/ui/module.h>
#include <orva/ui/module_mgr.h>
#include <orva/ui/multi_legend.h>
#include <orva/ui/property_compound.h>
#include <orva/ui/sys_conf.h>
#include <orva/ui/ui_config.h>
#include <orva/ui/view_resources.h>

#include <platform/ui/window_table.h>
#include <platform/window_host.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace ORVA
{
namespace
{
using platform::ui::window_table;

COLORREF legend_sys_colour(int index)
{
    return platform::ui::table().sys_color(index);
}

// Each channel x 12 / 10, at most 255: the lighter caption of a folded entry.
COLORREF lighter_caption(COLORREF colour) noexcept
{
    // The clamp keeps a bright channel from spilling into the next one: 200 becomes 240, while 240
    // would give 288 and stays at 255.
    const auto channel = [colour](int shift)
    { return static_cast<COLORREF>(std::min(255u, ((colour >> shift) & 0xFFu) * 12u / 10u)) << shift; };
    return channel(0) | channel(8) | channel(16);
}

// Mixes one part workspace colour with two parts button face, channel by channel: 171 and 240 give
// (171 + 480) / 3 = 217.
COLORREF legend_background() noexcept
{
    const COLORREF work = legend_sys_colour(platform::COLOR_APPWORKSPACE);
    const COLORREF face = legend_sys_colour(platform::COLOR_BTNFACE);
    const auto channel = [&](int shift) {
        return static_cast<COLORREF>((((work >> shift) & 0xFFu) + 2u * ((face >> shift) & 0xFFu)) / 3u)
               << shift;
    };
    return channel(0) | channel(8) | channel(16);
}
} // namespace

CORVAMultiLegendCtrl::CORVAMultiLegendCtrl(CORVAModule *module) : m_module(module)
{
    register_class();
}

CORVAMultiLegendCtrl::~CORVAMultiLegendCtrl()
{
    // Sinks that outlive the control must not reach it when they go.
    for (const legend_item &item : m_items)
        for (const connector_ptr &connector : item.connectors)
            if (connector->control() == this)
                connector->reset_control();
    // The window goes while the members still exist, so messages sent during its destruction find
    // a whole object.
    if (m_hWnd != nullptr)
        DestroyWindow();
}

// ---- entries ---------------------------------------------------------------------------------

bool CORVAMultiLegendCtrl::is_removed(const CORVALegendConnectorImpl *connector) const
{
    // m_removed holds raw pointers that are compared but not dereferenced here. It is filled while
    // a pattern menu is open and emptied when the menu returns.
    return std::find(m_removed.begin(), m_removed.end(), connector) != m_removed.end();
}

// The connector that stands for the whole entry in captions, class rows and clicks. Null means
// that all its connectors are marked removed; drawing, hit testing and the scroll range then skip
// the entry.
CORVALegendConnectorImpl *CORVAMultiLegendCtrl::first_connector(const legend_item &item) const
{
    for (const connector_ptr &connector : item.connectors)
        if (!is_removed(connector.get()))
            return connector.get();
    return nullptr;
}

// Also finds connectors marked removed, which add_legend needs in order to bring one back.
CORVAMultiLegendCtrl::legend_item *CORVAMultiLegendCtrl::find_item(const CORVALegendConnectorImpl *connector)
{
    for (legend_item &item : m_items)
        for (const connector_ptr &held : item.connectors)
            if (held.get() == connector)
                return &item;
    return nullptr;
}

// The address of its connector list is the identity of an entry in m_hover and m_menu_item. Adding
// or erasing other entries of the std::list leaves it valid, but update_duplicate builds new
// lists, so an address from before it finds nothing useful.
CORVAMultiLegendCtrl::legend_item *CORVAMultiLegendCtrl::find_item(const connector_list *list)
{
    for (legend_item &item : m_items)
        if (&item.connectors == list)
            return &item;
    return nullptr;
}

// Height of the class rows without the caption row: 5 classes at a row height of 18 give 90.
// Without a legend value or an active pattern it is 0, so the entry is just its caption. The
// product is taken in 64 bits and capped to fit an int.
int CORVAMultiLegendCtrl::full_height(const legend_item &item) const
{
    const CORVALegendConnectorImpl *first = first_connector(item);
    if (first == nullptr || first->legend_value() == nullptr)
        return 0;
    const CLegendValue::pattern_ptr pattern = (*first->legend_value())->active_pattern();
    if (!pattern)
        return 0;
    const int64_t height = static_cast<int64_t>(pattern->legend_count()) * m_row_height;
    return static_cast<int>(std::min<int64_t>(height, INT_MAX));
}

// The connector must match each held connector that is not marked removed, by name and then by
// legend. If there is none left to compare, no difference is found and the answer is true.
bool CORVAMultiLegendCtrl::is_same_legend_setting(const connector_list &list,
                                                  const CORVALegendConnectorImpl &connector) const
{
    for (const connector_ptr &held : list)
    {
        if (is_removed(held.get()))
            continue;
        if (held->name() != connector.name())
            return false;
        if (held->legend_value() == nullptr || connector.legend_value() == nullptr)
        {
            // At least one of the two has no legend value here, so they match only if both have
            // none.
            if (held->legend_value() != connector.legend_value())
                return false;
            continue;
        }
        if (!(*held->legend_value())->equals(**connector.legend_value(), false))
            return false;
    }
    return true;
}

// Puts the connector into the first entry of equal setting, whose state and height then stay as
// they are. Otherwise it opens a new entry with the fold state and height of its source, so
// regrouping does not fold or unfold what the user sees.
void CORVAMultiLegendCtrl::append_same_setting(std::list<legend_item> &items, const connector_ptr &connector,
                                               const legend_item &source) const
{
    for (legend_item &item : items)
        if (is_same_legend_setting(item.connectors, *connector))
        {
            item.connectors.push_back(connector);
            return;
        }
    legend_item item;
    item.connectors.push_back(connector);
    item.state = source.state;
    item.height = source.height;
    items.push_back(std::move(item));
}

// Regroups from scratch, in the present order. Connectors whose legends have come to differ are
// split into separate entries, and those that have become equal are joined.
void CORVAMultiLegendCtrl::update_duplicate()
{
    std::list<legend_item> rebuilt;
    for (const legend_item &item : m_items)
        for (const connector_ptr &connector : item.connectors)
            append_same_setting(rebuilt, connector, item);
    m_items.swap(rebuilt);
    // The old lists are freed when this method returns, so a hover that still pointed at one would
    // dangle.
    m_hover = hittest_info{};
}

// The height is left alone, so an entry turned round halfway moves on from where it stands. Step 0
// tells on_timer to take a new start time.
void CORVAMultiLegendCtrl::start_animation(legend_item &item, int state)
{
    item.state = state;
    item.step = 0;
    if (m_hWnd != nullptr)
        start_timer(kAnimationTimer, 1);
}

// Returns true if the connector was taken in, also when it had been marked removed and is revived.
// Null, or a connector already held and not marked, gives false.
bool CORVAMultiLegendCtrl::add_legend(const connector_ptr &connector, bool show, bool immediately)
{
    if (!connector)
        return false;
    if (legend_item *item = find_item(connector.get()))
    {
        // Added again before the menu that marked it removed returned: it stays, as a new one.
        const bool was_removed = is_removed(connector.get());
        m_removed.erase(std::remove(m_removed.begin(), m_removed.end(), connector.get()), m_removed.end());
        if (item->state != expanded)
            start_animation(*item, expanding);
        return was_removed;
    }
    // An equal legend joins the entry that is there and takes on its fold state; show and
    // immediately have no effect on this path.
    for (legend_item &item : m_items)
        if (is_same_legend_setting(item.connectors, *connector))
        {
            item.connectors.push_back(connector);
            refresh();
            return true;
        }
    legend_item item;
    item.connectors.push_back(connector);
    item.state = show ? expanding : collapsed;
    m_items.push_back(std::move(item));
    if (show && immediately)
    {
        // Set straight to the end state, so the timer has nothing left to move for this entry.
        m_items.back().state = expanded;
        m_items.back().height = full_height(m_items.back());
    }
    // on_timer answers this timer once and then starts the animation timer, so a new entry can
    // rest at its caption for up to half a second before it unfolds.
    if (m_hWnd != nullptr)
        start_timer(kDelayedStartTimer, 500);
    refresh();
    return true;
}

bool CORVAMultiLegendCtrl::show_legend(const connector_ptr &connector, bool show)
{
    legend_item *item = connector ? find_item(connector.get()) : nullptr;
    if (item == nullptr)
        return false;
    // An entry already in the wanted state keeps it; the next animation tick then finds nothing to
    // move for it. One that is still folding or unfolding is turned to the wanted direction from
    // its present height.
    int state = item->state;
    if (show && state != expanded)
        state = expanding;
    else if (!show && state != collapsed)
        state = collapsing;
    start_animation(*item, state);
    return true;
}

// Takes the connector out of its entry and drops an entry left empty. The argument is merely
// compared, so it does not matter if the erase released the last reference to it.
void CORVAMultiLegendCtrl::unlink(const CORVALegendConnectorImpl *connector)
{
    for (auto it = m_items.begin(); it != m_items.end();)
    {
        auto &list = it->connectors;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [connector](const connector_ptr &held) { return held.get() == connector; }),
                   list.end());
        if (list.empty())
        {
            // Must come before the erase, which frees the list that the hover points at.
            if (m_hover.item == &list)
                m_hover = hittest_info{};
            it = m_items.erase(it);
        }
        else
            ++it;
    }
}

void CORVAMultiLegendCtrl::remove_legend(const connector_ptr &connector)
{
    if (!connector)
        return;
    if (m_menu_item != nullptr)
    {
        // Just the entry with the open menu has to stay whole, because on_lbutton_down still works
        // with it. Connectors of other entries are unlinked at once, which does not move the list
        // nodes.
        const legend_item *open = find_item(m_menu_item);
        const bool in_menu =
            open != nullptr && std::any_of(open->connectors.begin(), open->connectors.end(),
                                           [&](const connector_ptr &held) { return held == connector; });
        if (in_menu)
        {
            // Its owner may free the legend value now: it is skipped until the menu returns.
            if (!is_removed(connector.get()))
                m_removed.push_back(connector.get());
            refresh();
            return;
        }
    }
    unlink(connector.get());
    refresh();
}

// A changed legend may no longer equal the others of its entry, so regrouping comes first and the
// height is taken from the entry the connector ends up in.
void CORVAMultiLegendCtrl::refresh_item(const connector_ptr &connector)
{
    if (m_menu_item != nullptr)
    {
        // Regrouping would move the entry whose menu is open.
        m_refresh_pending = true;
        refresh();
        return;
    }
    update_duplicate();
    // Only an expanded entry needs its height set here: a folded one shows no rows, and on_timer
    // reads the full height anew at each step of unfolding.
    if (legend_item *item = connector ? find_item(connector.get()) : nullptr)
        if (item->state == expanded)
            item->height = full_height(*item);
    refresh();
}

CStringW CORVAMultiLegendCtrl::GetCaption(const CORVALegendConnectorImpl &connector) const
{
    const CORVAPropertyLegendValue *value = connector.legend_value();
    const CLegendValue::pattern_ptr pattern = value != nullptr ? (*value)->active_pattern() : nullptr;
    // The pattern name is left out when there is nothing to choose: a single pattern and no
    // setting. Otherwise a name "Speed" with the pattern "Jet" reads "Speed[Jet]". A non-null
    // pattern implies a non-null value, so the order of the tests matters.
    if (!pattern || ((*value)->patterns().size() <= 1 && connector.is_disable_setting()))
        return connector.name();
    CStringW caption = connector.name();
    caption += L"[";
    caption += pattern->get_name();
    caption += L"]";
    return caption;
}

CStringW CORVAMultiLegendCtrl::caption_of(const legend_item &item) const
{
    const CORVALegendConnectorImpl *first = first_connector(item);
    return first != nullptr ? GetCaption(*first) : CStringW();
}

// ---- drawing ---------------------------------------------------------------------------------

void CORVAMultiLegendCtrl::init_control()
{
    // Measures the UI font, the same one draw_control selects. Captions, class rows, hit areas and
    // scroll lines are all built on this height: a text height of 16 gives rows of 18.
    CDC &dc = get_memdc();
    CFont *old = dc.SelectObject(&uiConfig().ui_font());
    platform::ui::TEXTMETRICW metrics{};
    dc.GetTextMetrics(&metrics);
    dc.SelectObject(old);
    m_row_height = metrics.tmHeight + 2;
}

// The scroll bar itself holds the position; the control keeps no copy. Without a window, or if the
// query fails, the view counts as unscrolled.
int CORVAMultiLegendCtrl::scroll_pos() const
{
    window_table *table = window_table::current();
    platform::ui::SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = platform::SIF_POS;
    if (table == nullptr || m_hWnd == nullptr || !table->get_scroll_info(m_hWnd, platform::SB_VERT, info))
        return 0;
    return info.nPos;
}

void CORVAMultiLegendCtrl::calc_scroll_range() const
{
    window_table *table = window_table::current();
    if (table == nullptr || m_hWnd == nullptr)
        return;
    // Adds up the same steps by which draw_legend moves down, so range and picture agree. With
    // rows of 18, an entry unfolded to 90 and a folded one make 18 + 90 + 18 = 126.
    int64_t total = 0;
    for (const legend_item &item : m_items)
        if (first_connector(item) != nullptr)
            total += m_row_height + item.height;
    platform::ui::SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = platform::SIF_RANGE | platform::SIF_PAGE;
    info.nMin = 0;
    info.nMax = static_cast<int>(std::min<int64_t>(total, INT_MAX));
    info.nPage = static_cast<unsigned>(std::max(client_size().cy, 0));
    // Set while the picture is drawn: no second invalidation for it.
    table->set_scroll_info(m_hWnd, platform::SB_VERT, info, false);
}

void CORVAMultiLegendCtrl::draw_control(CORVAMemDC &dc) const
{
    const CSize size = client_size();
    dc.FillSolidRect(0, 0, size.cx, size.cy, legend_background());
    const int old_mode = dc.SetBkMode(platform::ui::TRANSPARENT);
    CFont *old_font = dc.SelectObject(&uiConfig().ui_font());
    // Scrolling is just a negative start; each draw_legend call returns the top of the next entry.
    int y = -scroll_pos();
    for (const legend_item &item : m_items)
        y = draw_legend(dc, y, item);
    dc.SelectObject(old_font);
    dc.SetBkMode(old_mode);
    calc_scroll_range();
}

// Draws the caption row and as much of the class rows as item.height allows, and returns where the
// next entry begins. An entry with all connectors marked removed takes no space.
int CORVAMultiLegendCtrl::draw_legend(CDC &dc, int y, const legend_item &item) const
{
    CORVALegendConnectorImpl *first = first_connector(item);
    if (first == nullptr)
        return y;
    const int next = y + m_row_height + item.height;
    const CSize size = client_size();
    // Entries below the visible area are not painted, but their height still counts in the
    // returned position.
    if (y >= size.cy)
        return next;
    const int width = size.cx;
    const COLORREF face = legend_sys_colour(platform::COLOR_BTNFACE);
    const COLORREF shadow = legend_sys_colour(platform::COLOR_BTNSHADOW);
    dc.FillSolidRect(0, y, width, m_row_height, item.state == collapsed ? lighter_caption(face) : face);
    dc.FillSolidRect(0, y, width, 1, shadow);
    // This line lies on the first pixel row under the caption. For a folded entry that is where
    // the next caption draws its own top line, so the two coincide.
    dc.FillSolidRect(0, y + m_row_height, width, 1, shadow);

    int text_right = width;
    if (first->has_pattern_button())
    {
        // A square inset by one pixel: with a width of 200 and rows of 18 it spans 183 to 199,
        // which is 16 pixels each way.
        const CRect button(width - m_row_height + 1, y + 1, width - 1, y + m_row_height - 1);
        draw_button(dc, button, m_hover.item == &item.connectors && m_hover.part == 1);
        text_right = button.left;
    }
    // The text area keeps 2 pixels free on either side, so at 4 or less nothing would remain to
    // draw in.
    if (text_right > 4)
    {
        const CStringW caption = GetCaption(*first);
        CRect area(2, y + 2, text_right - 2, y + m_row_height);
        const COLORREF old = dc.SetTextColor(legend_sys_colour(platform::COLOR_BTNTEXT));
        dc.DrawText(caption.GetString(), caption.GetLength(), &area, 0x8825);
        dc.SetTextColor(old);
    }

    const CORVAPropertyLegendValue *value = first->legend_value();
    const CLegendValue::pattern_ptr pattern = value != nullptr ? (*value)->active_pattern() : nullptr;
    if (!pattern || pattern->empty() || item.state == collapsed)
        return next;
    const COLORREF old_text = dc.SetTextColor(legend_sys_colour(platform::COLOR_WINDOWTEXT));
    const int top = y + m_row_height;
    dc.FillSolidRect(0, top + 1, width, item.height, legend_sys_colour(platform::COLOR_WINDOW));
    dc.FillSolidRect(0, top + item.height, width, 1, shadow);
    // The clip cuts off the class row that is only partly uncovered while the entry moves.
    // Restoring the saved state lifts the clip again, or the following entries would be cut away.
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(0, y, width, top + item.height);
    const int n = static_cast<int>(pattern->size());
    const int c = static_cast<int>(pattern->legend_count());
    for (int k = 0; k < c; ++k)
    {
        // The last class goes on top: of 5 classes, the first row shows index 4. A legend_count
        // above the pattern's size ends the loop when the index turns negative.
        const int index = n - 1 - k;
        if (index < 0)
            break;
        int shift = 0;
        if (item.state == expanding)
        {
            // Rows slide in from the right, those with a higher index faster. At width 200 and
            // step 8, index 4 has moved 280 * 8 / 32 = 70 and is drawn at 130, while index 0 has
            // moved 54 and is at 146. The max stops a row at the left edge.
            const int64_t span = std::min<int64_t>(16LL * (index + 1) + width, INT_MAX);
            shift = std::max(0, width - static_cast<int>(item.step * span / 32));
        }
        const int row_top = top + k * m_row_height;
        // Rows further down start lower still, so the loop can end at the first one beyond the
        // uncovered height.
        if (row_top >= top + item.height)
            break;
        value->DrawItem(dc, CRect(shift, row_top, width + shift, row_top + m_row_height), *pattern,
                        static_cast<size_t>(index));
    }
    dc.RestoreDC(saved);
    dc.SetTextColor(old_text);
    return next;
}

void CORVAMultiLegendCtrl::draw_button(CDC &dc, const CRect &rect, bool hot) const
{
    // Corner of a 5 by 5 box centred in the button, from which the arrow is offset.
    const int x0 = rect.left + (rect.Width() - 5) / 2;
    const int y0 = rect.top + (rect.Height() - 5) / 2;
    if (hot)
    {
        const ORVASysConf &colours = ORVAGetSysConf();
        dc.FillSolidRect(&rect, colours.light_selection);
        const COLORREF border = colours.selection;
        dc.FillSolidRect(rect.left, rect.top, rect.Width(), 1, border);
        dc.FillSolidRect(rect.left, rect.top, 1, rect.Height(), border);
        dc.FillSolidRect(rect.left, rect.bottom - 1, rect.Width() + 1, 1, border);
        dc.FillSolidRect(rect.right - 1, rect.top, 1, rect.Height(), border);
    }
    const COLORREF black = 0;
    // Three strokes of 5, 3 and 1 pixels, each starting one pixel further right, form an arrow
    // pointing down.
    dc.FillSolidRect(x0 + 1, y0 + 4, 5, 1, black);
    dc.FillSolidRect(x0 + 2, y0 + 5, 3, 1, black);
    dc.FillSolidRect(x0 + 3, y0 + 6, 1, 1, black);
}

// ---- mouse, scrolling and timers ------------------------------------------------------------

bool CORVAMultiLegendCtrl::hittest(const CPoint &point, hittest_info &info, bool click) const
{
    // Walks the entries from the scrolled top, as drawing does. Part 0 is a caption, part 1 its
    // pattern button and part 2 the class rows. On a miss, info is left untouched and false is
    // returned.
    const int width = client_size().cx;
    const int scroll = scroll_pos();
    CRect rect(0, -scroll, width, m_row_height - scroll);
    for (const legend_item &item : m_items)
    {
        const CORVALegendConnectorImpl *first = first_connector(item);
        if (first == nullptr)
            continue;
        if (rect.PtInRect(point))
        {
            info = hittest_info{&item.connectors, 0, rect};
            if (first->has_pattern_button())
            {
                // The button lies inside the caption row, so it is tested second and replaces the
                // caption hit.
                const CRect button(rect.right - m_row_height + 1, rect.top, rect.right, rect.bottom);
                if (button.PtInRect(point))
                    info = hittest_info{&item.connectors, 1, button};
            }
            return true;
        }
        rect.OffsetRect(0, m_row_height);
        const CORVAPropertyLegendValue *value = first->legend_value();
        const CLegendValue::pattern_ptr pattern = value != nullptr ? (*value)->active_pattern() : nullptr;
        if (pattern && !pattern->empty() && item.state != collapsed)
        {
            const int h = full_height(item);
            // Class rows answer clicks on a fully unfolded entry; plain mouse moves do not see
            // them, so the hover holds part 0 or 1 at most.
            if (click && item.state == expanded)
            {
                const CRect classes(rect.left, rect.top, rect.right, rect.top + h);
                if (classes.PtInRect(point))
                {
                    info = hittest_info{&item.connectors, 2, classes};
                    return true;
                }
            }
            rect.OffsetRect(0, h);
        }
    }
    return false;
}

bool CORVAMultiLegendCtrl::on_mouse_move(unsigned, const CPoint &point)
{
    hittest_info info;
    if (!hittest(point, info, false))
        info = hittest_info{};
    if (info.item != m_hover.item || info.part != m_hover.part)
    {
        // With the capture, moves outside the window still arrive, so the highlight goes out when
        // the pointer leaves the button. It is released only if this control holds it.
        if (info.item != nullptr && info.part == 1)
            SetCapture();
        else if (GetCapture() == this)
            platform::ui::table().release_capture();
        m_hover = info;
        refresh();
    }
    // Stored even if entry and part are the same, because scrolling or folding may have moved the
    // rectangle.
    m_hover = info;
    return true;
}

bool CORVAMultiLegendCtrl::on_lbutton_dblclk(unsigned, const CPoint &point)
{
    hittest_info info;
    // A double click on the class rows does not fold the entry.
    if (!hittest(point, info, true) || info.part == 2)
        return false;
    // An entry in motion is reversed: one that is unfolding starts to fold, and one that is
    // folding starts to unfold.
    if (legend_item *item = find_item(info.item))
        start_animation(*item, item->state == expanded || item->state == expanding ? collapsing : expanding);
    return false;
}

bool CORVAMultiLegendCtrl::on_lbutton_down(unsigned, const CPoint &point)
{
    scoped_resource_module resources(view_module_handle());
    hittest_info info;
    if (!hittest(point, info, true))
        return false;
    legend_item *item = find_item(info.item);
    CORVALegendConnectorImpl *first = item != nullptr ? first_connector(*item) : nullptr;
    if (first == nullptr)
        return false;
    if (info.part == 2)
    {
        // A click on any class row goes to the entry's first connector; which row was hit is not
        // passed on.
        first->clicked();
        return false;
    }
    if (info.part != 1 || first->legend_value() == nullptr)
        return false;

    const CLegendValue &legend = **first->legend_value();
    // Pattern i gets the menu id i + 1, because TrackPopupMenu returns 0 when nothing is chosen.
    // The cap bounds the ids to 1 to kMaxPatternItems.
    const size_t count = std::min<size_t>(legend.patterns().size(), kMaxPatternItems);
    CMenu menu;
    menu.CreatePopupMenu();
    for (size_t i = 0; i < count; ++i)
        menu.AppendMenu(platform::MF_STRING | (i == legend.get_active() ? platform::MF_CHECKED : 0u), i + 1,
                        legend.patterns()[i]->get_name().GetString());
    // Stays 0 when there is no module or no such command, and 0 cannot match a choice below.
    unsigned setting_id = 0;
    if (!first->is_disable_setting())
    {
        const ORVACommandInfo *command =
            m_module != nullptr ? m_module->mgr().FindCommandInfo(m_module, L"legendSetting") : nullptr;
        CStringW caption = L"legendSetting";
        if (command != nullptr)
        {
            setting_id = command->id;
            if (setting_id >= kFirstCommandId)
                caption = !command->caption.IsEmpty() ? command->caption : command->text;
        }
        menu.AppendMenu(platform::MF_SEPARATOR);
        menu.AppendMenu(platform::MF_STRING, setting_id, caption.GetString());
    }
    // Set before the menu opens: from now on remove_legend only marks this entry's connectors and
    // refresh_item puts off regrouping.
    m_menu_item = info.item;
    // The hover took the mouse to follow the pointer off the arrow; the menu takes over from
    // here, and the capture kept would leave the menu bar and the toolbars deaf afterwards.
    m_hover = hittest_info{};
    if (GetCapture() == this)
        platform::ui::table().release_capture();
    refresh();
    CPoint corner(info.rect.right, info.rect.bottom);
    ClientToScreen(&corner);
    // Read before the menu runs, since the owner may free the legend value while it is open.
    const size_t active = legend.get_active();
    // The menu runs its own message loop, so legends can be added, removed or refreshed before
    // this call returns. What follows therefore works on group instead of item, first and legend.
    const int chosen = menu.TrackPopupMenu(platform::TPM_RETURNCMD, corner.x, corner.y, m_hWnd);

    // What the menu's choice acts on: the entry's connectors that were not removed meanwhile.
    connector_list group;
    if (const legend_item *open = find_item(m_menu_item))
        for (const connector_ptr &connector : open->connectors)
            if (!is_removed(connector.get()))
                group.push_back(connector);
    menu.DestroyMenu();
    // The order counts: the entry was looked up by its list address while that still held. With
    // the menu mark cleared, the marked connectors are really unlinked, and regrouping comes last
    // so that it no longer meets them.
    m_menu_item = nullptr;
    const std::vector<const CORVALegendConnectorImpl *> removed = std::move(m_removed);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly; otherwise
    // is_removed might still match old pointers.
    m_removed.clear();
    for (const CORVALegendConnectorImpl *connector : removed)
        unlink(connector);
    if (m_refresh_pending)
    {
        m_refresh_pending = false;
        update_duplicate();
    }

    if (!group.empty() && chosen > 0)
    {
        if (static_cast<size_t>(chosen) <= count)
        {
            // Back from menu id to pattern index: choice 3 is index 2. Picking the pattern already
            // active changes nothing and notifies nobody.
            const size_t index = static_cast<size_t>(chosen) - 1;
            if (index != active)
            {
                // All connectors of the entry change together, so they stay equal and the entry is
                // not split at the next regrouping. Each value is set before its own listener is
                // told.
                for (const connector_ptr &connector : group)
                {
                    if (connector->legend_value() == nullptr)
                        continue;
                    (*connector->legend_value())->set_active(index);
                    if (connector->notify() != nullptr)
                        connector->notify()->OnLegendChanged(*connector->legend_value());
                }
                // Looked up anew, because a listener may have called refresh_item, which now
                // regroups at once and replaces the entries.
                if (legend_item *shown = find_item(group.front().get()))
                    if (shown->state == expanded)
                        shown->height = full_height(*shown);
            }
        }
        else if (setting_id != 0 && static_cast<unsigned>(chosen) == setting_id)
            group.front()->setting(&group);
    }
    refresh();
    return true;
}

bool CORVAMultiLegendCtrl::on_vscroll(unsigned code, unsigned position)
{
    return on_vscroll(code, position, 1.0);
}

// lines scales a line step, so the wheel can move several rows or part of one; the scroll bar's
// own messages come in with 1.0.
bool CORVAMultiLegendCtrl::on_vscroll(unsigned code, unsigned position, double lines)
{
    window_table *table = window_table::current();
    if (table == nullptr || m_hWnd == nullptr)
        return false;
    platform::ui::SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = platform::SIF_ALL;
    table->get_scroll_info(m_hWnd, platform::SB_VERT, info);
    const int page = static_cast<int>(info.nPage);
    int pos = info.nPos;
    // Rounded to the nearest pixel: rows of 18 and 0.3 lines give 5.4, so 5.
    const int line = static_cast<int>(m_row_height * lines + 0.5);
    switch (code)
    {
    case platform::SB_LINEUP:
        pos -= line;
        break;
    case platform::SB_LINEDOWN:
        pos += line;
        break;
    case platform::SB_PAGEUP:
        // A page step moves half the visible height, so a page of 300 scrolls by 150 and half the
        // old view remains in sight.
        pos -= page * 5 / 10;
        break;
    case platform::SB_PAGEDOWN:
        pos += page * 5 / 10;
        break;
    case platform::SB_THUMBTRACK:
        pos = static_cast<int>(position);
        break;
    default:
        break;
    }
    // The last position shows the end of the content at the bottom edge: a total of 126 with a
    // page of 100 allows 0 to 26. If everything fits, the max gives 0; a negative upper bound
    // would make std::clamp undefined.
    const int maximum = std::max(0, info.nMax - page);
    pos = std::clamp(pos, 0, maximum);
    platform::ui::SCROLLINFO set{};
    set.cbSize = sizeof(set);
    set.fMask = platform::SIF_POS;
    set.nPos = pos;
    table->set_scroll_info(m_hWnd, platform::SB_VERT, set, true);
    refresh(true);
    return true;
}

bool CORVAMultiLegendCtrl::on_mouse_wheel(unsigned, short delta, CPoint point)
{
    if (delta == 0 || m_hWnd == nullptr)
        return false;
    CRect window;
    GetWindowRect(&window);
    // point is compared with the window rectangle, so it must be in screen coordinates. Wheel
    // turns outside the control are left to others.
    if (!window.PtInRect(point))
        return false;
    const int lines = platform::ui::table().wheel_scroll_lines();
    if (lines <= 0)
        return false;
    // The sign picks the direction and the size the distance. At 3 lines a notch, a delta of 120
    // scrolls 3.0 lines and a fine step of 40 scrolls 1.0.
    return on_vscroll(delta > 0 ? platform::SB_LINEUP : platform::SB_LINEDOWN, 0,
                      std::fabs(lines * static_cast<double>(delta) / 120.0));
}

bool CORVAMultiLegendCtrl::on_timer(UINT_PTR id)
{
    if (id == kDelayedStartTimer)
    {
        // Stopped at its first tick, so the delay runs once for each start.
        stop_timer(kDelayedStartTimer);
        if (!m_animating)
        {
            start_timer(kAnimationTimer, 1);
            m_animating = true;
        }
        return true;
    }
    if (id != kAnimationTimer)
        return false;
    if (m_items.empty())
    {
        stop_timer(kAnimationTimer);
        m_animating = false;
        return true;
    }
    bool moving = false;
    for (legend_item &item : m_items)
    {
        if (item.state != expanding && item.state != collapsing)
            continue;
        const uint32_t now = platform::GetTickCount();
        // The time is taken at the first step, not when the animation was requested, so waiting
        // for the timer does not shorten it.
        if (item.step == 0)
            item.start_tick = now;
        const int s = item.step + 1;
        item.step = s;
        // Ends after a number of steps or a span of time, whichever comes first, so slow ticks
        // cannot drag the animation out.
        const bool done = s > kAnimationSteps - 1 || now - item.start_tick > kAnimationMilliseconds;
        if (item.state == collapsing)
        {
            // Each step takes a growing share of what is left. If kAnimationSteps were 10, a
            // height of 90 would go to 81 and then to 65. Integer division can leave a remainder,
            // so the last step sets the exact end value.
            item.height -= static_cast<int>(static_cast<int64_t>(item.height) * s / kAnimationSteps);
            if (done)
            {
                item.height = 0;
                item.step = 0;
                item.state = collapsed;
            }
        }
        else
        {
            // Read anew at every step, so a pattern changed during unfolding leads to the right
            // final height.
            const int full = full_height(item);
            item.height += static_cast<int>(static_cast<int64_t>(full - item.height) * s / kAnimationSteps);
            if (done)
            {
                item.height = full;
                item.step = 0;
                item.state = expanded;
            }
        }
        // Tested after the step, so an entry that has just finished does not keep the timer
        // running.
        if (item.state == expanding || item.state == collapsing)
            moving = true;
    }
    if (!moving)
    {
        stop_timer(kAnimationTimer);
        m_animating = false;
    }
    refresh();
    return true;
}

// A timer id that on_timer does not know falls through to the base class, like all other messages.
bool CORVAMultiLegendCtrl::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    // Timers reach the control through its procedure too when no message loop of the program
    // translated them first.
    if (message == platform::WM_TIMER && on_timer(static_cast<UINT_PTR>(wparam)))
    {
        if (result != nullptr)
            *result = 0;
        return true;
    }
    return CORVAControlBase::OnWndMsg(message, wparam, lparam, result);
}
} // namespace ORVA
