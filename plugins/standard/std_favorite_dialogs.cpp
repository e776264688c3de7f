// The favourites' dialogs.
#include "std_favorite_dialogs.h"

#include "std_module.h"

#include <orva/geodata/dataset.h>
#include <orva/ui/app.h>
#include <orva/ui/data_exchange.h>
#include <orva/ui/view_resources.h>
#include <orva/ui/window_utils.h>

#include <algorithm>
#include <cmath>

using ORVA::CStringW;

namespace
{
// String resource ids. The three questions and notices that name a favourite (15, 17 and 92) go
// through formatString with that name; 14 and 122 are used as they stand.
constexpr unsigned kDlgNone = 14;
constexpr unsigned kDlgQueryReplace = 15;
constexpr unsigned kDlgIsAlreadyDefined = 17;
constexpr unsigned kDlgQueryDelete = 92;
constexpr unsigned kDlgNoFavoriteName = 122;

// Control ids of the editor's template. They must match the dialog resource, since the message
// map, DoDataExchange and enable_controls find the controls by these numbers.
constexpr unsigned kEditTab = 3125;
constexpr unsigned kEditName = 3000;
constexpr unsigned kEditLatitude = 3179;
constexpr unsigned kEditLongitude = 3180;
constexpr unsigned kEditAltitude = 3024;
constexpr unsigned kEditAltitudeSpin = 3025;
constexpr unsigned kEditHeading = 3026;
constexpr unsigned kEditHeadingSpin = 3027;
constexpr unsigned kEditTilt = 3028;
constexpr unsigned kEditTiltSpin = 3029;
constexpr unsigned kEditTexture = 3030;
constexpr unsigned kEditVector = 3031;
constexpr unsigned kEditDem = 3032;
constexpr unsigned kEditDelete = 3033;
constexpr unsigned kEditInitial = 3143;
// Upper limit for what may be typed or spun into the altitude field. The next constant is
// separate: it caps the altitude that fields_of derives from a stored camera.
constexpr unsigned kAltitudeMax = 20000000;
constexpr unsigned kAltitudeShownMax = 19110000;
constexpr int kTabTextWidth = 150;
constexpr double kFavRadiansPerDegree = 0.017453292519943295;
constexpr double kFavDegreesPerRadian = 57.29577951308232;
// Indexed by DEM level, so the order matters: entry 0 is the text for level 0. The array size ties
// it to kDemLevels.
const wchar_t *const kDemLevelNames[CFavoriteEditDialog::kDemLevels] = {L"50m", L"25m", L"10m", L"5m", L"1m"};

// Halves go up, as the fields show whole numbers.
long long std_round_half_up(double value)
{
    // Adding a half and taking the floor sends 2.5 to 3 and -2.5 to -2, where std::round would
    // give -3 for the second.
    return static_cast<long long>(std::floor(value + 0.5));
}

// The single point through which the dialogs here show their notices and questions; the result is
// the id of the button pressed.
int std_show_box(const CStringW &text, unsigned type)
{
    return ORVA::AfxMessageBox(text, type);
}
} // namespace

// ---- selection by name ----

BEGIN_MESSAGE_MAP(CSelectFavoriteDialog, ORVA::CORVADialog)
ON_LBN_SELCHANGE(CSelectFavoriteDialog::kList, OnSelChange)
ON_LBN_DBLCLK(CSelectFavoriteDialog::kList, OnDblClk)
END_MESSAGE_MAP()

CSelectFavoriteDialog::CSelectFavoriteDialog(const std::vector<StdFavorite> &favorites, ORVA::CWnd *parent)
    : CORVADialog(kTemplate, parent), m_favorites(favorites)
{
}

intptr_t CSelectFavoriteDialog::DoModal()
{
    // The scope object lives until the modal loop has returned, so it covers the creation of the
    // controls and every handler run while the dialog is open.
    const ORVA::scoped_resource_module module(std_module_handle());
    return CORVADialog::DoModal(std_resource_mgr());
}

bool CSelectFavoriteDialog::OnInitDialog()
{
    CORVADialog::OnInitDialog();
    m_list.SubclassDlgItem(kList, this);
    // Rows are appended in the order of m_favorites, and OnSelChange uses the row number as an
    // index into that vector. The list box must therefore keep insertion order.
    for (const StdFavorite &favorite : m_favorites)
        m_list.AddString(favorite.name);
    // No row is selected yet, so this leaves the choice empty and OK disabled from the start.
    OnSelChange();
    return true;
}

