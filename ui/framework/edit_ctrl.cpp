// The filtering edit control and the combo box with a filtering edit field.
#include <orva/ui/edit_ctrl.h>

#include <orva/desktop_utils.h>

#include <platform/ui/window_table.h>

#include <algorithm>
#include <string>

namespace ORVA
{
namespace
{
using platform::ui::window_table;

void beep()
{
    if (window_table *table = window_table::current())
        table->message_beep(platform::MB_OK);
}

// The run-time library's classes of the characters below 128, as its classic table gives them.
int ascii_classes(wchar_t c)
{
    // Classes add up: L'A' is upper and hex, a tab is space and control, a blank is space, and
    // also kBlank.
    int classes = 0;
    if (c >= L'A' && c <= L'Z')
        classes |= CORVAEditCtrl::kUpper;
    if (c >= L'a' && c <= L'z')
        classes |= CORVAEditCtrl::kLower;
    if (c >= L'0' && c <= L'9')
        classes |= CORVAEditCtrl::kDigit;
    if ((c >= 0x09 && c <= 0x0D) || c == L' ')
        classes |= CORVAEditCtrl::kSpace;
    if ((c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
        (c >= 0x7B && c <= 0x7E))
        classes |= CORVAEditCtrl::kPunct;
    if (c < 0x20 || c == 0x7F)
        classes |= CORVAEditCtrl::kControl;
    if (c == L' ')
        classes |= CORVAEditCtrl::kBlank;
    if ((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F') || (c >= L'a' && c <= L'f'))
        classes |= CORVAEditCtrl::kHex;
    return classes;
}

// Whether a character from 128 up belongs to one of the wide classes upper, lower, digit,
// punctuation, blank, alphabetic or defined. Below U+0100 these are the Latin-1 characters
// from U+00A0 (U+0080 to U+009F are control characters); from U+0100 every code point that can
// stand for a character counts as defined: not a surrogate, not a non-character, not beyond
// U+10FFFF.
bool wide_class_member(wchar_t c)
{
    const auto u = static_cast<uint32_t>(c);
    if (u < 0x100)
        return u >= 0xA0;
    if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF) || (u >= 0xFDD0 && u <= 0xFDEF))
        return false;
    // Refuses the last two code points of every plane, such as U+FFFE, U+FFFF and U+1FFFF.
    return (u & 0xFFFE) != 0xFFFE;
}

bool is_ascii_space(wchar_t c)
{
    return c == L' ' || (c >= 0x09 && c <= 0x0D);
}

bool is_digit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// Moves the caller's pointer past the digits and returns how many there were; the terminating null
// is no digit, so the scan stops there.
int skip_digits(const wchar_t *&p)
{
    int count = 0;
    while (is_digit(*p))
    {
        ++p;
        ++count;
    }
    return count;
}

// The top four bits are compared as one value, not tested as separate flags, so other combinations
// in them do not select the number filter.
bool number_kind(int flags)
{
    return (static_cast<uint32_t>(flags) & 0xF0000000u) == static_cast<uint32_t>(CORVAEditCtrl::kNumberKind);
}
} // namespace

// Indexed by m_nFilterKind, so the rows must stay in the order of kFilterGeneric and
// kFilterNumber.
const CORVAEditCtrl::filter_operations CORVAEditCtrl::s_filters[2] = {
    {&CORVAEditCtrl::SetFlags_Generic, &CORVAEditCtrl::IsAcceptedChar_Generic,
     &CORVAEditCtrl::IsAcceptedText_Generic},
    {&CORVAEditCtrl::SetFlags_Number, &CORVAEditCtrl::IsAcceptedChar_Number,
     &CORVAEditCtrl::IsAcceptedText_Number},
};

BEGIN_MESSAGE_MAP(CORVAEditCtrl, CORVACtrl_Base<CEdit>)
ON_WM_CHAR()
ON_MESSAGE(platform::WM_PASTE, OnPaste)
END_MESSAGE_MAP()

CORVAEditCtrl::CORVAEditCtrl(int flags)
{
    SetFlags(flags);
}

CORVAEditCtrl::CORVAEditCtrl(int flags, int digits, int fraction_digits)
{
    SetFlags(flags);
    SetDigitLength(digits, fraction_digits);
}

// The filter is chosen anew from the flags on each call, so changing the flags can also switch
// between the generic and the number filter.
void CORVAEditCtrl::SetFlags(int flags)
{
    m_nFilterKind = number_kind(flags) ? kFilterNumber : kFilterGeneric;
    (this->*s_filters[m_nFilterKind].set_flags)(flags);
}

// Bits are removed before others are added, so a bit named in both ends up set. For the number
// filter, SetFlags_Number() puts kDigit and kNoInputMethod back even if they were removed here.
void CORVAEditCtrl::ModifyFlags(int remove, int add)
{
    SetFlags(add | (m_nFlags & ~remove));
}

// Negative counts become 0, which IsAcceptedText_Number() takes as no limit.
void CORVAEditCtrl::SetDigitLength(int digits, int fraction_digits)
{
    m_nDigits = std::max(digits, 0);
    m_nFractionDigits = std::max(fraction_digits, 0);
}

// Going through SetFlags_Generic(0) also gives the window its saved input context back.
// EM_LIMITTEXT with 0 sets the control's default maximum, not a length of zero.
void CORVAEditCtrl::ClearSettings()
{
    m_nFilterKind = kFilterGeneric;
    SetFlags_Generic(0);
    m_nDigits = 0;
    m_nFractionDigits = 0;
    if (m_hWnd != nullptr)
        SendMessage(platform::EM_LIMITTEXT, 0);
}

bool CORVAEditCtrl::IsReadOnly() const
{
    return m_hWnd != nullptr && (GetStyle() & platform::ES_READONLY) != 0;
}

// Flags set before the window existed could not change its input context, since
// apply_input_method() returns early without a handle; this call makes up for it.
void CORVAEditCtrl::OnInitOnce()
{
    UpdateIMC();
}

void CORVAEditCtrl::UpdateIMC()
{
    apply_input_method();
}

void CORVAEditCtrl::apply_input_method()
{
    window_table *table = window_table::current();
    if (m_hWnd == nullptr || table == nullptr)
        return;
    if ((m_nFlags & kNoInputMethod) != 0)
    {
        const HIMC previous = table->associate_input_context(m_hWnd, nullptr);
        // Only the first displaced context is kept. A repeated call with the flag still set gets
        // back the null context set earlier, which must not replace the saved one.
        if (m_hSavedIMC == nullptr)
            m_hSavedIMC = previous;
    }
    else if (m_hSavedIMC != nullptr)
    {
        table->associate_input_context(m_hWnd, m_hSavedIMC);
        // Clearing the handle marks the context as restored, so the next switch-off saves the
        // current one again.
        m_hSavedIMC = nullptr;
    }
}

void CORVAEditCtrl::SetFlags_Generic(int flags)
{
    m_nFlags = flags;
    apply_input_method();
}

void CORVAEditCtrl::SetFlags_Number(int flags)
{
    // A number field takes digits and works without an input method whatever the caller passed.
    m_nFlags = flags | kNoInputMethod | kDigit;
    apply_input_method();
}

bool CORVAEditCtrl::IsAcceptedChar(wchar_t c) const
{
    return (this->*s_filters[m_nFilterKind].accept_char)(c);
}

bool CORVAEditCtrl::IsAcceptedText(const wchar_t *text) const
{
    return (this->*s_filters[m_nFilterKind].accept_text)(text);
}

bool CORVAEditCtrl::IsAcceptedChar_Generic(wchar_t c) const
{
    // Flags that ask for no character class only convert case: nothing is refused.
    if ((m_nFlags & (0xFF | kHalfWidthKana | kWideChars)) == 0)
        return true;
    // One shared class is enough: with kDigit alone, L'7' passes although it is also a hex
    // character, while L'a' is lower and hex and is refused.
    if (static_cast<uint32_t>(c) < 128)
        return (ascii_classes(c) & m_nFlags & 0xFF) != 0;
    if ((m_nFlags & kWideChars) != 0 && wide_class_member(c))
        return true;
    // U+FF61 to U+FF9F is the half-width Katakana block with its punctuation.
    return (m_nFlags & kHalfWidthKana) != 0 && c >= 0xFF61 && c <= 0xFF9F;
}

bool CORVAEditCtrl::IsAcceptedText_Generic(const wchar_t *) const
{
    return true;
}

// Judges a character without its position: L'-' passes with kSign wherever it is typed. Whether it
// stands in the right place is decided by IsAcceptedText_Number() on the whole resulting text.
bool CORVAEditCtrl::IsAcceptedChar_Number(wchar_t c) const
{
    if (IsAcceptedChar_Generic(c))
        return true;
    switch (c)
    {
    case L'%':
        return (m_nFlags & kPercent) != 0;
    case L'+':
    case L'-':
        return (m_nFlags & kSign) != 0;
    case L',':
        return (m_nFlags & kGrouping) != 0;
    case L'.':
        return (m_nFlags & kPoint) != 0;
    case L'E':
    case L'e':
        return (m_nFlags & kExponent) != 0;
    default:
        return false;
    }
}

// Reads optional spaces, sign, integer part, fraction, exponent, percent sign and spaces, each as
// the flags allow. Unfinished numbers must pass, since the text is checked after each typed
// character: with the matching flags, the empty text, "-", "1." and "1e" are accepted.
bool CORVAEditCtrl::IsAcceptedText_Number(const wchar_t *text) const
{
    if (text == nullptr)
        return true;
    const wchar_t *p = text;
    while (is_ascii_space(*p))
        ++p;
    if ((m_nFlags & kSign) != 0 && (*p == L'+' || *p == L'-'))
        ++p;

    // With as many fraction digits as digits in all, no integer digit is left; the limit stays
    // at none rather than below, so the empty text and a bare fraction still pass.
    int integer_limit = m_nDigits;
    // With kPoint the total includes the point itself: 8 digits with 2 of them in the fraction
    // leave 8 - 2 - 1 = 5 for the integer part, so "12345.67" just fits.
    if ((m_nFlags & kPoint) != 0)
        integer_limit = std::max(m_nDigits - m_nFractionDigits - (m_nFractionDigits != 0 ? 1 : 0), 0);
    int integer_digits = 0;
    // Each round reads one group, and the digit count runs on across the separators. Group lengths
    // are not checked: "1,23" passes, "1,,2" does not.
    for (;;)
    {
        integer_digits += skip_digits(p);
        if (m_nDigits > 0 && integer_digits > integer_limit)
            return false;
        if ((m_nFlags & kGrouping) == 0 || *p != L',')
            break;
        ++p;
        if (*p == L',')
            return false;
    }

    // The exponent is read inside this branch, so without kPoint a text containing one fails at
    // the final check.
    if ((m_nFlags & kPoint) != 0)
    {
        int fraction_digits = 0;
        if (*p == L'.')
        {
            ++p;
            fraction_digits = skip_digits(p);
            if (m_nFractionDigits > 0 && fraction_digits > m_nFractionDigits)
                return false;
        }
        // An exponent needs at least one digit before it, so ".e5" is refused; its own digits may
        // number up to three and may still be missing.
        if (integer_digits + fraction_digits > 0 && (m_nFlags & kExponent) != 0 && (*p == L'E' || *p == L'e'))
        {
            ++p;
            if (*p == L'+' || *p == L'-')
                ++p;
            if (skip_digits(p) > 3)
                return false;
        }
    }
    if ((m_nFlags & kPercent) != 0 && *p == L'%')
        ++p;
    while (is_ascii_space(*p))
        ++p;
    // Whatever was not consumed above, such as a second point or a sign in the middle, makes the
    // text unacceptable.
    return *p == L'\0';
}

void CORVAEditCtrl::RejectChars(CStringW &text) const
{
    std::wstring kept;
    kept.reserve(static_cast<size_t>(text.GetLength()));
    for (int i = 0; i < text.GetLength(); ++i)
        if (IsAcceptedChar(text[i]))
            kept += text[i];
    text = kept.c_str();
}

// Changes ASCII letters only and in place; a null text or a count of 0 or less does nothing.
void CORVAEditCtrl::ToLower(wchar_t *text, int count)
{
    for (int i = 0; text != nullptr && i < count; ++i)
        if (text[i] >= L'A' && text[i] <= L'Z')
            text[i] = static_cast<wchar_t>(text[i] - L'A' + L'a');
}

void CORVAEditCtrl::ToUpper(wchar_t *text, int count)
{
    for (int i = 0; text != nullptr && i < count; ++i)
        if (text[i] >= L'a' && text[i] <= L'z')
            text[i] = static_cast<wchar_t>(text[i] - L'a' + L'A');
}

// Builds the text as it would be after replacing the selection, has the filter judge it, and only
// then writes it to the control. On false the control is unchanged; quiet suppresses the beep so
// that OnPaste() can try another way.
bool CORVAEditCtrl::UpdateText(const wchar_t *characters, int count, bool quiet)
{
    if (m_hWnd == nullptr || characters == nullptr || count <= 0)
        return false;
    CStringW text;
    GetWindowText(text);
    const int64_t length = text.GetLength();
    const int64_t limit = GetLimitText();
    int start = 0;
    int end = 0;
    GetSel(start, end);
    // The selection is forced into the text, with first <= last, because both serve as offsets
    // into its buffer below.
    const int64_t first = std::min<int64_t>(start, length);
    const int64_t last = std::min<int64_t>(std::max<int64_t>(end, first), length);

    // Selected characters make room as they are replaced: with a limit of 10, a text of 8 and 3
    // selected, 10 - (8 - 3) = 5 may go in. Longer input is cut to its first 5 characters.
    const int64_t room = limit - (length - (last - first));
    int64_t n = count;
    if (room < n)
    {
        if (room < 1)
        {
            if (!quiet)
                beep();
            return false;
        }
        n = room;
    }
    std::wstring inserted(characters, static_cast<size_t>(n));
    // Conversion comes after the character filter has run, so with kUpper as the only class a
    // typed L'a' is refused, not converted. If both case flags are set, kToUpper wins.
    if ((m_nFlags & kToUpper) != 0)
        ToUpper(inserted.data(), static_cast<int>(n));
    else if ((m_nFlags & kToLower) != 0)
        ToLower(inserted.data(), static_cast<int>(n));

    std::wstring result(text.GetString(), static_cast<size_t>(first));
    result += inserted;
    result.append(text.GetString() + last, static_cast<size_t>(length - last));
    if (!IsAcceptedText(result.c_str()))
    {
        if (!quiet)
            beep();
        return false;
    }
    SetWindowText(result.c_str());
    // Replacing the whole text loses the caret position, so it is set behind the inserted part:
    // insertion at 3 of 2 characters puts it at 5.
    const auto caret = static_cast<WPARAM>(first + n);
    SendMessage(platform::EM_SETSEL, caret, static_cast<LPARAM>(caret));
    SendMessage(platform::EM_SCROLLCARET);
    return true;
}

// Read-only controls and those in default mode bypass the filter too. Control characters must
// reach the default handling because the edit control acts on some itself: Ctrl+V arrives as
// character 22 and leads to WM_PASTE, hence to OnPaste().
void CORVAEditCtrl::OnChar(unsigned character, unsigned, unsigned)
{
    // Backspace and the control keys keep their plain handling.
    if (IsReadOnly() || IsDefault() || character < 32 || character == 127)
    {
        Default();
        return;
    }
    const auto c = static_cast<wchar_t>(character);
    if (IsAcceptedChar(c))
        UpdateText(&c, 1, false);
    else
        beep();
}

LRESULT CORVAEditCtrl::OnPaste(WPARAM, LPARAM)
{
    if (IsReadOnly() || IsDefault())
        return Default();
    CStringW text;
    CORVAClipboard(m_hWnd).GetString(text);
    // Refused characters are dropped silently; the beep below is for a clipboard that has nothing
    // usable left.
    RejectChars(text);
    if (text.IsEmpty())
    {
        beep();
        return 1;
    }
    // The whole text when it makes an accepted text; otherwise as many characters as go in.
    if (!UpdateText(text.GetString(), text.GetLength(), true))
        for (int i = 0; i < text.GetLength(); ++i)
        {
            const wchar_t c = text[i];
            // Stops at the first character that does not go in, with one beep, and keeps those
            // before it. In a number field of 3 digits without kPoint, pasting "12345" fails as a
            // whole, then enters "123" and stops at the 4.
            if (!UpdateText(&c, 1, false))
                break;
        }
    return 1;
}

void CORVAComboBox::OnInitOnce()
{
    CWnd *child = GetWindow(platform::GW_CHILD);
    // The combo box's child edit window is attached to m_edit once, so its messages pass through
    // the filter; without a child nothing is attached.
    if (child != nullptr && m_edit.m_hWnd == nullptr)
        m_edit.SubclassWindow(child->m_hWnd);
}
} // namespace ORVA
