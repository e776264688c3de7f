// The legend pattern dialog (name, unit, style, boundary, field, interpolation) and the legend
// item dialog (value or open end, legend text, colour or styles) with its value checks.
#include <orva/ui/legend_setting_dialog.h>

#include <orva/ui/data_exchange.h>
#include <orva/ui/view_resources.h>

#include <orva/frame.h>
#include <orva/resource_mgr.h>
#include <orva/text_scan.h>

#include <platform/ui/window_table.h>

#include <cstdint>

namespace ORVA
{
namespace
{
// Control identifiers of the pattern dialog; they have to match its template, as do those of the
// item dialog below.
constexpr int kIdPatternName = 3058, kIdPatternUnit = 3059, kIdCmbStyle = 3056, kIdCmbBoundary = 3053,
              kIdCmbField = 3054, kIdCmbInterpolation = 3055, kIdStcPatternInterpolation = 3074;
constexpr int kIdRdoMax = 3069, kIdRdoValue = 3071, kIdRdoMin = 3070, kIdEdtValue = 3060, kIdEdtLegend = 3057,
              kIdStcItemStyle = 3075, kIdLblFill = 3065, kIdBtnColor = 3042, kIdBtnLineStyle = 3049,
              kIdBtnFillStyle = 3044;
// Character limit for the pattern name, the unit and the legend text, and also for item values
// whose type has no limit of its own.
constexpr int kMaxNameChars = 18;

// Two of these are bases for computed ids: a style's text is kStrItemColor plus its bit number
// (223 to 225), and a boundary's text is kStrItemBoundaryEqual plus 0, 1 or 2 (227 to 229). Those
// runs must stay contiguous in the string table.
constexpr uint32_t kStrItemColor = 223, kStrItemBoundaryEqual = 227, kStrItemInterpolationOn = 230,
                   kStrItemInterpolationOff = 231, kStrNoValues = 232, kStrBadValue = 233,
                   kStrValueExists = 234, kStrFrameStyle = 235, kStrFillStyle = 236, kStrLineStyle = 237;

CStringW item_dialog_text(uint32_t id)
{
    return view_resource_mgr().getString(id);
}

void item_set_text(CWnd &dialog, int id, const CStringW &text)
{
    if (CWnd *control = dialog.GetDlgItem(id))
        control->SetWindowText(text);
}

void item_check_radio(CWnd &dialog, int checked)
{
    // Sets all three buttons explicitly. BM_SETCHECK does not clear the other buttons of a radio
    // group, so setting just the chosen one could leave two checked.
    for (const int id : {kIdRdoMax, kIdRdoValue, kIdRdoMin})
        if (CWnd *button = dialog.GetDlgItem(id))
            button->SendMessage(platform::BM_SETCHECK,
                                id == checked ? platform::BST_CHECKED : platform::BST_UNCHECKED);
}

bool item_is_checked(const CWnd &dialog, int id)
{
    const CWnd *button = dialog.GetDlgItem(id);
    // A button that is not in the dialog counts as unchecked.
    return button != nullptr && button->SendMessage(platform::BM_GETCHECK) == platform::BST_CHECKED;
}

bool item_is_text_type(ORVALegendValueType type)
{
    return type == lvt_string || type == lvt_char;
}

template <class T> bool item_parses_as(const wchar_t *text)
{
    // The parsed number is thrown away; its type selects the parse_number variant, and the result
    // says whether the text was accepted.
    T value{};
    return parse_number(text, value);
}

// Reads the data of the selected entry. The fallback covers a box with no selection as well as one
// not yet attached to a window, so callers need no checks of their own.
int item_data_or(const CComboBox &box, int fallback)
{
    const int selected = box.m_hWnd != nullptr ? box.GetCurSel() : -1;
    return selected >= 0 ? static_cast<int>(box.GetItemData(selected)) : fallback;
}

// Selects the entry whose data is the value; the first entry when none is.
void item_select_data(CComboBox &box, intptr_t data)
{
    const int count = box.GetCount();
    for (int i = 0; i < count; ++i)
        if (static_cast<intptr_t>(box.GetItemData(i)) == data)
        {
            box.SetCurSel(i);
            return;
        }
    box.SetCurSel(count > 0 ? 0 : -1);
}

void item_add(CComboBox &box, const CStringW &text, intptr_t data)
{
    // The data goes to the index AddString returned, which in a sorted box need not be the last
    // one. A negative index means the entry was not added.
    const int at = box.AddString(text);
    if (at >= 0)
        box.SetItemData(at, static_cast<uintptr_t>(data));
}
} // namespace

// ---- the pattern dialog -------------------------------------------------------------------------

CORVALegendPatternEditDialog::CORVALegendPatternEditDialog(
    const std::vector<CORVALegendSettingDialog::field_name> *names)
    : CORVADialog(kTemplate, nullptr), m_fieldNames(names)
{
}

intptr_t CORVALegendPatternEditDialog::DoModal()
{
    // Keeps the view module's resources current for the whole life of the dialog, since
    // OnInitDialog also loads its strings from there.
    scoped_resource_module module(view_module_handle());
    return CORVADialog::DoModal(&view_resource_mgr());
}

// Attaches the controls and moves name and unit both ways. The combo boxes are handled here when
// saving only; OnInitDialog fills and selects them, because their entries depend on each other.
void CORVALegendPatternEditDialog::DoDataExchange(CDataExchange *dx)
{
    CORVADialog::DoDataExchange(dx);
    DDX_Control(dx, kIdPatternName, m_edtName);
    DDX_Control(dx, kIdPatternUnit, m_edtUnit);
    DDX_Control(dx, kIdCmbStyle, m_cmbStyle);
    DDX_Control(dx, kIdCmbBoundary, m_cmbBoundary);
    DDX_Control(dx, kIdCmbField, m_cmbFieldName);
    DDX_Control(dx, kIdCmbInterpolation, m_cmbInterpolation);
    DDX_Text(dx, kIdPatternName, m_name);
    DDV_MaxChars(dx, m_name, kMaxNameChars);
    DDX_Text(dx, kIdPatternUnit, m_unit);
    DDV_MaxChars(dx, m_unit, kMaxNameChars);
    if (!dx->m_bSaveAndValidate)
        return;
    // With nothing selected, the style and boundary keep their earlier values.
    m_style = static_cast<ORVALegendType>(item_data_or(m_cmbStyle, m_style));
    m_boundary = static_cast<ORVALegendBoundary>(item_data_or(m_cmbBoundary, m_boundary));
    const int field = m_cmbFieldName.GetCurSel();
    // Type and name come from the same entry, so they always match. An empty field list leaves
    // both as they were.
    if (field >= 0)
    {
        m_valueType = static_cast<ORVALegendValueType>(m_cmbFieldName.GetItemData(field));
        m_cmbFieldName.GetLBText(field, m_fieldName);
    }
    // A disabled box may still show the entry it had, yet a pattern that cannot interpolate is
    // stored with interpolation on, as the first entry says.
    m_interpolation = !m_cmbInterpolation.IsWindowEnabled() || m_cmbInterpolation.GetCurSel() == 0;
}

bool CORVALegendPatternEditDialog::OnInitDialog()
{
    // Has to come first: the calls below need the controls to be attached to their windows.
    CORVADialog::OnInitDialog();
    m_edtName.LimitText(kMaxNameChars);
    m_edtUnit.LimitText(kMaxNameChars);

    m_cmbStyle.ResetContent();
    // m_patternType is a bit mask of the styles on offer, and the bit number serves as the entry's
    // style value. A mask of 5 (binary 101) lists styles 0 and 2 with strings 223 and 225.
    for (int bit = 0; bit < 3; ++bit)
        if ((m_patternType & (1u << bit)) != 0)
            item_add(m_cmbStyle, item_dialog_text(kStrItemColor + static_cast<uint32_t>(bit)), bit);
    if (m_editing)
        item_select_data(m_cmbStyle, m_style);
    else
        m_cmbStyle.SetCurSel(m_cmbStyle.GetCount() > 0 ? 0 : -1);

    m_cmbBoundary.ResetContent();
    item_add(m_cmbBoundary, item_dialog_text(kStrItemBoundaryEqual), lb_equal);
    // An edited pattern keeps its value type, so a text pattern can offer equality alone. A new
    // pattern gets all three entries, because its field can still change; update_interpolation
    // then resets a boundary that does not suit a text field.
    if (!(m_editing && item_is_text_type(m_valueType)))
    {
        item_add(m_cmbBoundary, item_dialog_text(kStrItemBoundaryEqual + 1), lb_less);
        item_add(m_cmbBoundary, item_dialog_text(kStrItemBoundaryEqual + 2), lb_less_equal);
    }
    if (m_editing)
        item_select_data(m_cmbBoundary, m_boundary);
    else
        m_cmbBoundary.SetCurSel(0);

    m_cmbFieldName.ResetContent();
    int chosen = -1;
    if (m_fieldNames != nullptr)
        for (const CORVALegendSettingDialog::field_name &field : *m_fieldNames)
        {
            // Fields of another type are left out while editing, so choosing a different field
            // cannot change the value type of the pattern.
            if (m_editing && field.type != m_valueType)
                continue;
            const int at = m_cmbFieldName.AddString(field.name);
            if (at < 0)
                continue;
            m_cmbFieldName.SetItemData(at, static_cast<uintptr_t>(field.type));
            // The first field with the stored name wins if the name occurs twice. When none
            // matches, chosen stays -1 and the first entry is selected.
            if (m_editing && chosen < 0 && field.name == m_fieldName)
                chosen = at;
        }
    if (m_cmbFieldName.GetCount() > 0)
        m_cmbFieldName.SetCurSel(chosen >= 0 ? chosen : 0);

    m_cmbInterpolation.ResetContent();
    m_cmbInterpolation.AddString(item_dialog_text(kStrItemInterpolationOn));
    m_cmbInterpolation.AddString(item_dialog_text(kStrItemInterpolationOff));
    // Interpolation needs a colour style, a field that is not text and a boundary other than
    // equal. The test reads the current selections, so it must run after the three boxes above are
    // filled. A colour pattern with lb_equal, for example, shows the "on" entry in a disabled box.
    if (!selected_is_colour() || item_is_text_type(selected_field_type()) ||
        item_data_or(m_cmbBoundary, lb_equal) == lb_equal)
    {
        m_cmbInterpolation.SetCurSel(0);
        m_cmbInterpolation.EnableWindow(false);
        if (CWnd *label = GetDlgItem(kIdStcPatternInterpolation))
            label->EnableWindow(false);
    }
    else
        m_cmbInterpolation.SetCurSel(m_interpolation ? 0 : 1);
    update_show();
    return true;
}

// Gives lvt_none when no field is selected, which is not a text type.
ORVALegendValueType CORVALegendPatternEditDialog::selected_field_type() const
{
    return static_cast<ORVALegendValueType>(item_data_or(m_cmbFieldName, lvt_none));
}

bool CORVALegendPatternEditDialog::selected_is_colour() const
{
    // The fallback of -1 makes a style box without a selection count as not colour.
    return item_data_or(m_cmbStyle, -1) == lt_color;
}

// The style decides whether the interpolation box is visible, while boundary and field decide
// whether it is enabled; the latter is left to update_interpolation.
void CORVALegendPatternEditDialog::update_show()
{
    const int show = selected_is_colour() ? platform::SW_SHOW : platform::SW_HIDE;
    m_cmbInterpolation.ShowWindow(show);
    if (CWnd *label = GetDlgItem(kIdStcPatternInterpolation))
        label->ShowWindow(show);
}

void CORVALegendPatternEditDialog::update_interpolation()
{
    // Text cannot be compared by less or less-equal here, so picking a text field moves the
    // boundary back to entry 0, the one OnInitDialog adds for lb_equal.
    if (item_data_or(m_cmbBoundary, lb_equal) != lb_equal && item_is_text_type(selected_field_type()))
        m_cmbBoundary.SetCurSel(0);
    // Read again after the possible reset above. SetCurSel sends no CBN_SELCHANGE, so no second
    // call would follow to correct the state. Going from a numeric field with lb_less to a text
    // field thus ends with lb_equal and a disabled box.
    const bool on = item_data_or(m_cmbBoundary, lb_equal) != lb_equal;
    m_cmbInterpolation.EnableWindow(on);
    if (CWnd *label = GetDlgItem(kIdStcPatternInterpolation))
        label->EnableWindow(on);
    // When the box is enabled it shows the stored setting, which DoDataExchange updates on saving,
    // and not an entry picked earlier in this session.
    if (on)
        m_cmbInterpolation.SetCurSel(m_interpolation ? 0 : 1);
}

bool CORVALegendPatternEditDialog::OnCommand(WPARAM wparam, LPARAM lparam)
{
    // Only selection changes are handled here; other commands, the dialog buttons among them, go
    // to the base class.
    if (platform::HIWORD(wparam) == platform::CBN_SELCHANGE)
        switch (platform::LOWORD(wparam))
        {
        case kIdCmbStyle:
            update_show();
            return true;
        case kIdCmbBoundary:
        case kIdCmbField:
            update_interpolation();
            return true;
        default:
            break;
        }
    return CORVADialog::OnCommand(wparam, lparam);
}

// ---- the item dialog ----------------------------------------------------------------------------

CORVALegendItemEditDialog::CORVALegendItemEditDialog(long operation)
    : CORVADialog(kTemplate, nullptr), m_operation(operation)
{
}

intptr_t CORVALegendItemEditDialog::DoModal()
{
    scoped_resource_module module(view_module_handle());
    return CORVADialog::DoModal(&view_resource_mgr());
}

// Checks that the text can be read as a number of the pattern's value type. Text types and types
// not listed accept any input, so for them an empty value is the only thing validate refuses by
// content.
bool CORVALegendItemEditDialog::is_valid_value(ORVALegendValueType type, const wchar_t *text)
{
    switch (type)
    {
    case lvt_int8:
        return item_parses_as<signed char>(text);
    case lvt_uint8:
        return item_parses_as<unsigned char>(text);
    case lvt_int16:
        return item_parses_as<short>(text);
    case lvt_uint16:
        return item_parses_as<unsigned short>(text);
    case lvt_int32:
        return item_parses_as<int>(text);
    case lvt_uint32:
        return item_parses_as<unsigned int>(text);
    case lvt_int64:
        return item_parses_as<long long>(text);
    case lvt_uint64:
        return item_parses_as<unsigned long long>(text);
    case lvt_float:
        return item_parses_as<float>(text);
    case lvt_double:
        return item_parses_as<double>(text);
    default:
        return true;
    }
}

void CORVALegendItemEditDialog::DoDataExchange(CDataExchange *dx)
{
    CORVADialog::DoDataExchange(dx);
    DDX_Control(dx, kIdEdtValue, m_edtValue);
    DDX_Control(dx, kIdEdtLegend, m_edtLegend);
    DDX_Control(dx, kIdBtnLineStyle, m_btnLineStyle);
    DDX_Control(dx, kIdBtnColor, m_btnColor);
    DDX_Control(dx, kIdBtnFillStyle, m_btnFillStyle);
    DDX_Text(dx, kIdEdtLegend, m_legend);
    DDX_Text(dx, kIdEdtValue, m_value);
    if (!dx->m_bSaveAndValidate)
    {
        // m_radio is 0 for the maximum, 2 for the minimum and otherwise 1 for a plain value.
        item_check_radio(*this, m_radio == 0 ? kIdRdoMax : m_radio == 2 ? kIdRdoMin : kIdRdoValue);
        return;
    }
    // Must precede validate, which decides by m_radio which checks apply.
    read_radio();
    if (!validate())
    {
        // Names the value box as the field at fault, so that Fail returns the user to it and the
        // dialog stays open.
        dx->PrepareEditCtrl(kIdEdtValue);
        dx->Fail();
        return;
    }
    // Reached only with accepted input. After a refusal the styles, colour and value class keep
    // their earlier state, whereas m_legend and m_value already hold the typed text.
    m_lineStyle = m_btnLineStyle.get_linestyle();
    m_fillStyle = m_btnFillStyle.get_fillstyle();
    m_color = m_btnColor.get_color4ub();
    m_valueClass = m_radio == 0 ? lvc_maximum : m_radio == 2 ? lvc_minimum : lvc_value;
}

void CORVALegendItemEditDialog::read_radio()
{
    // Anything other than a checked maximum or minimum counts as a plain value, including the case
    // where no button is checked.
    if (item_is_checked(*this, kIdRdoMax))
        m_radio = 0;
    else if (item_is_checked(*this, kIdRdoMin))
        m_radio = 2;
    else
        m_radio = 1;
}

// Checks run from cheapest to most specific, and the first failure shows its message and stops.
// Maximum and minimum carry no value of their own, so they skip the empty and number checks and go
// straight to the duplicate test.
bool CORVALegendItemEditDialog::validate()
{
    const auto refuse = [](uint32_t id)
    {
        ORVAMessageBox(item_dialog_text(id), platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return false;
    };
    // Tested before the number check so that a blank box gets its own message instead of the one
    // for a malformed number.
    if (m_radio == 1 && m_value.IsEmpty())
        return refuse(kStrNoValues);
    if (m_radio == 1 && !is_valid_value(m_valueType, m_value))
        return refuse(kStrBadValue);
    const ORVALegendValueClass value_class = m_radio == 0   ? lvc_maximum
                                             : m_radio == 2 ? lvc_minimum
                                                            : lvc_value;
    // An open end stays one of a kind; an edited item that keeps its class and value is not a
    // duplicate of itself.
    const bool changed = !m_editing || m_value != m_oldValue || value_class != m_oldValueClass;
    // Covers a maximum that stays a maximum although the text in the value box differs. Without
    // this the item would be found in the pattern and refused because of itself.
    const bool kept_open_end = m_editing && value_class != lvc_value && value_class == m_oldValueClass;
    // Without a pattern there is nothing to compare with, and the item is accepted.
    if (changed && !kept_open_end && m_pattern && m_pattern->is_exists(m_value, value_class))
        return refuse(kStrValueExists);
    return true;
}

bool CORVALegendItemEditDialog::OnInitDialog()
{
    // Comes first because the edit boxes and style buttons used below must be attached to their
    // windows.
    CORVADialog::OnInitDialog();
    m_edtLegend.LimitText(kMaxNameChars);
    // The buttons hold the styles and the colour while the dialog is open; DoDataExchange reads
    // them back on acceptance.
    m_btnLineStyle.set_linestyle(m_lineStyle);
    m_btnFillStyle.set_fillstyle(m_fillStyle);
    m_btnColor.set_color(m_color);

    const auto show = [this](int id, bool on)
    {
        if (CWnd *control = GetDlgItem(id))
            control->ShowWindow(on ? platform::SW_SHOW : platform::SW_HIDE);
    };
    // Shows the buttons that fit the pattern's style. A colour item needs one button, a fill item
    // needs the frame and the fill, and every other style is treated as a line. The fill case just
    // sets the text of its label and relies on the template for its visibility.
    switch (m_style)
    {
    case lt_color:
        item_set_text(*this, kIdStcItemStyle, item_dialog_text(kStrItemColor));
        show(kIdLblFill, false);
        show(kIdBtnLineStyle, false);
        show(kIdBtnFillStyle, false);
        show(kIdBtnColor, true);
        break;
    case lt_fill:
        item_set_text(*this, kIdStcItemStyle, item_dialog_text(kStrFrameStyle));
        item_set_text(*this, kIdLblFill, item_dialog_text(kStrFillStyle));
        show(kIdBtnLineStyle, true);
        show(kIdBtnFillStyle, true);
        show(kIdBtnColor, false);
        break;
    default:
        item_set_text(*this, kIdStcItemStyle, item_dialog_text(kStrLineStyle));
        show(kIdLblFill, false);
        show(kIdBtnFillStyle, false);
        show(kIdBtnColor, false);
        show(kIdBtnLineStyle, true);
        break;
    }
    // Text values have no open ends, so just the plain value can be chosen.
    if (item_is_text_type(m_valueType))
        for (const int id : {kIdRdoMax, kIdRdoMin})
            if (CWnd *button = GetDlgItem(id))
                button->EnableWindow(false);

    // The flags restrict which characters can be typed: digits for unsigned types, a sign as well
    // for signed ones, and a point and exponent for floating types. This helps while typing but
    // does not replace is_valid_value, since a lone sign passes the filter.
    switch (m_valueType)
    {
    case lvt_uint8:
    case lvt_uint16:
    case lvt_uint32:
    case lvt_uint64:
        m_edtValue.SetFlags(CORVAEditCtrl::kNumberKind);
        m_edtValue.LimitText(9);
        break;
    case lvt_int8:
    case lvt_int16:
    case lvt_int32:
    case lvt_int64:
        m_edtValue.SetFlags(CORVAEditCtrl::kNumberKind | CORVAEditCtrl::kSign);
        m_edtValue.LimitText(9);
        break;
    case lvt_float:
    case lvt_double:
        m_edtValue.SetFlags(CORVAEditCtrl::kNumberKind | CORVAEditCtrl::kSign | CORVAEditCtrl::kPoint |
                            CORVAEditCtrl::kExponent);
        m_edtValue.LimitText(13);
        break;
    case lvt_char:
        m_edtValue.LimitText(1);
        break;
    default:
        m_edtValue.LimitText(kMaxNameChars);
        break;
    }

    // Without kOpChangeValue the item keeps its value and class, and just its text and appearance
    // can be edited. This also locks the buttons that the type check above left enabled.
    if ((m_operation & CORVALegendSettingDialog::kOpChangeValue) == 0)
        for (const int id : {kIdRdoMax, kIdRdoValue, kIdRdoMin, kIdEdtValue})
            if (CWnd *control = GetDlgItem(id))
                control->EnableWindow(false);
    update_text_color();
    // Focus goes to the checked open end, because focus in the value box would make OnCommand
    // switch the item to a plain value. Returning false tells the dialog that the focus has
    // already been set.
    if (m_radio == 0 || m_radio == 2)
        if (CWnd *button = GetDlgItem(m_radio == 0 ? kIdRdoMax : kIdRdoMin))
        {
            GotoDlgCtrl(button);
            return false;
        }
    return true;
}

void CORVALegendItemEditDialog::update_text_color()
{
    // Fixed colours that apply when no window table is available to supply the system ones.
    COLORREF text = platform::ui::RGB(0, 0, 0), grey = platform::ui::RGB(0x6D, 0x6D, 0x6D);
    if (platform::ui::window_table *table = platform::ui::window_table::current())
    {
        text = table->sys_color(platform::COLOR_WINDOWTEXT);
        grey = table->sys_color(platform::COLOR_GRAYTEXT);
    }
    // The value box keeps its text when an open end is chosen; grey shows that the text does not
    // count. The repaint below makes the box ask for its colour again, which OnWndMsg answers with
    // m_textColor.
    m_textColor = m_radio == 1 ? text : grey;
    if (m_edtValue.m_hWnd != nullptr)
        m_edtValue.Invalidate();
}

bool CORVALegendItemEditDialog::OnCommand(WPARAM wparam, LPARAM lparam)
{
    const int id = platform::LOWORD(wparam);
    const unsigned code = platform::HIWORD(wparam);
    if (code == platform::BN_CLICKED && (id == kIdRdoMax || id == kIdRdoValue || id == kIdRdoMin))
    {
        // The base class handles the click first, and the buttons are read afterwards so that
        // m_radio reflects the resulting state.
        const bool handled = CORVADialog::OnCommand(wparam, lparam);
        read_radio();
        update_text_color();
        return handled || true;
    }
    if (id == kIdEdtValue && code == platform::EN_SETFOCUS)
    {
        // Entering the value box means the user wants a plain value. BM_SETCHECK sends no
        // BN_CLICKED, so m_radio and the colour have to be updated here by hand.
        item_check_radio(*this, kIdRdoValue);
        m_radio = 1;
        update_text_color();
        return true;
    }
    return CORVADialog::OnCommand(wparam, lparam);
}

bool CORVALegendItemEditDialog::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    // For this message wparam carries the device context and lparam the window of the edit
    // control. Other edit boxes, such as the legend text, keep their default colours.
    if (message == platform::WM_CTLCOLOREDIT && m_edtValue.m_hWnd != nullptr &&
        reinterpret_cast<HWND>(lparam) == m_edtValue.m_hWnd)
    {
        // The base class runs first because it supplies the background brush in result and may set
        // colours itself; the text colour is applied last so that it stays in effect.
        const bool handled = CORVADialog::OnWndMsg(message, wparam, lparam, result);
        if (CDC *dc = CDC::FromHandle(reinterpret_cast<platform::ui::HDC>(wparam)))
            dc->SetTextColor(m_textColor);
        return handled;
    }
    return CORVADialog::OnWndMsg(message, wparam, lparam, result);
}
} // namespace ORVA
