// The generic graph pane: a dockable result pane with a chart beside a property list, a print
// button and an optional custom button. Derived panes (the terrain cross-section) bring their
// chart content, may bring their own dialog template and override the chart's event hooks. The
// pane owns itself: it is made on the heap and deletes itself after its window is destroyed.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/ui/controls.h>
#include <orva/ui/graph_ctrl.h>
#include <orva/ui/panes.h>
#include <orva/ui/property_ctrl.h>
#include <orva/ui/property_item.h>

#include <vector>

namespace ORVA
{
class CORVAGenericGraphPane;
class resource_mgr;

// The pane's chart: hands the chart's hooks (all but the zoom) to the pane.
class CORVAGenericGraphCtrl : public CORVAGraphCtrl
{
public:
    explicit CORVAGenericGraphCtrl(CORVAGenericGraphPane *pane) : m_pane(pane) {}
    void OnChangeScrollPos(gobject_axis &axis) override;
    void OnClick(unsigned flags, CPoint point) override;
    void OnDisplayToolTip(graph_tooltip_info &info) override;
    void OnSelectedChanged(gobject_graph &graph) override;

private:
    CORVAGenericGraphPane *m_pane;
};

// The property item the pane shows; it knows its pane. No rows of its own.
class CORVAGenericGraphPropertyImpl : public CORVAPropertyItemImpl
{
public:
    static const wchar_t *XmlTagName() noexcept { return L"GenericGraphProperty"; }
    const wchar_t *TagName() const override { return XmlTagName(); }
    void OnPropAfterEdit(CORVAPropertyExchange &) override {}
    // Once, after the pane's delayed start.
    virtual void OnInit() {}
    void set_pane(CORVAGenericGraphPane *pane) noexcept { m_pane = pane; }
    CORVAGenericGraphPane *pane() const noexcept { return m_pane; }

private:
    CORVAGenericGraphPane *m_pane = nullptr;
};

class CORVAGenericGraphPane : public CORVAPaneDialog, public IORVAOutputPane
{
public:
    static constexpr unsigned kTemplateId = 2009;
    // Posted to itself at the end of the dialog's start: the split bars and the item's OnInit.
    static constexpr unsigned kDelayedInit = 0xA70F;
    // An id of 0 means the control is absent.
    struct ControlIds
    {
        unsigned graph = 3119;
        unsigned property = 3122;
        unsigned print = 3121;
        unsigned custom = 3123;
    };
    struct vertical_split_info
    {
        unsigned left_id = 0;
        unsigned right_id = 0;
        int x = 0;
        int left_offset = 0;  // the left control's right edge minus x
        int right_offset = 0; // the right control's left edge minus x
        int left_min = 0;
        int right_min = 0;
    };

    CORVAGenericGraphPane(CORVAModule &module, const intrusive_ptr<CORVAPropertyItemImpl> &item);
    ~CORVAGenericGraphPane() override;

    virtual bool Create(const wchar_t *caption, CImageList *images, int icon);
    virtual bool Create(const wchar_t *caption);
    // Empty: the custom button stays hidden.
    virtual CStringW CustomButtonCaption() { return CStringW(); }
    virtual void OnChangeScrollPos(gobject_axis &) {}
    virtual void OnGraphClicked(unsigned, CPoint) {}
    virtual void OnDisplayToolTip(graph_tooltip_info &) {}
    virtual void OnSelectedChanged(gobject_graph &) {}
    virtual void OnCustomButton() {}

    CORVAGenericGraphCtrl &GraphCtrl() noexcept { return m_graph; }
    CORVAPropertyCtrl &PropertyCtrl() noexcept { return m_property_ctrl; }
    const intrusive_ptr<CORVAPropertyItemImpl> &PropertyItem() const noexcept { return m_item; }
    const std::vector<vertical_split_info> &splits() const noexcept { return m_splits; }
    const ControlIds &control_ids() const noexcept { return m_ids; }

    // IORVAPane and IORVAOutputPane.
    PaneLayoutInfo LayoutInfo() const override { return 2; }
    CDockablePane *GetPane() override { return this; }
    void PostNcDestroy() override;
    bool QueryClosePane() override { return true; }

    const CORVALayoutMgr::LayoutInfo *GetLayoutInfo() const override;
    bool OnInitDialog() override;
    // Binds the chart, and the property list and buttons whose ids are not 0, to the template's
    // controls (once).
    void DoDataExchange(CDataExchange *dx) override;
    // The idle update of the dialog's controls: a control without an update handler keeps its
    // state, so the print and custom buttons stay usable.
    virtual void OnUpdateCmdUI(CCmdTarget *target, bool disable_if_no_handler);
    bool OnClientMouse(unsigned message, WPARAM wparam, LPARAM lparam) override;
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override;

    // Prints the chart on one page through the print dialog; false when cancelled or failed.
    bool Print();
    // Puts the custom button where its caption fits (shown only with a caption).
    void LayoutCustomButton();

protected:
    void SetTemplate(platform::HINSTANCE module, int template_id, const ControlIds &ids, const resource_mgr *res);
    void AddVerticalSplit(unsigned left_id, unsigned right_id, int left_min, int right_min);
    void InitSplits();
    // The bar within 5 pixels of x, or -1.
    int HitSplit(int x) const;

private:
    CWnd *client_dialog() const;
    bool control_rect(unsigned id, CRect &rect) const;

    CORVAGenericGraphCtrl m_graph;
    CORVAPropertyCtrl m_property_ctrl;
    intrusive_ptr<CORVAPropertyItemImpl> m_item;
    CButton m_print_button;
    CButton m_custom_button;
    std::vector<vertical_split_info> m_splits;
    platform::HINSTANCE m_custom_instance = nullptr;
    int m_custom_template = -1;
    const resource_mgr *m_custom_res = nullptr;
    int m_dragging = -1;
    ControlIds m_ids;
};
} // namespace ORVA