void CSelectFavoriteDialog::update_ok()
{
    if (ORVA::CWnd *ok = GetDlgItem(platform::IDOK))
        ok->EnableWindow(!selected.IsEmpty());
}

void CSelectFavoriteDialog::OnSelChange()
{
    // Cleared first, so that no selection (index -1) or a row outside the vector ends with an
    // empty choice instead of the previous one.
    selected.Empty();
    const int index = m_list.GetCurSel();
    if (index >= 0 && static_cast<size_t>(index) < m_favorites.size())
        selected = m_favorites[static_cast<size_t>(index)].name;
    update_ok();
}

void CSelectFavoriteDialog::OnDblClk()
{
    // A double click that leaves no row selected must not close the dialog.
    if (selected.IsEmpty())
        return;
    ORVA::CWnd *ok = GetDlgItem(platform::IDOK);
    // Acts as a click on OK: the high word of the first parameter is 0, which is the clicked
    // notification. It is posted, not sent, so the list box finishes its own notification before
    // the dialog closes.
    PostMessage(platform::WM_COMMAND, platform::IDOK,
                reinterpret_cast<platform::LPARAM>(ok != nullptr ? ok->m_hWnd : nullptr));
}

// ---- the name of a new favourite ----

BEGIN_MESSAGE_MAP(CFavoriteNameDialog, ORVA::CORVADialog)
ON_CBN_EDITCHANGE(CFavoriteNameDialog::kName, OnNameChange)
ON_CBN_SELCHANGE(CFavoriteNameDialog::kName, OnNameChange)
END_MESSAGE_MAP()

CFavoriteNameDialog::CFavoriteNameDialog(const std::vector<StdFavorite> &favorites, ORVA::CWnd *parent)
    : CORVADialog(kTemplate, parent), m_favorites(favorites)
{
}

intptr_t CFavoriteNameDialog::DoModal()
{
    const ORVA::scoped_resource_module module(std_module_handle());
    return CORVADialog::DoModal(std_resource_mgr());
}

bool CFavoriteNameDialog::OnInitDialog()
{
    CORVADialog::OnInitDialog();
    m_combo.SubclassDlgItem(kName, this);
    // Limits typing only; the rows added below are existing names and are not cut.
    m_combo.LimitText(StdFavorites::kNameLimit);
    for (const StdFavorite &favorite : m_favorites)
        m_combo.AddString(favorite.name);
    OnNameChange();
    return true;
}

// Serves both typing and choosing from the list. When a choice is reported the edit text may not
// have caught up yet, so a selected row enables OK even while the text is empty. Text of blanks
// alone also enables it; OnOK sorts that out after trimming.
void CFavoriteNameDialog::OnNameChange()
{
    CStringW text;
    m_combo.GetWindowText(text);
    if (ORVA::CWnd *ok = GetDlgItem(platform::IDOK))
        ok->EnableWindow(!text.IsEmpty() || m_combo.GetCurSel() >= 0);
}

void CFavoriteNameDialog::OnOK()
{
    CStringW text;
    m_combo.GetWindowText(text);
    // With nothing in the edit part, the selected row supplies the name.
    if (text.IsEmpty() && m_combo.GetCurSel() >= 0)
        m_combo.GetLBText(m_combo.GetCurSel(), text);
    text.Trim();
    if (text.IsEmpty())
    {
        // Returning without EndDialog keeps the dialog open, with the focus back on the name.
        std_show_box(std_resource_mgr().getString(kDlgNoFavoriteName), platform::MB_ICONEXCLAMATION | platform::MB_OK);
        m_combo.SetFocus();
        return;
    }
    for (const StdFavorite &favorite : m_favorites)
        if (favorite.name == text)
        {
            // Anything but Yes returns to the dialog with the typed text intact. Yes only confirms
            // the name: the list is const here, so replacing the existing favourite is left to the
            // caller.
            if (std_show_box(std_resource_mgr().formatString(kDlgQueryReplace, text.GetString()),
                             platform::MB_ICONQUESTION | platform::MB_YESNO) != platform::IDYES)
                return;
            break;
        }
    // Set only once the name has passed every check, so a refused attempt leaves the member as it
    // was.
    name = text;
    EndDialog(platform::IDOK);
}

