// The legend setting dialog: tabs of the working copy's patterns, the selected pattern's settings
// and its items (owner data, highest item on top, column 0 drawn here), the pattern and item
// buttons, and ".legend" exchange files.
#include <orva/ui/legend_setting_dialog.h>

#include <orva/ui/chooser_dialogs.h>
#include <orva/ui/data_exchange.h>
#include <orva/ui/legend_connector.h>
#include <orva/ui/list_columns.h>
#include <orva/ui/style_samples.h>
#include <orva/ui/view_resources.h>
#include <orva/ui/window_dc.h>

#include <orva/frame.h>
#include <orva/resource_mgr.h>
#include <orva/xml_document.h>

#include <platform/ui/window_table.h>

#include <algorithm>
#include <climits>
#include <cwchar>
#include <string>
#include <unordered_map>

namespace ORVA
{
namespace
{
// These ids must match the controls of the dialog template.
constexpr int kIdList = 3035, kIdTab = 3077, kIdGroup = 3061;
constexpr int kIdStcField = 3073, kIdLblField = 3064, kIdStcStyle = 3075, kIdLblStyle = 3067;
constexpr int kIdStcUnit = 3076, kIdLblUnit = 3068, kIdStcInterpolation = 3074, kIdLblInterpolation = 3066;
constexpr int kIdStcBoundary = 3072, kIdLblBoundary = 3063;
constexpr int kIdPatternNew = 3052, kIdPatternCopy = 3079, kIdPatternEdit = 3051, kIdPatternDelete = 3050;
constexpr int kIdImport = 3045, kIdExport = 3043, kIdItemNew = 3048, kIdItemEdit = 3047, kIdItemDelete = 3046;

// Style and boundary names are reached by adding the enum value to the first id: style 2 gives 223
// + 2 = 225, boundary 2 gives 229. Each run of three ids must therefore stay together and in enum
// order.
constexpr uint32_t kStrStyleColor = 223, kStrUnknown = 226, kStrBoundaryEqual = 227,
                   kStrInterpolationOn = 230, kStrInterpolationOff = 231, kStrPatternDefault = 238,
                   kStrQueryDelete = 241, kStrFilter = 242, kStrImportFailed = 243, kStrExportFailed = 244,
                   kStrInvalidFormat = 245, kStrItemsRefused = 239;
constexpr uint32_t kLegendExportFlags = 0x80080E, kLegendImportFlags = 0x80180C;

CStringW legend_text(uint32_t id)
{
    return view_resource_mgr().getString(id);
}

// With a boundary other than lb_equal, item 0 shows only its value: the list gives it neither a
// sample nor a text. As the highest item is on top, this is the bottom row.
bool legend_has_no_class_entry(const CLegendPatternImpl &pattern, size_t index)
{
    return index == 0 && pattern.get_boundary() != lb_equal;
}

bool legend_is_text_type(ORVALegendValueType type)
{
    return type == lvt_string || type == lvt_char;
}

// Every connector opens this dialog once the library is loaded.
bool run_legend_setting_dialog(CORVAPropertyLegendValue &value,
                               const std::function<bool(CORVALegendSettingDialog &)> &init)
{
    CORVALegendSettingDialog dialog(value);
    // The caller can set up the dialog before it is shown; if init returns false, the dialog never
    // opens and the result is the same as for a cancel.
    if (init && !init(dialog))
        return false;
    return dialog.DoModal() == platform::IDOK;
}

struct legend_setting_dialog_installer
{
    // The object exists only for this constructor, which runs during static initialisation. Though
    // nothing refers to it, without it the dialog function would not be set from here.
    legend_setting_dialog_installer() { set_legend_setting_dialog_function(&run_legend_setting_dialog); }
} const g_legend_setting_dialog_installer;
} // namespace

// No field names are given here, so m_fieldNames stays empty and enable_ctrl keeps every button
// and label it handles by field or tab disabled. The base receives m_tab before that member is
// constructed, so its constructor may do no more than keep the reference.
CORVALegendSettingDialog::CORVALegendSettingDialog(CORVAPropertyLegendValue &value, CWnd *parent)
    : CORVAThemedTabDialog(m_tab, kTemplate, parent), m_value(value)
{
}

CORVALegendSettingDialog::CORVALegendSettingDialog(CORVAPropertyLegendValue &value,
                                                   const std::vector<field_name> &names, pattern_type types,
                                                   CWnd *parent)
    : CORVAThemedTabDialog(m_tab, kTemplate, parent), m_patternType(types), m_value(value),
      m_fieldNames(names)
{
}

intptr_t CORVALegendSettingDialog::DoModal()
{
    // The view module stays the resource module for the whole modal run and is given up when
    // DoModal returns.
    scoped_resource_module module(view_module_handle());
    return CORVADialog::DoModal(&view_resource_mgr());
}

// The names must be equal as a whole. A null result means the name is free, which is how the new
// and copy commands find an unused one.
CORVALegendSettingDialog::pattern_ptr CORVALegendSettingDialog::find_pattern(const wchar_t *name) const
{
    for (const pattern_ptr &pattern : m_copy->patterns())
        if (pattern && pattern->get_name() == name)
            return pattern;
    return {};
}

// Maps the current tab to its pattern. Without a window, a selection or a readable tab it returns
// null and sets the index to -1, so callers need test only the pointer.
CORVALegendSettingDialog::pattern_ptr CORVALegendSettingDialog::get_selected_pattern(int *index) const
{
    const int selected = m_tab.m_hWnd != nullptr ? m_tab.GetCurSel() : -1;
    if (index != nullptr)
        *index = -1;
    if (selected < 0)
        return {};
    TCITEMW item;
    item.mask = platform::TCIF_PARAM;
    if (!m_tab.GetItem(selected, &item))
        return {};
    if (index != nullptr)
        *index = selected;
    // The tab holds a bare address and owns nothing: m_copy must keep the pattern alive as long as
    // its tab exists. Making a new pattern_ptr from that address on each call relies on the count
    // being kept in the pattern itself.
    return pattern_ptr(reinterpret_cast<CLegendPatternImpl *>(item.lParam));
}

void CORVALegendSettingDialog::DoDataExchange(CDataExchange *dx)
{
    CORVAThemedTabDialog::DoDataExchange(dx);
    DDX_Control(dx, kIdList, m_list);
    DDX_Control(dx, kIdTab, m_tab);
    DDX_Text(dx, kIdLblStyle, m_style);
    DDX_Text(dx, kIdLblUnit, m_unit);
    DDX_Text(dx, kIdLblBoundary, m_boundary);
    DDX_Text(dx, kIdLblField, m_fieldName);
    DDX_Text(dx, kIdLblInterpolation, m_interpolation);
    // The edits reach the value only here, when the exchange runs in the saving direction; the
    // exchange that fills the controls leaves it alone.
    if (dx->m_bSaveAndValidate)
        m_value = m_copy;
}

bool CORVALegendSettingDialog::OnInitDialog()
{
    // The copy owns patterns of its own, so edits never reach the value before OK.
    m_value->copy_to(*m_copy);
    // The remembered rows are keyed by pattern address, and addresses from an earlier run of the
    // dialog mean nothing for the new copy.
    m_rows.clear();
    // init() works on m_list and m_tab, which DoDataExchange attaches to their controls, so the
    // base has to run before it.
    CORVAThemedTabDialog::OnInitDialog();
    init();
    return true;
}

void CORVALegendSettingDialog::init()
{
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | platform::LVS_EX_FULLROWSELECT);
    // Should the column setup fail, three plain columns are made, because adjust_column_width sets
    // the widths of columns 1 and 2 and the drawing relies on column 0.
    if (!InitListColumns(view_resource_mgr(), kTemplate, m_list, 3, true, 32, 0))
        for (int column = 0; column < 3; ++column)
            m_list.InsertColumn(column, L"", platform::LVCFMT_LEFT, 32);

