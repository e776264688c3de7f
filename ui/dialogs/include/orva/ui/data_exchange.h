// Dialog data exchange: one routine of a dialog (DoDataExchange) moves values between its members
// and its controls in two directions, loading (members to controls) and saving (controls to
// members, with validation). A failed validation shows its message, puts the focus back on the
// control it concerns and throws the user exception; UpdateData catches it and answers false, so
// the dialog stays open.
//
// The framework's own exchanges (text, numbers, check boxes, controls) are in namespace ORVA with
// the library's: reals with fixed decimals, optional numbers, paths against a base folder, item
// data of combo and list boxes, date-time pickers in a time zone, enabling, trimmed and non-empty
// texts and real ranges with open or closed ends. Messages go through the kernel's message box
// with the warning icon (0x30). User-interface thread only.
#pragma once

#include <orva/pathname.h>
#include <orva/ui/controls.h>
#include <orva/ui/text_utils.h>

#include <cstdint>

namespace ORVA
{
// One run of a dialog's exchange: the dialog, the direction, and the control the last exchange
// prepared (the one that gets the focus when a validation fails).
class CDataExchange
{
public:
    CDataExchange(CWnd *dialog, bool save_and_validate) noexcept
        : m_bSaveAndValidate(save_and_validate), m_pDlgWnd(dialog)
    {
    }

    // The control's window for an exchange that follows; a dialog without that control raises
    // CInvalidArgException.
    HWND PrepareCtrl(int id);
    // PrepareCtrl for an edit control: a failure then also selects the whole text.
    HWND PrepareEditCtrl(int id);
    // Puts the focus on the last prepared control (selecting an edit's text) and throws the user
    // exception. Called after the message was shown, or in place of it in quiet mode.
    [[noreturn]] void Fail();

    bool m_bSaveAndValidate;
    CWnd *m_pDlgWnd;
    HWND m_idLastControl = nullptr;
    bool m_bEditLastControl = false;
};

// An exchange with a quiet flag: in quiet mode saving validates without any message, a failure
// only fails the exchange. Used where values are checked while the user types.
class CORVADataExchangeEx
{
public:
    CORVADataExchangeEx(CDataExchange *dx, bool quiet) noexcept : m_pDX(dx), m_bQuiet(quiet) {}
    CORVADataExchangeEx(const CORVADataExchangeEx &) noexcept = default;
    CORVADataExchangeEx &operator=(const CORVADataExchangeEx &) noexcept = default;
    CORVADataExchangeEx(CORVADataExchangeEx &&) noexcept = default;
    CORVADataExchangeEx &operator=(CORVADataExchangeEx &&) noexcept = default;