// ---- the editor ----

BEGIN_MESSAGE_MAP(CFavoriteEditDialog, ORVA::CORVAThemedTabDialog)
ON_NOTIFY(platform::TCN_SELCHANGING, kEditTab, OnTabChanging)
ON_NOTIFY(platform::TCN_SELCHANGE, kEditTab, OnTabChange)
ON_NOTIFY(ORVA::CORVAThemedTabCtrl::kSwapTabCode, kEditTab, OnTabSwap)
ON_BN_CLICKED(kEditDelete, OnDelete)
END_MESSAGE_MAP()

CFavoriteEditDialog::CFavoriteEditDialog(const StdFavorites &list, bool initial_enabled,
                                         ORVA::dataset_manager_interface *datasets, ORVA::CWnd *parent)
    : CORVAThemedTabDialog(m_tab, kTemplate, parent), favorites(list), m_initial_enabled(initial_enabled),
      m_datasets(datasets)
{
}

intptr_t CFavoriteEditDialog::DoModal()
{
    const ORVA::scoped_resource_module module(std_module_handle());
    return CORVADialog::DoModal(std_resource_mgr());
}

// Turns a stored view into whole numbers for the fields; save does the reverse. The category
// indices come from the caller because finding them needs the datasets, which a static method does
// not have.
CFavoriteEditDialog::fields CFavoriteEditDialog::fields_of(const StdFavorite &favorite, int texture, int vector)
{
    fields f;
    const ORVA::camera_parameter3d &camera = favorite.view.camera();
    f.name = favorite.name;
    f.latitude.value = camera.location.latitude;
    f.longitude.value = camera.location.longitude;
    // The camera's altitude includes kAltitudeBase, the field's does not: 6371500.4 is shown as
    // 1500. The clamp runs on the signed value, so a camera below the base gives 0 and does not
    // wrap around in the unsigned field.
    const long long altitude = std_round_half_up(camera.location.altitude - kAltitudeBase);
    f.altitude = static_cast<unsigned>(std::clamp<long long>(altitude, 0, kAltitudeShownMax));
    // Radians to whole degrees, kept within 0 to 359, the same range that the field's check
    // accepts.
    const long long heading = std_round_half_up(camera.heading * kFavDegreesPerRadian);
    f.heading = static_cast<unsigned>(std::clamp<long long>(heading, 0, 359));
    // The field counts from the opposite end to the camera: a camera tilt of 0 is shown as 90, and
    // one of 60 degrees as 30.
    const long long tilt = std_round_half_up(90.0 - camera.tilt * kFavDegreesPerRadian);
    f.tilt = static_cast<unsigned>(std::clamp<long long>(tilt, 0, 90));
    f.texture = texture;
    f.vector = vector;
    // A level outside 0 to 4 becomes -2, which no row carries. The list then falls back to its
    // first row, and the next save stores that row's -1.
    f.dem = favorite.view.dem_level() >= 0 && favorite.view.dem_level() < kDemLevels ? favorite.view.dem_level() : -2;
    return f;
}

// Translates a stored category name to the index used as item data in the lists. Missing datasets
// or an empty name give -1, the value of the "none" row.
int CFavoriteEditDialog::category_index(const CStringW &name, bool texture) const
{
    if (m_datasets == nullptr || name.IsEmpty())
        return -1;
    const ORVA::intrusive_ptr<ORVA::dataset_interface> dataset =
        texture ? ORVA::intrusive_ptr<ORVA::dataset_interface>(m_datasets->texture_dataset().get())
                : ORVA::intrusive_ptr<ORVA::dataset_interface>(m_datasets->vector_dataset().get());
    return dataset ? dataset->find_category(name) : -1;
}

// The reverse of category_index: -1 becomes an empty name, which category_index turns back into
// -1. An index past the end of the dataset also gives an empty name.
CStringW CFavoriteEditDialog::category_name(int index, bool texture) const
{
    if (m_datasets == nullptr || index < 0)
        return {};
    const ORVA::dataset_interface *dataset = texture ? static_cast<const ORVA::dataset_interface *>(
                                                           m_datasets->texture_dataset().get())
                                                     : m_datasets->vector_dataset().get();
    if (dataset == nullptr || static_cast<size_t>(index) >= dataset->category_count())
        return {};
    const wchar_t *name = dataset->category_name(index);
    return name != nullptr ? CStringW(name) : CStringW();
}