    const std::vector<pattern_ptr> &patterns = m_copy->patterns();
    // Tabs are inserted in the order of the patterns, so a tab's index is also the pattern's
    // index. The active index is used as a tab index below on that ground.
    for (size_t i = 0; i < patterns.size(); ++i)
        insert_tab(static_cast<int>(i), patterns[i]);
    // The pages' controls lie on the tab; it must not cover them.
    m_tab.SetWindowPos(CWnd::FromHandle(platform::HWND_BOTTOM), 0, 0, 0, 0,
                       platform::SWP_NOMOVE | platform::SWP_NOSIZE | platform::SWP_NOACTIVATE);
    if (!patterns.empty() && m_tab.SetCurSel(static_cast<int>(m_copy->get_active())) < 0)
        m_tab.SetCurSel(0);
    if (!patterns.empty() && m_tab.GetCurSel() < 0)
        m_tab.SetCurSel(0);
    // These three read the selected tab and must follow the selection above.
    set_pattern_info();
    enable_ctrl();
    refresh();
}

void CORVALegendSettingDialog::insert_tab(int index, const pattern_ptr &pattern)
{
    TCITEMW item;
    item.mask = platform::TCIF_TEXT | platform::TCIF_PARAM;
    CStringW name = pattern->get_name();
    item.pszText = const_cast<wchar_t *>(name.GetString());
    // This address is what get_selected_pattern later turns back into a pattern.
    item.lParam = reinterpret_cast<LPARAM>(pattern.get());
    m_tab.InsertItem(index, &item);
}

void CORVALegendSettingDialog::add_pattern(const pattern_ptr &pattern)
{
    // The working copy takes the pattern before the tab gets its bare address. Appending at the
    // end of both keeps tab and pattern indexes in step.
    m_copy->patterns().push_back(pattern);
    const int index = static_cast<int>(m_copy->patterns().size()) - 1;
    insert_tab(index, pattern);
    // Selecting a tab from code sends no TCN_SELCHANGE, so the labels, the list and the buttons
    // are brought up to date by hand.
    m_tab.SetCurSel(index);
    set_pattern_info();
    refresh();
    enable_ctrl();
}

void CORVALegendSettingDialog::remove_pattern(const pattern_ptr &pattern)
{
    // The row is forgotten along with the pattern; otherwise a pattern created later at the same
    // address would inherit it.
    m_rows.erase(pattern.get());
    m_copy->remove(pattern);
}

