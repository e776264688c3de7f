// The library's data exchanges beyond the framework's: fixed decimals, optional numbers, paths
// against a base folder, item data, date-time pickers in a time zone, enabling, trimming,
// non-empty texts, real ranges and the quiet forms.
#include <orva/ui/data_exchange.h>

#include <orva/frame.h>
#include <orva/ui/afx_exceptions.h>
#include <orva/ui/view_resources.h>
#include <orva/ui/window_utils.h>

#include <platform/os_path.h>
#include <platform/text_format.h>
#include <platform/ui/window_table.h>

#include <algorithm>
#include <chrono>
#include <cwctype>
#include <string>

namespace ORVA
{
namespace
{
using platform::ui::window_table;

// Texts of the library's table.
constexpr unsigned kParseRealText = 293;
constexpr unsigned kRangeGTLTText = 294;
constexpr unsigned kRangeGELTText = 295;
constexpr unsigned kRangeGTLEText = 296;
constexpr unsigned kRangeGELEText = 297;
constexpr unsigned kNoInputText = 336;
constexpr unsigned kDateTimeRangeText = 344;

// Edit texts are read into buffers of these sizes, whatever the control holds.
constexpr int kRealTextLimit = 1024;
constexpr int kIntTextLimit = 64;

window_table &table()
{
    return platform::ui::table();
}

[[noreturn]] void warn_and_fail(CDataExchange *dx, const CStringW &text)
{
    ORVAMessageBox(text.GetString(), platform::MB_ICONEXCLAMATION);
    dx->Fail();
}

// At most limit characters of the control's text.
CStringW limited_text(HWND control, int limit)
{
    std::wstring buffer(static_cast<size_t>(limit) + 1, L'\0');
    const auto length = table().send(control, platform::WM_GETTEXT, static_cast<WPARAM>(limit + 1),
                                     reinterpret_cast<LPARAM>(buffer.data()));
    buffer.resize(static_cast<size_t>(std::clamp<LRESULT>(length, 0, limit)));
    return buffer.c_str();
}

void set_text(HWND control, const wchar_t *text)
{
    table().set_window_text(control, text);
}

CStringW fixed_decimals(double value, int decimals)
{
    CStringW text;
    text.Format(L"%.*f", std::clamp(decimals, 0, 512), value);
    return text;
}

bool is_blank(const CStringW &text)
{
    for (int i = 0; i < text.GetLength(); ++i)
        if (!std::iswspace(static_cast<wint_t>(text[i])))
            return false;
    return true;
}

// In quiet mode a failure only ends the exchange: the user is typing in the control, so neither
// the focus nor the selection moves.
[[noreturn]] void fail_quietly()
{
    AfxThrowUserException();
}

// The quiet saving of a number read from up to limit characters; false when the exchange is not
// a quiet saving, which the framework's exchange then does.
template <class Read, class Value>
bool read_quietly(CORVADataExchangeEx &dxe, int id, Value &value, int limit, const wchar_t *format)
{
    CDataExchange *dx = dxe.m_pDX;
    if (!dxe.m_bQuiet || !dx->m_bSaveAndValidate)
        return false;
    Read read = 0;
    if (platform::scan_text(limited_text(dx->PrepareEditCtrl(id), limit).GetString(), format, &read) != 1)
        fail_quietly();
    value = read;
    return true;
}

// ---- time in the zone of a bias: local = UTC - bias minutes ----

platform::ui::SYSTEMTIME zone_fields(const CTime &time, int bias)
{
    namespace chr = std::chrono;
    const chr::sys_seconds utc{chr::seconds{time.GetTime()}};
    const chr::sys_seconds local = utc - chr::minutes{bias};
    const chr::sys_days day = chr::floor<chr::days>(local);
    const chr::year_month_day date{day};
    const chr::hh_mm_ss<chr::seconds> clock{local - day};
    platform::ui::SYSTEMTIME st;
    st.wYear = static_cast<uint16_t>(static_cast<int>(date.year()));
    st.wMonth = static_cast<uint16_t>(static_cast<unsigned>(date.month()));
    st.wDay = static_cast<uint16_t>(static_cast<unsigned>(date.day()));
    st.wDayOfWeek = static_cast<uint16_t>(chr::weekday{day}.c_encoding());
    st.wHour = static_cast<uint16_t>(clock.hours().count());
    st.wMinute = static_cast<uint16_t>(clock.minutes().count());
    st.wSecond = static_cast<uint16_t>(clock.seconds().count());
    return st;
}

CTime zone_time(const platform::ui::SYSTEMTIME &st, int bias)
{
    namespace chr = std::chrono;
    const chr::sys_days day{chr::year{st.wYear} / chr::month{st.wMonth} / chr::day{st.wDay}};
    const chr::sys_seconds local =
        day + chr::hours{st.wHour} + chr::minutes{st.wMinute} + chr::seconds{st.wSecond};
    return CTime(static_cast<std::time_t>((local + chr::minutes{bias}).time_since_epoch().count()));
}

// ---- item data ----

template <unsigned GetCurSel, unsigned GetItemData, unsigned GetCount, unsigned SetCurSel>
bool exchange_item_data(CDataExchange *dx, HWND control, uintptr_t &data)
{
    window_table &t = table();
    if (dx->m_bSaveAndValidate)
    {
        const auto selection = t.send(control, GetCurSel);
        if (selection < 0)
        {
            data = 0;
            return false;
        }
        data = static_cast<uintptr_t>(t.send(control, GetItemData, static_cast<WPARAM>(selection)));
        return true;
    }
    const auto count = t.send(control, GetCount);
    for (LRESULT i = 0; i < count; ++i)
        if (static_cast<uintptr_t>(t.send(control, GetItemData, static_cast<WPARAM>(i))) == data)
        {
            t.send(control, SetCurSel, static_cast<WPARAM>(i));
            return true;
        }
    return false;
}

bool exchange_cb(CDataExchange *dx, int id, uintptr_t &data)
{
    HWND control = dx->PrepareCtrl(id);
    return exchange_item_data<platform::CB_GETCURSEL, platform::CB_GETITEMDATA, platform::CB_GETCOUNT,
                              platform::CB_SETCURSEL>(dx, control, data);
}

bool exchange_lb(CDataExchange *dx, int id, uintptr_t &data)
{
    HWND control = dx->PrepareCtrl(id);
    return exchange_item_data<platform::LB_GETCURSEL, platform::LB_GETITEMDATA, platform::LB_GETCOUNT,
                              platform::LB_SETCURSEL>(dx, control, data);
}

// The 32-bit forms load the data as it is and save it cut to 32 bits.
bool exchange_32(CDataExchange *dx, int id, uint32_t &data,
                 bool (*exchange)(CDataExchange *, int, uintptr_t &))
{
    uintptr_t wide = data;
    const bool found = exchange(dx, id, wide);
    if (dx->m_bSaveAndValidate)
        data = static_cast<uint32_t>(wide);
    return found;
}

// ---- real ranges ----

enum class range_kind
{
    gt_lt,
    ge_lt,
    gt_le,
    ge_le
};

void check_range(CDataExchange *dx, double value, double lower, double upper, range_kind kind,
                 const double *exempt)
{
    if (!dx->m_bSaveAndValidate || (exempt != nullptr && value == *exempt))
        return;
    const bool lower_open = kind == range_kind::gt_lt || kind == range_kind::gt_le;
    const bool upper_open = kind == range_kind::gt_lt || kind == range_kind::ge_lt;
    const bool above = lower_open ? value > lower : value >= lower;
    const bool below = upper_open ? value < upper : value <= upper;
    if (above && below)
        return;
    static constexpr unsigned texts[] = {kRangeGTLTText, kRangeGELTText, kRangeGTLEText, kRangeGELEText};
    CStringW low;
    CStringW high;
    low.Format(L"%.*g", 15, lower);
    high.Format(L"%.*g", 15, upper);
    warn_and_fail(dx, view_resource_mgr().formatString(texts[static_cast<int>(kind)], low, high));
}

void non_empty(CDataExchange *dx, const CStringW &value, const CStringW &name)
{
    if (!dx->m_bSaveAndValidate || !value.IsEmpty())
        return;
    warn_and_fail(dx, view_resource_mgr().formatString(kNoInputText, name));
}
} // namespace

void DDX_Spin(CDataExchange *dx, int id, CSpinButtonCtrl &spin, int lower, int upper)
{
    DDX_Control(dx, id, spin);
    if (!dx->m_bSaveAndValidate)
        spin.SetRange32(lower, upper);
}

void DDV_LimitText(CDataExchange *dx, int id, int max)
{
    if (dx->m_bSaveAndValidate)
        return;
    HWND control = dx->PrepareEditCtrl(id);
    table().send(control, platform::EM_LIMITTEXT, static_cast<WPARAM>(std::max(max, 0)));
}

void DDV_Trim(CDataExchange *dx, CStringW &value)
{
    if (dx->m_bSaveAndValidate)
        value.Trim();
}

void DDV_Trim(CDataExchange *dx, CStringW &value, wchar_t character)
{
    if (dx->m_bSaveAndValidate)
        value.Trim(character);
}

void DDV_Trim(CDataExchange *dx, CStringW &value, const wchar_t *characters)
{
    if (dx->m_bSaveAndValidate && characters != nullptr)
        value.Trim(characters);
}

void DDV_NonEmptyString(CDataExchange *dx, const CStringW &value, const wchar_t *name)
{
    non_empty(dx, value, name != nullptr ? name : L"");
}

void DDV_NonEmptyString(CDataExchange *dx, const CStringW &value, int label_id)
{
    if (dx->m_bSaveAndValidate && value.IsEmpty())
        non_empty(dx, value, DDV_GetFieldName(dx, label_id));
}

void DDV_NonWhiteString(CDataExchange *dx, CStringW &value, const wchar_t *name)
{
    DDV_Trim(dx, value);
    DDV_NonEmptyString(dx, value, name);
}

void DDV_NonWhiteString(CDataExchange *dx, CStringW &value, int label_id)
{
    DDV_Trim(dx, value);
    DDV_NonEmptyString(dx, value, label_id);
}

CStringW DDV_GetFieldName(CDataExchange *dx, int label_id)
{
    HWND label = dx->m_pDlgWnd != nullptr ? dx->m_pDlgWnd->GetDlgItemHandle(label_id) : nullptr;
    if (label == nullptr)
        return CStringW();
    CStringW name = table().get_window_text(label).c_str();
    name.TrimRight(L':');
    return name;
}

void DDX_Text(CDataExchange *dx, int id, float &value, int decimals)
{
    if (dx->m_bSaveAndValidate)
        DDX_Text(dx, id, value);
    else
        set_text(dx->PrepareEditCtrl(id), fixed_decimals(value, decimals).GetString());
}

void DDX_Text(CDataExchange *dx, int id, double &value, int decimals)
{
    if (dx->m_bSaveAndValidate)
        DDX_Text(dx, id, value);
    else
        set_text(dx->PrepareEditCtrl(id), fixed_decimals(value, decimals).GetString());
}

void DDX_Number(CDataExchange *dx, int id, double &value, int decimals, double empty_value, bool required)
{
    HWND control = dx->PrepareEditCtrl(id);
    if (!dx->m_bSaveAndValidate)
    {
        set_text(control, value == empty_value ? L"" : fixed_decimals(value, decimals).GetString());
        return;
    }
    const CStringW text = limited_text(control, kRealTextLimit);
    if (!required && is_blank(text))
    {
        value = empty_value;
        return;
    }
    double read = 0;
    if (platform::scan_text(text.GetString(), L"%lf", &read) != 1)
        warn_and_fail(dx, view_resource_mgr().getString(kParseRealText));
    value = read;
}

void DDX_PathName(CDataExchange *dx, int id, pathname &path, const pathname &base, bool relative)
{
    HWND control = dx->PrepareEditCtrl(id);
    if (!dx->m_bSaveAndValidate)
    {
        // Shown as the user writes paths on this system; read back into the system's own form.
        std::wstring shown(relative ? path.get_relative_pathname(base).c_str() : path.c_str());
        platform::show_linux_separators(shown);
        set_text(control, shown.c_str());
        return;
    }
    pathname text(table().get_window_text(control).c_str());
    text.trim();
    if (!text.empty() && !base.empty())
        text = text.combine(base);
    text.slash_to_backsl();
    path = text;
}

void DDX_Check(CDataExchange *dx, int id, bool &value)
{
    HWND control = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = table().send(control, platform::BM_GETCHECK) == platform::BST_CHECKED;
    else
        table().send(control, platform::BM_SETCHECK,
                     static_cast<WPARAM>(value ? platform::BST_CHECKED : platform::BST_UNCHECKED));
}

void DDX_DateTimeCtrl(CDataExchange *dx, int id, CTime &time, int bias)
{
    HWND control = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
    {
        platform::ui::SYSTEMTIME st;
        if (table().send(control, platform::DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)) ==
            platform::GDT_VALID)
            time = zone_time(st, bias);
        return;
    }
    const platform::ui::SYSTEMTIME st = zone_fields(time, bias);
    table().send(control, platform::DTM_SETSYSTEMTIME, platform::GDT_VALID, reinterpret_cast<LPARAM>(&st));
}

