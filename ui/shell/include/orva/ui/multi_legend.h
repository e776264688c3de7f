// The legend pane of the desktop: a dockable pane holding one custom-drawn control that shows the
// legends of the layers on the map stacked and scrollable. Connectors whose legends and names are
// equal share one entry. An entry has a caption row (with a drop-down button for the active
// pattern and the settings) and one row per class; entries fold and unfold with a short
// animation (timer 1 steps it every millisecond, timer 2 starts it 500 ms after a legend was
// added). The control also prints its legends in columns at the right edge of a page.
#pragma once

#include <orva/geometry/values.h>
#include <orva/ui/control_base.h>
#include <orva/ui/legend_connector.h>
#include <orva/ui/panes.h>

#include <cstdint>
#include <list>
#include <vector>

namespace ORVA
{
class CORVAModule;
class CORVAPrintLayout;
class CORVAMultiLegendPrintContext;

class CORVAMultiLegendCtrl : public CORVAControlBase
{
public:
    using connector_ptr = intrusive_ptr<CORVALegendConnectorImpl>;
    using connector_list = CORVALegendConnectorImpl::connector_list;

    static constexpr UINT_PTR kAnimationTimer = 1;
    static constexpr UINT_PTR kDelayedStartTimer = 2;
    static constexpr int kAnimationSteps = 32;
    static constexpr uint32_t kAnimationMilliseconds = 500;
    static constexpr unsigned kMaxPatternItems = 999;

    enum item_state : int
    {
        expanded = 0,
        expanding = 1,
        collapsed = 2,
        collapsing = 3,
    };

    struct legend_item
    {
        connector_list connectors;
        int state = expanded;
        int height = 0;
        int step = 0;
        uint32_t start_tick = 0;
    };

    struct hittest_info
    {
        const connector_list *item = nullptr;
        int part = 0;
        CRect rect{0, 0, 0, 0};
    };

    // One printed legend block: the entry, its measured size and its place on the page.
    struct LegendItemInfo
    {
        const legend_item *item = nullptr;
        CSize size{0, 0};
        rect2i rect{0, 0, 0, 0};
    };

    // The module whose "legendSetting" command the pattern menu offers (null: none).
    explicit CORVAMultiLegendCtrl(CORVAModule *module = nullptr);
    ~CORVAMultiLegendCtrl() override;

    void set_module(CORVAModule *module) noexcept { m_module = module; }

    // False for no connector, and for one already shown (its entry then unfolds again); one taken
    // out while its menu is open is shown again as new.
    bool add_legend(const connector_ptr &connector, bool show, bool immediately);
    // False when no entry holds the connector.
    bool show_legend(const connector_ptr &connector, bool show);
    // While the entry's pattern menu is open the connector stays, marked removed, until the menu
    // returns.
    void remove_legend(const connector_ptr &connector);
    // Regroups the entries after the connector's legend or name changed.
    void refresh_item(const connector_ptr &connector);

    // Prints the entries that hold one of the connectors as framed blocks in columns at the
    // right edge of the layout's print rectangle, whose right edge then moves left of them. A
    // reserved area (its height) is kept free at the bottom of the rightmost column and returned
    // there. A positive column width (mm) fixes the columns' width, else 40 to 50 mm.
    void print(CDC &dc, CORVAPrintLayout &layout, const connector_list &connectors, rect2i *reserved,
               int column_width_mm) const;

    const std::list<legend_item> &items() const noexcept { return m_items; }
    bool empty() const noexcept { return m_items.empty(); }
    int row_height() const noexcept { return m_row_height; }
    const hittest_info &hover() const noexcept { return m_hover; }
    bool animating() const noexcept { return m_animating; }
    bool menu_open() const noexcept { return m_menu_item != nullptr; }
    // The full height of an entry's class rows: shown classes of the active pattern x row height.
    int full_height(const legend_item &item) const;
    // The caption of the entry's first connector.
    CStringW caption_of(const legend_item &item) const;

    // ---- the control's handlers ----
    const wchar_t *class_name() const override { return L"ORVAMultiLegendCtrl"; }
    void init_control() override;
    void draw_control(CORVAMemDC &dc) const override;
    bool on_lbutton_down(unsigned flags, const CPoint &point) override;
    bool on_lbutton_dblclk(unsigned flags, const CPoint &point) override;
    bool on_vscroll(unsigned code, unsigned position) override;
    bool on_mouse_wheel(unsigned flags, short delta, CPoint point) override;
    bool on_mouse_move(unsigned flags, const CPoint &point) override;
    bool on_timer(UINT_PTR id) override;
    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;

private:
    bool is_same_legend_setting(const connector_list &list, const CORVALegendConnectorImpl &connector) const;
    void append_same_setting(std::list<legend_item> &items, const connector_ptr &connector,
                             const legend_item &source) const;
    void update_duplicate();
    CORVALegendConnectorImpl *first_connector(const legend_item &item) const;
    CStringW GetCaption(const CORVALegendConnectorImpl &connector) const;
    int draw_legend(CDC &dc, int y, const legend_item &item) const;
    void draw_button(CDC &dc, const CRect &rect, bool hot) const;
    bool hittest(const CPoint &point, hittest_info &info, bool click) const;
    void calc_scroll_range() const;
    bool on_vscroll(unsigned code, unsigned position, double lines);
    CSize CalcPrintSize(CORVAMultiLegendPrintContext &context, const legend_item &item) const;
    void Print(CDC &dc, CORVAMultiLegendPrintContext &context, const LegendItemInfo &info) const;

    legend_item *find_item(const CORVALegendConnectorImpl *connector);
    legend_item *find_item(const connector_list *list);
    bool is_removed(const CORVALegendConnectorImpl *connector) const;
    void unlink(const CORVALegendConnectorImpl *connector);
    void start_animation(legend_item &item, int state);
    int scroll_pos() const;

    std::list<legend_item> m_items;
    int m_row_height = 0;
    hittest_info m_hover;
    bool m_animating = false;
    const connector_list *m_menu_item = nullptr;

    CORVAModule *m_module;
    // Connectors removed while the pattern menu was open, unlinked when it returns; they are
    // never read from, since their owners may have freed the legend values.
    std::vector<const CORVALegendConnectorImpl *> m_removed;
    // A regrouping asked for while the menu was open, done when it returns.
    bool m_refresh_pending = false;
};

class CORVAMultiLegendPane : public CORVADockablePane
{
public:
    // The control's child window id.
    static constexpr unsigned kLegendCtrlId = 3104;

    explicit CORVAMultiLegendPane(CORVAModule &module);
    ~CORVAMultiLegendPane() override;

    // The pane on the main frame with caption "titleLegend", sized for the screen's resolution
    // (200 x 400 pixels at 96 dpi).
    bool Create(uint32_t style, uint32_t more_style);
    // Shows the connector; the connector learns its control when it was new here.
    void AddLegend(const intrusive_ptr<CORVALegendConnectorImpl> &connector, bool show, bool immediately);
    void RemoveLegend(const intrusive_ptr<CORVALegendConnectorImpl> &connector);
    bool ShowLegend(const intrusive_ptr<CORVALegendConnectorImpl> &connector, bool show);
    void RedrawLegendCtrl();

    CORVAMultiLegendCtrl &LegendCtrl() noexcept { return m_legend; }
    const CORVAMultiLegendCtrl &LegendCtrl() const noexcept { return m_legend; }
    bool empty() const noexcept { return m_legend.empty(); }

    bool OnCreate() override;
    void OnSize(const CSize &size) override;

private:
    CORVAMultiLegendCtrl m_legend;
};
} // namespace ORVA
