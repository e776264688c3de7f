// The static plate: its own text store, the cached picture and the three plate looks.
#include <orva/ui/static_plate.h>
#include <orva/ui/ui_config.h>
#include <orva/ui/window_dc.h>

#include <platform/ui/window_table.h>

#include <climits>
#include <cwchar>

namespace ORVA
{
namespace
{
// Per channel (c x a + face x (255 - a)) / 255: a colour with alpha laid on the face colour.
COLORREF plate_on_face(int r, int g, int b, int a, COLORREF face)
{
    return platform::ui::RGB((r * a + platform::ui::GetRValue(face) * (255 - a)) / 255,
                             (g * a + platform::ui::GetGValue(face) * (255 - a)) / 255,
                             (b * a + platform::ui::GetBValue(face) * (255 - a)) / 255);
}
} // namespace

int CORVAStaticPlate::Create(const wchar_t *window_name, uint32_t style, const RECT &rect, CWnd *parent, unsigned id)
{
    return CWnd::Create(nullptr, window_name, style, rect, parent, id) ? 1 : 0;
}

void CORVAStaticPlate::SetWindowTextW(const wchar_t *text)
{
    m_text = text != nullptr ? text : L"";
    Invalidate();
}

int CORVAStaticPlate::GetWindowTextW(wchar_t *buffer, int size) const
{
    if (buffer == nullptr || size <= 0)
        return 0;
    const int count = std::min(m_text.GetLength(), size - 1);
    std::wmemcpy(buffer, m_text.GetString(), static_cast<size_t>(count));
    buffer[count] = L'\0';
    return count;
}

void CORVAStaticPlate::SetStyle(int style)
{
    if (style == m_style)
        return;
    m_style = style;
    Invalidate();
}

void CORVAStaticPlate::Invalidate()
{
    m_cache_valid = false;
    if (m_hWnd != nullptr)
        CWnd::Invalidate(false);
}

void CORVAStaticPlate::PaintText(CDC &dc, const CRect &rect)
{
    CRect r = rect;
    dc.DrawText(std::wstring_view(m_text.GetString(), static_cast<size_t>(m_text.GetLength())), &r,
                static_cast<unsigned>(m_style & kAlignMask) | platform::ui::DT_VCENTER | platform::ui::DT_SINGLELINE |
                    platform::ui::DT_NOPREFIX);
}

void CORVAStaticPlate::paint_cache(const CRect &rect)
{
    platform::ui::window_table &table = platform::ui::table();
    ++m_cache_paints;
    auto font = reinterpret_cast<platform::ui::HGDIOBJ>(SendMessage(platform::WM_GETFONT));
    platform::ui::CGdiObject *old_font = font != nullptr ? m_cache.SelectObject(platform::ui::CGdiObject::FromHandle(font))
                                                         : m_cache.SelectStockObject(platform::ui::DEFAULT_GUI_FONT);
    m_cache.SetBkMode(platform::ui::TRANSPARENT);
    const COLORREF face = table.sys_color(platform::COLOR_BTNFACE);
    CRect text_rect = rect;
    if ((m_style & kButtonPlate) != 0)
    {
        m_cache.FillSolidRect(&rect, face);
        platform::ui::CBrush frame(table.sys_color(platform::COLOR_BTNSHADOW));
        m_cache.FrameRect(&rect, &frame);
        m_cache.SetTextColor(table.sys_color(platform::COLOR_BTNTEXT));
    }
    else if ((m_style & kWindowPlate) != 0)
    {
        m_cache.FillSolidRect(&rect, table.sys_color(platform::COLOR_WINDOW));
        m_cache.SetTextColor(table.sys_color(platform::COLOR_WINDOWTEXT));
    }
    else
    {
        // The panel colours: a frame of 60 per cent of the panel colour, the inside that frame
        // colour laid on the face by the panel's alpha, the text by its own alpha.
        const color_4<unsigned char> p = uiConfig().panel_color();
        const color_4<unsigned char> t = uiConfig().panel_text_color();
        const int dr = p.r * 153 / 255, dg = p.g * 153 / 255, db = p.b * 153 / 255;
        platform::ui::CBrush frame(platform::ui::RGB(dr, dg, db));
        m_cache.FrameRect(&rect, &frame);
        text_rect.DeflateRect(1, 1);
        m_cache.FillSolidRect(&text_rect, plate_on_face(dr, dg, db, p.a, face));
        m_cache.SetTextColor(plate_on_face(t.r, t.g, t.b, t.a, face));
    }
    PaintText(m_cache, text_rect);
    if (old_font != nullptr)
        m_cache.SelectObject(old_font);
}

void CORVAStaticPlate::paint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    if (m_cache.size() != CSize(client.Width(), client.Height()))
    {
        m_cache.create(CSize(client.Width(), client.Height()));
        m_cache_valid = false;
    }
    if (!m_cache_valid)
    {
        paint_cache(CRect(0, 0, m_cache.width(), m_cache.height()));
        m_cache_valid = true;
    }
    dc.BitBlt(0, 0, m_cache.width(), m_cache.height(), &m_cache, 0, 0, platform::ui::SRCCOPY);
}

bool CORVAStaticPlate::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    if (CWnd::OnWndMsg(message, wparam, lparam, result))
        return true;
    LRESULT answer = 0;
    switch (message)
    {
    case platform::WM_PAINT:
        paint();
        break;
    case platform::WM_ERASEBKGND:
        answer = 1;
        break;
    case platform::WM_NCHITTEST:
        answer = platform::HTTRANSPARENT;
        break;
    case platform::WM_SETTEXT:
        SetWindowTextW(reinterpret_cast<const wchar_t *>(lparam));
        answer = 1;
        break;
    case platform::WM_GETTEXT: {
        const WPARAM size = std::min<WPARAM>(wparam, static_cast<WPARAM>(INT_MAX));
        answer = GetWindowTextW(reinterpret_cast<wchar_t *>(lparam), static_cast<int>(size));
        break;
    }
    case platform::WM_GETTEXTLENGTH:
        answer = m_text.GetLength();
        break;
    default:
        return false;
    }
    if (result != nullptr)
        *result = answer;
    return true;
}
} // namespace ORVA
