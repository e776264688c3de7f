#include "native_services.h"

#include <orva/ui/animation_slider.h>
#include <orva/ui/coordinate_system_dialog.h>
#include <orva/ui/datetime_ctrl.h>
#include <orva/ui/ratio_ctrl.h>
#include <orva/ui/toolbars.h>

#include <platform/icons.h>
#include <platform/ui/dc.h>
#include <platform/ui/menus.h>
#include <platform/ui/message_box.h>
#include <platform/ui_wx/wx_print_dialog.h>

#include <orva/syslog.h>

namespace rivora
{
namespace
{
// The toolbar's ratio bar over the ratio control.
class toolbar_ratio final : public ORVA::IORVARatioCtrl
{
public:
    int CalcWidth(const ORVA::CStringW &caption) override { return ORVA::CORVARatioCtrl::CalcWidth(caption); }
    bool Create(const ORVA::CRect &rect, ORVA::CWnd *parent, unsigned id) override
    {
        return m_ctrl.Create(rect, parent, id);
    }
    ORVA::CWnd *window() override { return &m_ctrl; }
    void SetCaption(const ORVA::CStringW &caption) override { m_ctrl.SetLabel(caption); }
    void SetRatio(float ratio) override { m_ctrl.SetValue(ratio); }

private:
    ORVA::CORVARatioCtrl m_ctrl;
};

// The toolbar's date-time box over the date-time control with its label.
class toolbar_datetime final : public ORVA::IORVADateTimeCtrl
{
public:
    int calc_width(const ORVA::CStringW &caption, bool show_caption) override
    {
        return ORVA::CORVADateTimeCtrl::calc_width(ORVA::CORVADateTimeCtrl::format::year_to_minute,
                                                   show_caption, false, caption);
    }
    bool Create(const ORVA::CRect &rect, ORVA::CWnd *parent, unsigned id) override
    {
        return m_ctrl.create(rect, parent, id);
    }
    ORVA::CWnd *window() override { return &m_ctrl; }
    ORVA::CWnd *caption_label() override { return &m_ctrl.label(); }
    void set_datetime(const ORVA::systime &time) override { m_ctrl.set_datetime(time); }

private:
    ORVA::CORVADateTimeCtrl m_ctrl;
};

// The toolbar's time slider over the animation slider, whose window the item creates.
class toolbar_slider final : public ORVA::IORVAAnimationSlider
{
public:
    ORVA::CWnd *window() override { return &m_slider; }
    void SetMaximum(long maximum) override
    {
        m_slider.SetMax(static_cast<uint32_t>(maximum < 0 ? 0 : maximum));
    }
    void SetLimit(long limit) override { m_slider.SetLimit(static_cast<uint32_t>(limit < 0 ? 0 : limit)); }
    void SetPos(long pos) override { m_slider.SetPos(static_cast<uint32_t>(pos < 0 ? 0 : pos)); }

private:
    ORVA::CORVAAnimationSlider m_slider;
};

// The coordinate-system dialog's zone tooltip over the shell's rich tooltip: the description
// sits beside the tool rectangle's top-right corner, below it when asked.
class zone_tooltip final : public ORVA::CORVACoordinateSystemDialog::IZoneToolTip
{
public:
    bool create(ORVA::CWnd *owner) override { return m_tip.create(owner); }
    void set_tooltip_info(const ORVA::CORVAToolTipCtrl::tooltip_info &info, bool below) override
    {
        m_tip.set_order_position(ORVA::CPoint(info.tool_rect.right, info.tool_rect.top),
                                 below ? ORVA::CORVAToolTipCtrl::tt_bottom_right
                                       : ORVA::CORVAToolTipCtrl::tt_top_right);
        m_tip.set_tooltip_info(info, true);
    }
    void hide() override { m_tip.hide(); }
    bool is_visible() const override { return m_tip.is_visible(); }
    void set_delay_show_interval(int milliseconds) override { m_tip.set_delay_show_interval(milliseconds); }

private:
    ORVA::CORVAToolTipCtrl m_tip;
};

std::unique_ptr<ORVA::CORVACoordinateSystemDialog::IZoneToolTip> make_zone_tooltip()
{
    return std::make_unique<zone_tooltip>();
}
} // namespace

struct native_services::state
{
    platform::ui_wx::wx_backend &backend;
    std::unique_ptr<platform::ui::message_box_service> message_box;
    platform::ui::message_box_service *previous_message_box = nullptr;
    std::unique_ptr<platform::ui_wx::wx_print_dialog> print_dialog;
    platform::ui::popup_menu_answer previous_popup;
    platform::icon_factory previous_icons = nullptr;
    ORVA::CORVACoordinateSystemDialog::tooltip_factory previous_zone_tooltip = nullptr;
    ORVA::ratio_ctrl_factory previous_ratio;
    ORVA::datetime_ctrl_factory previous_datetime;
    ORVA::animation_slider_factory previous_slider;
};

native_services::native_services(platform::ui_wx::wx_backend &backend, platform::ui::window_table &table)
    : m(std::make_unique<state>(state{backend, {}, nullptr, {}, {}, nullptr, nullptr, {}, {}, {}}))
{
    // The table's windows get native peers, and the common dialogs and the clipboard become the
    // toolkit's choosers and the system clipboard.
    backend.install(table);
    // A failed check of the toolkit is one line of the program's log, never a dialog of its own.
    platform::ui_wx::wx_backend::set_toolkit_report(
        [](const std::string &line) { ORVA::ORVASysLog(ORVA::syslog_error, "%s\n", line.c_str()); });
    m->message_box = backend.make_message_box();
    m->previous_message_box = platform::ui::set_message_box_service(m->message_box.get());
    // It installs itself as the print dialog service while it lives.
    m->print_dialog = std::make_unique<platform::ui_wx::wx_print_dialog>(&backend);
    m->previous_popup = platform::ui::set_popup_menu_answer(backend.make_popup_menu_answer());
    // The core's icons, whose pictures the backend shows as the windows' pictures.
    m->previous_icons = platform::set_icon_factory(nullptr);
    platform::ui::install_icon_factory();
    m->previous_zone_tooltip = ORVA::CORVACoordinateSystemDialog::SetToolTipFactory(make_zone_tooltip);
    m->previous_ratio = ORVA::set_ratio_ctrl_factory([] { return std::make_unique<toolbar_ratio>(); });
    m->previous_datetime =
        ORVA::set_datetime_ctrl_factory([] { return std::make_unique<toolbar_datetime>(); });
    m->previous_slider =
        ORVA::set_animation_slider_factory([] { return std::make_unique<toolbar_slider>(); });
}

native_services::~native_services()
{
    ORVA::set_animation_slider_factory(std::move(m->previous_slider));
    ORVA::set_datetime_ctrl_factory(std::move(m->previous_datetime));
    ORVA::set_ratio_ctrl_factory(std::move(m->previous_ratio));
    ORVA::CORVACoordinateSystemDialog::SetToolTipFactory(m->previous_zone_tooltip);
    platform::set_icon_factory(m->previous_icons);
    platform::ui::set_popup_menu_answer(std::move(m->previous_popup));
    m->print_dialog.reset();
    platform::ui::set_message_box_service(m->previous_message_box);
    m->message_box.reset();
    m->backend.uninstall();
}
} // namespace rivora