void DDX_DTSetFormat(CDataExchange *dx, int id, const wchar_t *format)
{
    HWND control = dx->PrepareCtrl(id);
    if (!dx->m_bSaveAndValidate)
        table().send(control, platform::DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(format));
}

void DDV_MinMaxDateTime(CDataExchange *dx, const CTime &value, const CTime *min, const CTime *max, int bias)
{
    const bool inside = (min == nullptr || value.GetTime() >= min->GetTime()) &&
                        (max == nullptr || value.GetTime() <= max->GetTime());
    if (dx->m_bSaveAndValidate)
    {
        if (!inside)
            warn_and_fail(dx, view_resource_mgr().getString(kDateTimeRangeText));
        return;
    }
    HWND control = dx->m_idLastControl;
    if (!inside || control == nullptr)
        return;
    platform::ui::SYSTEMTIME range[2];
    WPARAM which = 0;
    if (min != nullptr)
    {
        range[0] = zone_fields(*min, bias);
        which |= platform::GDTR_MIN;
    }
    if (max != nullptr)
    {
        range[1] = zone_fields(*max, bias);
        which |= platform::GDTR_MAX;
    }
    if (which != 0)
        table().send(control, platform::DTM_SETRANGE, which, reinterpret_cast<LPARAM>(range));
}

