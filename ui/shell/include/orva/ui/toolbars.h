// The frame's configurable toolbars: windows drawn by the core with buttons (the shared command
// images), separators, drop-down arrows and hosted controls as child windows, docked in rows along
// the top and bottom of the frame. A command whose registration names a control class is shown as
// a live control (a CORVACustomCmdItem made by class name) hosted by a CORVACustomToolBarButton.
#pragma once

#include <orva/ui/menu_loader.h>
#include <orva/ui/panes.h>
#include <orva/xml_document.h>

#include <platform/ui/dc.h>

#include <list>
#include <map>
#include <memory>
#include <vector>

namespace ORVA
{
class CORVAFrameWnd;
class CORVAModuleMgr;
struct ORVACommandInfo;
using platform::ui::CDC;

// Button state bits.
inline constexpr unsigned TBBS_BUTTON = 0x0000;
inline constexpr unsigned TBBS_SEPARATOR = 0x0001;
inline constexpr unsigned TBBS_CHECKED = 0x10000;
inline constexpr unsigned TBBS_PRESSED = 0x20000;
inline constexpr unsigned TBBS_DISABLED = 0x40000;
// Alignments of the toolbars of the menu configuration.
inline constexpr uint32_t kToolBarAlignTop = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;    // 0x2800
inline constexpr uint32_t kToolBarAlignBottom = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP; // 0x8200

// The toolbar images of the commands: one shared collection keyed by command id, filled by the
// modules' toolbar-image pass (the image stays in the module's list, which outlives the bars).
class CORVAToolBarImages
{
public:
    static CORVAToolBarImages &instance();
    void set_image(unsigned command, CImageList *list, int index);
    // The image index of the command (its position in the collection), -1 when it has none.
    int GetCmdImage(unsigned command) const;
    bool Draw(CDC *dc, int image, POINT point, bool disabled) const;
    // Drops the images of a list that goes (a module's, when the module is deleted).
    void forget(const CImageList *list);
    void clear();

private:
    struct entry
    {
        unsigned command;
        CImageList *list;
        int index;
    };
    std::vector<entry> m_entries;
};

class CORVAToolBar;

// One button of a toolbar.
class CMFCToolBarButton : public CObject
{
    DECLARE_DYNCREATE(CMFCToolBarButton)
public:
    CMFCToolBarButton() = default;
    CMFCToolBarButton(unsigned id, int image, const wchar_t *text = nullptr);
    ~CMFCToolBarButton() override;

    virtual CSize OnCalculateSize(CDC *dc, const CSize &default_size, bool horizontal);
    virtual void OnChangeParentWnd(CWnd *parent);
    virtual void OnMove() {}
    virtual void OnSize(int /*size*/) {}
    virtual void SetStyle(unsigned style) { m_nStyle = style; }
    virtual void OnDraw(CDC *dc, const CRect &rect, bool horizontal, bool highlight);

    unsigned GetStyle() const noexcept { return m_nStyle; }
    bool IsSeparator() const noexcept { return (m_nStyle & TBBS_SEPARATOR) != 0; }
    const CRect &Rect() const noexcept { return m_rect; }
    void SetRect(const CRect &rect);
    CWnd *GetParentWnd() const noexcept { return m_parent; }

    unsigned m_nID = 0;
    int m_iImage = -1;
    CStringW m_strText;
    unsigned m_nStyle = TBBS_BUTTON;
    bool m_bText = false;
    bool m_bImage = true;

protected:
    CRect m_rect;
    CWnd *m_parent = nullptr;
};

// A button with a drop-down menu (drawn with an arrow).
class CMFCToolBarMenuButton : public CMFCToolBarButton
{
public:
    CMFCToolBarMenuButton(unsigned id, CORVAMenu menu, int image, const wchar_t *text);
    CSize OnCalculateSize(CDC *dc, const CSize &default_size, bool horizontal) override;
    void OnDraw(CDC *dc, const CRect &rect, bool horizontal, bool highlight) override;
    platform::HMENU menu() const noexcept { return m_menu.hMenu(); }

private:
    CORVAMenu m_menu;
};

// A blank gap of a width.
class CSeparatorButton : public CMFCToolBarButton
{
public:
    explicit CSeparatorButton(int width);
    CSize OnCalculateSize(CDC *dc, const CSize &default_size, bool horizontal) override;
    void OnDraw(CDC *, const CRect &, bool, bool) override {}
    int width() const noexcept { return m_width; }

private:
    int m_width;
};

// The base of the controls hosted on toolbars; each concrete one is creatable by class name.
class CORVACustomCmdItem : public CObject
{
    DECLARE_DYNAMIC(CORVACustomCmdItem)
public:
    ~CORVACustomCmdItem() override = default;
    virtual void InitItem(const ORVACommandInfo *command, const xml::named_node_map_ptr &attributes) = 0;
    virtual SIZE ItemSize(const CSize &default_size) = 0;
    virtual bool CreateItem(const CRect &rect, CWnd *parent, unsigned id) = 0;
    virtual void Enable(bool /*enable*/) {}
    virtual void SetCheck(bool /*checked*/) {}
    virtual void SetRect(const CRect &rect) = 0;
};

class CORVACustomToolBarButton : public CMFCToolBarButton
{
public:
    CORVACustomToolBarButton(unsigned id, CORVACustomCmdItem *control);
    ~CORVACustomToolBarButton() override;
    CSize OnCalculateSize(CDC *dc, const CSize &default_size, bool horizontal) override;
    void OnChangeParentWnd(CWnd *parent) override;
    void OnMove() override;
    void OnSize(int size) override;
    void SetStyle(unsigned style) override;
    void OnDraw(CDC *, const CRect &, bool, bool) override {}
    CORVACustomCmdItem *GetCustomCmdItem() const noexcept { return m_control; }

private:
    CORVACustomCmdItem *m_control;
};

// The command-update record of a toolbar button: enabling and checking set the button's style.
class CToolCmdUI : public CCmdUI
{
public:
    void Enable(bool on = true) override;
    void SetCheck(int check = 1) override;
    void SetText(const wchar_t *) override {}
};

class CORVAToolBar : public CPane
{
public:
    CORVAToolBar(CORVAModuleMgr &mgr, uint32_t alignment, bool new_row);
    ~CORVAToolBar() override;

