// The effect settings pane, its sheet and its two pages.
#include "std_effect_pane.h"

#include "std_command_ids.h"
#include "std_favorites.h"
#include "std_module.h"

#include <orva/scene/transport.h>
#include <orva/scene/view3d.h>
#include <orva/scene/weather.h>
#include <orva/ui/data_exchange.h>
#include <orva/ui/frame_wnd.h>
#include <orva/ui/list_columns.h>
#include <orva/ui/menu.h>
#include <orva/ui/menu_loader.h>
#include <orva/ui/module.h>
#include <orva/ui/sys_conf.h>
#include <orva/ui/ui_config.h>
#include <orva/ui/view_resources.h>
#include <orva/ui/window_dc.h>

#include <platform/ui/window_table.h>

#include <algorithm>

using ORVA::CStringW;

namespace
{
constexpr unsigned kEffectNone = 14;
constexpr unsigned kEffectTransportCaption = 123;
constexpr unsigned kEffectWeatherCaption = 124;
constexpr unsigned kEffectLayoutEnd = 0x7FFFFFFF;
constexpr unsigned kAnimationPeriod = 50;
constexpr double kGotoDistance = 150;
constexpr double kStepSeconds = 0.05;
constexpr int kCaptionLimit = 255;
// The demonstration vehicle put on every route.
constexpr wchar_t kDemoVehicleName[] = L"新幹線500系 下り";

const ORVA::CORVALayoutMgr::LayoutData kSheetLayout[] = {{CEffectSettingSheet::kPages, 13},
                                                         {CEffectSettingSheet::kApply, 9},
                                                         {CEffectSettingSheet::kTitle, 7},
                                                         {CEffectSettingSheet::kPageArea, 15},
                                                         {kEffectLayoutEnd, 0}};
const ORVA::CORVALayoutMgr::LayoutInfo kSheetLayoutInfo = {kSheetLayout, &ORVA::CORVADialog::m_layoutInfo};

const ORVA::CORVALayoutMgr::LayoutData kTransportLayout[] = {{3145, 7},
                                                             {CEffectSettingTransportPage::kShow, 5},
                                                             {CEffectSettingTransportPage::kMove, 5},
                                                             {3146, 5},
                                                             {CEffectSettingTransportPage::kVehicles, 15},
                                                             {kEffectLayoutEnd, 0}};
const ORVA::CORVALayoutMgr::LayoutInfo kTransportLayoutInfo = {kTransportLayout, &ORVA::CORVADialog::m_layoutInfo};

const ORVA::CORVALayoutMgr::LayoutData kWeatherLayout[] = {{3178, 5},
                                                           {CEffectSettingWeatherPage::kPreset, 7},
                                                           {CEffectSettingWeatherPage::kRain, 5},
                                                           {CEffectSettingWeatherPage::kSnow, 5},
                                                           {CEffectSettingWeatherPage::kAnimate, 5},
                                                           {kEffectLayoutEnd, 0}};
const ORVA::CORVALayoutMgr::LayoutInfo kWeatherLayoutInfo = {kWeatherLayout, &ORVA::CORVADialog::m_layoutInfo};

// The ride command of view k (0 to 4): effectTransportRide1 and the four rows after it.
unsigned std_ride_command(int k)
{
    return StdCmd::effectTransportRide1 + static_cast<unsigned>(k);
}

using vehicle_ref = ORVA::intrusive_ptr<ORVA::transport_vehicle>;
} // namespace

bool StdAdvanceTransport(const StdTransportSettings &settings, ORVA::view3d *view)
{
    if (settings.move == 0)
        return false;
    if (settings.transport)
        settings.transport->advance(kStepSeconds);
    if (view != nullptr)
        view->redraw();
    return true;
}

// ---- pages ----

CEffectSettingPage::CEffectSettingPage(ORVA::CORVAModule &module, unsigned template_id, CEffectSettingSheet &sheet,
                                       const CStringW &caption)
    : CORVADialog(template_id, nullptr, true), m_module(module), m_template(template_id), m_sheet(sheet),
      m_caption(caption)
{
}

