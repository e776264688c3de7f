// The degree-minute-second input: the picker format built from the format text, the field sizes
// and texts, typing digits and hemisphere letters field by field, and the angle in and out.
#include <orva/ui/dms_input.h>

#include <orva/ui/control_base.h>
#include <orva/ui/view_resources.h>
#include <orva/ui/window_dc.h>

#include <platform/ui/window_table.h>

#include <algorithm>
#include <cmath>
#include <climits>
#include <cwchar>
#include <string>
#include <vector>

namespace ORVA
{
namespace
{
constexpr const wchar_t *kDmsClass = L"ORVADmsInputCtrl";
// String resource ids: 328 gives the format text that InitFormatString reads, 329 the
// semicolon-separated sign list that SplitSignChars cuts up.
constexpr unsigned kLatlonInputFormat = 328;
constexpr unsigned kLatlonInputNSEW = 329;
constexpr int kDmsNumpad0 = 0x60;
constexpr int kDmsNumpad9 = 0x69;
// Degrees to radians and back, as the angle's exchange has them.
constexpr double kDmsToDegrees = 57.29577951308232;
constexpr double kDmsToRadians = 0.017453292519943295;

// The built-in format: degrees, minutes and seconds with their signs, the thousandths after a
// spaced point, then the hemisphere.
const wchar_t *const kDmsDefaultFormat = L"%B%D\u00B0%B%M'%B%S . %I\"%B %L";

// Counts decimal digits, so 59 gives 2, while 0 and negative values give 0. Backspace relies on
// that zero to leave a field blank; where a typed 0 has to stay visible, ProcessKey raises the
// count to 1.
int dms_digits(int value)
{
    int digits = value <= 0 ? 0 : 0;
    for (int v = value; v > 0; v /= 10)
        ++digits;
    return digits;
}

// Moves the collected literal into the picker format as quoted text and empties it, doubling inner
// quotes so that Paint can tell them from the closing one. An empty literal still writes a pair of
// quotes, which keeps the X runs of two adjoining fields apart: D followed by M gives ''X''XX, not
// XXX, which would read as the seconds.
void dms_flush(CStringW &out, CStringW &literal)
{
    out += L'\'';
    for (int i = 0; i < literal.GetLength(); ++i)
    {
        if (literal[i] == L'\'')
            out += L'\'';
        out += literal[i];
    }
    out += L'\'';
    literal.Empty();
}
} // namespace

// The angle input's hemisphere letters before a window (and a resource text) gives its own.
const CStringW CORVADmsInputCtrl::m_defaultSignChars[4] = {L"N", L"S", L"E", L"W"};

// Row 0 is for latitude, row 1 for longitude; the columns follow the field order degrees, minutes,
// seconds, thousandths, hemisphere. An entry holds the largest value, the display width and
// whether to pad with zeros, so a 7 shows as "  7" in degrees and as "007" in thousandths.
const CORVADmsInputCtrl::CompInfo CORVADmsInputCtrl::m_latlonInfo[2][5] = {
    {{90, 3, 0}, {59, 2, 0}, {59, 2, 0}, {999, 3, 1}, {1, 1, 0}},
    {{180, 3, 0}, {59, 2, 0}, {59, 2, 0}, {999, 3, 1}, {1, 1, 0}},
};

// Starts with the latitude limits and the default letters so that both pointers are usable before
// a window exists; Attached later points them at the row and the sign pair that the window style
// asks for. The class is registered here because Create needs its name.
CORVADmsInputCtrl::CORVADmsInputCtrl() : m_info(m_latlonInfo[0]), m_signs(m_defaultSignChars)
{
    ORVARegisterWndClass(kDmsClass, nullptr, arrow_cursor(),
                         platform::CS_VREDRAW | platform::CS_HREDRAW | platform::CS_DBLCLKS | platform::CS_GLOBALCLASS);
    InitFormatString();
    InitSignChars();
}

CORVADmsInputCtrl::~CORVADmsInputCtrl()
{
    if (m_hWnd != nullptr && m_subclassed)
        DestroyWindow();
}

bool CORVADmsInputCtrl::Create(uint32_t style, const RECT &rect, CWnd *parent, unsigned id)
{
    return CWnd::Create(kDmsClass, L"", style | platform::WS_CHILD, rect, parent, id);
}

void CORVADmsInputCtrl::InitFormatString()
{
    m_format = view_resource_mgr().getString(kLatlonInputFormat);
    if (m_format.IsEmpty())
        m_format = kDmsDefaultFormat;
}

// Cuts the text at semicolons and trims the parts. The loop runs one step past the last character
// so that the final part, which has no semicolon after it, is stored as well.
void CORVADmsInputCtrl::SplitSignChars(const CStringW &text, CStringW (&signs)[4])
{
    std::vector<CStringW> parts;
    CStringW part;
    for (int i = 0; i <= text.GetLength(); ++i)
    {
        if (i == text.GetLength() || text[i] == L';')
        {
            part.Trim();
            parts.push_back(part);
            part.Empty();
        }
        else
            part += text[i];
    }
    // The replacement is all or nothing: with fewer than four parts the four signs fall back to
    // the defaults together, and parts beyond the fourth are ignored.
    for (int i = 0; i < 4; ++i)
        signs[i] = parts.size() >= 4 ? parts[static_cast<size_t>(i)] : m_defaultSignChars[i];
}

void CORVADmsInputCtrl::InitSignChars()
{
    SplitSignChars(view_resource_mgr().getString(kLatlonInputNSEW), m_signTexts);
}

// Compares where m_signs points, not what the letters say, so the answer depends on Attached
// having picked a pair from m_signTexts.
bool CORVADmsInputCtrl::IsLatitude() const noexcept
{
    return m_signs == &m_signTexts[0];
}

const CStringW &CORVADmsInputCtrl::GetSignText(FieldIndex index) const
{
    return m_signTexts[std::clamp(static_cast<int>(index), 0, 3)];
}

void CORVADmsInputCtrl::PreSubclassWindow()
{
    CWnd::PreSubclassWindow();
    Attached();
}

void CORVADmsInputCtrl::Attached()
{
    // Both PreSubclassWindow and WM_CREATE lead here, and whichever comes first does the work.
    // Without the flag the second call would post another format build.
    if (m_attached)
        return;
    m_attached = true;
    const bool longitude = (GetStyle() & kLongitudeStyle) != 0;
    m_info = m_latlonInfo[longitude ? 1 : 0];
    m_signs = &m_signTexts[longitude ? 2 : 0];
    // With the up-down style the picker has its arrows as a child at the right edge.
    if ((GetStyle() & kUpDownStyle) != 0 && GetDlgItemHandle(static_cast<int>(kUpDownId)) == nullptr)
    {
        RECT client{};
        GetClientRect(&client);
        const int width = std::min<int>(16, client.right);
        // The arrows belong to this control only after their window was created: m_arrows then
        // owns the object, otherwise it is deleted at once and the input works without arrows.
        auto *arrows = new CSpinButtonCtrl;
        if (arrows->Create(platform::WS_CHILD | platform::WS_VISIBLE,
                           RECT{client.right - width, 0, client.right, client.bottom}, this, kUpDownId))
            m_arrows.reset(arrows);
        else
            delete arrows;
    }
    // The window's font is known only once the window is set up.
    PostMessage(platform::WM_APP);
}

CStringW CORVADmsInputCtrl::BuildFormat(CDC &dc, const wchar_t *format)
{
    CStringW out, literal;
    const int zero = std::max<int>(1, dc.GetTextExtent(L"0", 1).cx);
    for (const wchar_t *p = format; p != nullptr && *p != L'\0'; ++p)
    {
        if (*p != L'%')
        {
            literal += *p;
            continue;
        }
        const wchar_t letter = p[1];
        if (letter == L'\0')
            break;
        ++p;
        static constexpr wchar_t kFields[] = L"DMSIL";
        if (const wchar_t *f = std::wcschr(kFields, letter); f != nullptr && letter != L'\0')
        {
            dms_flush(out, literal);
            for (ptrdiff_t i = 0; i <= f - kFields; ++i)
                out += L'X';
        }
        else if (letter == L'B')
        {
            // A blank separates only short separators.
            literal += L' ';
            // The width is measured with the blank already added. If a zero is 7 pixels wide, a
            // literal of 8 pixels keeps its blank, and one of 14 or more loses it again.
            if (dc.GetTextExtent(literal.GetString(), literal.GetLength()).cx >= 2 * zero)
                literal.Delete(literal.GetLength() - 1);
        }
        else
            literal += letter;
    }
    if (!literal.IsEmpty())
        dms_flush(out, literal);
    return out;
}

void CORVADmsInputCtrl::InitFormat(CDC &dc, const wchar_t *format)
{
    m_pickerFormat = BuildFormat(dc, format);
}

// Reads the field back from the length of its X run, the reverse of what BuildFormat writes: XXX
// is index 2, the seconds. Null, empty and longer runs give kNone, which callers must test before
// indexing the tables.
CORVADmsInputCtrl::FieldIndex CORVADmsInputCtrl::GetField(const wchar_t *callbackField)
{
    const size_t length = callbackField != nullptr ? std::wcslen(callbackField) : 0;
    return length >= 1 && length <= 5 ? static_cast<FieldIndex>(length - 1) : kNone;
}

// The size comes from the field's fixed width, not from its present value, so the fields after it
// do not shift while the user types. It also works without a window, then with the font the device
// context already has.
CSize CORVADmsInputCtrl::OnFormatQuery(const wchar_t *callbackField)
{
    const FieldIndex field = GetField(callbackField);
    if (field == kNone)
        return CSize(0, 0);
    CClientDC dc(m_hWnd != nullptr ? this : nullptr);
    if (m_hWnd != nullptr)
        dc.SelectObject(static_cast<HGDIOBJ>(GetFontHandle()));
    if (field != kHemisphere)
        return dc.GetTextExtent(L"000", m_info[field].width);
    // Takes the largest extent over the four signs, so the field has room for whichever one is
    // shown.
    CSize largest(0, 0);
    for (const CStringW &sign : m_signTexts)
    {
        const CSize s = dc.GetTextExtent(sign.GetString(), sign.GetLength());
        largest.cx = std::max(largest.cx, s.cx);
        largest.cy = std::max(largest.cy, s.cy);
    }
    return largest;
}

CStringW CORVADmsInputCtrl::OnFormat(const wchar_t *callbackField)
{
    // Counted before the early returns, because the mouse handler compares this number to learn
    // whether a repaint took place.
    ++m_formatCount;
    const FieldIndex field = GetField(callbackField);
    if (!m_valid || field == kNone)
        return CStringW();
    if (field == kHemisphere)
        return GetHemisphereText();
    // A field being typed is as wide as the digits entered so far, so a 7 in the thousandths shows
    // as "7" and turns into "007" once EndInput has run. A typed width of 0, after Delete or the
    // last Backspace, shows nothing although the stored value is 0.
    const int width = m_active == field ? m_typed : m_info[field].width;
    if (width == 0)
        return CStringW();
    CStringW text;
    text.Format(m_info[field].zeroPad != 0 ? L"%0*d" : L"%*d", width, m_values[field]);
    return text;
}

bool CORVADmsInputCtrl::OnWmKeyDown(const wchar_t *callbackField, unsigned key)
{
    const FieldIndex field = GetField(callbackField);
    if (field == kNone)
        return false;
    // Typing is taken as ended unless ProcessKey accepts the key. The earlier state is kept
    // because ProcessKey needs it to choose between appending and starting over, and because a
    // refused key must put it back.
    const int previous = m_active;
    m_active = kNone;
    int value = m_values[field];
    switch (static_cast<int>(key))
    {
    case platform::VK_END:
        value = m_info[field].max;
        break;
    case platform::VK_HOME:
        value = 0;
        break;
    case platform::VK_UP:
    case platform::VK_ADD:
        ++value;
        break;
    case platform::VK_DOWN:
    case platform::VK_SUBTRACT:
        --value;
        break;
    default: {
        const int answer = ProcessKey(value, key, field, previous);
        if (answer < 0)
        {
            m_active = previous;
            return false;
        }
        value = answer;
        m_active = field;
    }
    }
    // Stepping stops at the limits and does not carry into the next field: Up on 59 minutes stays
    // at 59, and Down on 0 stays at 0.
    value = std::clamp(value, 0, m_info[field].max);
    const bool changed = value != m_values[field];
    if (changed || m_active != previous)
    {
        m_values[field] = value;
        Repaint();
    }
    if (!m_valid)
    {
        m_valid = true;
        Repaint();
    }
    // Sent last, when the value and m_valid are already stored, so a parent that calls GetValue
    // from its handler reads the new angle.
    if (changed)
        NotifyChanged();
    return true;
}

// Returns the new field value, or -1 for a key it does not use, and sets m_typed along with it.
// Numpad codes are first mapped to the digit codes, so 0x63 becomes the character 3.
int CORVADmsInputCtrl::ProcessKey(int value, unsigned key, int field, int previous)
{
    int k = static_cast<int>(key);
    if (k >= kDmsNumpad0 && k <= kDmsNumpad9)
        k = L'0' + (k - kDmsNumpad0);
    const int max = m_info[field].max;
    if (k >= L'0' && k <= L'9')
    {
        const int d = k - L'0';
        int answer = -1;
        // A digit is appended while the same field is being typed and the result fits; otherwise
        // it starts a new number. In minutes 5 then 9 gives 59, and a following 3 would make 593,
        // so the field restarts at 3. In the hemisphere field, whose limit is 1, digits above 1
        // are refused.
        if (field == previous && value * 10 + d <= max)
            answer = value * 10 + d;
        else if (d <= max)
            answer = d;
        if (answer >= 0)
            m_typed = std::max(1, dms_digits(answer));
        return answer;
    }
    if (field == kHemisphere)
    {
        // Key codes of letters are their capital letters, so a sign can be typed only if it is one
        // such character. Longer signs are still reachable with 0, 1 and the stepping keys.
        for (int i = 0; i < 2; ++i)
            if (m_signs[i].GetLength() == 1 && static_cast<int>(m_signs[i][0]) == k)
            {
                m_typed = std::max(1, dms_digits(i));
                return i;
            }
        return -1;
    }
    if (k == platform::VK_DELETE)
    {
        m_typed = 0;
        return 0;
    }
    if (k == platform::VK_BACK)
    {
        // Drops the last digit: 57 becomes 5 with one digit shown, and the next Backspace gives 0
        // with none shown.
        const int answer = value < 10 ? 0 : value / 10;
        m_typed = dms_digits(answer);
        return answer;
    }
    return -1;
}

void CORVADmsInputCtrl::UpdateInputChars(int value)
{
    m_typed = std::max(1, dms_digits(value));
}

// Tells the parent about a change through WM_NOTIFY. The header can live on the stack because
// SendMessage returns only after the parent has handled it. SetValue and SetValid do not come
// through here, so changes made by the program are not reported.
void CORVADmsInputCtrl::NotifyChanged()
{
    if (!m_notify || m_hWnd == nullptr)
        return;
    CWnd *parent = GetParent();
    if (parent == nullptr)
        return;
    platform::ui::NMHDR header;
    header.hwndFrom = m_hWnd;
    header.idFrom = static_cast<platform::UINT_PTR>(GetDlgCtrlID());
    header.code = static_cast<unsigned>(kChanged);
    parent->SendMessage(platform::WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

// Ends typing without touching the value: the field returns to its full width, and the next digit
// starts a new number.
void CORVADmsInputCtrl::EndInput()
{
    if (m_active == kNone)
        return;
    m_active = kNone;
    Repaint();
}

void CORVADmsInputCtrl::Repaint()
{
    if (m_hWnd != nullptr)
        Invalidate(false);
}

// Rounds once to whole thousandths of a second and splits that count, so a carry reaches the
// higher fields and no field shows 60. 12.5125 degrees is 45045000 thousandths, which gives 12,
// 30, 45 and 0. The sign goes into the hemisphere field first, as the count is unsigned. m_valid
// is left alone, so an invalid control stays blank.
void CORVADmsInputCtrl::SetValue(const angle_2<double> &angle)
{
    double degrees = angle.value * kDmsToDegrees;
    m_values[kHemisphere] = degrees < 0 ? 1 : 0;
    degrees = std::abs(degrees);
    // Beyond about 1193 degrees the thousandths of a second do not fit 32 bits: the count stops at
    // the largest one, where converting would be undefined.
    const double scaled = std::floor(degrees * 3600000.0 + 0.5);
    const uint32_t t = scaled >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(scaled);
    m_values[kDegrees] = static_cast<int>(t / 3600000u);
    m_values[kMinutes] = static_cast<int>(t / 60000u % 60u);
    m_values[kSeconds] = static_cast<int>(t / 1000u % 60u);
    m_values[kThousandths] = static_cast<int>(t % 1000u);
    Repaint();
}

angle_2<double> CORVADmsInputCtrl::GetValue() const
{
    double degrees = m_values[kDegrees];
    // At the largest degree value the smaller fields are left out, so 90 degrees 30 minutes of
    // latitude reads as 90 and the angle does not pass the limit.
    if (m_values[kDegrees] != m_info[kDegrees].max)
        degrees += m_values[kMinutes] / 60.0 + m_values[kSeconds] / 3600.0 + m_values[kThousandths] / 3600000.0;
    double radians = degrees * kDmsToRadians;
    if (m_values[kHemisphere] == 1)
        radians = -radians;
    return angle_2<double>{radians};
}

// Invalid means that the fields are zeroed and drawn blank. While the control has the focus a
// request to make it invalid is dropped without notice, so callers cannot count on it taking
// effect.
void CORVADmsInputCtrl::SetValid(bool valid)
{
    if (valid == m_valid)
        return;
    if (!valid)
    {
        // Emptying the fields under the user's typing would lose it.
        if (m_hWnd != nullptr && GetFocus() == this)
            return;
        std::fill(std::begin(m_values), std::end(m_values), 0);
    }
    m_valid = valid;
    Repaint();
}

// Stops at the first and last field instead of wrapping round. Typing ends first, so coming back
// to a field starts a new number and does not append to the old one.
void CORVADmsInputCtrl::MoveField(int step)
{
    EndInput();
    m_current = std::clamp(m_current + step, 0, static_cast<int>(kHemisphere));
    Repaint();
}

bool CORVADmsInputCtrl::OnChildNotify(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    return CWnd::OnChildNotify(message, wparam, lparam, result);
}

LRESULT CORVADmsInputCtrl::WindowProc(unsigned message, WPARAM wparam, LPARAM lparam)
{
    switch (message)
    {
    case platform::WM_CREATE:
        Attached();
        break;
    case platform::WM_APP: {
        CClientDC dc(this);
        platform::ui::CDC &measure = dc;
        dc.SelectObject(static_cast<HGDIOBJ>(GetFontHandle()));
        InitFormat(measure, m_format.GetString());
        Repaint();
        return 0;
    }
    case platform::WM_PAINT:
        Paint();
        return 0;
    case platform::WM_SETFOCUS:
        // Gaining the focus makes a blank control valid with its zeroed fields, and the parent is
        // told, since the control now stands for an angle.
        EndInput();
        if (!m_valid)
        {
            m_valid = true;
            Repaint();
            NotifyChanged();
        }
        Repaint();
        break;
    case platform::WM_KILLFOCUS:
        EndInput();
        Repaint();
        break;
    case platform::WM_GETDLGCODE:
        // Without these flags a dialog would use the arrow keys to move between its controls, and
        // MoveField would not be reached.
        return platform::DLGC_WANTARROWS | platform::DLGC_WANTCHARS;
    case platform::WM_KEYDOWN: {
        const int key = static_cast<int>(wparam);
        if (key == platform::VK_LEFT || key == platform::VK_RIGHT)
        {
            MoveField(key == platform::VK_LEFT ? -1 : 1);
            return 0;
        }
        // The current field is passed in the callback form, a run of X one longer than its index.
        // Keys that OnWmKeyDown refuses go on to the base class.
        const std::wstring field(static_cast<size_t>(m_current + 1), L'X');
        if (OnWmKeyDown(field.c_str(), static_cast<unsigned>(key)))
            return 0;
        break;
    }
    case platform::WM_LBUTTONDOWN: {
        const bool typing = m_active != kNone;
        // The click selects the field under it, as the picker does.
        const int x = static_cast<int16_t>(platform::LOWORD(static_cast<uintptr_t>(lparam)));
        for (int f = 0; f < kNone; ++f)
            if (m_fieldRight[f] > m_fieldLeft[f] && x >= m_fieldLeft[f] && x < m_fieldRight[f])
                m_current = f;
        SetFocus();
        // UpdateWindow paints only when something is waiting to be redrawn, and painting the
        // fields raises m_formatCount. A changed count therefore means the fields were drawn
        // during this click, and typing that was going on before it is ended.
        const int before = m_formatCount;
        UpdateWindow();
        if (typing && m_formatCount != before)
            EndInput();
        return 0;
    }
    case platform::WM_NOTIFY: {
        const auto *header = reinterpret_cast<const platform::ui::NMHDR *>(lparam);
        if (header != nullptr && header->idFrom == kUpDownId && header->code == platform::UDN_DELTAPOS)
        {
            const auto *updown = reinterpret_cast<const platform::ui::NMUPDOWN *>(lparam);
            // The arrows are turned into posted key presses for the current field, so they share
            // the limits and the notification of the keyboard: a delta of 3 posts Up three times.
            // INT_MIN is left out because its absolute value does not fit an int.
            if (updown->iDelta != INT_MIN)
            {
                const int key = updown->iDelta > 0 ? platform::VK_UP : platform::VK_DOWN;
                for (int i = 0, n = std::abs(updown->iDelta); i < n; ++i)
                {
                    PostMessage(platform::WM_KEYDOWN, static_cast<WPARAM>(key), 1);
                    PostMessage(platform::WM_KEYUP, static_cast<WPARAM>(key), 0x10000001);
                }
            }
            return 0;
        }
        break;
    }
    default:
        break;
    }
    return CWnd::WindowProc(message, wparam, lparam);
}

// Walks the picker format from left to right, drawing literals and fields and moving x by their
// widths. The format is built when the posted WM_APP arrives, and fields appear only from then on.
void CORVADmsInputCtrl::Paint()
{
    CPaintDC dc(this);
    RECT client{};
    GetClientRect(&client);
    const bool enabled = IsWindowEnabled();
    dc.FillSolidRect(&client, enabled ? platform::ui::RGB(255, 255, 255) : platform::ui::RGB(240, 240, 240));
    dc.SelectObject(static_cast<HGDIOBJ>(GetFontHandle()));
    dc.SetBkMode(platform::ui::TRANSPARENT);
    const bool focused = GetFocus() == this;
    int x = client.left + 3;
    const CStringW &format = m_pickerFormat;
    for (int i = 0; i < format.GetLength();)
    {
        if (format[i] == L'\'')
        {
            // A quoted literal; a doubled quote inside is one quote.
            CStringW literal;
            for (++i; i < format.GetLength(); ++i)
            {
                if (format[i] == L'\'')
                {
                    if (i + 1 < format.GetLength() && format[i + 1] == L'\'')
                    {
                        literal += L'\'';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                literal += format[i];
            }
            const CSize size = dc.GetTextExtent(literal.GetString(), literal.GetLength());
            dc.SetTextColor(enabled ? platform::ui::RGB(0, 0, 0) : platform::ui::RGB(160, 160, 160));
            RECT r{x, client.top, x + size.cx, client.bottom};
            dc.DrawText(std::wstring_view(literal.GetString(), static_cast<size_t>(literal.GetLength())), &r,
                        platform::ui::DT_SINGLELINE | platform::ui::DT_VCENTER | platform::ui::DT_LEFT);
            x += size.cx;
            continue;
        }
        int run = 0;
        while (i < format.GetLength() && format[i] == L'X')
            ++i, ++run;
        if (run == 0)
        {
            ++i;
            continue;
        }
        const std::wstring callback(static_cast<size_t>(run), L'X');
        const CSize size = OnFormatQuery(callback.c_str());
        const CStringW text = OnFormat(callback.c_str());
        RECT r{x, client.top + 2, x + size.cx, client.bottom - 2};
        // Records where the field was drawn, which the mouse handler uses to find the clicked one.
        // The check keeps a run longer than five from writing past the arrays.
        if (run <= kNone)
        {
            m_fieldLeft[run - 1] = r.left;
            m_fieldRight[run - 1] = r.right;
        }
        const bool selected = focused && run - 1 == m_current;
        if (selected)
            dc.FillSolidRect(&r, platform::ui::RGB(0, 120, 215));
        dc.SetTextColor(selected ? platform::ui::RGB(255, 255, 255)
                                 : (enabled ? platform::ui::RGB(0, 0, 0) : platform::ui::RGB(160, 160, 160)));
        dc.DrawText(std::wstring_view(text.GetString(), static_cast<size_t>(text.GetLength())), &r,
                    platform::ui::DT_SINGLELINE | platform::ui::DT_VCENTER | platform::ui::DT_RIGHT);
        x += size.cx;
    }
    dc.Draw3dRect(&client, platform::ui::RGB(122, 122, 122), platform::ui::RGB(122, 122, 122));
}

void DDX_DMSInput(CDataExchange *dx, unsigned id, CORVADmsInputCtrl &control, angle_2<double> &angle)
{
    // The control has to be attached before the value moves, because attaching picks the latitude
    // or longitude limits that GetValue tests against.
    DDX_Control(dx, static_cast<int>(id), control);
    if (dx->m_bSaveAndValidate)
        angle = control.GetValue();
    else
        control.SetValue(angle);
}
} // namespace ORVA