// Fills the text members and also writes the labels directly, so the two agree whenever
// DoDataExchange next moves texts between them. Without a pattern all five show the "unknown"
// text.
void CORVALegendSettingDialog::set_pattern_info()
{
    const pattern_ptr pattern = get_selected_pattern();
    const CStringW unknown = legend_text(kStrUnknown);
    if (!pattern)
    {
        m_style = m_unit = m_boundary = m_fieldName = m_interpolation = unknown;
    }
    else
    {
        const int style = pattern->get_type();
        // A type outside 0 to 2 would fetch some unrelated string, so it is shown as unknown; type
        // 1 gives string 224.
        m_style =
            style >= 0 && style <= 2 ? legend_text(kStrStyleColor + static_cast<uint32_t>(style)) : unknown;
        m_unit = pattern->get_unit();
        const int boundary = pattern->get_boundary();
        m_boundary = boundary >= 0 && boundary <= 2
                         ? legend_text(kStrBoundaryEqual + static_cast<uint32_t>(boundary))
                         : unknown;
        m_fieldName = pattern->get_fieldname();
        // Interpolation has a meaning only for colour patterns with numeric values and a boundary
        // other than lb_equal. enable_ctrl tests the same condition for these labels, so the two
        // must change together.
        if (pattern->get_type() != lt_color || legend_is_text_type(pattern->get_value_type()) ||
            pattern->get_boundary() == lb_equal)
            m_interpolation = unknown;
        else
            m_interpolation =
                legend_text(pattern->get_interpolation() ? kStrInterpolationOn : kStrInterpolationOff);
    }
    const auto show = [this](int id, const CStringW &text)
    {
        if (CWnd *label = GetDlgItem(id))
            label->SetWindowText(text);
    };
    show(kIdLblStyle, m_style);
    show(kIdLblUnit, m_unit);
    show(kIdLblBoundary, m_boundary);
    show(kIdLblField, m_fieldName);
    show(kIdLblInterpolation, m_interpolation);
}

// Works out each control's state afresh from the field names, the tabs, the selected row, the
// number of patterns and the operations allowed in m_operation. It must run after each change to
// one of these.
void CORVALegendSettingDialog::enable_ctrl()
{
    const size_t count = m_copy->patterns().size();
    const bool fields = !m_fieldNames.empty();
    const pattern_ptr pattern = get_selected_pattern();
    // Each condition builds on the one before: without field names there is no tab, and without a
    // tab no row, so a dialog opened without names offers no editing even when tabs are present.
    const bool tab = fields && m_tab.m_hWnd != nullptr && m_tab.GetItemCount() > 0;
    const bool row = tab && m_list.m_hWnd != nullptr && m_list.GetItemCount() > 0 && get_selecting_sel() >= 0;
    // New, copy and import add a pattern and need room below kMaxPatterns; their handlers test the
    // limit again.
    const bool room = count < kMaxPatterns;
    const auto enable = [this](int id, bool on)
    {
        if (CWnd *control = GetDlgItem(id))
            control->EnableWindow(on);
    };
    enable(kIdPatternNew, fields && room && (m_operation & kOpNewPattern) != 0);
    enable(kIdPatternCopy, tab && room && (m_operation & kOpCopyPattern) != 0);
    enable(kIdPatternEdit, tab && (m_operation & kOpChangePattern) != 0);
    enable(kIdPatternDelete, tab && (m_operation & kOpDeletePattern) != 0);
    enable(kIdItemNew, tab && (m_operation & kOpAddItem) != 0);
    enable(kIdItemEdit, row && (m_operation & kOpEditItem) != 0);
    enable(kIdItemDelete, row && (m_operation & kOpDeleteItem) != 0);
    enable(kIdExport, tab && (m_operation & kOpExport) != 0);
    enable(kIdImport, fields && room && (m_operation & kOpImport) != 0);
    for (const int id : {kIdStcStyle, kIdLblStyle, kIdStcUnit, kIdLblUnit, kIdStcBoundary, kIdLblBoundary,
                         kIdStcField, kIdLblField, kIdGroup, kIdList})
        enable(id, tab);
    const bool interpolation = pattern && pattern->get_type() == lt_color &&
                               !legend_is_text_type(pattern->get_value_type()) &&
                               pattern->get_boundary() != lb_equal;
    enable(kIdStcInterpolation, interpolation);
    enable(kIdLblInterpolation, interpolation);
}

// Returns a list row, counted from the top, not an item index; -1 stands for no selection or no
// window.
int CORVALegendSettingDialog::get_selecting_sel() const
{
    if (m_list.m_hWnd == nullptr)
        return -1;
    return m_list.GetNextItem(-1, platform::LVNI_SELECTED);
}

// The list stores no texts, just a number of rows; it asks OnLvnGetdispinfoList for what it shows.
// Emptying it drops the selection, so callers that want a row selected call select_row afterwards.
void CORVALegendSettingDialog::refresh()
{
    if (m_list.m_hWnd == nullptr)
        return;
    m_list.DeleteAllItems();
    const pattern_ptr pattern = get_selected_pattern();
    m_list.SetItemCount(pattern ? static_cast<int>(pattern->size()) : 0);
    adjust_column_width();
    m_list.Invalidate();
}