bool CEffectSettingPage::OnInitDialog()
{
    CORVADialog::OnInitDialog();
    // A page fills the sheet's page area; it has no frame of its own to resize.
    ModifyStyle(platform::WS_THICKFRAME, 0, platform::SWP_FRAMECHANGED);
    return true;
}

void CEffectSettingPage::Changed()
{
    m_sheet.EnableApply(true);
}

ORVA::view3d *CEffectSettingPage::view() const
{
    return m_module.active_view3d().get();
}

BEGIN_MESSAGE_MAP(CEffectSettingTransportPage, CEffectSettingPage)
ON_BN_CLICKED(CEffectSettingTransportPage::kShow, OnShowClicked)
ON_BN_CLICKED(CEffectSettingTransportPage::kMove, OnMoveClicked)
ON_NOTIFY(platform::NM_RCLICK, CEffectSettingTransportPage::kVehicles, OnListRightClick)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CEffectSettingTransportPage::CEffectSettingTransportPage(ORVA::CORVAModule &module, CEffectSettingSheet &sheet)
    : CEffectSettingPage(module, kTemplate, sheet, std_resource_mgr().getString(kEffectTransportCaption))
{
}

CEffectSettingTransportPage::~CEffectSettingTransportPage()
{
    release_rows();
}

bool CEffectSettingTransportPage::OnInitDialog()
{
    CEffectSettingPage::OnInitDialog();
    m_list.SubclassDlgItem(kVehicles, this);
    if (!ORVA::InitListColumns(std_resource_mgr(), kTemplate, m_list, 2, true, 32, 0))
        for (int column = 0; column < 2; ++column)
            m_list.InsertColumn(column, L"", platform::LVCFMT_LEFT, 100);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | platform::LVS_EX_FULLROWSELECT);
    return true;
}

const ORVA::CORVADialog::LayoutInfo &CEffectSettingTransportPage::GetLayoutInfo() const
{
    return kTransportLayoutInfo;
}

void CEffectSettingTransportPage::DoDataExchange(ORVA::CDataExchange *dx)
{
    CEffectSettingPage::DoDataExchange(dx);
    ORVA::DDX_Check(dx, kShow, show);
    ORVA::DDX_Check(dx, kMove, move);
}

void CEffectSettingTransportPage::Prepare(StdTransportSettings &settings)
{
    m_settings = &settings;
    ORVA::view3d *v = view();
    settings.transport = v != nullptr ? v->get_transport_mgr() : ORVA::intrusive_ptr<ORVA::transport_mgr>();
    if (settings.transport)
        if (const ORVA::transport_route_list *routes = settings.transport->get_routes())
            for (const ORVA::intrusive_ptr<ORVA::transport_route> &route : *routes)
            {
                if (!route)
                    continue;
                vehicle_ref vehicle;
                route->add_vehicle(vehicle, 0, 0.0, kDemoVehicleName);
                if (vehicle)
                    InsertVehicle(vehicle);
            }
    show = settings.show;
    move = settings.move;
}

void CEffectSettingTransportPage::InsertVehicle(const vehicle_ref &vehicle)
{
    ORVA::intrusive_ptr<ORVA::transport_route> route;
    vehicle->get_route(route);
    const int row = m_list.InsertItem(m_list.GetItemCount(), route ? route->get_name() : L"");
    if (row < 0)
        return;
    m_list.SetItemText(row, 1, vehicle->get_name());
    m_list.SetItemData(row, reinterpret_cast<uintptr_t>(new vehicle_ref(vehicle)));
}

void CEffectSettingTransportPage::release_rows()
{
    if (m_list.m_hWnd == nullptr)
        return;
    for (int row = 0; row < m_list.GetItemCount(); ++row)
    {
        delete reinterpret_cast<vehicle_ref *>(m_list.GetItemData(row));
        m_list.SetItemData(row, 0);
    }
    m_list.DeleteAllItems();
}

void CEffectSettingTransportPage::OnDestroy()
{
    release_rows();
    CEffectSettingPage::OnDestroy();
}

vehicle_ref CEffectSettingTransportPage::selected() const
{
    if (m_list.m_hWnd == nullptr)
        return {};
    const int row = m_list.GetNextItem(-1, platform::LVNI_SELECTED);
    if (row < 0)
        return {};
    const auto *vehicle = reinterpret_cast<const vehicle_ref *>(m_list.GetItemData(row));
    return vehicle != nullptr ? *vehicle : vehicle_ref();
}

