// The coordinate-system dialog: zone candidates from the data extent, the nearest one proposed,
// zones that do not fit refused, and the tooltip that names the plane zone being typed.
#include <orva/ui/coordinate_system_dialog.h>

#include <orva/frame.h>
#include <orva/geometry/transverse_mercator.h>
#include <orva/text_scan.h>
#include <orva/ui/data_exchange.h>
#include <orva/ui/view_resources.h>
#include <orva/ui/view_statics.h>

#include <platform/os_path.h>
#include <platform/ui/window_table.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace ORVA
{
namespace
{
constexpr unsigned kFilenameGroup = 3008;
constexpr unsigned kFilenameText = 3009;
// The six type radios have consecutive ids, and a type value is the radio's id less this one: 3012
// is type 2. DoDataExchange relies on that in both directions, so ids and type values must keep
// the same order.
constexpr unsigned kFirstType = 3010;
constexpr unsigned kLastType = 3015;
constexpr unsigned kJprZoneEdit = 3016;
constexpr unsigned kJprZoneSpin = 3017;
constexpr unsigned kUtmZoneEdit = 3018;
constexpr unsigned kUtmZoneSpin = 3019;
constexpr unsigned kSaveProjection = 3020;
constexpr unsigned kInvalidCoordinateSystem = 157;

// Radians per degree. Extents are built in radians, although zone limits are written in degrees.
constexpr double kCsdDegree = 0.017453292519943295;

latlon_range jpr_zone_extent(int zone)
{
    // The table counts from 0 and zones from 1. Nothing checks the index here, so zone must be at
    // least 1; collect_candidates starts its loop there.
    return plane_zone_bounds()[zone - 1];
}

latlon_range utm_zone_extent(int zone)
{
    // Zones are 6 degrees wide, counted eastward from 180 degrees west. Zone 54 gives -183 + 324 =
    // 141, so its extent runs from 138 to 144 degrees east.
    const double central = -183.0 + 6.0 * zone;
    return latlon_range(-80.0 * kCsdDegree, (central - 3.0) * kCsdDegree, 84.0 * kCsdDegree,
                        (central + 3.0) * kCsdDegree);
}

bool is_jpr_type(int type)
{
    return type == CoordinateSystemProjJprJgd || type == CoordinateSystemProjJprTky;
}

bool is_utm_type(int type)
{
    return type == CoordinateSystemProjUtmN || type == CoordinateSystemProjUtmS;
}

// The candidates of one family: zones touching the data, or allowed; the nearest is proposed
// unless the selected type is already of that family. Whether the family is enabled.
template <class Extent, class Origin>
bool collect_candidates(std::vector<CORVACoordinateSystemDialog::zone_candidate> &candidates, int count,
                        const latlon_range &data, const std::set<int> &allowed, bool keep, int &zone,
                        Extent extent, Origin origin)
{
    candidates.clear();
    // Without a data extent nothing can be ruled out: the family stays enabled, the list stays
    // empty and zone keeps its value. DoDataExchange skips its candidate check in the same case,
    // or the empty list would refuse every zone.
    if (!data.is_valid())
        return true;
    const latlon centre = data.center();
    // An allowed zone enters the list even when it lies away from the data. The stored offset runs
    // from the data centre to the zone's origin and serves only for ranking.
    for (int z = 1; z <= count; ++z)
        if (extent(z).intersects_close(data) || allowed.count(z) != 0)
            candidates.push_back({z, origin(z) - centre});
    // No zone fits, so the caller disables the family's controls; zone is left as it was.
    if (candidates.empty())
        return false;
    // With keep set, the zone already chosen stands even if a nearer one exists, and the list
    // stays in ascending zone order.
    if (!keep)
    {
        std::sort(candidates.begin(), candidates.end(),
                  [](const CORVACoordinateSystemDialog::zone_candidate &a,
                     const CORVACoordinateSystemDialog::zone_candidate &b)
                  {
                      // Distance east or west decides first, whatever its sign. Offsets of 1 and
                      // -5 degrees rank the first zone ahead, as 1 is less than 5.
                      const double alon = std::abs(a.offset.longitude), blon = std::abs(b.offset.longitude);
                      if (alon != blon)
                          return alon < blon;
                      const double alat = std::abs(a.offset.latitude), blat = std::abs(b.offset.latitude);
                      if (alat != blat)
                          return alat < blat;
                      // The zone number settles exact ties, so the proposal does not depend on how
                      // the sort treats equal elements.
                      return a.zone < b.zone;
                  });
        zone = candidates.front().zone;
    }
    return true;
}

bool has_candidate(const std::vector<CORVACoordinateSystemDialog::zone_candidate> &candidates, int zone)
{
    return std::any_of(candidates.begin(), candidates.end(),
                       [zone](const CORVACoordinateSystemDialog::zone_candidate &c) { return c.zone == zone; });
}

std::atomic<CORVACoordinateSystemDialog::tooltip_factory> g_zone_tooltip_factory{nullptr};
} // namespace

BEGIN_MESSAGE_MAP(CORVACoordinateSystemDialog, CORVADialog)
ON_EN_SETFOCUS(kJprZoneEdit, OnJprZoneSetFocus)
ON_EN_KILLFOCUS(kJprZoneEdit, OnJprZoneKillFocus)
ON_EN_CHANGE(kJprZoneEdit, OnJprZoneChange)
ON_EN_CHANGE(kUtmZoneEdit, OnUtmZoneChange)
ON_CONTROL_RANGE(platform::BN_CLICKED, kFirstType, kLastType, OnTypeClicked)
ON_WM_TIMER()
ON_WM_MOVE()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CORVACoordinateSystemDialog::tooltip_factory
CORVACoordinateSystemDialog::SetToolTipFactory(tooltip_factory factory) noexcept
{
    // The previous factory is handed back, so a caller can put it back later. The swap is atomic,
    // and dialogs that already have their tooltip are unaffected.
    return g_zone_tooltip_factory.exchange(factory);
}

CORVACoordinateSystemDialog::CORVACoordinateSystemDialog(CWnd *parent) : CORVADialog(kTemplateId, parent, false)
{
    // The range stays invalid until the init overload with an extent sets it; until then every
    // zone within the numeric limits is accepted.
    m_range.invalidate();
    m_jprCandidates.reserve(19);
    m_utmCandidates.reserve(60);
}

CORVACoordinateSystemDialog::~CORVACoordinateSystemDialog() = default;

std::unique_ptr<CORVACoordinateSystemDialog::IZoneToolTip> CORVACoordinateSystemDialog::CreateZoneToolTip()
{
    // The pointer is loaded once, so the null test and the call see the same factory even if
    // another thread swaps it in between. No factory means no tooltip, and the dialog works
    // without one.
    const tooltip_factory factory = g_zone_tooltip_factory.load();
    return factory != nullptr ? factory() : nullptr;
}

void CORVACoordinateSystemDialog::init(const CoordinateSystem &cs)
{
    m_selectedType = cs.type;
    // Only the zone of the matching family is overwritten. A system that is neither zoned nor
    // geographic has no radio here, so the selection becomes -1 and none is checked.
    if (is_jpr_type(cs.type))
        m_jprZone = static_cast<int>(cs.zone);
    else if (is_utm_type(cs.type))
        m_utmZone = static_cast<int>(cs.zone);
    else if (!cs.is_geog())
        m_selectedType = -1;
    // The starting system's own zone becomes allowed, so reopening the dialog does not refuse it
    // for lying outside the data. Earlier allowed zones stay until clear_validate.
    add_validate(cs);
}

void CORVACoordinateSystemDialog::init(const CoordinateSystem &cs, const latlon_range &extent)
{
    m_range = extent;
    init(cs);
}

bool CORVACoordinateSystemDialog::add_validate(const CoordinateSystem &cs)
{
    if (!cs)
        return false;
    // The two sets are shared by both types of a family: allowing a zone for one type allows it
    // for the other. A system without a zone is accepted but adds nothing.
    if (is_jpr_type(cs.type))
        m_allowedJpr.insert(static_cast<int>(cs.zone));
    else if (is_utm_type(cs.type))
        m_allowedUtm.insert(static_cast<int>(cs.zone));
    return true;
}

void CORVACoordinateSystemDialog::clear_validate()
{
    m_allowedJpr.clear();
    m_allowedUtm.clear();
}

CoordinateSystem CORVACoordinateSystemDialog::result() const
{
    const auto type = static_cast<CoordinateSystemType>(m_selectedType);
    if (is_jpr_type(m_selectedType))
        return CoordinateSystem(type, static_cast<uint32_t>(m_jprZone));
    if (is_utm_type(m_selectedType))
        return CoordinateSystem(type, static_cast<uint32_t>(m_utmZone));
    return CoordinateSystem(type, 0);
}

intptr_t CORVACoordinateSystemDialog::DoModal()
{
    return DoModalWithViewResources();
}

bool CORVACoordinateSystemDialog::set_valid_jpr_zone()
{
    // The selected type decides whether m_jprZone is kept or replaced by the nearest candidate, so
    // init must have run before this.
    return collect_candidates(m_jprCandidates, 19, m_range, m_allowedJpr, is_jpr_type(m_selectedType), m_jprZone,
                              jpr_zone_extent, [](int z) { return CTmJPRCS::GetOrigin(static_cast<unsigned>(z)); });
}

bool CORVACoordinateSystemDialog::set_valid_utm_zone()
{
    return collect_candidates(m_utmCandidates, 60, m_range, m_allowedUtm, is_utm_type(m_selectedType), m_utmZone,
                              utm_zone_extent, [](int z) { return CTmUTM::GetOrigin(static_cast<unsigned>(z)); });
}

bool CORVACoordinateSystemDialog::OnInitDialog()
{
    // Loading writes the zone fields; that is no choice of the user's.
    m_loading = true;
    CORVADialog::OnInitDialog();
    auto item = [this](unsigned id) { return GetDlgItem(static_cast<int>(id)); };
    if (!enable_save_projection)
        if (CWnd *box = item(kSaveProjection))
            box->EnableWindow(false);
    if (CWnd *name = item(kFilenameText))
    {
        // Separators are changed in a copy for display only; the filename member keeps its own
        // form.
        std::wstring shown(filename.c_str());
        platform::show_linux_separators(shown);
        name->SetWindowText(shown.c_str());
    }
    if (filename.empty())
        if (CWnd *group = item(kFilenameGroup))
        {
            RECT r{};
            group->GetWindowRect(&r);
            ScreenToClient(&r);
            // The group's bottom edge in client coordinates is the height to remove. With a bottom
            // of 60, a control at top 75 moves to 15 and the window becomes 60 lower.
            const int up = r.bottom;
            group->ShowWindow(platform::SW_HIDE);
            if (CWnd *name = item(kFilenameText))
                name->ShowWindow(platform::SW_HIDE);
            for (CWnd *child = GetWindow(platform::GW_CHILD); child != nullptr;
                 child = child->GetWindow(platform::GW_HWNDNEXT))
            {
                RECT c{};
                child->GetWindowRect(&c);
                ScreenToClient(&c);
                // GetWindowRect gives screen coordinates while SetWindowPos places a child in
                // client ones, hence the conversion above. Hidden controls are moved too, which
                // does no harm.
                child->SetWindowPos(nullptr, c.left, c.top - up, 0, 0,
                                    platform::SWP_NOSIZE | platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
            }
            RECT outer{};
            GetWindowRect(&outer);
            SetWindowPos(nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top - up,
                         platform::SWP_NOMOVE | platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
        }
    if (!enable_geographic)
    {
        for (unsigned id : {kFirstType, kFirstType + 1})
            if (CWnd *radio = item(id))
                radio->EnableWindow(false);
        // A geographic selection is dropped along with its radios, so that no disabled radio ends
        // up checked.
        if (m_selectedType == CoordinateSystemGeogGrs || m_selectedType == CoordinateSystemGeogBsl)
            m_selectedType = -1;
    }
    // The candidates must be collected before UpdateData(false), because this call may change the
    // zone that the edit is about to show.
    const bool jpr = set_valid_jpr_zone();
    for (unsigned id : {3012u, 3013u, kJprZoneSpin, kJprZoneEdit})
        if (CWnd *c = item(id))
            c->EnableWindow(jpr);
    const bool utm = set_valid_utm_zone();
    for (unsigned id : {3014u, 3015u, kUtmZoneSpin, kUtmZoneEdit})
        if (CWnd *c = item(id))
            c->EnableWindow(utm);
    UpdateData(false);
    m_loading = false;
    // This reads the radios themselves, so it has to follow the UpdateData call that checks them.
    UpdateOkState();
    m_tooltip = CreateZoneToolTip();
    if (m_tooltip != nullptr)
    {
        // A tooltip that cannot be created is dropped, and later code tests only for null. Its own
        // delay is zero because the dialog's 500 ms timer already provides the wait.
        if (m_tooltip->create(this))
            m_tooltip->set_delay_show_interval(0);
        else
            m_tooltip.reset();
    }
    return true;
}

void CORVACoordinateSystemDialog::DoDataExchange(CDataExchange *dx)
{
    CORVADialog::DoDataExchange(dx);
    // The radios of the six types as one choice.
    if (!dx->m_bSaveAndValidate)
    {
        for (unsigned id = kFirstType; id <= kLastType; ++id)
            if (CWnd *radio = GetDlgItem(static_cast<int>(id)))
                radio->SendMessage(platform::BM_SETCHECK,
                                   static_cast<int>(id - kFirstType) == m_selectedType ? platform::BST_CHECKED
                                                                                      : platform::BST_UNCHECKED);
    }
    else
    {
        // Starting from -1 means that a dialog with no radio checked saves "no type" instead of
        // the previous choice.
        m_selectedType = -1;
        for (unsigned id = kFirstType; id <= kLastType; ++id)
            if (IsChecked(id))
                m_selectedType = static_cast<int>(id - kFirstType);
    }
    // A zone field that the chosen type does not use is not read, so its text cannot refuse OK.
    const bool saving = dx->m_bSaveAndValidate;
    if (!saving || is_jpr_type(m_selectedType))
    {
        DDX_Text(dx, static_cast<int>(kJprZoneEdit), m_jprZone);
        if (is_jpr_type(m_selectedType))
            DDV_MinMaxInt(dx, m_jprZone, 1, 19);
    }
    if (!saving || is_utm_type(m_selectedType))
    {
        DDX_Text(dx, static_cast<int>(kUtmZoneEdit), m_utmZone);
        if (is_utm_type(m_selectedType))
            DDV_MinMaxInt(dx, m_utmZone, 1, 60);
    }
    // The spin members must be attached to their controls before the ranges below can be set
    // through them.
    DDX_Control(dx, static_cast<int>(kJprZoneSpin), m_jprSpin);
    DDX_Control(dx, static_cast<int>(kUtmZoneSpin), m_utmSpin);
    if (!saving)
    {
        m_jprSpin.SetRange32(1, 19);
        m_utmSpin.SetRange32(1, 60);
    }
    DDX_Check(dx, static_cast<int>(kSaveProjection), save_projection);
    // Numeric limits have passed by now; this also demands that the zone be among the candidates
    // for the data. Geographic types pass untested. On refusal the members already hold the
    // rejected values.
    if (saving && m_range.is_valid())
    {
        const bool jpr = is_jpr_type(m_selectedType), utm = is_utm_type(m_selectedType);
        if ((jpr && !has_candidate(m_jprCandidates, m_jprZone)) || (utm && !has_candidate(m_utmCandidates, m_utmZone)))
        {
            dx->PrepareEditCtrl(static_cast<int>(jpr ? kJprZoneEdit : kUtmZoneEdit));
            ORVAMessageBox(view_resource_mgr().getString(kInvalidCoordinateSystem).GetString(),
                           platform::MB_ICONEXCLAMATION);
            dx->Fail();
        }
    }
}

bool CORVACoordinateSystemDialog::IsChecked(unsigned id) const
{
    CWnd *button = GetDlgItem(static_cast<int>(id));
    return button != nullptr && button->SendMessage(platform::BM_GETCHECK) == platform::BST_CHECKED;
}

void CORVACoordinateSystemDialog::CheckType(unsigned id)
{
    // Setting a check by message sends no click notification, so OnTypeClicked does not run and
    // callers must call UpdateOkState themselves.
    for (unsigned radio = kFirstType; radio <= kLastType; ++radio)
        if (CWnd *button = GetDlgItem(static_cast<int>(radio)))
            button->SendMessage(platform::BM_SETCHECK, radio == id ? platform::BST_CHECKED : platform::BST_UNCHECKED);
}

void CORVACoordinateSystemDialog::UpdateOkState()
{
    bool any = false;
    for (unsigned id = kFirstType; id <= kLastType; ++id)
        any = any || IsChecked(id);
    if (CWnd *ok = GetDlgItem(platform::IDOK))
        ok->EnableWindow(any);
}

void CORVACoordinateSystemDialog::OnTypeClicked(unsigned)
{
    UpdateOkState();
}

void CORVACoordinateSystemDialog::OnJprZoneChange()
{
    if (m_loading)
        return;
    // Typing a zone selects its family but respects a choice already made within it: with 3013
    // checked nothing changes, while with 3014 checked the selection moves to 3012.
    if (!IsChecked(3013))
        CheckType(3012);
    UpdateOkState();
    show_tooltip();
}

void CORVACoordinateSystemDialog::OnUtmZoneChange()
{
    if (m_loading)
        return;
    if (!IsChecked(3015))
        CheckType(3014);
    UpdateOkState();
}

RECT CORVACoordinateSystemDialog::ZoneEditRect() const
{
    RECT r{};
    if (CWnd *edit = GetDlgItem(static_cast<int>(kJprZoneEdit)))
    {
        edit->GetWindowRect(&r);
        ScreenToClient(&r);
    }
    return r;
}

bool CORVACoordinateSystemDialog::CursorNearZoneEdit() const
{
    const platform::ui::window_table *table = platform::ui::window_table::current();
    if (table == nullptr)
        return false;
    POINT at = table->cursor_pos();
    ScreenToClient(&at);
    RECT r = ZoneEditRect();
    // The margin lets the pointer drift slightly off the edit without losing the tooltip. An edit
    // spanning 100 to 150 across and 200 to 220 down accepts 60 to 189 and 180 to 239.
    r.left -= 40;
    r.right += 40;
    r.top -= 20;
    r.bottom += 20;
    return at.x >= r.left && at.x < r.right && at.y >= r.top && at.y < r.bottom;
}

void CORVACoordinateSystemDialog::show_tooltip()
{
    // Windows timers repeat, so stopping it here makes each start good for one showing. It also
    // cancels a pending one when typing shows the tooltip at once.
    KillTimer(m_tooltipTimer);
    if (m_tooltip == nullptr)
        return;
    CStringW text;
    if (CWnd *edit = GetDlgItem(static_cast<int>(kJprZoneEdit)))
        edit->GetWindowText(text);
    int zone = 0;
    // Empty text, non-numbers and zones outside 1 to 19 take the tooltip down. While "12" is
    // typed, zone 1 is named briefly first.
    if (!parse_number(text.GetString(), zone) || zone < 1 || zone > 19)
    {
        hide_tooltip();
        return;
    }
    CORVAToolTipCtrl::tooltip_info info;
    info.tool_rect = ZoneEditRect();
    // The zone names follow the error message in the string table, in zone order: zone 9 reads
    // string 166.
    info.title = view_resource_mgr().getString(kInvalidCoordinateSystem + static_cast<unsigned>(zone));
    m_tooltip->set_tooltip_info(info, true);
}

void CORVACoordinateSystemDialog::hide_tooltip()
{
    if (m_tooltip != nullptr && m_tooltip->is_visible())
        m_tooltip->hide();
    // The timer goes even when nothing is visible, or a pending one would bring the tooltip up
    // after this call.
    KillTimer(m_tooltipTimer);
}

void CORVACoordinateSystemDialog::OnJprZoneSetFocus()
{
    m_tooltipTimer = SetTimer(kTooltipTimer, 500);
}

void CORVACoordinateSystemDialog::OnJprZoneKillFocus()
{
    // With the pointer still near the edit, a visible tooltip stays and only a pending one is
    // cancelled; OnMouseMove hides it once the pointer leaves.
    if (CursorNearZoneEdit())
        KillTimer(m_tooltipTimer);
    else
        hide_tooltip();
}

void CORVACoordinateSystemDialog::OnTimer(platform::UINT_PTR id)
{
    if (id == m_tooltipTimer)
        show_tooltip();
}

void CORVACoordinateSystemDialog::OnMove(int, int)
{
    // Showing it again recomputes the rectangle after a move. The visibility test keeps a move
    // from raising a tooltip that was not there.
    if (m_tooltip != nullptr && m_tooltip->is_visible())
        show_tooltip();
}

void CORVACoordinateSystemDialog::OnMouseMove(unsigned, CPoint)
{
    // While the edit has focus, the focus and change handlers control the tooltip, so moving the
    // mouse away does not hide it.
    if (GetFocusedCtrlId() == kJprZoneEdit)
        return;
    if (CursorNearZoneEdit())
        m_tooltipTimer = SetTimer(kTooltipTimer, 500);
    else
        hide_tooltip();
}
} // namespace ORVA
