// The user-interface fonts at 9 points from the kernel's faces, measured on a screen context, and
// the panel colours from the user settings.
#include <orva/desktop_utils.h>
#include <orva/ui/app_hooks.h>
#include <orva/ui/drawing_contexts.h>
#include <orva/ui/ui_config.h>

#include <platform/ui/window_table.h>

#include <cwchar>

namespace ORVA
{
namespace
{
constexpr int kPointSize = 9;
constexpr int kStandardDpi = 96;

void ui_config_describe(LOGFONTW &font, int height, const wchar_t *face, unsigned char charset)
{
    font = LOGFONTW{};
    font.lfHeight = height;
    font.lfCharSet = charset;
    if (face != nullptr)
        std::wcsncpy(font.lfFaceName, face, std::size(font.lfFaceName) - 1);
}
} // namespace

CORVAConfig::CORVAConfig()
{
    init_font();
}

void CORVAConfig::init_font()
{
    m_ui_font.DeleteObject();
    m_bold_font.DeleteObject();
    // The vertical resolution of the screen; the library is loaded before any window table
    // exists, and the screen is then taken at the standard resolution.
    int dpi = kStandardDpi;
    if (platform::ui::window_table::current() != nullptr)
    {
        CORVAScreenDC screen;
        if (screen.create(CSize(1, 1)))
            dpi = screen.GetDeviceCaps(platform::ui::LOGPIXELSY);
    }
    const int height = -(kPointSize * dpi / 72);
    ui_config_describe(m_ui_logfont, height, ORVAGetUIFontFaceName(), ORVAGetUIFontCharSet());
    m_ui_font.CreateFontIndirect(&m_ui_logfont);
    m_bold_logfont = m_ui_logfont;
    m_bold_logfont.lfWeight = 700;
    m_bold_font.CreateFontIndirect(&m_bold_logfont);
    ui_config_describe(m_menu_logfont, height, ORVAGetMenuFontFaceName(), ORVAGetMenuFontCharSet());
    // Measuring starts the font machinery, which a program that loads the library without
    // drawing should not pay for: the metrics are taken when first asked for.
    m_measured = false;
}

void CORVAConfig::measure()
{
    if (m_measured)
        return;
    m_measured = true;
    CORVAScreenDC screen;
    if (!screen.create(CSize(1, 1)))
        return;
    auto *previous = screen.SelectObject(&m_ui_font);
    screen.GetTextMetrics(&m_ui_metrics);
    screen.SelectObject(&m_bold_font);
    screen.GetTextMetrics(&m_bold_metrics);
    screen.SelectObject(previous);
}

const TEXTMETRICW &CORVAConfig::ui_metrics()
{
    measure();
    return m_ui_metrics;
}

const TEXTMETRICW &CORVAConfig::bold_metrics()
{
    measure();
    return m_bold_metrics;
}

void CORVAConfig::load()
{
    if (installed_app_hooks().user_config == nullptr)
        return;
    if (xml::CConfiguration *settings = installed_app_hooks().user_config())
        load(*settings);
}

void CORVAConfig::load(const xml::CConfiguration &settings)
{
    set_panel_colors(settings.getColor4ub(L"colors", L"panel", kDefaultPanelColor),
                     settings.getColor4ub(L"colors", L"panelText", kDefaultPanelTextColor));
}
} // namespace ORVA