void CEffectSettingTransportPage::Apply()
{
    UpdateData(true);
    if (m_settings == nullptr)
        return;
    m_settings->show = show != 0 ? 1 : 0;
    m_settings->move = move != 0 ? 1 : 0;
    if (m_settings->transport)
        m_settings->transport->set_show(m_settings->show);
    if (m_settings->timer != 0)
    {
        if (m_settings->move != 0)
            m_module.restart_timer(m_settings->timer, kAnimationPeriod);
        else
            m_module.pause_timer(m_settings->timer);
    }
    if (ORVA::view3d *v = view())
        v->redraw();
}

void CEffectSettingTransportPage::Refresh()
{
    UpdateData(false);
}

void CEffectSettingTransportPage::OnShowClicked()
{
    Changed();
}

void CEffectSettingTransportPage::OnMoveClicked()
{
    Changed();
}

void CEffectSettingTransportPage::OnListRightClick(platform::ui::NMHDR * /*header*/, platform::LRESULT *result)
{
    *result = 0;
    ORVA::CORVAFrameWnd *frame = m_module.frame();
    if (frame == nullptr)
        return;
    const ORVA::scoped_resource_module resources(std_module_handle());
    ORVA::CMenu menu;
    static const ORVA::xml::CConfiguration no_document;
    const ORVA::xml::CConfiguration *global = frame->environment().global_resources;
    const platform::POINT at = platform::ui::table().cursor_pos();
    if (ORVA::xml::CConfigMenuLoader(m_module.mgr(), std_resource_mgr(), global != nullptr ? *global : no_document,
                                     &m_module)
            .LoadPopupMenu(menu, L"popupMenus", L"effectTransportSetting"))
        frame->ShowPopupMenu(menu, at.x, at.y, 1, false);
}

void CEffectSettingTransportPage::BuildRideMenu(ORVA::CMenu &menu, unsigned position)
{
    for (int k = 0; k < kRideCommands; ++k)
        menu.RemoveMenu(std_ride_command(k), platform::MF_BYCOMMAND);
    const vehicle_ref vehicle = selected();
    if (!vehicle)
    {
        menu.InsertMenu(position, platform::MF_BYPOSITION | platform::MF_STRING, std_ride_command(0),
                        std_resource_mgr().getString(kEffectNone));
        return;
    }
    const int views = std::min(vehicle->get_ride_mode_count(), kRideCommands);
    for (int k = 0; k < views; ++k)
    {
        CStringW name;
        vehicle->get_ride_mode_name(name, k);
        menu.InsertMenu(static_cast<unsigned>(k), platform::MF_BYPOSITION | platform::MF_STRING, std_ride_command(k),
                        StdDoubleAmpersands(name));
    }
}

bool CEffectSettingTransportPage::OnCmdMsg(unsigned id, int code, void *extra, ORVA::AFX_CMDHANDLERINFO *info)
{
    const bool go_to = id == StdCmd::effectTransportGoto && id != 0;
    const int ride = StdCmd::effectTransportRide1 != 0 && id >= StdCmd::effectTransportRide1 &&
                             id < std_ride_command(kRideCommands)
                         ? static_cast<int>(id - StdCmd::effectTransportRide1)
                         : -1;
    if (!go_to && ride < 0)
        return CEffectSettingPage::OnCmdMsg(id, code, extra, info);
    const vehicle_ref vehicle = selected();
    if (code == ORVA::CN_UPDATE_COMMAND_UI)
    {
        auto *ui = static_cast<ORVA::CCmdUI *>(extra);
        ui->Enable(vehicle && (go_to || ride < vehicle->get_ride_mode_count()));
        return true;
    }
    if (code != ORVA::CN_COMMAND)
        return false;
    // A query for a handler only: the command is not run.
    if (info != nullptr)
        return true;
    if (!vehicle)
        return true;
    ORVA::view3d *v = view();
    if (go_to)
    {
        ORVA::latlonalt location;
        if (v != nullptr && vehicle->get_location(location))
            v->look_at_point(ORVA::latlon(location.latitude, location.longitude), kGotoDistance, true, false, -2);
        return true;
    }
    if (ride < vehicle->get_ride_mode_count() && m_settings != nullptr && m_settings->transport)
        m_settings->transport->set_ride_vehicle(vehicle, ride);
    return true;
}

