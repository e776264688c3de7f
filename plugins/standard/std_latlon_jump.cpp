// The position jump dialog and its three pages.
#include "std_latlon_jump.h"

#include "std_module.h"

#include <orva/ui/data_exchange.h>
#include <orva/ui/view_resources.h>

namespace
{
constexpr unsigned kJumpLatitudeDms = 3179;
constexpr unsigned kJumpLongitudeDms = 3180;
// The decimal degrees page and the seconds page use the same two edit identifiers in their
// separate templates, which lets one base class serve both.
constexpr unsigned kJumpLatitudeEdit = 3184;
constexpr unsigned kJumpLongitudeEdit = 3185;
constexpr double kJumpPi = 3.14159265358979323846;
} // namespace

CLatLonJumpPage_Base::CLatLonJumpPage_Base(CLatLonJumpDialog &owner, unsigned template_id)
    : CORVAThemedTabDialog(owner.tab(), template_id, &owner), m_owner(owner), m_template(template_id)
{
}

// The DMS controls work on local angles that start from m_position. On loading they are just
// displayed; on saving, both are put back together as one position. No unit conversion takes
// place.
void CLatLonJumpDMSPage::DoDataExchange(ORVA::CDataExchange *dx)
{
    CLatLonJumpPage_Base::DoDataExchange(dx);
    ORVA::angle_2<double> latitude{m_position.latitude}, longitude{m_position.longitude};
    ORVA::DDX_DMSInput(dx, kJumpLatitudeDms, m_latitude, latitude);
    ORVA::DDX_DMSInput(dx, kJumpLongitudeDms, m_longitude, longitude);
    if (dx->m_bSaveAndValidate)
        m_position = ORVA::latlon(latitude.value, longitude.value);
}

CLatLonJumpNumberPage_Base::CLatLonJumpNumberPage_Base(CLatLonJumpDialog &owner, unsigned template_id)
    : CLatLonJumpPage_Base(owner, template_id), m_latitude_edit(kNumberFilter), m_longitude_edit(kNumberFilter)
{
}

// Turns radians into degrees and then into the page's unit. A latitude of pi/6 becomes 30 with
// scale 1 and 108000 with scale 3600. The edits do not change until UpdateData(false) follows.
void CLatLonJumpNumberPage_Base::SetPosition(const ORVA::latlon &position)
{
    latitude = position.latitude * 180.0 / kJumpPi * GetScale();
    longitude = position.longitude * 180.0 / kJumpPi * GetScale();
}

// The reverse of SetPosition: 108000 on the seconds page is divided by 3600 to 30 degrees, then
// becomes pi/6. It reads the members, so UpdateData(true) must come first to fetch what was typed.
ORVA::latlon CLatLonJumpNumberPage_Base::GetPosition() const
{
    return ORVA::latlon(latitude / GetScale() * kJumpPi / 180.0, longitude / GetScale() * kJumpPi / 180.0);
}

bool CLatLonJumpNumberPage_Base::OnInitDialog()
{
    CLatLonJumpPage_Base::OnInitDialog();
    m_latitude_edit.SubclassDlgItem(kJumpLatitudeEdit, this);
    m_longitude_edit.SubclassDlgItem(kJumpLongitudeEdit, this);
    // The first index chooses latitude or longitude, the second length or decimals.
    int limits[2][2];
    DigitLimits(limits);
    m_latitude_edit.SetDigitLength(limits[0][0], limits[0][1]);
    m_longitude_edit.SetDigitLength(limits[1][0], limits[1][1]);
    return true;
}

// Exchanges through local copies, and writes both members together on saving once both edits have
// been handled.
void CLatLonJumpNumberPage_Base::DoDataExchange(ORVA::CDataExchange *dx)
{
    CLatLonJumpPage_Base::DoDataExchange(dx);
    // A tab change takes what reads well and drops the rest without a word; OK speaks up.
    ORVA::CORVADataExchangeEx dxe(dx, m_owner.switching());
    const double scale = GetScale();
    double lat = latitude, lon = longitude;
    ORVA::DDX_Text(dxe, kJumpLatitudeEdit, lat, GetDecimals());
    // The limits grow with the page's unit: 90 degrees on the degrees page, 324000 on the seconds
    // page. The longitude limit is twice that.
    ORVA::DDV_MinMaxDouble(dxe, lat, -90 * scale, 90 * scale);
    ORVA::DDX_Text(dxe, kJumpLongitudeEdit, lon, GetDecimals());
    ORVA::DDV_MinMaxDouble(dxe, lon, -180 * scale, 180 * scale);
    if (dx->m_bSaveAndValidate)
        latitude = lat, longitude = lon;
}

// The tab control sends TCN_SELCHANGE after the selection has moved, so the handler can ask it for
// the new tab. The old page is still known from m_shown.
BEGIN_MESSAGE_MAP(CLatLonJumpDialog, ORVA::CORVAThemedTabDialog)
ON_NOTIFY(platform::TCN_SELCHANGE, CLatLonJumpDialog::kTab, OnTabChange)
END_MESSAGE_MAP()