    CDataExchange *m_pDX;
    bool m_bQuiet;
};

// ---- the framework's exchanges ----

// Subclasses the dialog's control with the object once (later calls leave it).
void DDX_Control(CDataExchange *dx, int id, CWnd &control);
// Texts and numbers of edit controls. Saving a number reads the whole text (blanks around it
// allowed); anything else shows the framework's message and fails. Reals load "%.*g" with 15
// (double) or 6 (float) significant digits.
void DDX_Text(CDataExchange *dx, int id, CStringW &value);
void DDX_Text(CDataExchange *dx, int id, int &value);
void DDX_Text(CDataExchange *dx, int id, unsigned &value);
void DDX_Text(CDataExchange *dx, int id, double &value);
void DDX_Text(CDataExchange *dx, int id, float &value);
// A check box's state: 0, 1 or 2 (indeterminate).
void DDX_Check(CDataExchange *dx, int id, int &value);
// Saving only: the value inside [min, max], else the framework's range message.
void DDV_MinMaxInt(CDataExchange *dx, int value, int min, int max);
void DDV_MinMaxUInt(CDataExchange *dx, unsigned value, unsigned min, unsigned max);
void DDV_MinMaxDouble(CDataExchange *dx, double value, double min, double max);
// Saving: at most count characters; loading: limits the last prepared edit to count.
void DDV_MaxChars(CDataExchange *dx, const CStringW &value, int count);

// ---- the library's exchanges ----

// Subclasses the up-down control; loading also sets its 32-bit range.
void DDX_Spin(CDataExchange *dx, int id, CSpinButtonCtrl &spin, int lower, int upper);
// Loading: limits the edit control's text length.
void DDV_LimitText(CDataExchange *dx, int id, int max);
// Saving: trims white space (or the character, or the characters of the set) at both ends.
void DDV_Trim(CDataExchange *dx, CStringW &value);
void DDV_Trim(CDataExchange *dx, CStringW &value, wchar_t character);
void DDV_Trim(CDataExchange *dx, CStringW &value, const wchar_t *characters);
// Saving: an empty value shows text 336 with the field name and fails. The label form takes the
// name from the label control (DDV_GetFieldName).
void DDV_NonEmptyString(CDataExchange *dx, const CStringW &value, const wchar_t *name);
void DDV_NonEmptyString(CDataExchange *dx, const CStringW &value, int label_id);
// Saving: trims the value, then as DDV_NonEmptyString.
void DDV_NonWhiteString(CDataExchange *dx, CStringW &value, const wchar_t *name);
void DDV_NonWhiteString(CDataExchange *dx, CStringW &value, int label_id);
// The label control's text without its trailing ':' characters; empty when there is no such
// control.
CStringW DDV_GetFieldName(CDataExchange *dx, int label_id);

// Reals with a number of decimals (clamped to 0..512): loading "%.*f", saving the framework's
// real exchange.
void DDX_Text(CDataExchange *dx, int id, float &value, int decimals);
void DDX_Text(CDataExchange *dx, int id, double &value, int decimals);
// An optional number: loading shows an empty text for the empty value, else "%.*f"; saving reads
// up to 1024 characters, a blank text gives the empty value unless required, otherwise the text
// is read with "%lf" and one that does not read shows text 293 and fails.
void DDX_Number(CDataExchange *dx, int id, double &value, int decimals, double empty_value, bool required);
// A path: loading shows it (relative to base with relative set); saving takes the trimmed text,
// resolves it against base when both are non-empty (absolute paths stay) and turns every '/'
// into '\'.
void DDX_PathName(CDataExchange *dx, int id, pathname &path, const pathname &base, bool relative);
void DDX_Check(CDataExchange *dx, int id, bool &value);
// Date-time pickers in the zone of a bias in minutes (UTC = local time + bias): loading shows the
// time's calendar fields in that zone, saving reads them back. No picker: CInvalidArgException.
void DDX_DateTimeCtrl(CDataExchange *dx, int id, CTime &time, int bias);
void DDX_DTSetFormat(CDataExchange *dx, int id, const wchar_t *format);
// Loading: when the value lies within the given bounds, the last prepared picker's range becomes
// them (nothing when it lies outside). Saving: a value outside shows text 344 and fails. A null
// bound is no bound.
void DDV_MinMaxDateTime(CDataExchange *dx, const CTime &value, const CTime *min, const CTime *max, int bias);
// Item data of the selection: loading selects the first item with the data (true when found);
// saving gives the selection's data and true, or 0 and false without selection. The 32-bit
// forms cut the data. No such box: CInvalidArgException.
bool DDX_CBItemDataPtr(CDataExchange *dx, int id, uintptr_t &data);
bool DDX_CBItemData(CDataExchange *dx, int id, uint32_t &data);
bool DDX_LBItemDataPtr(CDataExchange *dx, int id, uintptr_t &data);
bool DDX_LBItemData(CDataExchange *dx, int id, uint32_t &data);
// Loading: enables or disables the control as enable_window does.
void DDX_EnableControl(CDataExchange *dx, int id, bool enable);

// Real ranges, saving only: GT/GE lower and LT/LE upper; otherwise text 294 (GTLT), 295 (GELT),
// 296 (GTLE) or 297 (GELE) with both bounds "%.*g" of 15 digits, and fail. The second forms pass
// a value equal to the exempt value whatever the range.
void DDV_GTLTDouble(CDataExchange *dx, double value, double lower, double upper);
void DDV_GELTDouble(CDataExchange *dx, double value, double lower, double upper);
void DDV_GTLEDouble(CDataExchange *dx, double value, double lower, double upper);
void DDV_GELEDouble(CDataExchange *dx, double value, double lower, double upper);
void DDV_GTLTDouble(CDataExchange *dx, double value, double lower, double upper, double exempt);
void DDV_GELTDouble(CDataExchange *dx, double value, double lower, double upper, double exempt);
void DDV_GTLEDouble(CDataExchange *dx, double value, double lower, double upper, double exempt);
void DDV_GELEDouble(CDataExchange *dx, double value, double lower, double upper, double exempt);

// Quiet-capable forms: in quiet mode saving reads "%d" from up to 64 characters, "%lf" from up to
// 1024, tests ranges, and fails without a message; otherwise the framework's exchanges.
void DDX_Text(CORVADataExchangeEx &dxe, int id, int &value);
void DDV_MinMaxInt(CORVADataExchangeEx &dxe, int value, int min, int max);
void DDX_Text(CORVADataExchangeEx &dxe, int id, double &value);
void DDX_Text(CORVADataExchangeEx &dxe, int id, double &value, int decimals);
void DDV_MinMaxDouble(CORVADataExchangeEx &dxe, double value, double min, double max);
} // namespace ORVA