// Runs in both directions: load calls it through UpdateData(false) to fill the controls, save
// through UpdateData(true) to read and check them. The name checks at the end apply only when
// reading.
void CFavoriteEditDialog::DoDataExchange(ORVA::CDataExchange *dx)
{
    CORVAThemedTabDialog::DoDataExchange(dx);
    ORVA::DDX_Control(dx, kEditTab, m_tab);
    ORVA::DDX_Control(dx, kEditTexture, m_texture);
    ORVA::DDX_Control(dx, kEditVector, m_vector);
    ORVA::DDX_Control(dx, kEditDem, m_dem);
    ORVA::DDX_Control(dx, kEditAltitudeSpin, m_altitude_spin);
    ORVA::DDX_Control(dx, kEditHeadingSpin, m_heading_spin);
    ORVA::DDX_Control(dx, kEditTiltSpin, m_tilt_spin);
    ORVA::DDX_Text(dx, kEditName, m_fields.name);
    ORVA::DDX_DMSInput(dx, kEditLatitude, m_latitude, m_fields.latitude);
    ORVA::DDX_DMSInput(dx, kEditLongitude, m_longitude, m_fields.longitude);
    ORVA::DDX_Text(dx, kEditAltitude, m_fields.altitude);
    // Each range check directly follows the transfer of its own field, because a failed check
    // points the user to the field exchanged last.
    ORVA::DDV_MinMaxUInt(dx, m_fields.altitude, 0, kAltitudeMax);
    ORVA::DDX_Text(dx, kEditHeading, m_fields.heading);
    ORVA::DDV_MinMaxUInt(dx, m_fields.heading, 0, 359);
    ORVA::DDX_Text(dx, kEditTilt, m_fields.tilt);
    ORVA::DDV_MinMaxUInt(dx, m_fields.tilt, 0, 90);
    ORVA::DDX_Check(dx, kEditInitial, m_fields.initial);
    if (!dx->m_bSaveAndValidate)
    {
        // The lists show the entry of the value; no match shows the first ("none").
        const auto select = [](ORVA::CComboBox &combo, int value)
        {
            int found = 0;
            for (int i = 0; i < combo.GetCount(); ++i)
                if (static_cast<int>(static_cast<intptr_t>(combo.GetItemData(i))) == value)
                    found = i;
            // A list that has not been filled yet has no row to select and gets -1.
            combo.SetCurSel(combo.GetCount() > 0 ? found : -1);
        };
        select(m_texture, m_fields.texture);
        select(m_vector, m_fields.vector);
        select(m_dem, m_fields.dem);
        return;
    }
    const auto value_of = [](ORVA::CComboBox &combo)
    {
        const int index = combo.GetCurSel();
        // The item data is read back through the signed type, so the "none" row gives -1 again and
        // not a large positive number.
        return index < 0 ? -1 : static_cast<int>(static_cast<intptr_t>(combo.GetItemData(index)));
    };
    m_fields.texture = value_of(m_texture);
    m_fields.vector = value_of(m_vector);
    m_fields.dem = value_of(m_dem);
    // Trimmed before both checks, so a name of blanks counts as empty and " Home " is compared and
    // stored as "Home".
    m_fields.name.Trim();
    if (m_fields.name.IsEmpty())
    {
        dx->PrepareEditCtrl(kEditName);
        std_show_box(std_resource_mgr().getString(kDlgNoFavoriteName), platform::MB_ICONEXCLAMATION | platform::MB_OK);
        dx->Fail();
    }
    const int other = favorites.find(m_fields.name);
    // Finding the name at the favourite's own index is no clash; otherwise an unchanged name could
    // never be saved.
    if (other >= 0 && other != m_current)
    {
        dx->PrepareEditCtrl(kEditName);
        std_show_box(std_resource_mgr().formatString(kDlgIsAlreadyDefined, m_fields.name.GetString()),
                     platform::MB_ICONEXCLAMATION | platform::MB_OK);
        dx->Fail();
    }
}