CLatLonJumpDialog::CLatLonJumpDialog(ORVA::CWnd *parent)
    : CORVAThemedTabDialog(m_tab, kTemplate, parent), m_dms(*this), m_degrees(*this), m_seconds(*this)
{
}

intptr_t CLatLonJumpDialog::DoModal()
{
    // Held in a local so that it stays in force while the modal dialog runs and ends when DoModal
    // returns.
    const ORVA::scoped_resource_module module(std_module_handle());
    return CORVADialog::DoModal(std_resource_mgr());
}

bool CLatLonJumpDialog::OnInitDialog()
{
    CORVAThemedTabDialog::OnInitDialog();
    CLatLonJumpPage_Base *pages[] = {&m_dms, &m_degrees, &m_seconds};
    platform::RECT area{};
    // The pages are children of the dialog and not of the tab control. The tab's client area is
    // therefore reduced to its display area, then converted through screen coordinates into the
    // dialog's own.
    m_tab.GetClientRect(&area);
    m_tab.SendMessage(platform::TCM_ADJUSTRECT, 0, reinterpret_cast<platform::LPARAM>(&area));
    m_tab.ClientToScreen(&area);
    ScreenToClient(&area);
    ORVA::CWnd *after = &m_tab;
    for (CLatLonJumpPage_Base *page : pages)
    {
        // A page that cannot be created gets no tab, and the others still work.
        if (!page->Create(page->template_id(), &std_resource_mgr(), this))
            continue;
        ORVA::CStringW text = std_resource_mgr().getString(page->GetCaptionId());
        platform::ui::TCITEMW item{};
        item.mask = platform::TCIF_TEXT | platform::TCIF_PARAM;
        item.pszText = const_cast<wchar_t *>(text.GetString());
        // The tab carries its page's address, so show_selected needs no table by index and stays
        // right when a page was skipped.
        item.lParam = reinterpret_cast<platform::LPARAM>(page);
        m_tab.InsertItem(m_tab.GetItemCount(), &item);
        // Each page goes behind the one before it, starting after the tab control, which sets the
        // order of keyboard navigation. Pages start hidden until show_selected picks one.
        page->SetWindowPos(after, area.left, area.top, area.right - area.left, area.bottom - area.top,
                           platform::SWP_NOACTIVATE | platform::SWP_HIDEWINDOW);
        after = page;
    }
    show_selected();
    return true;
}

void CLatLonJumpDialog::DoDataExchange(ORVA::CDataExchange *dx)
{
    CORVAThemedTabDialog::DoDataExchange(dx);
    ORVA::DDX_Control(dx, platform::IDOK, m_ok);
    ORVA::DDX_Control(dx, kTab, m_tab);
    // Until show_selected has chosen the first page there is nothing to exchange, and only the
    // controls are attached.
    if (m_shown == nullptr)
        return;
    if (!dx->m_bSaveAndValidate)
    {
        // Both steps are needed when loading: SetPosition converts into the page's members, and
        // UpdateData(false) copies those into its controls. Saving goes the other way round.
        m_shown->SetPosition(position);
        m_shown->UpdateData(false);
        return;
    }
    if (!m_shown->UpdateData(true))
    {
        // The page has put the focus where the fault is.
        dx->m_idLastControl = nullptr;
        dx->Fail();
    }
    position = m_shown->GetPosition();
}

// Moves the position from the old page to the new one through the dialog's member in radians. For
// example, 30.5 typed as degrees is saved, then loaded on the seconds page as 109800.
void CLatLonJumpDialog::show_selected()
{
    const int selected = m_tab.GetCurSel();
    if (selected < 0)
        return;
    platform::ui::TCITEMW item{};
    item.mask = platform::TCIF_PARAM;
    if (!m_tab.GetItem(selected, &item))
        return;
    auto *page = reinterpret_cast<CLatLonJumpPage_Base *>(item.lParam);
    // Choosing the page already shown does nothing, so its text is not converted and rounded
    // again.
    if (page == nullptr || page == m_shown)
        return;
    if (m_shown != nullptr)
    {
        // The flag must be set around the save, as the number pages read it to tell a tab change
        // from OK. The result is not tested, so the switch goes ahead either way.
        m_switching = true;
        UpdateData(true);
        m_shown->ShowWindow(platform::SW_HIDE);
        m_switching = false;
    }
    page->ShowWindow(platform::SW_SHOW);
    // m_shown changes between the save and the load, since DoDataExchange works on whichever page
    // it names.
    m_shown = page;
    UpdateData(false);
}

void CLatLonJumpDialog::OnTabChange(platform::ui::NMHDR * /*header*/, platform::LRESULT *result)
{
    show_selected();
    *result = 0;
}