void CORVALegendSettingDialog::adjust_column_width()
{
    const pattern_ptr pattern = get_selected_pattern();
    CClientDC dc(this);
    // The widths hold only for the font the texts appear in, so the dialog's font is selected
    // while measuring and the earlier one put back before the DC goes.
    const platform::HFONT font = GetFontHandle();
    const platform::ui::HGDIOBJ previous =
        font != nullptr ? dc.SelectObject(static_cast<platform::ui::HGDIOBJ>(font)) : nullptr;
    int value_width = 56;
    int text_width = 0;
    if (pattern)
    {
        // A pattern may have hundreds of thousands of items: each text's width is first reckoned
        // from its characters' widths, and only the texts that may be the widest are laid out
        // whole (kerning makes a laid-out text a little narrower or wider than its characters).
        std::unordered_map<wchar_t, int> advances;
        // Sums the widths of the single characters. Each different character is measured once per
        // call, so the cost of a long pattern is mostly map lookups.
        auto reckoned = [&](const CStringW &text)
        {
            int width = 0;
            for (int i = 0; i < text.GetLength(); ++i)
            {
                const wchar_t c = text.GetString()[i];
                auto at = advances.find(c);
                if (at == advances.end())
                    at = advances.emplace(c, static_cast<int>(dc.GetTextExtent(&c, 1).cx)).first;
                width += at->second;
            }
            return width;
        };
        struct candidate
        {
            int reckoned;
            size_t item;
        };
        std::vector<candidate> values, texts;
        values.reserve(pattern->size());
        texts.reserve(pattern->size());
        // Scratch buffer shared by the loop and the lambda below, which overwrites it for every
        // text it lays out.
        CStringW text;
        for (size_t i = 0; i < pattern->size(); ++i)
        {
            // The value is fetched in the same form as in OnLvnGetdispinfoList; a different form
            // would give a width that does not match what is shown.
            pattern->get_value(i, text, true);
            values.push_back({reckoned(text), i});
            if (pattern->get_formatted_display_text(i, text))
                texts.push_back({reckoned(text), i});
        }
        auto widest = [&](std::vector<candidate> &all, bool value)
        {
            constexpr size_t kLaidOut = 64;
            const size_t n = std::min(all.size(), kLaidOut);
            // Only the first n places need to be in order. Of 200,000 items, the 64 with the
            // greatest reckoned width come to the front and are laid out; the rest are never
            // measured whole.
            std::partial_sort(all.begin(), all.begin() + static_cast<ptrdiff_t>(n), all.end(),
                              [](const candidate &a, const candidate &b) { return a.reckoned > b.reckoned; });
            int width = 0;
            for (size_t k = 0; k < n; ++k)
            {
                if (value)
                    pattern->get_value(all[k].item, text, true);
                else
                    pattern->get_formatted_display_text(all[k].item, text);
                width = std::max(width, static_cast<int>(dc.GetTextExtent(text.GetString(), text.GetLength()).cx));
            }
            return width;
        };
        // A widest value of 80 gives a column of 92; one of 30 gives 42 and leaves the minimum of
        // 56 in force.
        if (!values.empty())
            value_width = std::max(value_width, widest(values, true) + 12);
        if (!texts.empty())
            text_width = std::max(text_width, widest(texts, false) + 12);
    }
    if (previous != nullptr)
        dc.SelectObject(previous);
    CRect client;
    m_list.GetClientRect(&client);
    // The text column takes what is left of the client area: with 400 in all and a value column of
    // 92 it gets 400 - 50 - 92 = 258. A longer text makes it wider still.
    text_width = std::max(text_width, static_cast<int>(client.Width()) - 50 - value_width);
    m_list.SendMessage(platform::LVM_SETCOLUMNWIDTH, 1, value_width);
    m_list.SendMessage(platform::LVM_SETCOLUMNWIDTH, 2, text_width);
}

void CORVALegendSettingDialog::OnLvnGetdispinfoList(platform::ui::NMLVDISPINFOW &info)
{
    LVITEMW &item = info.item;
    if ((item.mask & platform::LVIF_TEXT) == 0 || item.pszText == nullptr || item.cchTextMax <= 0)
        return;
    // The buffer is ended first, so a request for a row that no longer exists is answered with an
    // empty text.
    item.pszText[0] = L'\0';
    const pattern_ptr pattern = get_selected_pattern();
    const int count = pattern ? static_cast<int>(pattern->size()) : 0;
    if (item.iItem < 0 || item.iItem >= count)
        return;
    // Rows count down from the highest item: with 5 items, row 0 is item 4 and row 4 is item 0.
    // The drawing, editing and deleting code uses the same reckoning.
    const size_t index = static_cast<size_t>(count - 1 - item.iItem);
    m_displayBuffer.Empty();
    // Column 0 gets no text, as its cell is painted by the custom draw handler.
    if (item.iSubItem == 1)
        pattern->get_value(index, m_displayBuffer, true);
    else if (item.iSubItem == 2 && !legend_has_no_class_entry(*pattern, index))
        pattern->get_formatted_display_text(index, m_displayBuffer);
    // wcsncpy writes no terminator when the text fills the space, so the last place is always set
    // to zero: a buffer of 260 holds at most 259 characters.
    std::wcsncpy(item.pszText, m_displayBuffer.GetString(), static_cast<size_t>(item.cchTextMax - 1));
    item.pszText[item.cchTextMax - 1] = L'\0';
}

LRESULT CORVALegendSettingDialog::OnNMCustomdrawList(platform::ui::NMLVCUSTOMDRAW &draw)
{
    switch (draw.nmcd.dwDrawStage)
    {
    case platform::CDDS_PREPAINT:
        // Each stage must ask for the next finer one. Without this answer the item stage would not
        // arrive, and without the next one column 0 could not be drawn apart from the others.
        return platform::CDRF_NOTIFYITEMDRAW;
    case platform::CDDS_ITEMPREPAINT:
        return platform::CDRF_NOTIFYSUBITEMDRAW;
    case platform::CDDS_ITEMPREPAINT | platform::CDDS_SUBITEM:
    {
        // The other columns are left to the list, with the texts from OnLvnGetdispinfoList.
        if (draw.iSubItem != 0)
            return platform::CDRF_DODEFAULT;
        const pattern_ptr pattern = get_selected_pattern();
        const int count = pattern ? static_cast<int>(pattern->size()) : 0;
        const int row = static_cast<int>(draw.nmcd.dwItemSpec);
        if (row < 0 || row >= count)
            return platform::CDRF_DODEFAULT;
        CDC *dc = CDC::FromHandle(reinterpret_cast<platform::ui::HDC>(draw.nmcd.hdc));
        if (dc == nullptr)
            return platform::CDRF_SKIPDEFAULT;
        CRect cell;
        // The label rectangle covers column 0 alone; the rectangle sent with the notification is
        // used only if the list cannot give it.
        if (!m_list.GetItemRect(row, &cell, platform::LVIR_LABEL))
            cell = draw.nmcd.rc;
        draw_item(*dc, cell, *pattern, static_cast<size_t>(count - 1 - row));
        // The cell is finished, so the list must not draw over it.
        return platform::CDRF_SKIPDEFAULT;
    }
    default:
        return platform::CDRF_DODEFAULT;
    }
}