// Fills the three lists, storing each row's value as item data. Must run before load, which
// selects rows by that value.
void CFavoriteEditDialog::fill_lists()
{
    const CStringW none = std_resource_mgr().getString(kDlgNone);
    const auto add = [](ORVA::CComboBox &combo, const wchar_t *text, int value)
    {
        const int index = combo.AddString(text);
        // Widened through the signed type so that -1 survives the trip through the unsigned item
        // data.
        combo.SetItemData(index, static_cast<uintptr_t>(static_cast<intptr_t>(value)));
    };
    for (const bool texture : {true, false})
    {
        ORVA::CComboBox &combo = texture ? m_texture : m_vector;
        combo.ResetContent();
        // Added before the datasets are looked at, so each list has at least this row even when
        // there is no dataset.
        add(combo, none, -1);
        if (m_datasets == nullptr)
            continue;
        const ORVA::dataset_interface *dataset = texture ? static_cast<const ORVA::dataset_interface *>(
                                                               m_datasets->texture_dataset().get())
                                                         : m_datasets->vector_dataset().get();
        if (dataset == nullptr)
            continue;
        const int count = static_cast<int>(dataset->category_count());
        for (int category = 0; category < count; ++category)
        {
            // Skipped categories make row and category numbers differ. With categories 0 to 3 of
            // which 1 and 2 are invisible, the rows are "none", 0 and 3, so row 2 stands for
            // category 3. Category 0 is listed without asking for its attributes.
            if (category > 0 && (m_datasets->attributes().get_attributes(dataset->data_type(), category) &
                                 ORVA::dataset_attributes::invisible) != 0)
                continue;
            const wchar_t *caption = dataset->category_caption(category);
            // A category with a missing or empty caption is listed under its name.
            add(combo, caption != nullptr && *caption != L'\0' ? caption : dataset->category_name(category),
                category);
        }
    }
    m_dem.ResetContent();
    add(m_dem, none, -1);
    int levels = 0;
    // Capped at the number of level names: a dataset with 7 levels gives 5 rows, one with 3 gives
    // 50m, 25m and 10m.
    if (m_datasets != nullptr)
        if (const auto dem = m_datasets->dem_dataset())
            levels = static_cast<int>(std::min<uint32_t>(dem->level_count(0), kDemLevels));
    for (int level = 0; level < levels; ++level)
        add(m_dem, kDemLevelNames[level], level);
}

// The index is not checked here, so callers must pass one that exists in the list. Should
// abbreviating throw, the whole name is used.
CStringW CFavoriteEditDialog::tab_text(int index)
{
    const StdFavorite &favorite = favorites.items[static_cast<size_t>(index)];
    CStringW text;
    try
    {
        text = ORVA::CORVAAbbreviateString(&m_tab).Abbreviate(favorite.name, kTabTextWidth);
    }
    catch (...)
    {
        text = favorite.name;
    }
    // The mark goes on after abbreviating, so it is not counted in kTabTextWidth and is never cut
    // off.
    if (index == favorites.initial)
        text = CStringW(L"* ") + text;
    return text;
}

void CFavoriteEditDialog::refresh_tab(int index)
{
    if (index < 0 || index >= m_tab.GetItemCount())
        return;
    CStringW text = tab_text(index);
    platform::ui::TCITEMW item{};
    item.mask = platform::TCIF_TEXT;
    // The structure wants a writable pointer, though setting an item only reads the text. The mask
    // limits the change to the text.
    item.pszText = const_cast<wchar_t *>(text.GetString());
    m_tab.SetItem(index, &item);
}

// Rebuilds every tip, since each holds a copy of its tab's rectangle and belongs to a position,
// not to a favourite. The tabs and the favourites must already agree in number and order, because
// the tab count is used to index the list.
void CFavoriteEditDialog::refresh_tips()
{
    if (m_tips.m_hWnd == nullptr)
        return;
    // Removes as many tips as were added last time, not as many as there are tabs now: after a
    // deletion from 4 tabs to 3, the fourth tip has to go too. Ids are the tab index plus 1.
    for (int i = 0; i < m_tip_count; ++i)
        m_tips.DelTool(&m_tab, static_cast<platform::UINT_PTR>(i + 1));
    m_tip_count = m_tab.GetItemCount();
    for (int i = 0; i < m_tip_count; ++i)
    {
        platform::RECT r{};
        m_tab.SendMessage(platform::TCM_GETITEMRECT, static_cast<platform::WPARAM>(i),
                          reinterpret_cast<platform::LPARAM>(&r));
        m_tips.AddTool(&m_tab, favorites.items[static_cast<size_t>(i)].name, &r, static_cast<platform::UINT_PTR>(i + 1));
    }
}

