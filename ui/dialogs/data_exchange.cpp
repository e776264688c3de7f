// The framework's data exchange: the exchange object, UpdateData, and the standard exchanges of
// texts, numbers, check boxes and controls with their validations.
#include <orva/ui/data_exchange.h>
#include "control_text.h"

#include <orva/frame.h>
#include <orva/ui/afx_exceptions.h>

#include <platform/text_format.h>
#include <platform/ui/window_table.h>

#include <cfloat>
#include <string>
#include <type_traits>

namespace ORVA
{
IMPLEMENT_DYNAMIC(CUserException, CSimpleException)
IMPLEMENT_DYNAMIC(CInvalidArgException, CSimpleException)

[[noreturn]] void AfxThrowUserException()
{
    throw new CUserException;
}

[[noreturn]] void AfxThrowInvalidArgException()
{
    throw new CInvalidArgException;
}

namespace
{
using platform::ui::window_table;

// The framework's own prompts.
constexpr const wchar_t *kParseInt = L"Enter an integer.";
constexpr const wchar_t *kParseUInt = L"Enter a positive integer.";
constexpr const wchar_t *kParseReal = L"Enter a number.";
constexpr const wchar_t *kIntRange = L"Enter an integer between %d and %d.";
constexpr const wchar_t *kUIntRange = L"Enter a positive integer between %u and %u.";
constexpr const wchar_t *kRealRange = L"Enter a number between %.*g and %.*g.";
constexpr const wchar_t *kMaxChars = L"Enter no more than %d characters.";

void warn(const wchar_t *text)
{
    ORVAMessageBox(text, platform::MB_ICONEXCLAMATION);
}

[[noreturn]] void warn_and_fail(CDataExchange *dx, const wchar_t *text)
{
    warn(text);
    dx->Fail();
}

// The whole text as one number of the format, blanks around it allowed. The scanner refuses
// "%n", so what follows the number is read as a word, which must not be there.
bool scan_whole(const CStringW &text, const wchar_t *format, void *value)
{
    wchar_t rest[2] = {L'\0', L'\0'};
    std::wstring both(format);
    both += L" %1s";
    const int fields = platform::scan_text(text.GetString(), both.c_str(), value, rest);
    return fields == 1;
}

using detail::control_text;
using detail::set_control_text;

// An integer of the format both ways; saving refuses what is not one whole number, and a sign
// for an unsigned one ("%u" would take it and wrap).
template <class Read, class Value>
void exchange_integer(CDataExchange *dx, int id, Value &value, const wchar_t *format, const wchar_t *prompt)
{
    HWND control = dx->PrepareEditCtrl(id);
    if (!dx->m_bSaveAndValidate)
    {
        CStringW text;
        text.Format(format, static_cast<Read>(value));
        set_control_text(control, text.GetString());
        return;
    }
    const CStringW text = control_text(control);
    Read read = 0;
    if ((std::is_unsigned_v<Read> && text.Find(L'-') >= 0) || !scan_whole(text, format, &read))
        warn_and_fail(dx, prompt);
    value = static_cast<Value>(read);
}

CStringW formatted_real(double value, int digits)
{
    CStringW text;
    text.Format(L"%.*g", digits, value);
    return text;
}
} // namespace

// ---- the exchange object ----

HWND CDataExchange::PrepareCtrl(int id)
{
    HWND control = m_pDlgWnd != nullptr ? m_pDlgWnd->GetDlgItemHandle(id) : nullptr;
    if (control == nullptr)
        AfxThrowInvalidArgException();
    m_idLastControl = control;
    m_bEditLastControl = false;
    return control;
}

HWND CDataExchange::PrepareEditCtrl(int id)
{
    HWND control = PrepareCtrl(id);
    m_bEditLastControl = true;
    return control;
}

void CDataExchange::Fail()
{
    window_table &table = platform::ui::table();
    if (m_bSaveAndValidate && m_idLastControl != nullptr && table.exists(m_idLastControl))
    {
        table.set_focus(m_idLastControl);
        if (m_bEditLastControl)
            table.send(m_idLastControl, platform::EM_SETSEL, 0, -1);
    }
    AfxThrowUserException();
}

bool CWnd::UpdateData(bool save_and_validate)
{
    CDataExchange dx(this, save_and_validate);
    try
    {
        DoDataExchange(&dx);
        return true;
    }
    catch (CException *e)
    {
        // A failed validation has said why already; anything else is said here.
        if (!e->IsKindOf(RUNTIME_CLASS(CUserException)))
            ReportExceptionMessage(e, true);
        e->Delete();
        return false;
    }
}

// ---- controls, texts and numbers ----

void DDX_Control(CDataExchange *dx, int id, CWnd &control)
{
    if (control.m_hWnd != nullptr)
        return;
    HWND window = dx->PrepareCtrl(id);
    if (!control.SubclassWindow(window))
        AfxThrowInvalidArgException();
}

void DDX_Text(CDataExchange *dx, int id, CStringW &value)
{
    HWND control = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = control_text(control);
    else
        set_control_text(control, value.GetString());
}

void DDX_Text(CDataExchange *dx, int id, int &value)
{
    exchange_integer<int32_t>(dx, id, value, L"%d", kParseInt);
}

void DDX_Text(CDataExchange *dx, int id, unsigned &value)
{
    exchange_integer<uint32_t>(dx, id, value, L"%u", kParseUInt);
}

void DDX_Text(CDataExchange *dx, int id, double &value)
{
    HWND control = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate)
    {
        double read = 0;
        if (!scan_whole(control_text(control), L"%lf", &read))
            warn_and_fail(dx, kParseReal);
        value = read;
    }
    else
        set_control_text(control, formatted_real(value, DBL_DIG).GetString());
}

