// The dialogs in which a user edits a legend value: the setting dialog with a tab per pattern,
// the pattern's settings, its items and the pattern and item buttons; the pattern dialog; the
// item dialog with its value checks. The setting dialog works on a deep copy of the legend and
// writes it back only on OK. It installs itself as the legend connectors' setting dialog when the
// library starts. ".legend" files hold one "legendPattern" element in UTF-8.
#pragma once

#include <orva/geodata/legend_pattern.h>
#include <orva/ui/edit_ctrl.h>
#include <orva/ui/property_compound.h>
#include <orva/ui/style_pickers.h>
#include <orva/ui/themed_tab.h>

#include <map>
#include <vector>

namespace ORVA
{
class CORVALegendSettingDialog : public CORVAThemedTabDialog
{
public:
    enum : unsigned
    {
        kTemplate = 2011
    };
    // One field a pattern may classify.
    struct field_name
    {
        ORVALegendValueType type = lvt_none;
        CStringW name;
    };
    // The pattern styles that may be chosen: 1 colour, 2 line, 4 fill.
    using pattern_type = unsigned;
    static constexpr pattern_type kAllPatternTypes = 7;

    // Operation bits.
    static constexpr long kOpNewPattern = 0x001;
    static constexpr long kOpCopyPattern = 0x002;
    static constexpr long kOpChangePattern = 0x004;
    static constexpr long kOpDeletePattern = 0x008;
    static constexpr long kOpAddItem = 0x010;
    static constexpr long kOpEditItem = 0x020;
    static constexpr long kOpDeleteItem = 0x040;
    static constexpr long kOpImport = 0x100;
    static constexpr long kOpExport = 0x200;
    static constexpr long kOpChangeValue = 0x1000;
    static constexpr long kDefaultOperation = 0x137F;
    static constexpr size_t kMaxPatterns = 10;

    using pattern_ptr = intrusive_ptr<CLegendPatternImpl>;

    explicit CORVALegendSettingDialog(CORVAPropertyLegendValue &value, CWnd *parent = nullptr);
    CORVALegendSettingDialog(CORVAPropertyLegendValue &value, const std::vector<field_name> &names,
                             pattern_type types, CWnd *parent = nullptr);

    void set_field_names(const std::vector<field_name> &names) { m_fieldNames = names; }
    void set_field_name(const field_name &name) { m_fieldNames.assign(1, name); }
    void set_field_name(ORVALegendValueType type, const wchar_t *name)
    {
        set_field_name(field_name{type, name});
    }
    void add_field_name(const field_name &name) { m_fieldNames.push_back(name); }
    void add_field_name(ORVALegendValueType type, const wchar_t *name)
    {
        add_field_name(field_name{type, name});
    }
    const std::vector<field_name> &field_names() const noexcept { return m_fieldNames; }
    void set_pattern_type(pattern_type types) noexcept { m_patternType = types; }
    pattern_type get_pattern_type() const noexcept { return m_patternType; }
    long operation() const noexcept { return m_operation; }
    void set_operation(long operation) noexcept { m_operation = operation; }

    // The pattern of the working copy with exactly that name, or null.
    pattern_ptr find_pattern(const wchar_t *name) const;
    // The pattern of the selected tab and its index; null and -1 without a selected tab.
    pattern_ptr get_selected_pattern(int *index = nullptr) const;
    // The legend being edited; the edited value gets it on OK.
    const CLegendValue &working_copy() const noexcept { return *m_copy; }

    // Runs with the library's resources and texts.
    intptr_t DoModal() override;
    void DoDataExchange(CDataExchange *dx) override;
    bool OnInitDialog() override;
    bool OnCommand(WPARAM wparam, LPARAM lparam) override;
    bool OnNotify(WPARAM wparam, LPARAM lparam, LRESULT *result) override;

    void OnBnClickedPatternNew();
    void OnBnClickedPatternCopy();
    void OnBnClickedPatternEdit();
    void OnBnClickedPatternDelete();
    void OnBnClickedItemNew();
    void OnBnClickedItemEdit();
    void OnBnClickedItemDelete();
    void OnBnClickedExport();
    void OnBnClickedImport();
    void OnTcnSelchangingTab();
    void OnTcnSelchangeTab();
    void OnLvnItemchangedList() { enable_ctrl(); }
    void OnNMDblclkList() { OnBnClickedItemEdit(); }
    LRESULT OnNMCustomdrawList(platform::ui::NMLVCUSTOMDRAW &draw);
    void OnLvnGetdispinfoList(platform::ui::NMLVDISPINFOW &info);