bool CFavoriteEditDialog::OnInitDialog()
{
    // Comes first because the controls used below are attached by DoDataExchange.
    CORVAThemedTabDialog::OnInitDialog();
    m_tab.EnableDrag(true);
    // The fields lie on the tab control; it must not cover them.
    m_tab.SetWindowPos(ORVA::CWnd::FromHandle(platform::HWND_BOTTOM), 0, 0, 0, 0,
                       platform::SWP_NOMOVE | platform::SWP_NOSIZE | platform::SWP_NOACTIVATE);
    if (ORVA::CWnd *name = GetDlgItem(kEditName))
        name->SendMessage(platform::EM_LIMITTEXT, StdFavorites::kNameLimit);
    m_altitude_spin.SetRange32(0, static_cast<int>(kAltitudeMax));
    m_heading_spin.SetRange32(0, 359);
    m_tilt_spin.SetRange32(0, 90);
    fill_lists();
    for (int i = 0; i < static_cast<int>(favorites.items.size()); ++i)
    {
        CStringW text = tab_text(i);
        m_tab.InsertItem(i, text);
    }
    if (!favorites.items.empty())
        m_tab.SetCurSel(0);
    m_tips.Create(this);
    refresh_tips();
    // Selecting a tab from code sends no change notification, so the fields have to be loaded
    // explicitly. With an empty list the index is -1 and the fields are blank and disabled.
    load(m_tab.GetCurSel());
    // False tells the dialog manager to leave the focus where load has put it.
    return false;
}

// Shows a favourite, or blank fields for an index outside the list. Whatever the fields held
// before is overwritten, so callers save first or mean to discard it.
void CFavoriteEditDialog::load(int index)
{
    m_current = index >= 0 && static_cast<size_t>(index) < favorites.items.size() ? index : -1;
    if (m_current < 0)
        m_fields = fields{};
    else
    {
        const StdFavorite &favorite = favorites.items[static_cast<size_t>(m_current)];
        m_fields = fields_of(favorite, category_index(favorite.view.texture_category(), true),
                             category_index(favorite.view.vector_category(), false));
        // Being the initial favourite is an index kept by the list, not part of the favourite, so
        // fields_of cannot supply it.
        m_fields.initial = m_current == favorites.initial ? 1 : 0;
    }
    UpdateData(false);
    enable_controls();
    // While the user is on the tabs the focus stays there, so moving along them with the keyboard
    // is not interrupted. Otherwise the name is focused and selected whole, ready to be overtyped.
    if (ORVA::CWnd::GetFocus() != &m_tab)
        if (ORVA::CWnd *name = GetDlgItem(kEditName))
        {
            name->SetFocus();
            name->SendMessage(platform::EM_SETSEL, 0, -1);
        }
}

void CFavoriteEditDialog::enable_controls()
{
    const bool selected = m_current >= 0;
    for (const unsigned id : {kEditName, kEditLatitude, kEditLongitude, kEditAltitude, kEditAltitudeSpin,
                              kEditHeading, kEditHeadingSpin, kEditTilt, kEditTiltSpin, kEditTexture,
                              kEditVector, kEditDem, kEditDelete})
        if (ORVA::CWnd *control = GetDlgItem(id))
            control->EnableWindow(selected);
    // The initial mark needs the caller's permission as well as a favourite.
    if (ORVA::CWnd *check = GetDlgItem(kEditInitial))
        check->EnableWindow(selected && m_initial_enabled);
}

