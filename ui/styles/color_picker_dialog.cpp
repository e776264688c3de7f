// The popup colour palette and the colour names.
#include <orva/ui/color_picker_dialog.h>
#include <orva/ui/style_pickers.h>
#include <orva/ui/property_grid_site.h>
#include <orva/ui/view_resources.h>
#include <orva/ui/visual_manager.h>

#include <platform/ui/common_dialogs.h>
#include <platform/ui/window_table.h>

#include <algorithm>

namespace ORVA
{
using platform::ui::GetBValue;
using platform::ui::GetGValue;
using platform::ui::GetRValue;
using platform::ui::RGB;

namespace
{
// The order of the entries is the layout: entry i is drawn at row i / 8, column i % 8, and its
// index is also its item number. Red, for example, is entry 16 and opens the third row. Moving an
// entry therefore moves its cell. An entry left out would not shorten the palette but leave a
// zeroed, black cell with no name at the end.
constexpr palette_entry kPalette[kPaletteSize] = {
    {RGB(0, 0, 0), 61, L"colorBlack"},
    {RGB(153, 51, 0), 62, L"colorBrown"},
    {RGB(51, 51, 0), 63, L"colorOlive"},
    {RGB(0, 51, 0), 64, L"colorDarkGreen"},
    {RGB(0, 51, 102), 65, L"colorDarkTeal"},
    {RGB(0, 0, 128), 66, L"colorDarkBlue"},
    {RGB(51, 51, 153), 67, L"colorIndigo"},
    {RGB(51, 51, 51), 68, L"colorGray80"},
    {RGB(128, 0, 0), 69, L"colorDarkRed"},
    {RGB(255, 102, 0), 70, L"colorOrange"},
    {RGB(128, 128, 0), 71, L"colorDarkYellow"},
    {RGB(0, 128, 0), 72, L"colorGreen"},
    {RGB(0, 128, 128), 73, L"colorTeal"},
    {RGB(0, 0, 255), 74, L"colorBlue"},
    {RGB(102, 102, 153), 75, L"colorBlueGray"},
    {RGB(128, 128, 128), 76, L"colorGray50"},
    {RGB(255, 0, 0), 77, L"colorRed"},
    {RGB(255, 153, 0), 78, L"colorLightOrange"},
    {RGB(153, 204, 0), 79, L"colorLime"},
    {RGB(51, 153, 102), 80, L"colorSeaGreen"},
    {RGB(51, 204, 204), 81, L"colorAqua"},
    {RGB(51, 102, 255), 82, L"colorLightBlue"},
    {RGB(128, 0, 128), 83, L"colorViolet"},
    {RGB(150, 150, 150), 84, L"colorGray40"},
    {RGB(255, 0, 255), 85, L"colorPink"},
    {RGB(255, 204, 0), 86, L"colorGold"},
    {RGB(255, 255, 0), 87, L"colorYellow"},
    {RGB(0, 255, 0), 88, L"colorBrightGreen"},
    {RGB(0, 255, 255), 89, L"colorTurquoise"},
    {RGB(0, 204, 255), 90, L"colorSkyBlue"},
    {RGB(153, 51, 102), 91, L"colorPlum"},
    {RGB(192, 192, 192), 92, L"colorGray25"},
    {RGB(255, 153, 204), 93, L"colorRose"},
    {RGB(255, 204, 153), 94, L"colorTan"},
    {RGB(255, 255, 153), 95, L"colorLightYellow"},
    {RGB(204, 255, 204), 96, L"colorLightGreen"},
    {RGB(204, 255, 255), 97, L"colorLightTurquoise"},
    {RGB(153, 204, 255), 98, L"colorPaleBlue"},
    {RGB(204, 153, 255), 99, L"colorLavender"},
    {RGB(255, 255, 255), 100, L"colorWhite"},
};

constexpr COLORREF kSelectedFrame = RGB(239, 72, 16);
constexpr COLORREF kSelectedInnerFrame = RGB(225, 226, 148);
constexpr unsigned kAlwaysTip = 0x40000000;

// Falls back to 3 when no window table is current, so calc_win_size still has a frame width to
// work with.
int palette_metric(int index)
{
    if (const platform::ui::window_table *table = platform::ui::window_table::current())
        return table->sys_metric(index);
    return 3;
}

// Halves each channel's sum on its own, so no carry crosses from one channel into the next. Halves
// are cut: 239 and 0 give 119.
COLORREF average(COLORREF a, COLORREF b)
{
    return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2,
               (GetBValue(a) + GetBValue(b)) / 2);
}

// round(x) is x + 0.5 truncated toward zero.
int round_half_up(double x)
{
    // Right only for values from zero up, since the cut goes toward zero: -1.6 would give -1. The
    // caller passes a percentage from 0 to 100.
    return static_cast<int>(x + 0.5);
}
} // namespace