BEGIN_MESSAGE_MAP(CEffectSettingWeatherPage, CEffectSettingPage)
ON_CONTROL(platform::CBN_SELENDOK, CEffectSettingWeatherPage::kPreset, OnPresetChosen)
ON_BN_CLICKED(CEffectSettingWeatherPage::kRain, OnFlagClicked)
ON_BN_CLICKED(CEffectSettingWeatherPage::kSnow, OnFlagClicked)
ON_BN_CLICKED(CEffectSettingWeatherPage::kAnimate, OnFlagClicked)
END_MESSAGE_MAP()

CEffectSettingWeatherPage::CEffectSettingWeatherPage(ORVA::CORVAModule &module, CEffectSettingSheet &sheet)
    : CEffectSettingPage(module, kTemplate, sheet, std_resource_mgr().getString(kEffectWeatherCaption))
{
}

CEffectSettingWeatherPage::~CEffectSettingWeatherPage() = default;

bool CEffectSettingWeatherPage::OnInitDialog()
{
    CEffectSettingPage::OnInitDialog();
    m_presets.SubclassDlgItem(kPreset, this);
    ORVA::view3d *v = view();
    m_weather = v != nullptr ? v->get_weather() : ORVA::intrusive_ptr<ORVA::weather>();
    if (m_weather)
    {
        for (int i = 0; i < m_weather->get_preset_count(); ++i)
            m_presets.AddString(m_weather->get_preset_name(i));
        if (m_presets.GetCount() > 0)
            m_presets.SetCurSel(0);
    }
    return true;
}

const ORVA::CORVADialog::LayoutInfo &CEffectSettingWeatherPage::GetLayoutInfo() const
{
    return kWeatherLayoutInfo;
}

void CEffectSettingWeatherPage::DoDataExchange(ORVA::CDataExchange *dx)
{
    CEffectSettingPage::DoDataExchange(dx);
    ORVA::DDX_Check(dx, kRain, rain);
    ORVA::DDX_Check(dx, kSnow, snow);
    ORVA::DDX_Check(dx, kAnimate, animate);
}

void CEffectSettingWeatherPage::Apply()
{
    UpdateData(true);
    if (!m_weather)
        return;
    const int preset = m_presets.GetCurSel();
    if (preset >= 0)
        m_weather->set_preset(preset);
    if (ORVA::view3d *v = view())
        v->redraw();
    m_weather->set_flags((animate != 0 ? ORVA::weather_flag_animate : 0) | (snow != 0 ? ORVA::weather_flag_snow : 0) |
                         (rain != 0 ? ORVA::weather_flag_rain : 0));
}

void CEffectSettingWeatherPage::Refresh()
{
    if (m_weather)
    {
        const int flags = m_weather->get_flags();
        rain = (flags & ORVA::weather_flag_rain) != 0 ? 1 : 0;
        snow = (flags & ORVA::weather_flag_snow) != 0 ? 1 : 0;
        animate = (flags & ORVA::weather_flag_animate) != 0 ? 1 : 0;
    }
    UpdateData(false);
}

void CEffectSettingWeatherPage::OnPresetChosen()
{
    Changed();
}

void CEffectSettingWeatherPage::OnFlagClicked()
{
    Changed();
}

// ---- the sheet ----

BEGIN_MESSAGE_MAP(CEffectSettingSheet, ORVA::CORVADialog)
ON_BN_CLICKED(CEffectSettingSheet::kApply, OnApply)
ON_NOTIFY(platform::LVN_ITEMCHANGED, CEffectSettingSheet::kPages, OnPageChanged)
ON_WM_PAINT()
ON_WM_SIZE()
END_MESSAGE_MAP()

CEffectSettingSheet::CEffectSettingSheet(ORVA::CORVAModule &module) : CORVADialog(kTemplate, nullptr, true), m_module(module)
{
}

