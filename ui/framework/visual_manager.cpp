// The desktop's visual manager: toolbar backgrounds and combo boxes in the core's drawing.
#include <orva/ui/visual_manager.h>

#include <orva/ui/shell_draw.h>

#include <algorithm>
#include <memory>

namespace ORVA
{
// Paints bar backgrounds, captions, menus, check boxes and toolbar combo boxes with plain fills,
// frames and pixels, in colours taken from system_color, fixed RGB values or tints made by
// lighter. One default manager is shared through g_default_manager: GetInstance makes it at the
// first request and SetDefaultManager replaces it with an object of a given run-time class. The
// static DrawComboBox is the entry for a whole combo box: it first offers the work to the
// manager's themed DrawComboBox and, if that declines, builds the box from OnDrawComboBorder and
// OnDrawComboDropButton. The drawing methods keep no state between calls.
IMPLEMENT_DYNCREATE(CORVAVisualManager, CObject)

namespace
{
using platform::ui::COLORREF;
using platform::ui::GetBValue;
using platform::ui::GetGValue;
using platform::ui::GetRValue;
using platform::ui::RGB;

// Owns the default manager. It stays empty until GetInstance or SetDefaultManager fills it.
std::unique_ptr<CORVAVisualManager> g_default_manager;

using shell_draw::system_color;

// Blends the colour toward white by the weight in 1/256.
COLORREF lighter(COLORREF colour, int weight)
{
    // Weight 0 keeps the channel and 256 would make it 255. A channel of 100 at weight 128 gives
    // 100 + 155 * 128 / 256 = 177, as the integer division drops the fraction.
    const auto channel = [weight](int value) { return value + (255 - value) * weight / 256; };
    return RGB(channel(GetRValue(colour)), channel(GetGValue(colour)), channel(GetBValue(colour)));
}

// The drop arrow: a small triangle pointing down in the middle of the button.
void draw_drop_arrow(CDC *dc, const CRect &button, COLORREF colour)
{
    const int cx = (button.left + button.right) / 2;
    const int cy = (button.top + button.bottom) / 2;
    // The rows are 7, 5 and 3 pixels wide. Each starts one pixel further right and is two pixels
    // shorter, which keeps all of them centred on cx.
    for (int row = 0; row < 3; ++row)
        dc->FillSolidRect(cx - 3 + row, cy - 1 + row, 7 - 2 * row, 1, colour);
}
} // namespace

CORVAVisualManager::CORVAVisualManager(bool /*temporary*/) {}

CORVAVisualManager::~CORVAVisualManager() = default;

// The pointer still belongs to g_default_manager. A successful SetDefaultManager destroys the
// object behind it, so fetch it again instead of keeping it.
CORVAVisualManager *CORVAVisualManager::GetInstance()
{
    if (!g_default_manager)
        g_default_manager = std::make_unique<CORVAVisualManager>();
    return g_default_manager.get();
}

void CORVAVisualManager::SetDefaultManager(const CRuntimeClass *cls)
{
    // A null class or one not derived from this manager changes nothing, and the present default
    // stays in place.
    if (cls == nullptr || !cls->IsDerivedFrom(RUNTIME_CLASS(CORVAVisualManager)))
        return;
    std::unique_ptr<CObject> object(cls->CreateObject());
    // The cast also gives null when CreateObject returned null, and then the present default is
    // kept.
    if (auto *manager = dynamic_cast<CORVAVisualManager *>(object.get()))
    {
        // Ownership must leave the first pointer before the second takes it, or both would delete
        // the same object.
        object.release();
        g_default_manager.reset(manager);
    }
}

void CORVAVisualManager::OnFillBarBackground(CDC *dc, CWnd * /*bar*/, CRect client, CRect clip, bool /*nc_area*/)
{
    if (dc == nullptr)
        return;
    CRect area = client;
    // An empty clip means no limit, so the whole client area is filled. Otherwise only the overlap
    // of the two is painted.
    if (!clip.IsRectEmpty())
        area.IntersectRect(client, clip);
    dc->FillSolidRect(&area, system_color(platform::COLOR_BTNFACE));
}

void CORVAVisualManager::OnDrawPaneCaption(CDC *dc, const CRect &rect, bool active)
{
    if (dc != nullptr)
        dc->FillSolidRect(&rect, active ? system_color(platform::COLOR_HIGHLIGHT) : RGB(218, 222, 230));
}

void CORVAVisualManager::OnDrawCaptionButton(CDC *dc, const CRect &rect, bool active, bool highlighted, bool pushed)
{
    if (dc == nullptr)
        return;
    // A button that is neither highlighted nor pushed gets no face, so the caption painted earlier
    // shows through. When both flags are set, pushed decides the colours.
    if (highlighted || pushed)
    {
        dc->FillSolidRect(&rect, pushed ? RGB(160, 170, 190) : RGB(240, 240, 245));
        // Swapping the light and dark edges makes the pushed button look sunken and the
        // highlighted one raised.
        dc->Draw3dRect(&rect, pushed ? system_color(platform::COLOR_BTNSHADOW) : RGB(255, 255, 255),
                       pushed ? RGB(255, 255, 255) : system_color(platform::COLOR_BTNSHADOW));
    }
    // White is used only where the glyph lies straight on an active caption. The highlighted and
    // pushed faces are light and need black.
    const COLORREF ink = active && !highlighted && !pushed ? RGB(255, 255, 255) : RGB(0, 0, 0);
    // A pushed glyph moves one pixel right and down, along with the sunken frame.
    const int cx = (rect.left + rect.right) / 2 + (pushed ? 1 : 0), cy = (rect.top + rect.bottom) / 2 + (pushed ? 1 : 0);
    // Two diagonals of seven pixels cross at (cx, cy) and form the closing cross.
    for (int d = -3; d <= 3; ++d)
    {
        dc->FillSolidRect(cx + d, cy + d, 1, 1, ink);
        dc->FillSolidRect(cx + d, cy - d, 1, 1, ink);
    }
}

void CORVAVisualManager::OnDrawComboDropButton(CDC *dc, CRect rect, bool disabled, bool dropped, bool highlighted,
                                               CORVAToolBarComboBoxButton * /*button*/)
{
    if (dc == nullptr)
        return;
    const COLORREF face = system_color(platform::COLOR_BTNFACE);
    // Dropped takes precedence over highlighted, and it also leaves out the raised edge drawn
    // below.
    dc->FillSolidRect(&rect, dropped ? system_color(platform::COLOR_BTNSHADOW) : highlighted ? lighter(face, 96) : face);
    if (!dropped)
        dc->Draw3dRect(&rect, RGB(255, 255, 255), system_color(platform::COLOR_BTNSHADOW));
    draw_drop_arrow(dc, rect, disabled ? system_color(platform::COLOR_GRAYTEXT) : RGB(0, 0, 0));
}

void CORVAVisualManager::OnDrawComboBorder(CDC *dc, CRect rect, bool /*disabled*/, bool dropped, bool highlighted,
                                           CORVAToolBarComboBoxButton * /*button*/)
{
    if (dc == nullptr)
        return;
    const COLORREF edge = dropped || highlighted ? system_color(platform::COLOR_HIGHLIGHT)
                                                 : system_color(platform::COLOR_BTNSHADOW);
    dc->Draw3dRect(&rect, edge, edge);
}

void CORVAVisualManager::OnDrawCheckBox(CDC *dc, CRect rect, bool highlighted, int state, bool enabled, bool pressed)
{
    // A box of two pixels or less in either direction has no interior left inside its frame, so
    // nothing is drawn.
    if (dc == nullptr || rect.Width() <= 2 || rect.Height() <= 2)
        return;
    const COLORREF back = !enabled || pressed ? system_color(platform::COLOR_BTNFACE)
                          : highlighted       ? lighter(system_color(platform::COLOR_HIGHLIGHT), 200)
                                              : system_color(platform::COLOR_WINDOW);
    dc->FillSolidRect(&rect, back);
    dc->Draw3dRect(&rect, system_color(platform::COLOR_BTNSHADOW), system_color(platform::COLOR_BTNSHADOW));
    // Only state 1 gets a tick; any other value leaves the empty box.
    if (state != 1)
        return;
    // The tick: a short stroke down and a long one up, two pixels thick, inside a 2-pixel margin.
    const COLORREF ink = enabled ? system_color(platform::COLOR_WINDOWTEXT) : system_color(platform::COLOR_GRAYTEXT);
    const int left = rect.left + 2, top = rect.top + 2;
    const int w = rect.Width() - 4, h = rect.Height() - 4;
    // For a 13 by 13 box at the origin, left and top are 2 and w and h are 9, so the knee is at
    // (5, 9). The short stroke runs from (2, 6) to the knee and the long one ends at (10, 2).
    const int knee_x = left + w / 3, knee_y = top + h - 2;
    for (int t = 0; t < 2; ++t)
    {
        for (int x = left; x <= knee_x; ++x)
        {
            const int y = knee_y - (knee_x - x) + t;
            if (y >= top && y < top + h)
                dc->SetPixel(x, y, ink);
        }
        for (int x = knee_x; x < left + w; ++x)
        {
            // The rise of h - 2 is spread over the columns right of the knee. The lower bound of 1
            // avoids a division by zero when the knee is in the last column.
            const int y = knee_y - (x - knee_x) * (h - 2) / std::max(left + w - 1 - knee_x, 1) + t;
            if (y >= top && y < top + h)
                dc->SetPixel(x, y, ink);
        }
    }
}

// Returns false without drawing when the combo theme is off, which tells the static DrawComboBox
// to use the classic parts. True means the whole box is done.
bool CORVAVisualManager::DrawComboBox(CDC *dc, const CRect &rect, const CRect &button, bool disabled, bool focused,
                                      bool hot, bool button_pressed, bool button_hot)
{
    if (dc == nullptr || !m_combo_theme)
        return false;
    // The border part: disabled, focused, hot, normal (the first that applies).
    const COLORREF shadow = system_color(platform::COLOR_BTNSHADOW);
    const COLORREF accent = system_color(platform::COLOR_HIGHLIGHT);
    const COLORREF border = disabled ? lighter(shadow, 128) : focused || hot ? accent : shadow;
    dc->FillSolidRect(&rect, disabled ? system_color(platform::COLOR_BTNFACE) : system_color(platform::COLOR_WINDOW));
    dc->Draw3dRect(&rect, border, border);
    // The drop button, one pixel larger on every side: disabled, pressed, hot, normal.
    CRect drop = button;
    // A button from 10 to 20 is painted from 9 to 21. The caller's rectangle is left unchanged
    // because drop is a copy.
    drop.InflateRect(1, 1);
    const COLORREF face = system_color(platform::COLOR_BTNFACE);
    const COLORREF fill = disabled         ? face
                          : button_pressed ? lighter(accent, 128)
                          : button_hot     ? lighter(accent, 200)
                                           : face;
    dc->FillSolidRect(&drop, fill);
    dc->Draw3dRect(&drop, border, border);
    draw_drop_arrow(dc, drop, disabled ? system_color(platform::COLOR_GRAYTEXT) : RGB(0, 0, 0));
    return true;
}

void CORVAVisualManager::DrawComboBox(CORVAVisualManager *manager, CDC *dc, const CRect &rect, const CRect &button,
                                      bool disabled, bool dropped, bool highlighted, bool button_dropped,
                                      bool button_highlighted, CORVAToolBarComboBoxButton *combo_button)
{
    if (dc == nullptr)
        return;
    // The states change names here: dropped arrives as focused, highlighted as hot, and the two
    // button states as pressed and hot.
    if (manager != nullptr &&
        manager->DrawComboBox(dc, rect, button, disabled, dropped, highlighted, button_dropped, button_highlighted))
        return;
    // With a null manager the themed drawing is not tried, and the default manager draws the
    // classic parts.
    if (manager == nullptr)
        manager = GetInstance();
    CRect inner = rect;
    inner.DeflateRect(1, 1);
    const COLORREF face = system_color(platform::COLOR_BTNFACE);
    // The box is built in rings. For a rectangle from 0 to 100, the border is at pixel 0, this
    // face-coloured ring at pixel 1 and the field runs from 2 to 98.
    dc->Draw3dRect(&inner, face, face);
    manager->OnDrawComboBorder(dc, rect, disabled, !disabled && dropped, !disabled && highlighted, combo_button);
    CRect field = rect;
    field.DeflateRect(2, 2);
    dc->FillSolidRect(&field, system_color(platform::COLOR_WINDOW));
    // The button comes after the field, whose fill would otherwise cover it. A disabled box passes
    // false for dropped and highlighted, so it never looks active.
    manager->OnDrawComboDropButton(dc, button, disabled, !disabled && button_dropped, !disabled && button_highlighted,
                                   combo_button);
}

COLORREF CORVAVisualManager::GetMenuItemTextColor(bool highlighted, bool disabled)
{
    // Disabled is tested first, so a highlighted but disabled item still has grey text.
    if (disabled)
        return system_color(platform::COLOR_GRAYTEXT);
    return system_color(highlighted ? platform::COLOR_HIGHLIGHTTEXT : platform::COLOR_MENUTEXT);
}

COLORREF CORVAVisualManager::GetHighlightColor()
{
    return system_color(platform::COLOR_HIGHLIGHT);
}

void CORVAVisualManager::OnFillHighlightedButton(CDC *dc, const CRect &rect, bool checked, bool pressed)
{
    // Checked items show a light tint of the highlight, pressed ones a stronger one.
    const COLORREF base = GetHighlightColor();
    // A smaller weight keeps more of the highlight colour. A channel of 0 becomes 95 when pressed
    // and checked, 127 when only pressed and 191 otherwise.
    const int weight = pressed ? (checked ? 96 : 128) : 192;
    dc->FillSolidRect(&rect, lighter(base, weight));
    platform::ui::CBrush frame(base);
    dc->FrameRect(&rect, &frame);
}

// Fills the row and returns the text colour that goes with it. The caller's own text colour is
// ignored, and dc must not be null.
COLORREF CORVAVisualManager::OnHighlightMenuItem(CDC *dc, const CRect &rect, COLORREF /*text*/)
{
    dc->FillSolidRect(&rect, GetHighlightColor());
    return GetMenuItemTextColor(true, false);
}

void CORVAVisualManager::OnDrawCheckBox(CDC *dc, const CRect &rect, bool highlighted, bool pressed, bool enabled,
                                        bool checked)
{
    CRect box = rect;
    const COLORREF back = !enabled || pressed ? system_color(platform::COLOR_BTNFACE) : RGB(255, 255, 255);
    dc->FillSolidRect(&box, back);
    platform::ui::CBrush frame(highlighted ? GetHighlightColor() : system_color(platform::COLOR_BTNSHADOW));
    dc->FrameRect(&box, &frame);
    if (!checked)
        return;
    // A tick in two strokes, scaled to the box.
    const COLORREF ink = enabled ? system_color(platform::COLOR_WINDOWTEXT) : system_color(platform::COLOR_GRAYTEXT);
    const int w = box.Width(), h = box.Height();
    // The tick's three points come from fractions of the box. For 20 by 20 at the origin they are
    // (4, 10), (8, 14) and (15, 5).
    const int x0 = box.left + w / 5, y0 = box.top + h / 2;
    const int x1 = box.left + w * 2 / 5, y1 = box.bottom - h / 4 - 1;
    const int x2 = box.right - w / 5 - 1, y2 = box.top + h / 4;
    // The second pass repeats both strokes one pixel lower to make them two pixels thick. In very
    // small boxes two points can share a column, so the divisors are kept at 1 or more.
    for (int t = 0; t < 2; ++t)
    {
        for (int x = x0; x <= x1; ++x)
            dc->SetPixel(x, y0 + (x - x0) * (y1 - y0) / std::max(1, x1 - x0) + t, ink);
        for (int x = x1; x <= x2; ++x)
            dc->SetPixel(x, y1 - (x - x1) * (y1 - y2) / std::max(1, x2 - x1) + t, ink);
    }
}
} // namespace ORVA