const palette_entry *palette_entries() noexcept
{
    return kPalette;
}

const wchar_t *get_color_name(COLORREF colour, CStringW &out)
{
    // The mask drops the top byte, so a colour with extra bits there still finds its name.
    // RGB(255, 153, 0) yields string 78, while RGB(1, 2, 3) matches nothing and becomes "1, 2, 3".
    // The returned pointer is into out, so it lasts only as long as out is kept unchanged.
    for (const palette_entry &e : kPalette)
        if (e.colour == (colour & 0xFFFFFF))
        {
            out = view_resource_mgr().getString(e.string_id);
            return out.GetString();
        }
    out.Format(L"%d, %d, %d", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    return out.GetString();
}

CORVAColorPickerDialog::CORVAColorPickerDialog(const POINT &top_left, CWnd *parent)
    : CORVAPropertyPanel(top_left, parent)
{
    init_fields();
}

CORVAColorPickerDialog::CORVAColorPickerDialog(const RECT &anchor, CWnd *parent, int beside)
    : CORVAPropertyPanel(anchor, beside, parent)
{
    init_fields();
}

void CORVAColorPickerDialog::init_fields()
{
    // This points at the shared colours themselves, not at a copy, so a write through it changes
    // them for the next popup too. The other methods test it for null and then leave the two
    // custom rows out.
    m_cust_colors = CORVAColorPicker::get_cust_colors();
    const int d = dpi();
    // Scales the 96 dpi sizes in whole numbers; the 48 rounds to the nearest pixel. At 120 dpi a
    // cell is (2160 + 48) / 96 = 23 and a margin (480 + 48) / 96 = 5.
    m_cell_w = m_cell_h = (18 * d + 48) / 96;
    m_margin_x = m_margin_y = (4 * d + 48) / 96;
}

unsigned char CORVAColorPickerDialog::alpha_of_transparency() const noexcept
{
    // The slider left where it opened keeps the colour's own alpha (one that no whole percentage
    // gives, read from a file, stays as it was).
    if (m_transparency == m_transparency_at_open)
        return color.a;
    // In whole numbers: 2.55 has no exact double, and 50 % would come out 127 instead of 128.
    const int opaque = 100 - std::clamp(m_transparency, 0, 100);
    // The 50 rounds to nearest. A transparency of 30 leaves 70 opaque, and (17850 + 50) / 100 =
    // 179; the ends come out exactly as 255 and 0.
    return static_cast<unsigned char>((opaque * 255 + 50) / 100);
}

// The total must agree with the rows item_rect hands out: five of palette and one for the full
// dialog, then two of custom colours, one for no selection, and two for the slider's caption and
// track. At 96 dpi with frame metrics of 3, the width is 8 + 144 + 6 = 158 and the height with
// custom colours alone 3 + 8 + 108 + 36 = 155. The optional parts count only if they were added
// before this runs.
CSize CORVAColorPickerDialog::calc_win_size()
{
    const int width = 2 * m_margin_x + 8 * m_cell_w + 2 * palette_metric(platform::SM_CXDLGFRAME);
    int height = palette_metric(platform::SM_CYDLGFRAME) + 2 * m_margin_y + 6 * m_cell_h;
    if (m_cust_colors != nullptr)
        height += 2 * m_cell_h;
    if (m_with_no_select)
        height += m_cell_h;
    if (m_with_slider)
        height += m_margin_y + 2 * m_cell_h;
    return CSize(width, height);
}

// The one source of item geometry: painting, hit testing, invalidating and tooltips all go through
// it, so they cannot disagree. It returns false and leaves rect alone for an item this popup does
// not have, including -1, which lets callers pass "no item" without a test.
bool CORVAColorPickerDialog::item_rect(int index, RECT &rect) const
{
    const int full = 8 * m_cell_w;
    // Rows passed in have already been through row_of, which moves everything down by one when the
    // no-selection button takes row 0.
    const auto row_rect = [&](int row, int column, int width) {
        rect.left = m_margin_x + column * m_cell_w;
        rect.top = m_margin_y + row * m_cell_h;
        rect.right = rect.left + width;
        rect.bottom = rect.top + m_cell_h;
    };
    if (index >= 0 && index < kPaletteSize)
        row_rect(row_of(index / 8), index % 8, m_cell_w);
    else if (index == kMoreColors)
        row_rect(row_of(5), 0, full);
    else if (index > kMoreColors && index < m_item_count)
    {
        // Item 50 has k = 9, so it lands in row 7, column 1, before any shift by row_of. The test
        // above uses m_item_count, so these items have no rectangle until on_initdialog has raised
        // the count.
        const int k = index - kFirstCustom;
        row_rect(row_of(6 + k / 8), k % 8, m_cell_w);
    }
    else if (index == kNoSelect && m_with_no_select)
        row_rect(0, 0, full);
    else if (index == kSlider && m_with_slider)
    {
        CRect r;
        get_slider_pos(r, false);
        rect = r;
    }
    else
        return false;
    return true;
}

bool CORVAColorPickerDialog::get_slider_pos(CRect &rect, bool label) const
{
    if (!m_with_slider)
        return false;
    // Finds the slider's row from the item count. With custom colours, (57 - 39) / 8 + 7 = 9;
    // without them, (41 - 39) / 8 + 7 = 7. The caption takes the row above. The count must be
    // final before this is called, or the slider lands on the custom colours.
    const int r = (m_item_count - 39) / 8 + 7;
    const int row = row_of(label ? r - 1 : r);
    rect = CRect(m_margin_x, m_margin_y + row * m_cell_h, m_margin_x + 8 * m_cell_w, m_margin_y + (row + 1) * m_cell_h);
    return true;
}

COLORREF CORVAColorPickerDialog::item_color(int index) const
{
    if (index >= 0 && index < kPaletteSize)
        return kPalette[index].colour;
    if (index > kMoreColors && index < kFirstCustom + 16 && m_cust_colors != nullptr)
        return m_cust_colors[index - kFirstCustom];
    // The marker for "no colour", returned for the buttons, the slider and -1. It differs from
    // white, which is 0x00FFFFFF, so callers must compare all 32 bits.
    return 0xFFFFFFFF;
}

int CORVAColorPickerDialog::hittest(const CPoint &point) const
{
    RECT r;
    for (int i = 0; i < m_item_count; ++i)
        if (item_rect(i, r) && CRect(r).PtInRect(point))
            return i;
    // These two numbers lie outside the run from 0 to m_item_count, so the loop above never
    // reaches them.
    if (item_rect(kNoSelect, r) && CRect(r).PtInRect(point))
        return kNoSelect;
    if (item_rect(kSlider, r) && CRect(r).PtInRect(point))
        return kSlider;
    return -1;
}

void CORVAColorPickerDialog::invalidate_item(int index)
{
    RECT r;
    if (m_hWnd != nullptr && item_rect(index, r))
        InvalidateRect(&r, false);
}

void CORVAColorPickerDialog::on_initdialog()
{
    m_selected = -1;
    const COLORREF rgb = RGB(color.r, color.g, color.b);
    if (m_with_no_select && no_select)
        m_selected = kNoSelect;
    else
    {
        // The palette is searched before the custom colours, so a colour present in both is shown
        // selected in the palette.
        for (int i = 0; i < kPaletteSize && m_selected < 0; ++i)
            if (kPalette[i].colour == rgb)
                m_selected = i;
        if (m_selected < 0 && m_cust_colors != nullptr)
        {
            for (int k = 0; k < 16 && m_selected < 0; ++k)
                if (m_cust_colors[k] == rgb)
                    m_selected = kFirstCustom + k;
            // A colour found nowhere takes the first white custom slot, white standing for a free
            // one. White itself never gets here, as the palette has it. With no free slot left,
            // nothing is selected.
            for (int k = 0; k < 16 && m_selected < 0; ++k)
                if (m_cust_colors[k] == 0xFFFFFF)
                {
                    m_cust_colors[k] = rgb;
                    m_selected = kFirstCustom + k;
                }
        }
    }
    // Must come before the slider is placed and the tools are added, because both read the count.
    if (m_cust_colors != nullptr)
        m_item_count = kFirstCustom + 16;
    if (m_with_slider)
    {
        // The opening value is kept because the trip through whole percentages loses detail: alpha
        // 200 is 78 % opaque, so transparency 22, and 78 % converts back to 199. With the slider
        // unmoved, alpha_of_transparency returns the original 200 instead.
        m_transparency = m_transparency_at_open = 100 - round_half_up(color.a * 100 / 255.0);
        CRect r;
        get_slider_pos(r, false);
        if (m_slider.create(r, this, kSliderId))
        {
            m_slider.set_gripper_count(1);
            m_slider.set_all_range(0, 100);
            m_slider.set_range(0, 0, 100, 1);
            m_slider.set_pos(0, std::clamp(m_transparency, 0, 100));
            m_slider.set_back_color(detail::property_sys_color(platform::COLOR_MENU));
        }
    }
    add_tools();
}

// One tool per item, its text asked for when shown; the tips show while the popup is not the
// active window, too.
void CORVAColorPickerDialog::add_tools()
{
    if (!m_tooltip.Create(this, platform::TTS_ALWAYSTIP))
        return;
    const auto add = [&](int index) {
        RECT r;
        // Ids are the index plus one, so that item 0 does not get id 0; tool_text takes the one
        // off again. The callback text makes the tooltip ask through TTN_GETDISPINFOW, which
        // OnNotify answers.
        if (item_rect(index, r))
            m_tooltip.AddTool(this, platform::ui::LPSTR_TEXTCALLBACKW, &r, static_cast<UINT_PTR>(index + 1));
    };
    for (int i = 0; i < m_item_count; ++i)
        add(i);
    add(kNoSelect);
    add(kSlider);
    // With no SWP_NOZORDER, the null window means the top of the z-order: the tip is raised
    // without being moved, resized or activated.
    m_tooltip.SetWindowPos(nullptr, 0, 0, 0, 0,
                           platform::SWP_NOMOVE | platform::SWP_NOSIZE | platform::SWP_NOACTIVATE);
}

void CORVAColorPickerDialog::paint_item(platform::ui::CDC &dc, int index)
{
    RECT raw;
    if (!item_rect(index, raw))
        return;
    CRect r(raw);
    CORVAVisualManager *vm = CORVAVisualManager::GetInstance();
    if (index == kMoreColors || index == kNoSelect)
    {
        if (index == m_selected || index == m_pressed)
            vm->OnFillHighlightedButton(&dc, r, index == m_selected, index == m_pressed);
        COLORREF text = vm->GetMenuItemTextColor(false, false);
        if (index == m_hot)
            text = vm->OnHighlightMenuItem(&dc, r, text);
        const CStringW label = view_resource_mgr().getString(index == kMoreColors ? 113u : 116u);
        const int old_mode = dc.SetBkMode(platform::ui::TRANSPARENT);
        const COLORREF old_text = dc.SetTextColor(text);
        dc.DrawText(label.GetString(), label.GetLength(), &r,
                    platform::ui::DT_CENTER | platform::ui::DT_VCENTER | platform::ui::DT_SINGLELINE |
                        platform::ui::DT_NOCLIP);
        dc.SetTextColor(old_text);
        dc.SetBkMode(old_mode);
        return;
    }
    // The frames eat into the cell from outside. An 18 pixel cell leaves 16 for the frame and 14
    // for the colour; a selected one has a second frame inside the first and 12 left for the
    // colour.
    r.DeflateRect(1, 1);
    const COLORREF highlight = vm->GetHighlightColor();
    COLORREF frame;
    if (index == m_selected)
    {
        COLORREF outer = kSelectedFrame, inner = kSelectedInnerFrame;
        if (index == m_hot)
        {
            // A selected cell under the pointer mixes both frames with the highlight, so it shows
            // both states at once.
            outer = average(outer, highlight);
            inner = average(inner, highlight);
        }
        platform::ui::CBrush brush(outer);
        dc.FrameRect(&r, &brush);
        r.DeflateRect(1, 1);
        frame = inner;
    }
    else
        frame = index == m_hot ? highlight : detail::property_sys_color(platform::COLOR_BTNSHADOW);
    platform::ui::CBrush brush(frame);
    dc.FrameRect(&r, &brush);
    r.DeflateRect(1, 1);
    const COLORREF c = item_color(index);
    if (c != 0xFFFFFFFF)
        dc.FillSolidRect(&r, c);
}

void CORVAColorPickerDialog::on_paint(platform::ui::CDC &dc)
{
    if (m_with_no_select)
        paint_item(dc, kNoSelect);
    for (int i = 0; i < m_item_count; ++i)
        paint_item(dc, i);
    CRect label;
    // Without a slider there is no caption row, and painting ends here.
    if (!get_slider_pos(label, true))
        return;
    const int old_mode = dc.SetBkMode(platform::ui::TRANSPARENT);
    const COLORREF old_text = dc.SetTextColor(detail::property_sys_color(platform::COLOR_BTNTEXT));
    const platform::ui::UINT format = platform::ui::DT_SINGLELINE | platform::ui::DT_VCENTER | platform::ui::DT_NOCLIP;
    const CStringW caption = view_resource_mgr().getString(115u);
    dc.DrawText(caption.GetString(), caption.GetLength(), &label, format | platform::ui::DT_LEFT);
    CStringW percent;
    percent.Format(L"%d%%", m_transparency);
    dc.DrawText(percent.GetString(), percent.GetLength(), &label, format | platform::ui::DT_RIGHT);
    dc.SetTextColor(old_text);
    dc.SetBkMode(old_mode);
}

void CORVAColorPickerDialog::on_mousemove(unsigned, CPoint point)
{
    const int under = hittest(point);
    if (under != m_hot)
    {
        invalidate_item(m_hot);
        invalidate_item(under);
        m_hot = under;
    }
    // The pressed look shows only while the pointer is over the item where the button went down.
    // m_down survives leaving it, so coming back shows it pressed again.
    const int pressed = under == m_down ? under : -1;
    if (pressed != m_pressed)
    {
        invalidate_item(m_pressed);
        invalidate_item(pressed);
        m_pressed = pressed;
    }
}

void CORVAColorPickerDialog::on_lbuttondown(unsigned flags, CPoint point)
{
    const int under = hittest(point);
    if (under == kSlider && m_slider.m_hWnd != nullptr)
    {
        // The point is in the popup's client coordinates, so it goes through the screen into the
        // slider's own before being passed on. m_down is not set, so a later release over the
        // slider is not taken as a choice.
        POINT local{point.x, point.y};
        ClientToScreen(&local);
        m_slider.ScreenToClient(&local);
        m_slider.SendMessage(platform::WM_LBUTTONDOWN, flags, platform::MAKELPARAM(local.x, local.y));
        return;
    }
    invalidate_item(m_pressed);
    m_down = m_pressed = under;
    invalidate_item(m_pressed);
}

void CORVAColorPickerDialog::end_with_colour(COLORREF rgb)
{
    color.r = GetRValue(rgb);
    color.g = GetGValue(rgb);
    color.b = GetBValue(rgb);
    // Without the slider the result is fully opaque, whatever alpha came in.
    color.a = m_with_slider ? alpha_of_transparency() : 255;
    EndDialog(platform::IDOK);
}

void CORVAColorPickerDialog::on_lbuttonup(unsigned, CPoint point)
{
    const int under = hittest(point);
    // A choice needs press and release on the same item; sliding off before letting go cancels it
    // and leaves the popup open.
    if (under != m_down || under < 0)
    {
        m_down = -1;
        invalidate_item(m_pressed);
        m_pressed = -1;
        return;
    }
    // Kept because m_selected is overwritten next, while the full dialog needs the earlier item
    // for its starting colour and for restoring the selection on cancel.
    const int earlier = m_selected;
    invalidate_item(m_selected);
    m_selected = under == kMoreColors ? -1 : under;
    invalidate_item(m_pressed);
    m_pressed = m_down = -1;
    if (under == kSlider)
        return;
    no_select = false;
    if (under == kMoreColors)
    {
        platform::ui::colour_dialog_run run;
        run.owner = m_hWnd;
        run.flags = platform::CC_FULLOPEN;
        if (m_cust_colors != nullptr)
            std::copy(m_cust_colors, m_cust_colors + 16, run.custom);
        const COLORREF initial = item_color(earlier);
        // With nothing selected, or the no-selection button, there is no colour to start from, so
        // CC_RGBINIT stays off.
        if (initial != 0xFFFFFFFF)
        {
            run.flags |= platform::CC_RGBINIT;
            run.initial = initial;
        }
        const int answer = platform::ui::run_colour_dialog(run);
        // The dialog edits the shared custom colours in place, confirmed or not.
        if (m_cust_colors != nullptr)
            std::copy(run.custom, run.custom + 16, m_cust_colors);
        if (answer != platform::IDOK)
        {
            // Cancelling returns to the open popup. All of it is repainted, since the custom cells
            // may show new colours even now.
            m_selected = earlier;
            Invalidate(false);
            return;
        }
        end_with_colour(run.colour);
        return;
    }
    if (under == kNoSelect)
    {
        no_select = true;
        EndDialog(platform::IDOK);
        return;
    }
    // Only palette and custom cells are left at this point, so item_color gives a real colour and
    // not the marker.
    end_with_colour(item_color(under));
}

void CORVAColorPickerDialog::lbuttondown_end(unsigned, CPoint)
{
    // A click outside cancels unless the slider stands at a new value; then it confirms the new
    // alpha and leaves red, green and blue as they were. A slider moved and put back counts as
    // unmoved.
    if (m_transparency == m_transparency_at_open)
    {
        EndDialog(platform::IDCANCEL);
        return;
    }
    color.a = alpha_of_transparency();
    EndDialog(platform::IDOK);
}

bool CORVAColorPickerDialog::OnNotify(WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    const auto *header = reinterpret_cast<const platform::ui::NMHDR *>(lparam);
    if (header != nullptr && header->idFrom == kSliderId && static_cast<int>(header->code) == CORVASliderCtrl::kMoved)
    {
        const auto *info = reinterpret_cast<const CORVASliderCtrl::notify_info *>(lparam);
        if (info->gripper == 0)
        {
            m_transparency = info->position;
            CRect label;
            if (get_slider_pos(label, true))
            {
                // Only the right half, which holds the percentage, is redrawn. The erase is needed
                // because the text is drawn with a transparent background, and the old digits
                // would show through.
                label.left = (label.left + label.right) / 2;
                InvalidateRect(&label, true);
            }
        }
        if (result != nullptr)
            *result = 0;
        return true;
    }
    if (header != nullptr && header->code == platform::TTN_GETDISPINFOW)
    {
        auto *info = reinterpret_cast<platform::ui::NMTTDISPINFOW *>(lparam);
        // With TTF_IDISHWND set, idFrom is a window handle and not a tool id, so it must not reach
        // tool_text.
        if ((info->uFlags & platform::TTF_IDISHWND) == 0)
        {
            const CStringW text = tool_text(header->idFrom);
            // szText holds 80 characters, so 79 leaves room for the terminator. The text is copied
            // into the notification's own buffer because the local string is gone once this
            // returns.
            const int n = std::min(text.GetLength(), 79);
            std::wmemcpy(info->szText, text.GetString(), static_cast<size_t>(n));
            info->szText[n] = L'\0';
            info->lpszText = info->szText;
        }
        if (result != nullptr)
            *result = 0;
        return true;
    }
    return CORVAPropertyPanel::OnNotify(wparam, lparam, result);
}

intptr_t CORVAColorPickerDialog::tool_hit_test(const CPoint &point, platform::ui::TOOLINFOW *info) const
{
    const int index = hittest(point);
    if (index < 0)
        return -1;
    if (info != nullptr)
    {
        RECT r;
        // The result needs no test: hittest has just found the point inside this same rectangle.
        item_rect(index, r);
        info->hwnd = m_hWnd;
        info->uId = static_cast<UINT_PTR>(index + 1);
        info->rect = r;
        info->uFlags |= kAlwaysTip;
    }
    return index + 1;
}

CStringW CORVAColorPickerDialog::tool_text(UINT_PTR id) const
{
    // Undoes the plus one of add_tools and tool_hit_test. The custom colours and the slider share
    // string 114, as does an id that fits no item, such as 0.
    const int index = static_cast<int>(id) - 1;
    CStringW text;
    if (index >= 0 && index < kPaletteSize)
        text = view_resource_mgr().getString(kPalette[index].string_id);
    else if (index == kMoreColors)
        text = view_resource_mgr().getString(113u);
    else if (index == kNoSelect)
        text = view_resource_mgr().getString(116u);
    else
        text = view_resource_mgr().getString(114u);
    if (text.GetLength() > 80)
        text = text.Left(80);
    return text;
}
} // namespace ORVA