// Writes the fields back to the current favourite. False means a field was refused and nothing in
// the list has changed; with no favourite shown there is nothing to write and the result is true.
bool CFavoriteEditDialog::save()
{
    if (m_current < 0)
        return true;
    if (!UpdateData(true))
        return false;
    StdFavorite &favorite = favorites.items[static_cast<size_t>(m_current)];
    ORVA::camera_parameter3d camera;
    // Undoes the conversions of fields_of: an altitude of 1500 becomes 6371500, and a tilt of 30
    // becomes 60 degrees, about 1.047 radians. The view is built anew from the fields, so these
    // values are stored as the whole numbers shown.
    camera.location = ORVA::latlonalt(m_fields.latitude.value, m_fields.longitude.value,
                                      m_fields.altitude + kAltitudeBase);
    camera.heading = m_fields.heading * kFavRadiansPerDegree;
    camera.tilt = (90.0 - m_fields.tilt) * kFavRadiansPerDegree;
    favorite.view = ORVA::CORVAViewParameter(camera, category_name(m_fields.texture, true),
                                             category_name(m_fields.vector, false), m_fields.dem);
    // Compared before the name is overwritten; the tabs and tips depend on the answer.
    const bool renamed = favorite.name != m_fields.name;
    favorite.name = m_fields.name;
    // At most one favourite is initial. Ticking the box takes the mark from any other; leaving it
    // unticked clears the mark only if this favourite held it.
    const int before = favorites.initial;
    if (m_fields.initial != 0)
        favorites.initial = m_current;
    else if (favorites.initial == m_current)
        favorites.initial = -1;
    favorites.modified = true;
    // All tabs, because the mark can move between two of them: when initial goes from 2 to 0, tab
    // 2 loses its star and tab 0 gains one.
    if (renamed || before != favorites.initial)
        for (int i = 0; i < m_tab.GetItemCount(); ++i)
            refresh_tab(i);
    if (renamed)
        refresh_tips();
    return true;
}

// Sent before the selection moves, so m_current still names the tab being left. A nonzero result
// stops the change.
void CFavoriteEditDialog::OnTabChanging(platform::ui::NMHDR * /*header*/, platform::LRESULT *result)
{
    // A refused field keeps its tab.
    *result = save() ? 0 : 1;
}

// The tab being left was saved in OnTabChanging, so its fields can be overwritten.
void CFavoriteEditDialog::OnTabChange(platform::ui::NMHDR * /*header*/, platform::LRESULT *result)
{
    load(m_tab.GetCurSel());
    *result = 0;
}

// Keeps the list in step with a dragged tab. The result is 1 only after the list has been swapped;
// positions outside it leave 0 and change nothing.
void CFavoriteEditDialog::OnTabSwap(platform::ui::NMHDR *header, platform::LRESULT *result)
{
    const auto *swap = reinterpret_cast<const ORVA::CORVAThemedTabCtrl::swap_tab_notify *>(header);
    const int count = static_cast<int>(favorites.items.size());
    *result = 0;
    if (swap->from < 0 || swap->to < 0 || swap->from >= count || swap->to >= count)
        return;
    favorites.swap(swap->from, swap->to);
    // The index follows the favourite being edited, so the next save writes to the right entry. If
    // tab 0 is current and swaps with tab 2, m_current becomes 2; the fields, edited or not, stay
    // on screen.
    if (m_current == swap->from)
        m_current = swap->to;
    else if (m_current == swap->to)
        m_current = swap->from;
    refresh_tab(swap->from);
    refresh_tab(swap->to);
    refresh_tips();
    *result = 1;
}

void CFavoriteEditDialog::OnDelete()
{
    if (m_current < 0)
        return;
    const CStringW name = favorites.items[static_cast<size_t>(m_current)].name;
    if (std_show_box(std_resource_mgr().formatString(kDlgQueryDelete, name.GetString()),
                     platform::MB_ICONQUESTION | platform::MB_YESNO) != platform::IDYES)
        return;
    const int removed = m_current;
    // List and tab control both lose the entry before anything is refreshed, since tab_text and
    // refresh_tips index the list by tab number.
    favorites.remove(removed);
    m_tab.DeleteItem(removed);
    const int count = static_cast<int>(favorites.items.size());
    // The favourite that moved into the gap, or the new last one: of four, deleting index 1
    // selects 1 and deleting index 3 selects 2. Deleting the only one gives -1, which load shows
    // as blank, disabled fields.
    const int next = removed < count ? removed : count - 1;
    // The entries after the gap have a new index, so each tab's text and mark are set again.
    for (int i = 0; i < count; ++i)
        refresh_tab(i);
    refresh_tips();
    // The fields belong to no favourite any more: the next one is loaded, not saved.
    m_current = -1;
    if (next >= 0)
        m_tab.SetCurSel(next);
    load(next);
}

// Only the tab on screen still needs saving, as the others were saved when they were left. A
// refused field keeps the dialog open.
void CFavoriteEditDialog::OnOK()
{
    if (!save())
        return;
    EndDialog(platform::IDOK);
}