void DDX_Text(CDataExchange *dx, int id, float &value)
{
    HWND control = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate)
    {
        double read = 0;
        if (!scan_whole(control_text(control), L"%lf", &read) || read > FLT_MAX || read < -FLT_MAX)
            warn_and_fail(dx, kParseReal);
        value = static_cast<float>(read);
    }
    else
        set_control_text(control, formatted_real(value, FLT_DIG).GetString());
}

void DDX_Check(CDataExchange *dx, int id, int &value)
{
    HWND control = dx->PrepareCtrl(id);
    window_table &table = platform::ui::table();
    if (dx->m_bSaveAndValidate)
        value = static_cast<int>(table.send(control, platform::BM_GETCHECK));
    else
        table.send(control, platform::BM_SETCHECK, static_cast<WPARAM>(value < 0 || value > 2 ? 0 : value));
}

void DDV_MinMaxInt(CDataExchange *dx, int value, int min, int max)
{
    if (!dx->m_bSaveAndValidate || (value >= min && value <= max))
        return;
    CStringW text;
    text.Format(kIntRange, min, max);
    warn_and_fail(dx, text.GetString());
}

void DDV_MinMaxUInt(CDataExchange *dx, unsigned value, unsigned min, unsigned max)
{
    if (!dx->m_bSaveAndValidate || (value >= min && value <= max))
        return;
    CStringW text;
    text.Format(kUIntRange, min, max);
    warn_and_fail(dx, text.GetString());
}

void DDV_MinMaxDouble(CDataExchange *dx, double value, double min, double max)
{
    if (!dx->m_bSaveAndValidate || (value >= min && value <= max))
        return;
    CStringW text;
    text.Format(kRealRange, DBL_DIG, min, DBL_DIG, max);
    warn_and_fail(dx, text.GetString());
}

void DDV_MaxChars(CDataExchange *dx, const CStringW &value, int count)
{
    if (!dx->m_bSaveAndValidate)
    {
        if (dx->m_idLastControl != nullptr && dx->m_bEditLastControl)
            platform::ui::table().send(dx->m_idLastControl, platform::EM_LIMITTEXT,
                                       static_cast<WPARAM>(count < 0 ? 0 : count));
        return;
    }
    if (value.GetLength() <= count)
        return;
    CStringW text;
    text.Format(kMaxChars, count);
    warn_and_fail(dx, text.GetString());
}
} // namespace ORVA