    // The window on the frame (hidden until docked), with the toolbar's style.
    bool CreateEx(CORVAFrameWnd *frame, uint32_t style, unsigned id);
    int InsertButton(CMFCToolBarButton *button, int index = -1);
    int InsertCustomButton(CMFCToolBarButton *button) { return InsertButton(button, -1); }
    int InsertSeparator(int index = -1);
    int GetCount() const noexcept { return static_cast<int>(m_buttons.size()); }
    CMFCToolBarButton *GetButton(int index) const;
    int CommandToIndex(unsigned id) const;
    // The size of the bar with its buttons in a row (gripper and borders included).
    CSize CalcFixedLayout(bool stretch, bool horizontal);
    // Places the buttons (and moves hosted controls) for the bar's size.
    void AdjustLayout();
    // The button under a client point, -1 for none.
    int HitTest(CPoint point) const;
    // The text of a button's tooltip; always true.
    virtual bool OnUserToolTip(CMFCToolBarButton *button, CStringW &text) const;
    // Every button gets its command-update record routed through target.
    void OnUpdateCmdUI(CCmdTarget *target, bool disable_if_no_handler);

    // The process-wide button and image sizes.
    static void SetSizes(CSize button, CSize image);
    static CSize GetButtonSize();
    static CSize GetImageSize();

    bool m_delete_with_manager = true;
    bool new_row() const noexcept { return m_new_row; }
    uint32_t alignment() const noexcept { return m_alignment; }
    // The rectangle in its dock site (client coordinates of the site), set by the row layout.
    CRect m_dock_rect;
    bool m_docked = false;

protected:
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override;
    void paint(CDC &dc);

private:
    bool m_new_row;
    uint32_t m_alignment;
    CORVAModuleMgr *m_mgr;
    std::vector<std::unique_ptr<CMFCToolBarButton>> m_buttons;
    int m_pressed = -1;
    // The button under the pointer: its prompt is on the status bar and its tooltip shows.
    int m_hover = -1;
    std::unique_ptr<class CORVAToolTipCtrl> m_tip;
    void hover(int index, CPoint point);
};

class CORVACustomToolBarMgr
{
public:
    CORVACustomToolBarMgr() = default;
    CORVACustomToolBarMgr(const CORVACustomToolBarMgr &other) = default;
    ~CORVACustomToolBarMgr();
    CORVACustomToolBarMgr &operator=(const CORVACustomToolBarMgr &) = delete;

    bool Create(CORVAFrameWnd &frame, CORVAModuleMgr &mgr, const wchar_t *caption,
                std::vector<CORVACustomToolBarItem> &items, uint32_t alignment, bool new_row);
    bool Create(CORVAFrameWnd &frame, CORVAModuleMgr &mgr, CORVAToolBar *bar, const wchar_t *caption,
                std::vector<CORVACustomToolBarItem> &items);
    // The rows of the top, then the bottom toolbars for the layout width.
    void LayoutBars(CORVAFrameWnd &frame, int width);
    bool UpdateToolBarImage(CCmdUI *ui, int image_command_id);
    CORVACustomCmdItem *GetCustomCmdItem(CCmdUI *ui) const;
    const std::list<CORVAToolBar *> &toolbars() const noexcept { return m_toolbars; }
    // The height of the rows of one alignment (0 without toolbars there).
    int rows_height(uint32_t alignment) const;

private:
    void LayoutBars(CORVAFrameWnd &frame, int width, uint32_t alignment);
    CORVAToolBar *find_bar(const CCmdUI *ui) const;