void CORVALegendSettingDialog::draw_item(CDC &dc, const CRect &rect, const CLegendPatternImpl &pattern,
                                         size_t index) const
{
    // enable_ctrl disables the list when there is no tab to show, and the cell's ground has to
    // follow that state to match the rest of the list. White is used when there is no window
    // table.
    const bool enabled = m_list.m_hWnd == nullptr || m_list.IsWindowEnabled();
    COLORREF back = platform::ui::RGB(255, 255, 255);
    if (platform::ui::window_table *table = platform::ui::window_table::current())
        back = table->sys_color(enabled ? platform::COLOR_WINDOW : platform::COLOR_BTNFACE);
    // Filled before the test below, so that a row without a sample shows an empty cell and not old
    // pixels.
    dc.FillSolidRect(&rect, back);
    if (legend_has_no_class_entry(pattern, index))
        return;
    CRect inner = rect;
    inner.DeflateRect(2, 1);
    // Both styles start with set defaults, which remain wherever a getter writes nothing.
    shape_line_style line{0, 1, {0, 0, 0, 255}};
    shape_fill_style fill{0, 0, {0, 0, 0, 255}};
    pattern.get_line_style(index, line);
    pattern.get_fill_style(index, fill);
    switch (pattern.get_type())
    {
    case lt_color:
    {
        color_4<unsigned char> colour{0, 0, 0, 255};
        pattern.get_color(index, colour);
        // A colour pattern shows its colour as the fill of a box with a fixed outline; the line
        // style read above is not used.
        draw_item_rect(&dc, inner, shape_line_style{0, 1, {0, 0, 0, 255}}, shape_fill_style{0, 0, colour});
        break;
    }
    case lt_line:
    {
        // The line is inset by 4 on either side, so at a width of 8 or less its ends would meet or
        // cross.
        if (inner.Width() <= 8)
            break;
        const int y = (inner.top + inner.bottom) / 2;
        const POINT points[2] = {{inner.left + 4, y}, {inner.right - 4, y}};
        draw_line(&dc, points, 2, line);
        break;
    }
    case lt_fill:
        draw_item_rect(&dc, inner, line, fill);
        break;
    default:
        break;
    }
}

// A row outside the list is ignored, which also covers a remembered row that the pattern no longer
// has. The list must already hold its new row count, so refresh comes before this call.
void CORVALegendSettingDialog::select_row(int row)
{
    if (row < 0 || row >= m_list.GetItemCount())
        return;
    m_list.SetItemState(row, platform::LVIS_SELECTED | platform::LVIS_FOCUSED,
                        platform::LVIS_SELECTED | platform::LVIS_FOCUSED);
    m_list.SendMessage(platform::LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), 0);
    // The edit and delete buttons depend on the selected row.
    enable_ctrl();
}