    // The name a copy of a pattern of this name gets: "<base>(<n>)", free in the working copy.
    CStringW copy_name(const CStringW &name) const;
    // Writes the pattern as a ".legend" file through a temporary file; false with the message
    // text of the failure.
    static bool export_pattern(const CLegendPatternImpl &pattern, const pathname &path, CStringW &message);
    // Reads a ".legend" file; null with the message to show when it does not load, its root is
    // not "legendPattern", the pattern is refused or items of it are (the message says how many).
    static pattern_ptr import_pattern(const pathname &path, CStringW &message);

private:
    void init();
    void add_pattern(const pattern_ptr &pattern);
    void remove_pattern(const pattern_ptr &pattern);
    void insert_tab(int index, const pattern_ptr &pattern);
    void refresh();
    void set_pattern_info();
    void enable_ctrl();
    int get_selecting_sel() const;
    void adjust_column_width();
    void draw_item(CDC &dc, const CRect &rect, const CLegendPatternImpl &pattern, size_t index) const;
    void select_row(int row);
    bool ask_delete(const CStringW &name) const;

    CListCtrl m_list;
    CORVAThemedTabCtrl m_tab;
    CStringW m_style, m_unit, m_boundary, m_fieldName, m_interpolation;
    pattern_type m_patternType = kAllPatternTypes;
    CORVAPropertyLegendValue &m_value;
    CORVAPropertyLegendValue m_copy;
    std::vector<field_name> m_fieldNames;
    std::map<const CLegendPatternImpl *, int> m_rows;
    CStringW m_displayBuffer;
    long m_operation = kDefaultOperation;
};

class CORVALegendPatternEditDialog : public CORVADialog
{
public:
    enum : unsigned
    {
        kTemplate = 2012
    };
    explicit CORVALegendPatternEditDialog(const std::vector<CORVALegendSettingDialog::field_name> *names);

    intptr_t DoModal() override;
    void DoDataExchange(CDataExchange *dx) override;
    bool OnInitDialog() override;
    bool OnCommand(WPARAM wparam, LPARAM lparam) override;

    CStringW m_name;
    CEdit m_edtName;
    CStringW m_unit;
    CEdit m_edtUnit;
    ORVALegendType m_style = lt_color;
    ORVALegendBoundary m_boundary = lb_equal;
    CStringW m_fieldName;
    ORVALegendValueType m_valueType = lvt_none;
    bool m_interpolation = true;
    bool m_editing = false;
    const std::vector<CORVALegendSettingDialog::field_name> *m_fieldNames;
    CComboBox m_cmbStyle, m_cmbBoundary, m_cmbFieldName, m_cmbInterpolation;
    CORVALegendSettingDialog::pattern_type m_patternType = CORVALegendSettingDialog::kAllPatternTypes;

private:
    void update_show();
    void update_interpolation();
    ORVALegendValueType selected_field_type() const;
    bool selected_is_colour() const;
};

class CORVALegendItemEditDialog : public CORVADialog
{
public:
    enum : unsigned
    {
        kTemplate = 2013
    };
    explicit CORVALegendItemEditDialog(long operation);

    intptr_t DoModal() override;
    void DoDataExchange(CDataExchange *dx) override;
    bool OnInitDialog() override;
    bool OnCommand(WPARAM wparam, LPARAM lparam) override;
    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;

    CORVAEditCtrl m_edtValue;
    CStringW m_value;
    CStringW m_legend;
    CEdit m_edtLegend;
    shape_line_style m_lineStyle{0, 1, {0, 0, 0, 255}};
    shape_fill_style m_fillStyle{0, 40, {0, 0, 0, 255}};
    color_4<unsigned char> m_color{0, 0, 0, 255};
    CORVALineStylePicker m_btnLineStyle;
    CORVAColorPicker m_btnColor;
    CORVAFillStylePicker m_btnFillStyle;
    ORVALegendType m_style = lt_color;
    intrusive_ptr<CLegendPatternImpl> m_pattern;
    ORVALegendValueType m_valueType = lvt_none;
    bool m_editing = false;
    CStringW m_oldValue;
    // 0 plus infinity, 1 a value, 2 minus infinity.
    int m_radio = 1;
    ORVALegendValueClass m_valueClass = lvc_value;
    ORVALegendValueClass m_oldValueClass = lvc_value;
    long m_operation;
    COLORREF m_textColor = 0;

    // Whether the text reads entirely as a number of the value type and lies in its range;
    // texts of the string and character types (and of no type) pass.
    static bool is_valid_value(ORVALegendValueType type, const wchar_t *text);

private:
    void read_radio();
    void update_text_color();
    bool validate();
};
} // namespace ORVA
