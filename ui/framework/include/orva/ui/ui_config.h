// The user-interface configuration: the fonts every window of the desktop draws with (the
// user-interface font in normal and bold form, the menu font) and the two panel colours of the
// on-screen panels. The record is made when the library loads; the application rebuilds the fonts
// once it has chosen the font faces and reads the panel colours from the user settings.
#pragma once

#include <orva/geometry/values.h>
#include <orva/xml_configuration.h>

#include <platform/ui/dc.h>

namespace ORVA
{
using platform::LOGFONTW;
using platform::ui::CFont;
using platform::ui::TEXTMETRICW;

class CORVAConfig
{
public:
    // The fonts of the kernel's current faces at 9 points.
    CORVAConfig();
    CORVAConfig(const CORVAConfig &) = delete;
    CORVAConfig &operator=(const CORVAConfig &) = delete;

    // Rebuilds the three descriptions from the kernel's user-interface and menu faces, both fonts,
    // and forgets the measured metrics (measured again when next asked for).
    void init_font();
    // The panel colours from the application's user settings ("colors"/"panel" and
    // "colors"/"panelText"); without an application nothing changes.
    void load();
    void load(const xml::CConfiguration &settings);

    const LOGFONTW &ui_logfont() const noexcept { return m_ui_logfont; }
    CFont &ui_font() noexcept { return m_ui_font; }
    // Measured on a screen context at the first call after init_font.
    const TEXTMETRICW &ui_metrics();
    const LOGFONTW &bold_logfont() const noexcept { return m_bold_logfont; }
    CFont &bold_font() noexcept { return m_bold_font; }
    const TEXTMETRICW &bold_metrics();
    const LOGFONTW &menu_logfont() const noexcept { return m_menu_logfont; }

    // Red, green, blue and alpha bytes.
    const color_4<unsigned char> &panel_color() const noexcept { return m_panel_color; }
    const color_4<unsigned char> &panel_text_color() const noexcept { return m_panel_text_color; }
    void set_panel_colors(const color_4<unsigned char> &panel, const color_4<unsigned char> &text) noexcept
    {
        m_panel_color = panel;
        m_panel_text_color = text;
    }

    static constexpr color_4<unsigned char> kDefaultPanelColor{0, 128, 128, 178};
    static constexpr color_4<unsigned char> kDefaultPanelTextColor{240, 255, 255, 240};

private:
    void measure();

    LOGFONTW m_ui_logfont{};
    CFont m_ui_font;
    TEXTMETRICW m_ui_metrics{};
    LOGFONTW m_bold_logfont{};
    CFont m_bold_font;
    TEXTMETRICW m_bold_metrics{};
    LOGFONTW m_menu_logfont{};
    color_4<unsigned char> m_panel_color = kDefaultPanelColor;
    color_4<unsigned char> m_panel_text_color = kDefaultPanelTextColor;
    bool m_measured = false;
};

// The process's record.
CORVAConfig &uiConfig() noexcept;
} // namespace ORVA