bool DDX_CBItemDataPtr(CDataExchange *dx, int id, uintptr_t &data)
{
    return exchange_cb(dx, id, data);
}

bool DDX_CBItemData(CDataExchange *dx, int id, uint32_t &data)
{
    return exchange_32(dx, id, data, exchange_cb);
}

bool DDX_LBItemDataPtr(CDataExchange *dx, int id, uintptr_t &data)
{
    return exchange_lb(dx, id, data);
}

bool DDX_LBItemData(CDataExchange *dx, int id, uint32_t &data)
{
    return exchange_32(dx, id, data, exchange_lb);
}

void DDX_EnableControl(CDataExchange *dx, int id, bool enable)
{
    if (!dx->m_bSaveAndValidate)
        enable_window(dx->PrepareCtrl(id), enable);
}

void DDV_GTLTDouble(CDataExchange *dx, double value, double lower, double upper)
{
    check_range(dx, value, lower, upper, range_kind::gt_lt, nullptr);
}
void DDV_GELTDouble(CDataExchange *dx, double value, double lower, double upper)
{
    check_range(dx, value, lower, upper, range_kind::ge_lt, nullptr);
}
void DDV_GTLEDouble(CDataExchange *dx, double value, double lower, double upper)
{
    check_range(dx, value, lower, upper, range_kind::gt_le, nullptr);
}
void DDV_GELEDouble(CDataExchange *dx, double value, double lower, double upper)
{
    check_range(dx, value, lower, upper, range_kind::ge_le, nullptr);
}
void DDV_GTLTDouble(CDataExchange *dx, double value, double lower, double upper, double exempt)
{
    check_range(dx, value, lower, upper, range_kind::gt_lt, &exempt);
}
void DDV_GELTDouble(CDataExchange *dx, double value, double lower, double upper, double exempt)
{
    check_range(dx, value, lower, upper, range_kind::ge_lt, &exempt);
}
void DDV_GTLEDouble(CDataExchange *dx, double value, double lower, double upper, double exempt)
{
    check_range(dx, value, lower, upper, range_kind::gt_le, &exempt);
}
void DDV_GELEDouble(CDataExchange *dx, double value, double lower, double upper, double exempt)
{
    check_range(dx, value, lower, upper, range_kind::ge_le, &exempt);
}

