// Toolbar value boxes: a caption followed by a combo box for whole numbers or by an edit box for
// reals. A box keeps one committed value; typed or chosen input is parsed, offered to the parent
// with WM_NOTIFY (code -1000, accepted when the parent answers 0) and the text is then set from the
// committed value again, so refused input never stays. The z-scale box offers the vertical
// exaggeration of the 3-D view from a toolbar.
#pragma once

#include <orva/ui/controls.h>
#include <orva/ui/toolbars.h>
#include <orva/ui/wnd.h>

#include <climits>
#include <cfloat>

namespace ORVA
{
// Style bits of a value box.
inline constexpr uint32_t kValueBoxNumbersOnly = 0x10000000;
inline constexpr uint32_t kValueBoxSeparators = 0x00100000;
inline constexpr uint32_t kValueBoxPercent = 0x00080000;
// The notification code of an offered value.
inline constexpr unsigned kValueBoxNotify = static_cast<unsigned>(-1000);

struct NMVALUEBOX_INT
{
    NMHDR hdr;
    int32_t value;
};
struct NMVALUEBOX_DOUBLE
{
    NMHDR hdr;
    double value;
};

struct value_box_extent
{
    CRect label;
    CRect control;
};

class CORVAToolComboBoxCtrl : public CWnd
{
public:
    static constexpr int32_t kNone = INT32_MIN;

    CORVAToolComboBoxCtrl(int digits, uint32_t style);
    ~CORVAToolComboBoxCtrl() override;

    bool Create(const RECT &rect, CWnd *parent, unsigned id);
    void SetLabelText(const wchar_t *text) { m_label = text != nullptr ? text : L""; }
    void SetValue(int32_t value);
    int32_t GetValue() const noexcept { return m_value; }
    int CalcExtent();
    int CalcExtent(value_box_extent &extent);
    void Enable(bool enable);
    void SelChange(bool no_parse);
    void OnValueChanged(int32_t value);
    void EndEdit(bool focus_frame, bool cancel);
    bool NotifyParent(int32_t value);
    CComboBox &combo() noexcept { return m_combo; }
    bool PreTranslateMessage(MSG *message) override;

    virtual void SetComboBoxText(int32_t value);
    virtual bool ParseComboBoxText(int32_t &value) const;
    virtual void InitComboBoxItems() {}

protected:
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override;
    void place_combo();
    void show_committed();

    CComboBox m_combo;
    CStringW m_label;
    int32_t m_value = kNone;
    int m_digits;
    uint32_t m_style;
};

class CORVAToolEditCtrl : public CWnd
{
public:
    static constexpr double kNone = -DBL_MAX;

    CORVAToolEditCtrl(int digits, int decimals, uint32_t style);
    ~CORVAToolEditCtrl() override;

    bool Create(const RECT &rect, CWnd *parent, unsigned id);
    void SetLabelText(const wchar_t *text) { m_label = text != nullptr ? text : L""; }
    void SetValue(double value);
    double GetValue() const noexcept { return m_value; }
    int CalcExtent();
    int CalcExtent(value_box_extent &extent);
    void Enable(bool enable);
    void OnValueChanged(double value);
    void EndEdit(bool focus_frame, bool cancel);
    bool NotifyParent(double value);
    CEdit &edit() noexcept { return m_edit; }
    bool PreTranslateMessage(MSG *message) override;

    virtual void SetEditText(double value);
    virtual bool ParseEditText(double &value) const;

protected:
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override;
    void place_edit();
    void show_committed();

    CEdit m_edit;
    CStringW m_label;
    double m_value = kNone;
    int m_digits;
    int m_decimals;
    uint32_t m_style;
};

// The z-scale box: 3 digits, numbers only with separators, the list 0 to 100.
class CORVAZScaleCtrl : public CORVAToolComboBoxCtrl
{
public:
    CORVAZScaleCtrl();
    void InitComboBoxItems() override;
};

// A toolbar command item that hosts one value box T.
template <class T> class CORVAToolComboBoxCmdItemT : public CORVACustomCmdItem
{
public:
    void InitItem(const ORVACommandInfo * /*command*/, const xml::named_node_map_ptr & /*attributes*/) override {}
    SIZE ItemSize(const CSize &default_size) override { return {m_box.CalcExtent(), default_size.cy}; }
    bool CreateItem(const CRect &rect, CWnd *parent, unsigned id) override { return m_box.Create(rect, parent, id); }
    void Enable(bool enable) override { m_box.Enable(enable); }
    void SetRect(const CRect &rect) override
    {
        if (m_box.m_hWnd != nullptr)
            m_box.MoveWindow(rect, true);
    }
    void UpdateValue(int value) { m_box.SetValue(value); }
    T &box() noexcept { return m_box; }

protected:
    T m_box;
};

class CORVAZScaleCmdItem : public CORVAToolComboBoxCmdItemT<CORVAZScaleCtrl>
{
    DECLARE_DYNCREATE(CORVAZScaleCmdItem)
};
} // namespace ORVA