bool CORVALegendSettingDialog::ask_delete(const CStringW &name) const
{
    const CStringW text = view_resource_mgr().formatString(kStrQueryDelete, name.GetString());
    return ORVAMessageBox(text, platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES;
}

// Counts on from a number in brackets at the end: "Soil(3)" becomes "Soil(4)", while "Soil"
// becomes "Soil(2)" and "Soil(x)" becomes "Soil(x)(2)".
CStringW CORVALegendSettingDialog::copy_name(const CStringW &name) const
{
    CStringW base = name;
    long long number = 2;
    const int length = name.GetLength();
    const int open = name.ReverseFind(L'(');
    if (length > 2 && name[length - 1] == L')' && open >= 0 && open < length - 1)
    {
        // The text between the brackets: for "Soil(3)" the length is 7 and the bracket at 4, so
        // one character from position 5.
        const CStringW digits = name.Mid(open + 1, length - open - 2);
        wchar_t *end = nullptr;
        // wcstoll sets errno on overflow but never clears it, so an old value would pass for a
        // failure of this call.
        errno = 0;
        const long long read = std::wcstoll(digits.GetString(), &end, 10);
        // The number must end right at the ")"; an empty pair reads as 0.
        if (errno == 0 && end != nullptr && *end == L'\0' && read < INT_MAX)
        {
            base = name.Left(open);
            number = read + 1;
        }
    }
    // Goes up until a name is free: with "Soil(2)" and "Soil(3)" taken, a copy of "Soil" becomes
    // "Soil(4)". The patterns are finite in number, so the search ends.
    for (;; ++number)
    {
        CStringW candidate;
        candidate.Format(L"%s(%lld)", base.GetString(), number);
        if (!find_pattern(candidate))
            return candidate;
    }
}

bool CORVALegendSettingDialog::OnCommand(WPARAM wparam, LPARAM lparam)
{
    if (platform::HIWORD(wparam) == platform::BN_CLICKED)
        switch (platform::LOWORD(wparam))
        {
        case kIdPatternNew:
            OnBnClickedPatternNew();
            return true;
        case kIdPatternCopy:
            OnBnClickedPatternCopy();
            return true;
        case kIdPatternEdit:
            OnBnClickedPatternEdit();
            return true;
        case kIdPatternDelete:
            OnBnClickedPatternDelete();
            return true;
        case kIdItemNew:
            OnBnClickedItemNew();
            return true;
        case kIdItemEdit:
            OnBnClickedItemEdit();
            return true;
        case kIdItemDelete:
            OnBnClickedItemDelete();
            return true;
        case kIdExport:
            OnBnClickedExport();
            return true;
        case kIdImport:
            OnBnClickedImport();
            return true;
        default:
            break;
        }
    return CORVAThemedTabDialog::OnCommand(wparam, lparam);
}

bool CORVALegendSettingDialog::OnNotify(WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    auto *header = reinterpret_cast<NMHDR *>(lparam);
    if (header == nullptr)
        return CORVAThemedTabDialog::OnNotify(wparam, lparam, result);
    // Zero is the answer to all notifications handled here but custom draw. For TCN_SELCHANGING it
    // allows the change of tab.
    LRESULT answer = 0;
    bool handled = true;
    if (static_cast<int>(header->idFrom) == kIdTab && header->code == platform::TCN_SELCHANGING)
        OnTcnSelchangingTab();
    else if (static_cast<int>(header->idFrom) == kIdTab && header->code == platform::TCN_SELCHANGE)
        OnTcnSelchangeTab();
    else if (static_cast<int>(header->idFrom) == kIdList && header->code == platform::LVN_ITEMCHANGED)
        OnLvnItemchangedList();
    else if (static_cast<int>(header->idFrom) == kIdList && header->code == platform::NM_DBLCLK)
        OnNMDblclkList();
    else if (static_cast<int>(header->idFrom) == kIdList && header->code == platform::NM_CUSTOMDRAW)
        answer = OnNMCustomdrawList(*reinterpret_cast<platform::ui::NMLVCUSTOMDRAW *>(header));
    else if (static_cast<int>(header->idFrom) == kIdList && header->code == platform::LVN_GETDISPINFOW)
        OnLvnGetdispinfoList(*reinterpret_cast<platform::ui::NMLVDISPINFOW *>(header));
    else
        handled = false;
    if (!handled)
        return CORVAThemedTabDialog::OnNotify(wparam, lparam, result);
    if (result != nullptr)
        *result = answer;
    return true;
}

void CORVALegendSettingDialog::OnBnClickedPatternNew()
{
    if (m_copy->patterns().size() >= kMaxPatterns)
        return;
    const CStringW proposal = legend_text(kStrPatternDefault);
    CStringW name = proposal;
    // The plain default name is tried first, then the name with (2), (3) and so on.
    for (int n = 2; find_pattern(name); ++n)
        name.Format(L"%s(%d)", proposal.GetString(), n);
    CORVALegendPatternEditDialog dialog(&m_fieldNames);
    dialog.m_name = name;
    dialog.m_style = lt_color;
    dialog.m_boundary = lb_equal;
    if (!m_fieldNames.empty())
    {
        // Name and type come from the same field, so the dialog starts with a pair that belongs
        // together.
        dialog.m_fieldName = m_fieldNames.front().name;
        dialog.m_valueType = m_fieldNames.front().type;
    }
    dialog.m_interpolation = true;
    dialog.m_editing = false;
    dialog.m_patternType = m_patternType;
    // The pattern is created only after OK, so a cancel leaves the working copy as it was.
    if (dialog.DoModal() != platform::IDOK)
        return;
    pattern_ptr pattern(new CLegendPatternImpl());
    pattern->set_name(dialog.m_name);
    pattern->set_unit(dialog.m_unit);
    pattern->set_type(dialog.m_style);
    pattern->set_boundary(dialog.m_boundary);
    pattern->set_fieldname(dialog.m_fieldName);
    pattern->set_value_type(dialog.m_valueType);
    pattern->set_interpolation(dialog.m_interpolation);
    add_pattern(pattern);
}

void CORVALegendSettingDialog::OnBnClickedPatternCopy()
{
    const pattern_ptr selected = get_selected_pattern();
    if (m_copy->patterns().size() >= kMaxPatterns || !selected)
        return;
    pattern_ptr copy(new CLegendPatternImpl());
    selected->copy_to(*copy);
    // Set after copy_to, so that the new name stands whatever copy_to has written.
    copy->set_name(copy_name(selected->get_name()));
    add_pattern(copy);
}

void CORVALegendSettingDialog::OnBnClickedPatternEdit()
{
    // The index is kept to rename the same tab after the dialog closes.
    int index = -1;
    const pattern_ptr pattern = get_selected_pattern(&index);
    if (!pattern)
        return;
    CORVALegendPatternEditDialog dialog(&m_fieldNames);
    dialog.m_name = pattern->get_name();
    dialog.m_unit = pattern->get_unit();
    dialog.m_style = pattern->get_type();
    dialog.m_boundary = pattern->get_boundary();
    dialog.m_fieldName = pattern->get_fieldname();
    dialog.m_valueType = pattern->get_value_type();
    dialog.m_interpolation = pattern->get_interpolation();
    dialog.m_editing = true;
    dialog.m_patternType = m_patternType;
    if (dialog.DoModal() != platform::IDOK)
        return;
    pattern->set_name(dialog.m_name);
    pattern->set_unit(dialog.m_unit);
    pattern->set_type(dialog.m_style);
    pattern->set_boundary(dialog.m_boundary);
    pattern->set_fieldname(dialog.m_fieldName);
    // The kernel clears the item values only when the type really changes.
    pattern->set_value_type(dialog.m_valueType);
    pattern->set_interpolation(dialog.m_interpolation);
    TCITEMW item;
    // With TCIF_TEXT alone the tab keeps its lParam, which still leads to this pattern.
    item.mask = platform::TCIF_TEXT;
    CStringW name = pattern->get_name();
    item.pszText = const_cast<wchar_t *>(name.GetString());
    m_tab.SetItem(index, &item);
    set_pattern_info();
    refresh();
    enable_ctrl();
}

void CORVALegendSettingDialog::OnBnClickedPatternDelete()
{
    int index = -1;
    // This local pointer keeps the pattern alive after remove_pattern, while the tab still holds
    // its address.
    const pattern_ptr pattern = get_selected_pattern(&index);
    if (!pattern || !ask_delete(pattern->get_name()))
        return;
    remove_pattern(pattern);
    const int count = m_tab.GetItemCount();
    // The selection moves to the right neighbour, or to the left one for the last tab. Of 3 tabs,
    // deleting tab 1 selects tab 2, which becomes tab 1 once the old one is gone. Deleting the
    // only tab gives -1, and the dialog then shows no pattern.
    m_tab.SetCurSel(index + 1 < count ? index + 1 : index - 1);
    m_tab.DeleteItem(index);
    set_pattern_info();
    refresh();
    enable_ctrl();
}

void CORVALegendSettingDialog::OnBnClickedItemNew()
{
    const pattern_ptr pattern = get_selected_pattern();
    if (!pattern)
        return;
    CORVALegendItemEditDialog dialog(m_operation);
    dialog.m_value.Empty();
    dialog.m_legend.Empty();
    dialog.m_radio = 1;
    dialog.m_lineStyle = shape_line_style{0, 1, {0, 0, 0, 255}};
    dialog.m_fillStyle = shape_fill_style{0, 0, {0, 0, 0, 255}};
    dialog.m_color = color_4<unsigned char>{0, 0, 0, 128};
    dialog.m_pattern = pattern;
    dialog.m_style = pattern->get_type();
    dialog.m_valueType = pattern->get_value_type();
    dialog.m_editing = false;
    if (dialog.DoModal() != platform::IDOK)
        return;
    // The largest size_t is never below size(), so no row is selected unless append returns a real
    // place.
    size_t index = static_cast<size_t>(-1);
    switch (pattern->get_type())
    {
    case lt_color:
        index = pattern->append(dialog.m_value, dialog.m_legend, dialog.m_color, dialog.m_valueClass);
        break;
    case lt_line:
        index = pattern->append(dialog.m_value, dialog.m_legend, dialog.m_lineStyle, dialog.m_valueClass);
        break;
    // Fill patterns need both the line and the fill style.
    default:
        index = pattern->append(dialog.m_value, dialog.m_legend, dialog.m_lineStyle, dialog.m_fillStyle,
                                dialog.m_valueClass);
        break;
    }
    refresh();
    // Turns the item index back into a row: with 6 items, item 2 is in row 3.
    if (index < pattern->size())
        select_row(static_cast<int>(pattern->size() - 1 - index));
    enable_ctrl();
}

void CORVALegendSettingDialog::OnBnClickedItemEdit()
{
    const pattern_ptr pattern = get_selected_pattern();
    const int row = get_selecting_sel();
    if (!pattern || row < 0 || row >= static_cast<int>(pattern->size()))
        return;
    size_t index = pattern->size() - 1 - static_cast<size_t>(row);
    CORVALegendItemEditDialog dialog(m_operation);
    pattern->get_display_text(index, dialog.m_legend);
    // Passes false where the list passes true, so the value to be edited is not fetched in the
    // form used for display.
    pattern->get_value(index, dialog.m_value, false);
    pattern->get_line_style(index, dialog.m_lineStyle);
    pattern->get_fill_style(index, dialog.m_fillStyle);
    pattern->get_color(index, dialog.m_color);
    // The old value and class are kept to tell below whether the item's value was changed at all.
    dialog.m_oldValue = dialog.m_value;
    dialog.m_oldValueClass = pattern->get_value_class(index);
    dialog.m_valueClass = dialog.m_oldValueClass;
    // The middle choice, 1, stands for every class other than maximum and minimum; a new item
    // starts with it too.
    dialog.m_radio = dialog.m_oldValueClass == lvc_maximum   ? 0
                     : dialog.m_oldValueClass == lvc_minimum ? 2
                                                             : 1;
    dialog.m_pattern = pattern;
    dialog.m_style = pattern->get_type();
    dialog.m_valueType = pattern->get_value_type();
    dialog.m_editing = true;
    if (dialog.DoModal() != platform::IDOK)
        return;
    // Text and styles are written while the index still names this item; modify_value comes last
    // because it returns an index that may differ.
    pattern->modify_display_text(index, dialog.m_legend);
    switch (pattern->get_type())
    {
    case lt_color:
        // For a colour pattern the colour is stored as the colour of a fill style.
        pattern->modify_fill_style(index, shape_fill_style{0, 0, dialog.m_color});
        break;
    case lt_line:
        pattern->modify_line_style(index, dialog.m_lineStyle);
        break;
    default:
        pattern->modify_line_style(index, dialog.m_lineStyle);
        pattern->modify_fill_style(index, dialog.m_fillStyle);
        break;
    }
    // An unchanged value is left alone. After a change the returned index is the one to select,
    // and the size test below guards against one that names no item.
    if (dialog.m_value != dialog.m_oldValue || dialog.m_valueClass != dialog.m_oldValueClass)
        index = pattern->modify_value(index, dialog.m_value, dialog.m_valueClass);
    refresh();
    if (index < pattern->size())
        select_row(static_cast<int>(pattern->size() - 1 - index));
    enable_ctrl();
}

void CORVALegendSettingDialog::OnBnClickedItemDelete()
{
    const pattern_ptr pattern = get_selected_pattern();
    const int row = get_selecting_sel();
    if (!pattern || row < 0 || row >= static_cast<int>(pattern->size()))
        return;
    const size_t index = pattern->size() - 1 - static_cast<size_t>(row);
    CStringW value;
    pattern->get_value(index, value, true);
    if (!ask_delete(value))
        return;
    pattern->remove(index);
    refresh();
    const int rows = m_list.GetItemCount();
    // The same row now shows the item that came below, so repeated deletes walk down the list. If
    // row 4 of 5 was deleted, the new last row, 3, is selected.
    if (rows > 0)
        select_row(std::min(row, rows - 1));
    // Needed for the list that has just become empty, where select_row was not called and the item
    // buttons must be disabled.
    enable_ctrl();
}

void CORVALegendSettingDialog::OnTcnSelchangingTab()
{
    // This notification comes while the old tab is still selected, so the row is stored for the
    // pattern being left.
    if (const pattern_ptr pattern = get_selected_pattern())
        m_rows[pattern.get()] = get_selecting_sel();
}

void CORVALegendSettingDialog::OnTcnSelchangeTab()
{
    set_pattern_info();
    refresh();
    enable_ctrl();
    if (const pattern_ptr pattern = get_selected_pattern())
    {
        // Restored only after refresh, which clears the selection. A stored -1 means that no row
        // was selected, and nothing is done.
        const auto found = m_rows.find(pattern.get());
        if (found != m_rows.end() && found->second >= 0)
            select_row(found->second);
    }
}

bool CORVALegendSettingDialog::export_pattern(const CLegendPatternImpl &pattern, const pathname &path,
                                              CStringW &message)
{
    // Only dom_error is turned into a message and false; other exceptions pass on to the caller.
    try
    {
        const xml::document_ptr doc = xml::createDocument(L"UTF-8");
        xml::appendRootElement(doc, pattern.save(doc));
        // Written beside the target and moved over it, so a failure leaves an existing file.
        xml::saveDocument(doc, path);
        return true;
    }
    catch (const xml::dom_error &error)
    {
        message = error.message.c_str();
        return false;
    }
}

CORVALegendSettingDialog::pattern_ptr CORVALegendSettingDialog::import_pattern(const pathname &path,
                                                                             CStringW &message)
{
    // Set beforehand so that the early returns carry this text. The check of lost items replaces
    // it, and success empties it.
    message = legend_text(kStrInvalidFormat);
    pattern_ptr pattern(new CLegendPatternImpl());
    // Counted by the reader's own walk, so that a comment among the items counts as it reads.
    size_t items = 0;
    // A null result means failure with the message filled in; a dom_error thrown by the reader is
    // not caught here, and OnBnClickedImport handles it.
    if (!pattern->load(path, &items))
        return {};
    // The reader keeps any number it finds and drops items whose value does not read; a file
    // from outside must name a style, boundary and value type this system knows, and lose none
    // of its items.
    const int style = pattern->get_type(), boundary = pattern->get_boundary(),
              type = pattern->get_value_type();
    // The range tests rely on the order of the enumerators: the first and last named here must
    // stay the ends of their enums.
    if (style < lt_color || style > lt_fill || boundary < lb_equal || boundary > lb_less_equal ||
        type < lvt_int8 || type > lvt_char)
        return {};
    // If the reader counted 12 items and kept 10, the message names 2 refused of 12 and the whole
    // pattern is turned down.
    if (items != pattern->size())
    {
        const CStringW refused = std::to_wstring(items - pattern->size()).c_str(),
                       all = std::to_wstring(items).c_str();
        message = view_resource_mgr().formatString(kStrItemsRefused, refused.GetString(), all.GetString(),
                                                   path.c_str());
        return {};
    }
    message.Empty();
    return pattern;
}

void CORVALegendSettingDialog::OnBnClickedExport()
{
    const pattern_ptr pattern = get_selected_pattern();
    if (!pattern)
        return;
    const CStringW filter = legend_text(kStrFilter);
    CORVAFileDialog chooser(0, L"legend", nullptr, filter.GetString(), kLegendExportFlags, this);
    // The choice is offered as everywhere else; the file is UTF-8 whatever is chosen.
    chooser.m_codePage = 65001;
    if (chooser.DoModal() != platform::IDOK)
        return;
    CStringW message;
    // The user hears only of a failure; a successful export ends without a message.
    if (!export_pattern(*pattern, chooser.GetPathName(), message))
        ORVAMessageBox(view_resource_mgr().formatString(kStrExportFailed, message.GetString()),
                       platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

void CORVALegendSettingDialog::OnBnClickedImport()
{
    if (m_copy->patterns().size() >= kMaxPatterns)
        return;
    const CStringW filter = legend_text(kStrFilter);
    CORVAFileDialog chooser(1, L"legend", nullptr, filter.GetString(), kLegendImportFlags, this);
    chooser.m_codePage = 65001;
    if (chooser.DoModal() != platform::IDOK)
        return;
    pattern_ptr pattern;
    CStringW message;
    try
    {
        // Failure comes in two ways: an exception, whose text is set into the import message, or a
        // null pattern, whose message import_pattern has already written in full.
        pattern = import_pattern(chooser.GetPathName(), message);
    }
    catch (const xml::dom_error &error)
    {
        ORVAMessageBox(view_resource_mgr().formatString(kStrImportFailed, error.message.c_str()),
                       platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return;
    }
    if (!pattern)
    {
        ORVAMessageBox(message, platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return;
    }
    // Reached only after all checks, so a failed import leaves the tabs and the working copy
    // unchanged.
    add_pattern(pattern);
}
} // namespace ORVA