// ---- quiet forms ----

void DDX_Text(CORVADataExchangeEx &dxe, int id, int &value)
{
    if (!read_quietly<int32_t>(dxe, id, value, kIntTextLimit, L"%d"))
        DDX_Text(dxe.m_pDX, id, value);
}

void DDX_Text(CORVADataExchangeEx &dxe, int id, double &value)
{
    if (!read_quietly<double>(dxe, id, value, kRealTextLimit, L"%lf"))
        DDX_Text(dxe.m_pDX, id, value);
}

void DDV_MinMaxInt(CORVADataExchangeEx &dxe, int value, int min, int max)
{
    if (!dxe.m_bQuiet || !dxe.m_pDX->m_bSaveAndValidate)
        DDV_MinMaxInt(dxe.m_pDX, value, min, max);
    else if (value < min || value > max)
        fail_quietly();
}

void DDX_Text(CORVADataExchangeEx &dxe, int id, double &value, int decimals)
{
    if (dxe.m_pDX->m_bSaveAndValidate)
        DDX_Text(dxe, id, value);
    else
        DDX_Text(dxe.m_pDX, id, value, decimals);
}

void DDV_MinMaxDouble(CORVADataExchangeEx &dxe, double value, double min, double max)
{
    if (!dxe.m_bQuiet || !dxe.m_pDX->m_bSaveAndValidate)
        DDV_MinMaxDouble(dxe.m_pDX, value, min, max);
    else if (value < min || value > max)
        fail_quietly();
}
} // namespace ORVA