    std::list<CORVAToolBar *> m_toolbars;
};

class CORVACustomCmdItemEnumerator
{
public:
    CORVACustomCmdItemEnumerator(const CORVACustomToolBarMgr &mgr, unsigned command_id);
    CORVACustomCmdItem *GetNext();

private:
    const CORVACustomToolBarMgr &m_mgr;
    std::list<CORVAToolBar *>::const_iterator m_position;
    CORVAToolBar *m_bar = nullptr;
    int m_count = 0;
    int m_index = -1;
    unsigned m_command;
};

// What the toolbar items of other controls need of them: the ratio bar, the date-time box and the
// time slider come with those controls and plug in here.
class IORVARatioCtrl
{
public:
    virtual ~IORVARatioCtrl() = default;
    virtual int CalcWidth(const CStringW &caption) = 0;
    virtual bool Create(const CRect &rect, CWnd *parent, unsigned id) = 0;
    virtual CWnd *window() = 0;
    virtual void SetCaption(const CStringW &caption) = 0;
    virtual void SetRatio(float ratio) = 0;
};
class IORVADateTimeCtrl
{
public:
    virtual ~IORVADateTimeCtrl() = default;
    virtual int calc_width(const CStringW &caption, bool show_caption) = 0;
    virtual bool Create(const CRect &rect, CWnd *parent, unsigned id) = 0;
    virtual CWnd *window() = 0;
    virtual CWnd *caption_label() = 0;
    virtual void set_datetime(const systime &time) = 0;
};
class IORVAAnimationSlider
{
public:
    virtual ~IORVAAnimationSlider() = default;
    virtual CWnd *window() = 0;
    virtual void SetMaximum(long maximum) = 0;
    virtual void SetLimit(long limit) = 0;
    virtual void SetPos(long pos) = 0;
};

// The factories that the program installs; without one the item is made but shows nothing.
// Each setter gives back the factory it replaced.
using ratio_ctrl_factory = std::function<std::unique_ptr<IORVARatioCtrl>()>;
using datetime_ctrl_factory = std::function<std::unique_ptr<IORVADateTimeCtrl>()>;
using animation_slider_factory = std::function<std::unique_ptr<IORVAAnimationSlider>()>;
ratio_ctrl_factory set_ratio_ctrl_factory(ratio_ctrl_factory factory);
datetime_ctrl_factory set_datetime_ctrl_factory(datetime_ctrl_factory factory);
animation_slider_factory set_animation_slider_factory(animation_slider_factory factory);

class CORVARatioCmdItem : public CORVACustomCmdItem
{
    DECLARE_DYNCREATE(CORVARatioCmdItem)
public:
    CORVARatioCmdItem();
    ~CORVARatioCmdItem() override;
    void InitItem(const ORVACommandInfo *command, const xml::named_node_map_ptr &attributes) override;
    SIZE ItemSize(const CSize &default_size) override;
    bool CreateItem(const CRect &rect, CWnd *parent, unsigned id) override;
    void Enable(bool enable) override;
    void SetRect(const CRect &rect) override;
    void SetRatio(float ratio);
    float ratio() const noexcept { return m_ratio; }
    int repaints() const noexcept { return m_repaints; }

private:
    std::unique_ptr<IORVARatioCtrl> m_ctrl;
    CStringW m_caption;
    float m_ratio = 0.0F;
    int m_repaints = 0;
};

class CORVADateTimeCmdItem : public CORVACustomCmdItem
{
    DECLARE_DYNCREATE(CORVADateTimeCmdItem)
public:
    CORVADateTimeCmdItem();
    ~CORVADateTimeCmdItem() override;
    void InitItem(const ORVACommandInfo *command, const xml::named_node_map_ptr &attributes) override;
    SIZE ItemSize(const CSize &default_size) override;
    bool CreateItem(const CRect &rect, CWnd *parent, unsigned id) override;
    void Enable(bool enable) override;
    void SetRect(const CRect &rect) override;
    void SetTime(const systime &time);

private:
    std::unique_ptr<IORVADateTimeCtrl> m_ctrl;
    CStringW m_caption;
};

class CORVAAnimationSliderCmdItem : public CORVACustomCmdItem
{
    DECLARE_DYNCREATE(CORVAAnimationSliderCmdItem)
public:
    CORVAAnimationSliderCmdItem();
    ~CORVAAnimationSliderCmdItem() override;
    void InitItem(const ORVACommandInfo *command, const xml::named_node_map_ptr &attributes) override;
    SIZE ItemSize(const CSize &default_size) override;
    bool CreateItem(const CRect &rect, CWnd *parent, unsigned id) override;
    void Enable(bool enable) override;
    void SetRect(const CRect &rect) override;
    void SetLimitRange(long limit, long maximum);
    void SetPos(long pos);
    void Activate();
    int slider_width() const noexcept { return m_width; }

    // The slider width for a "width" attribute on a screen of that width and dpi.
    static int choose_width(const wchar_t *attribute, int screen_width, int dpi);

private:
    std::unique_ptr<IORVAAnimationSlider> m_slider;
    long m_maximum = 0;
    long m_limit = 0;
    int m_width = 700;
};
} // namespace ORVA