const ORVA::CORVADialog::LayoutInfo &CEffectSettingSheet::GetLayoutInfo() const
{
    return kSheetLayoutInfo;
}

bool CEffectSettingSheet::OnInitDialog()
{
    CORVADialog::OnInitDialog();
    // The sheet fills the pane, which does the resizing.
    ModifyStyle(platform::WS_THICKFRAME, 0, platform::SWP_FRAMECHANGED);
    m_list.SubclassDlgItem(kPages, this);
    if (!ORVA::InitListColumns(std_resource_mgr(), kTemplate, m_list, 1, true, 32, 0))
        m_list.InsertColumn(0, L"", platform::LVCFMT_LEFT, 80);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | platform::LVS_EX_FULLROWSELECT);
    m_list.SetImageList(&m_module.default_image_list(), platform::LVSIL_SMALL);
    const ORVA::CRect strip = title_rect();
    m_title.create(m_hWnd, ORVA::CSize(std::max(1, strip.Width()), std::max(1, strip.Height())));
    for (int i = 0; i < page_count(); ++i)
        page(i)->ShowWindow(platform::SW_HIDE);
    DrawTitle();
    return true;
}

ORVA::CRect CEffectSettingSheet::title_rect() const
{
    ORVA::CRect r(0, 0, 0, 0);
    if (ORVA::CWnd *strip = GetDlgItem(kTitle))
    {
        strip->GetWindowRect(&r);
        ScreenToClient(&r);
    }
    return r;
}

ORVA::CRect CEffectSettingSheet::page_rect() const
{
    ORVA::CRect r(0, 0, 0, 0);
    if (ORVA::CWnd *area = GetDlgItem(kPageArea))
    {
        area->GetWindowRect(&r);
        ScreenToClient(&r);
    }
    return r;
}

void CEffectSettingSheet::AddPage(CEffectSettingPage &page)
{
    platform::ui::LVITEMW item{};
    item.mask = platform::LVIF_TEXT | platform::LVIF_IMAGE | platform::LVIF_PARAM;
    item.iItem = m_list.GetItemCount();
    item.pszText = const_cast<wchar_t *>(page.caption().GetString());
    item.iImage = page.image();
    item.lParam = reinterpret_cast<platform::LPARAM>(&page);
    m_list.InsertItem(&item);
}

int CEffectSettingSheet::page_count() const
{
    return m_list.m_hWnd != nullptr ? m_list.GetItemCount() : 0;
}

CEffectSettingPage *CEffectSettingSheet::page(int index) const
{
    if (index < 0 || index >= page_count())
        return nullptr;
    return reinterpret_cast<CEffectSettingPage *>(m_list.GetItemData(index));
}

void CEffectSettingSheet::place_pages()
{
    const ORVA::CRect area = page_rect();
    for (int i = 0; i < page_count(); ++i)
        if (CEffectSettingPage *p = page(i); p != nullptr && p->m_hWnd != nullptr)
            p->SetWindowPos(nullptr, area.left, area.top, area.Width(), area.Height(),
                            platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
}

void CEffectSettingSheet::Show(int index)
{
    m_shown = index >= 0 && index < page_count() ? index : -1;
    place_pages();
    for (int i = 0; i < page_count(); ++i)
        if (CEffectSettingPage *p = page(i); p != nullptr && p->m_hWnd != nullptr)
            p->ShowWindow(i == m_shown ? platform::SW_SHOW : platform::SW_HIDE);
    DrawTitle();
}

void CEffectSettingSheet::OnPageChanged(platform::ui::NMHDR * /*header*/, platform::LRESULT *result)
{
    *result = 0;
    const int selected = m_list.GetNextItem(-1, platform::LVNI_SELECTED);
    if (selected != m_shown)
        Show(selected);
}

void CEffectSettingSheet::OnSize(unsigned type, int cx, int cy)
{
    CORVADialog::OnSize(type, cx, cy);
    const ORVA::CRect strip = title_rect();
    if (m_title.width() != strip.Width() || m_title.height() != strip.Height())
    {
        m_title.destroy();
        m_title.create(m_hWnd, ORVA::CSize(std::max(1, strip.Width()), std::max(1, strip.Height())));
    }
    place_pages();
    DrawTitle();
}

void CEffectSettingSheet::DrawTitle()
{
    if (m_title.GetSafeHdc() == nullptr)
        return;
    const int w = m_title.width(), h = m_title.height();
    const platform::ui::window_table &table = platform::ui::table();
    const ORVA::COLORREF shadow = table.sys_color(platform::COLOR_BTNSHADOW);
    const ORVA::COLORREF face = table.sys_color(platform::COLOR_BTNFACE);
    // From the shadow at the left to the face at the right.
    for (int i = 0; i < w; ++i)
        m_title.FillSolidRect(i, 0, 1, h, ORVA::ORVASysConf::blend(shadow, face, w - i, i));
    if (CEffectSettingPage *p = page(m_shown))
    {
        CStringW text = p->caption().Left(kCaptionLimit);
        platform::ui::CFont *old = m_title.SelectObject(&ORVA::uiConfig().bold_font());
        m_title.SetTextColor(platform::ui::RGB(255, 255, 255));
        m_title.SetBkMode(platform::ui::TRANSPARENT);
        platform::RECT r{20, 0, w, h};
        m_title.DrawText(text.GetString(), text.GetLength(), &r,
                         platform::ui::DT_LEFT | platform::ui::DT_VCENTER | platform::ui::DT_SINGLELINE);
        m_title.SelectObject(old);
        m_module.default_image_list().Draw(&m_title, p->image(), platform::POINT{1, (h - 15) / 2},
                                           platform::ui::ILD_TRANSPARENT);
    }
    if (m_hWnd != nullptr)
    {
        const ORVA::CRect strip = title_rect();
        InvalidateRect(&strip, false);
    }
}

void CEffectSettingSheet::OnPaint()
{
    ORVA::CPaintDC dc(this);
    ORVA::CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, platform::ui::table().sys_color(platform::COLOR_BTNFACE));
    const ORVA::CRect strip = title_rect();
    if (m_title.GetSafeHdc() != nullptr)
        dc.BitBlt(strip.left, strip.top, strip.Width(), strip.Height(), &m_title, 0, 0, platform::ui::SRCCOPY);
}

void CEffectSettingSheet::EnableApply(bool enable)
{
    if (ORVA::CWnd *apply = GetDlgItem(kApply))
        apply->EnableWindow(enable);
}

void CEffectSettingSheet::ApplyAll()
{
    for (int i = 0; i < page_count(); ++i)
        if (CEffectSettingPage *p = page(i); p != nullptr && !p->CanApply())
            return;
    for (int i = 0; i < page_count(); ++i)
        if (CEffectSettingPage *p = page(i))
            p->Apply();
    EnableApply(false);
}

void CEffectSettingSheet::OnApply()
{
    ApplyAll();
}

// ---- the pane ----

CEffectSettingPane::CEffectSettingPane(ORVA::CORVAModule &module)
    : CORVADockablePane(module), m_sheet(module), m_transport(module, m_sheet), m_weather(module, m_sheet)
{
}

CEffectSettingPane::~CEffectSettingPane()
{
    if (m_hWnd != nullptr)
        DestroyWindow();
}

bool CEffectSettingPane::OnCreate()
{
    const ORVA::scoped_resource_module resources(std_module_handle());
    if (!m_sheet.Create(CEffectSettingSheet::kTemplate, &std_resource_mgr(), this))
        return false;
    CEffectSettingPage *pages[] = {&m_transport, &m_weather};
    for (CEffectSettingPage *page : pages)
        if (page->Create(page->template_id(), &std_resource_mgr(), &m_sheet))
            m_sheet.AddPage(*page);
    m_sheet.page_list().SetItemState(0, platform::LVIS_SELECTED | platform::LVIS_FOCUSED,
                                     platform::LVIS_SELECTED | platform::LVIS_FOCUSED);
    m_sheet.Show(0);
    m_sheet.ShowWindow(platform::SW_SHOW);
    m_created = true;
    return true;
}

void CEffectSettingPane::OnSize(const ORVA::CSize &size)
{
    if (m_sheet.m_hWnd != nullptr)
        m_sheet.MoveWindow(0, 0, size.cx, size.cy);
}
