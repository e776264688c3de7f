// The standard plug-in's settings pages: the display page with its rows over the view's options,
// the folder page over the UI manager's folder settings, the layer pages, and the module's branch
// of the settings sheet.
#include "std_config_pages.h"

#include "std_settings.h"

#include <orva/frame.h>
#include <orva/path_conf.h>
#include <orva/scene/view3d.h>
#include <orva/scene/view_resources.h>
#include <orva/ui/data_exchange.h>
#include <orva/ui/module.h>
#include <orva/ui/print.h>
#include <orva/ui/property_grid_site.h>

#include <platform/win32_codes.h>

#include <iterator>

using ORVA::CStringW;

namespace
{
constexpr uint32_t kStdGroupFlags = 0xC6400000u;
constexpr uint32_t kStdColourFlags = 0x08400000u;
// Differs from kStdColourFlags only in bit 0. build_map gives it to colour rows such as
// viewPointColor, whose alpha Write stores, while bowelColor, whose alpha is not stored, takes the
// plain one.
constexpr uint32_t kStdColourAlphaFlags = 0x08400001u;
constexpr uint32_t kStdFolderFlags = 0x08000000u;
// The view options hold the light angles in radians and the rows show degrees. Fill multiplies by
// this factor and Write by its reciprocal below, so both must change together.
constexpr double kStdDegreesPerRadian = 57.29577951308232;
constexpr double kStdRadiansPerDegree = 0.017453292519943295;
constexpr unsigned kStdInformationIcon = 0x40;

// Captions and value labels of the plug-in's table.
enum : uint32_t
{
    // First of four consecutive ids: the lighting labels use 22 to 25, built as kLightingUnuse
    // plus 0 to 3.
    kLightingUnuse = 22,
    kLabelShow = 29,
    kLabelHide = 30,
    kLabelShowType1 = 31,
    kLabelShowType2 = 32,
    kLabelShowType3 = 33,
    kDisableAnimation = 34,
    kEnableAnimation = 35,
    kShowCelestialGrid = 36,
    kGroupDisplaySettings = 66,
    kUserCopyright = 76,
    kViewSyncMode = 127,
    kSyncAt = 128,
    kSyncAll = 129,
    kLegendFontSize = 130,
    kMouseUpDownMode = 131,
    kDirectionForward = 132,
    kDirectionReverse = 133,
    kUiLanguage = 134,
};

// The position in the array is the row's value, so the "off" text comes first: false picks entry
// 0, kLabelHide, and true picks entry 1, kLabelShow. The three tables below follow the same order.
const int kStdHideShow[] = {kLabelHide, kLabelShow};
const int kStdAnimation[] = {kDisableAnimation, kEnableAnimation};
const int kStdSync[] = {kSyncAt, kSyncAll};
const int kStdDirection[] = {kDirectionForward, kDirectionReverse};
// Value and label pairs, needed because the values start at -1 and so cannot serve as positions.
// Fill sets -1 when the compass bit is clear, and 0 to 2 are the stored compass style. The pair
// with label -1 ends the table.
const ORVA::ORVAPropertyIdLabel kStdCompassLabels[] = {
    {-1, kLabelHide}, {0, kLabelShowType1}, {1, kLabelShowType2}, {2, kLabelShowType3}, {0, -1}};
const ORVA::ORVAPropertyIdLabel kStdLightingLabels[] = {
    {0, kLightingUnuse}, {1, kLightingUnuse + 1}, {2, kLightingUnuse + 2}, {3, kLightingUnuse + 3}, {0, -1}};

// Label tables of one item's texts, alive as long as the process (the grid keeps their address).
struct std_page_labels
{
    ORVA::ORVAPropertyLabelTable hide_show, animation, sync, direction, compass, lighting;
};

// Finds the label tables by the address of the text table, not by its contents, and makes them on
// the first request. Later items over the same text table share them.
const std_page_labels &std_labels_of(const ORVA::resource_mgr &texts)
{
    // One table per text table; in practice only the plug-in's.
    static std::vector<std::pair<const ORVA::resource_mgr *, std::unique_ptr<std_page_labels>>> made;
    for (const auto &entry : made)
        if (entry.first == &texts)
            return *entry.second;
    // The leading number goes with the form of the table: 0 for the plain id arrays, 1 for the
    // value and label pairs.
    auto labels = std::make_unique<std_page_labels>(std_page_labels{{0, &texts, kStdHideShow},
                                                                    {0, &texts, kStdAnimation},
                                                                    {0, &texts, kStdSync},
                                                                    {0, &texts, kStdDirection},
                                                                    {1, &texts, kStdCompassLabels},
                                                                    {1, &texts, kStdLightingLabels}});
    // The vector owns the tables through pointers, so when it grows only the pointers move and the
    // addresses already handed to rows stay valid.
    made.emplace_back(&texts, std::move(labels));
    return *made.back().second;
}

// Packs the table's address into the integer data field of a map entry. Only the address travels,
// so the table must outlive every row that uses it.
int64_t std_table_data(const ORVA::ORVAPropertyLabelTable *table)
{
    return reinterpret_cast<int64_t>(table);
}

// The show-flag bit of each Boolean row.
struct std_show_row
{
    // A pointer to member, so that Fill and Write can walk one table for whichever item they run
    // on.
    ORVA::CORVAPropertyBool CDisplayPropertyItemImpl::*row;
    uint32_t bit;
};
// Fill and Write both go through this table, which keeps reading and writing in step. Flags of
// 0x6, for example, switch on showCelestialGrid (0x4) and showStars (0x2). A new row needs a bit
// of its own, and that bit must not be in kUnmanagedShowBits, or Write could never clear it. The
// compass is handled apart because it also carries a style.
constexpr std_show_row kStdShowRows[] = {{&CDisplayPropertyItemImpl::showCelestialGrid, 0x4},
                                         {&CDisplayPropertyItemImpl::showStars, 0x2},
                                         {&CDisplayPropertyItemImpl::showSol, 0x8},
                                         {&CDisplayPropertyItemImpl::showConstellations, 0x40000},
                                         {&CDisplayPropertyItemImpl::showConstellationNames, 0x80000},
                                         {&CDisplayPropertyItemImpl::showAtmosphere, 0x10},
                                         {&CDisplayPropertyItemImpl::showSunsetEffect, 0x20},
                                         {&CDisplayPropertyItemImpl::showClouds, 0x10000},
                                         {&CDisplayPropertyItemImpl::showUndergroundGrid, 0x10000000},
                                         {&CDisplayPropertyItemImpl::showLocationPanel, 0x200000},
                                         {&CDisplayPropertyItemImpl::showOperationPanel, 0x100000},
                                         {&CDisplayPropertyItemImpl::showScalePanel, 0x4000},
                                         {&CDisplayPropertyItemImpl::showClockPanel, 0x400000},
                                         {&CDisplayPropertyItemImpl::showAnimation, 0x200}};

// Reads three bytes in the order red, green, blue. Alpha comes separately because the wall colour
// has none to offer and Fill passes 255 for it.
ORVA::shape_colour std_colour(const uint8_t *bytes, uint8_t alpha)
{
    return ORVA::shape_colour{bytes[0], bytes[1], bytes[2], alpha};
}

const ORVA::CORVALayoutMgr::LayoutData kStdPageLayout[] = {{std_pages::kPageList, 15},
                                                           {ORVA::CORVALayoutMgr::kLayoutEnd, 0}};
// Linked at static initialisation to the dialog base's own descriptor.
const ORVA::CORVALayoutMgr::LayoutInfo kStdPageLayoutInfo = {kStdPageLayout, &ORVA::CORVADialog::m_layoutInfo};
} // namespace

// ---- page base ---------------------------------------------------------------------------------

StdPropertyPage::StdPropertyPage(const StdPageContext &context)
    : ORVA::CORVAPropertyPage(context.module), m_context(context)
{
}

// Pages derived from this class share one layout table, which places the control kPageList. A page
// with further controls to lay out has to override this with a table of its own.
const StdPropertyPage::LayoutInfo &StdPropertyPage::GetLayoutInfo() const
{
    return kStdPageLayoutInfo;
}

// ---- display item ------------------------------------------------------------------------------

CDisplayPropertyItemImpl::CDisplayPropertyItemImpl(const ORVA::resource_mgr &texts, ORVA::CORVAPropertyPage *page,
                                                   ORVA::CORVAPropertyCtrl *grid)
    : uiLanguage(L"", &languages), m_texts(texts), m_page(page), m_grid(grid)
{
    for (const CStringW &code : ORVA::CPathConf::UILanguageList())
    {
        // The label of a language is looked up under "lang" followed by its code, so the code "en"
        // asks for "langen". A code without a text in the table is shown as it is.
        CStringW key(L"lang");
        key += code;
        const CStringW label = texts.getString(key.GetString());
        languages.push_back({code, label.IsEmpty() ? code : label});
    }
    // The empty pair ends the list for the row, which was given the list's address. It is added
    // only when there are languages, so that languages.empty() still tells Fill that there is
    // nothing to choose from.
    if (!languages.empty())
        languages.push_back({});
    build_map();
}

CDisplayPropertyItemImpl::~CDisplayPropertyItemImpl() = default;

// Registers the rows in the order in which they appear: each group entry is followed by its own
// rows. Names and captions are fixed here, while the values come later from Fill.
void CDisplayPropertyItemImpl::build_map()
{
    const ORVA::resource_mgr *res = &m_texts;
    const std_page_labels &labels = std_labels_of(m_texts);
    // Captions that follow one another in the text table are counted up from 36; the others are
    // given by number. The first eight rows take 36 to 43, the cloud settings 44 to 46 and the
    // panels 47 to 51. Inserting or moving a row that uses the counter shifts the caption of every
    // counted row after it.
    uint32_t caption = kShowCelestialGrid;
    m_entries.clear();
    // A group has neither a value nor a name, only a caption and the group flags.
    auto group = [&](uint32_t id) { m_entries.push_back({0, nullptr, id, kStdGroupFlags, 0, res}); };
    auto add = [&](const ORVA::CORVAPropertyValue &value, const wchar_t *name, uint32_t id, uint32_t flags,
                   int64_t data) { _AddPropertyMapEntry(this, m_entries, value, name, id, flags, data, res); };
    // Shorthand for a Boolean row with the hide and show labels.
    auto shown = [&](const ORVA::CORVAPropertyBool &value, const wchar_t *name, uint32_t id)
    { add(value, name, id, 0, std_table_data(&labels.hide_show)); };

    group(kGroupDisplaySettings);
    shown(showCelestialGrid, L"showCelestialGrid", caption++);
    shown(showStars, L"showStars", caption++);
    shown(showSol, L"showSol", caption++);
    shown(showConstellations, L"showConstellations", caption++);
    shown(showConstellationNames, L"showConstellationNames", caption++);
    shown(showAtmosphere, L"showAtmosphere", caption++);
    shown(showSunsetEffect, L"showSunsetEffect", caption++);
    shown(showClouds, L"showClouds", caption++);
    // Takes its caption by number and leaves the counter alone, so the cloud rows go on at 44.
    shown(showUndergroundGrid, L"showUndergroundGrid", 53);
    group(72);
    shown(cloudSettingShowLarge, L"cloudSettingShowLarge", caption++);
    shown(cloudSettingShowDetail, L"cloudSettingShowDetail", caption++);
    add(cloudSettingQuantity, L"cloudSettingQuantity", caption++, 0, 0);
    group(73);
    shown(showLocationPanel, L"showLocationPanel", caption++);
    // Not a Boolean row: its value is -1 for hidden or the style number, hence the pair table.
    add(showCompassPanel, L"showCompassPanel", caption++, 0, std_table_data(&labels.compass));
    shown(showOperationPanel, L"showOperationPanel", caption++);
    shown(showScalePanel, L"showScalePanel", caption++);
    shown(showClockPanel, L"showClockPanel", caption++);
    group(67);
    add(bowelColor, L"bowelColor", 54, kStdColourFlags, 0);
    add(viewPointColor, L"viewPointColor", 55, kStdColourAlphaFlags, 0);
    group(68);
    add(measureDistanceLineStyle, L"measureDistanceLineStyle", 58, kStdColourAlphaFlags, 0);
    add(measureAreaLineStyle, L"measureAreaLineStyle", 59, kStdColourAlphaFlags, 0);
    group(69);
    add(showAnimation, L"showAnimation", 52, 0, std_table_data(&labels.animation));
    add(syncMode, L"syncMode", kViewSyncMode, 0, std_table_data(&labels.sync));
    add(mouseUpDownMode, L"mouseUpDownMode", kMouseUpDownMode, 0, std_table_data(&labels.direction));
    group(70);
    add(lightSetting, L"lightSetting", 60, 0, std_table_data(&labels.lighting));
    add(lightYaw, L"lightYaw", 61, 0, 0);
    add(lightPitch, L"lightPitch", 62, 0, 0);
    group(71);
    add(buildingInvisibleLevel, L"buildingInvisibleLevel", 63, 0, 0);
    add(buildingVisibleLevel, L"buildingVisibleLevel", 64, 0, 0);
    add(buildingHeight, L"buildingHeight", 65, 0, 0);
    group(74);
    // Has the same name and caption as the row in group 67 but is a separate member: this one is
    // exchanged with the wide pane preferences, the other with the view options.
    add(wideViewPointColor, L"viewPointColor", 55, kStdColourAlphaFlags, 0);
    add(eyePointColor, L"eyePointColor", 56, kStdColourAlphaFlags, 0);
    add(viewRangeLineStyle, L"viewRangeLineStyle", 57, kStdColourAlphaFlags, 0);
    group(75);
    add(userCopyright, L"userCopyright", kUserCopyright, 0, 0);
    // The choices come from the print context, the same class that Fill and Write use to get and
    // set the size.
    add(legendFontSize, L"legendFontSize", kLegendFontSize, 0,
        std_table_data(ORVA::CORVAMultiLegendPrintContext::FontSizeLabels()));
    add(uiLanguage, L"uiLanguage", kUiLanguage, 0, 0);
    // Has to come last, since it builds the map that GetPropertyMap returns from the collected
    // entries.
    _FinishPropertyMapEntry(m_map, m_entries);
}

const ORVA::ORVA_PROPERTY_MAP &CDisplayPropertyItemImpl::GetPropertyMap() const
{
    return m_map;
}

// Copies the three sources into the rows and changes none of them. Angles are converted on the
// way, so a stored 1.5708 shows as about 90. The compass style is read only when its bit is set;
// otherwise the row becomes -1, the value labelled as hidden.
void CDisplayPropertyItemImpl::Fill(const ORVA::view_options &o, const StdSettings *s,
                                    const ORVA::WidePanePrefs &w)
{
    for (const std_show_row &row : kStdShowRows)
        *(this->*row.row) = (o.flags & row.bit) != 0;
    *cloudSettingShowLarge = o.cloud_layer_1 != 0;
    *cloudSettingShowDetail = o.cloud_layer_2 != 0;
    *showCompassPanel = (o.flags & std_pages::kCompassBit) != 0 ? int(o.compass_style) : -1;
    *syncMode = o.link_mode != 0;
    *mouseUpDownMode = (o.drag_switches & 0x2) != 0;
    *lightSetting = o.light_mode;
    *lightYaw = o.light_angle_1 * kStdDegreesPerRadian;
    *lightPitch = o.light_angle_2 * kStdDegreesPerRadian;
    *buildingInvisibleLevel = o.building_level_a;
    *buildingVisibleLevel = o.building_level_b;
    *buildingHeight = o.min_building_height;
    *cloudSettingQuantity = o.cloud_parameter;
    *bowelColor = std_colour(o.wall_color, 255);
    // Runs after the assignment, so that the name is made from the new colour. The other colour
    // rows follow the same order.
    bowelColor.update_name();
    *viewPointColor = std_colour(o.center_mark_color, o.center_mark_color[3]);
    viewPointColor.update_name();

    // Without settings these four rows keep the values they were constructed with, and Write skips
    // them in the same way.
    if (s != nullptr)
    {
        *measureDistanceLineStyle = s->measure_distance_style;
        *measureAreaLineStyle = s->measure_area_style;
        *userCopyright = s->user_copyright;
        *uiLanguage = s->ui_language;
    }
    *wideViewPointColor = w.first_marker_colour;
    wideViewPointColor.update_name();
    *eyePointColor = w.second_marker_colour;
    eyePointColor.update_name();
    *viewRangeLineStyle = w.line_style;
    *legendFontSize = static_cast<int>(ORVA::CORVAMultiLegendPrintContext::FontSize() * 10.0);

    // Kept because OnPropIsEnabled needs a bit of it for the clock row long after the options
    // passed in here are gone.
    enable_flags = o.flags2;
    // With no language stored, the row shows the one now in use instead of an empty choice. The
    // next Write with settings then stores that code.
    if ((*uiLanguage).IsEmpty() && !languages.empty())
        *uiLanguage = ORVA::CPathConf::GetUILanguageCode();
    // Taken after the fallback above, so that merely opening and applying the page does not count
    // as choosing another language.
    shown_language = *uiLanguage;
}

// The reverse of Fill. It changes only the fields that have rows, so the caller must pass current
// copies of the options and preferences, or the remaining fields would be stored with default
// values.
void CDisplayPropertyItemImpl::Write(ORVA::view_options &o, StdSettings *s, ORVA::WidePanePrefs &w)
{
    // Starts from the bits that no row controls, so they survive. The managed bits begin cleared
    // and are set again below only for rows that are on.
    uint32_t flags = o.flags & std_pages::kUnmanagedShowBits;
    for (const std_show_row &row : kStdShowRows)
        if (*(this->*row.row))
            flags |= row.bit;
    // When the compass is hidden, compass_style is left as it was, so the last style stays in the
    // options. Converting -1 to the unsigned field would give 65535.
    if (*showCompassPanel >= 0)
    {
        flags |= std_pages::kCompassBit;
        o.compass_style = static_cast<uint16_t>(*showCompassPanel);
    }
    o.flags = flags;
    // On is stored as 30; Fill takes any nonzero value as on.
    o.link_mode = *syncMode ? 30 : 0;
    o.drag_switches = *mouseUpDownMode ? 2 : 0;
    o.light_mode = static_cast<uint16_t>(*lightSetting);
    // Back to radians: 90 degrees becomes about 1.5708.
    o.light_angle_1 = *lightYaw * kStdRadiansPerDegree;
    o.light_angle_2 = *lightPitch * kStdRadiansPerDegree;
    // OnPropValidate accepts at most 15 for the two levels and 10 for the height, so accepted
    // edits fit the 16-bit fields.
    o.building_level_a = static_cast<uint16_t>(*buildingInvisibleLevel);
    o.building_level_b = static_cast<uint16_t>(*buildingVisibleLevel);
    o.min_building_height = static_cast<uint16_t>(*buildingHeight);
    // Only three components are written; the alpha of 255 that Fill put into the row is not
    // stored.
    o.wall_color[0] = bowelColor->r;
    o.wall_color[1] = bowelColor->g;
    o.wall_color[2] = bowelColor->b;
    o.center_mark_color[0] = viewPointColor->r;
    o.center_mark_color[1] = viewPointColor->g;
    o.center_mark_color[2] = viewPointColor->b;
    o.center_mark_color[3] = viewPointColor->a;
    o.cloud_layer_1 = *cloudSettingShowLarge ? 1 : 0;
    o.cloud_layer_2 = *cloudSettingShowDetail ? 1 : 0;
    o.cloud_parameter = static_cast<uint16_t>(*cloudSettingQuantity);

    w.first_marker_colour = *wideViewPointColor;
    w.second_marker_colour = *eyePointColor;
    w.line_style = *viewRangeLineStyle;
    // The row holds tenths, so a value of 105 sets a size of 10.5. Fill multiplies by 10 to get
    // back.
    ORVA::CORVAMultiLegendPrintContext::SetFontSize(*legendFontSize / 10.0);
    // The view options and pane preferences are complete by this point; only the rows kept in the
    // settings are skipped.
    if (s == nullptr)
        return;
    s->measure_distance_style = *measureDistanceLineStyle;
    s->measure_area_style = *measureAreaLineStyle;
    s->user_copyright = *userCopyright;

    // Another language is only taken at the next start: say so once, when it is really another.
    const CStringW chosen = *uiLanguage;
    // Two tests: the choice must differ from what the row last stood for and from the language now
    // running. With "en" running, a change from "en" to "de" brings the message, while a change
    // back to "en" does not.
    if (chosen != shown_language && chosen != ORVA::CPathConf::GetUILanguageCode())
        ORVA::ORVAMessageBox(m_texts.getString(std_pages::kLanguageRestart).GetString(), kStdInformationIcon);
    s->ui_language = chosen;
    // Moves the reference on, so that applying again without another change stays silent.
    shown_language = chosen;
}

// Called with the proposed value in px while the row still has its old one. px(row) tells which
// row is meant, and only that row's limit is checked.
bool CDisplayPropertyItemImpl::OnPropValidate(ORVA::CORVAPropertyExchange &px)
{
    // A refused value is named to the user with its row and range; the row keeps the old one.
    const auto refuse = [this](const wchar_t *least, const wchar_t *most)
    {
        // The caption is asked of the grid, not derived from px; an item made without a grid gives
        // an empty caption.
        const CStringW caption = m_grid != nullptr ? m_grid->get_item_caption() : CStringW();
        ORVA::ORVAPropertyRangeMessage(caption.GetString(), least, most);
        return false;
    };
    const struct
    {
        // The values are unsigned, so only an upper limit is needed and the lower end of the range
        // is always 0.
        const ORVA::CORVAPropertyUint *row;
        unsigned most;
    } limits[] = {{&cloudSettingQuantity, 1000},
                  {&buildingInvisibleLevel, 15},
                  {&buildingVisibleLevel, 15},
                  {&buildingHeight, 10}};
    for (const auto &limit : limits)
        if (px(*limit.row))
        {
            // The limit itself is allowed: for cloudSettingQuantity 1000 passes, and 1001 is
            // refused with the range 0 to 1000. A value that cannot be read from px is refused
            // with the same message.
            ORVA::CORVAPropertyUint proposed;
            if (ORVA::PX_GetValue(px, proposed) && *proposed <= limit.most)
                return true;
            CStringW most;
            most.Format(L"%u", limit.most);
            return refuse(L"0", most.GetString());
        }
    // Both ends of the range are accepted. A value that is not a number fails both comparisons and
    // is refused.
    if (px(lightYaw) || px(lightPitch))
    {
        ORVA::CORVAPropertyDouble proposed;
        return (ORVA::PX_GetValue(px, proposed) && *proposed >= -360.0 && *proposed <= 360.0) ||
               refuse(L"-360", L"360");
    }
    // Rows without a numeric range accept what the grid proposes.
    return true;
}

// Tests the rows' present values, not the stored options, so a dependent row follows an edit
// before anything is applied.
bool CDisplayPropertyItemImpl::OnPropIsEnabled(ORVA::CORVAPropertyExchange &px)
{
    if (px(showSunsetEffect))
        return *showAtmosphere;
    if (px(cloudSettingShowLarge) || px(cloudSettingShowDetail))
        return *showClouds;
    // Needs both switches: with showClouds on but cloudSettingShowDetail off, the quantity is
    // disabled while the two layer rows stay enabled.
    if (px(cloudSettingQuantity))
        return *showClouds && *cloudSettingShowDetail;
    // The only test that depends on the view and not on another row: it uses the flags Fill took
    // from the options.
    if (px(showClockPanel))
        return (enable_flags & std_pages::kClockEnableBit) != 0;
    return true;
}

// Hides the language row when there are no languages to offer.
bool CDisplayPropertyItemImpl::OnPropIsVisible(ORVA::CORVAPropertyExchange &px)
{
    if (px(uiLanguage))
        return !ORVA::CPathConf::UILanguageList().empty();
    return true;
}

// The rows tested for the refresh are the ones OnPropIsEnabled reads. A new dependency there needs
// its controlling row added here too, or the dependent row keeps its old look until the grid is
// next refreshed.
void CDisplayPropertyItemImpl::OnPropAfterEdit(ORVA::CORVAPropertyExchange &px)
{
    if (m_page != nullptr)
        m_page->SetModified(true);
    // The rows that depend on these change their enabled state at once.
    if ((px(showAtmosphere) || px(showClouds) || px(cloudSettingShowDetail)) && m_grid != nullptr &&
        m_grid->IsWindow())
        m_grid->refresh_item(this, nullptr);
}

// ---- display page ------------------------------------------------------------------------------

CStringW StdDisplayPropertyPage::GetTitle() const
{
    return m_context.texts.getString(std_pages::kPageDisplay);
}

bool StdDisplayPropertyPage::OnInitDialog()
{
    m_grid.set_column0_ratio(0.4);
    StdPropertyPage::OnInitDialog();
    auto *item = new CDisplayPropertyItemImpl(m_context.texts, this, &m_grid);
    // Without an active view, or when the view has no options, the rows show the defaults of a
    // fresh view_options. The preferences below fall back in the same way.
    ORVA::view_options options;
    if (ORVA::view3d *view = m_context.module.active_view3d().get())
        if (const ORVA::view_options *current = view->get_view_options())
            options = *current;
    ORVA::WidePanePrefs prefs;
    if (ORVA::CORVAUIManager *ui = m_context.module.ui_mgr())
        prefs = ui->wide_pane_prefs();
    // The rows are filled before the item goes to the grid, so the grid starts with the real
    // values.
    item->Fill(options, m_context.settings.get(), prefs);
    show(item);
    return true;
}

bool StdDisplayPropertyPage::OnApply()
{
    // Without an item there are no rows to write, which counts as success.
    if (!m_item)
        return true;
    ORVA::view3d *view = m_context.module.active_view3d().get();
    ORVA::view_options options;
    // The options are fetched again and not kept from OnInitDialog, so that fields without a row
    // keep their value of this moment when the whole structure is written back.
    const ORVA::view_options *current = view != nullptr ? view->get_view_options() : nullptr;
    if (current != nullptr)
        options = *current;
    ORVA::CORVAUIManager *ui = m_context.module.ui_mgr();
    ORVA::WidePanePrefs prefs;
    if (ui != nullptr)
        prefs = ui->wide_pane_prefs();
    // Works on the local copies for options and preferences, which take effect through the calls
    // below, but writes straight into the settings.
    m_item->Write(options, m_context.settings.get(), prefs);
    // Without current options the copy holds only defaults under the rows' values, so it is not
    // passed to the view.
    if (current != nullptr)
        view->set_view_options(options);
    if (ui != nullptr)
        ui->set_wide_pane_prefs(prefs);
    return true;
}

// ---- folder value, item and page ---------------------------------------------------------------

const wchar_t *CORVAPropertyProfileData::GetTextRaw(uint32_t, int64_t, CStringW &buf) const
{
    // The text is put into the caller's buffer, so the returned pointer is good only while that
    // buffer lives unchanged.
    buf = m_setting->Value().c_str();
    return buf.GetString();
}

const wchar_t *CORVAPropertyProfileData::GetDisplayText(uint32_t style, int64_t data, CStringW &buf,
                                                        const ORVA::EllipsisInfo *ellipsis) const
{
    // Shortening needs a device context to measure the text; without one the full path is
    // returned.
    if (ellipsis == nullptr || ellipsis->dc == nullptr)
        return GetTextRaw(style, data, buf);
    // The path value's shortening to the cell: middle folders give way to an ellipsis.
    const ORVA::CORVAPropertyPathname shown(m_setting->Value());
    return shown.GetDisplayText(style, data, buf, ellipsis);
}

bool CORVAPropertyProfileData::SetTextRaw(uint32_t, int64_t, const wchar_t *text)
{
    // Null text is taken as an empty path. Any text is accepted here; the check comes later, when
    // the page's DoDataExchange calls Verify.
    m_setting->SetValue(ORVA::pathname(text != nullptr ? text : L""));
    return true;
}

void CORVAPropertyProfileData::OnButtonClicked(ORVA::IORVAPropertyGridSite &grid)
{
    // Taken before the edit is closed and the folder dialog runs, so that the repaint at the end
    // covers the cell whose button was pressed.
    const ORVA::CRect cell = grid.get_item_rect();
    OnDeactivate(grid, false);
    // Nothing was chosen, so no edit is reported and the page is not marked as modified.
    if (!m_setting->Browse(grid.window()))
        return;
    // Browse changes the setting directly, outside the cell's editor, so the edit has to be
    // reported to the grid by hand.
    ORVA::CORVAPropertyExchange px(this);
    grid.after_edit(px);
    if (ORVA::CWnd *window = grid.window())
        window->InvalidateRect(&cell, true);
}

CFolderItemImpl::CFolderItemImpl(ORVA::CORVAPropertyPage *page, const std::vector<ORVA::CORVAProfileData *> &settings)
    : m_page(page)
{
    for (ORVA::CORVAProfileData *setting : settings)
    {
        setting->InitValue();
        // The row value wraps the setting itself, not a copy, so edits reach the setting at once.
        // Each value is allocated on its own and keeps its address while the vector grows.
        m_values.push_back(std::make_unique<CORVAPropertyProfileData>(setting));
    }
    // One row for each setting, in list order. The caption is looked up in the setting's own
    // resources, so a setting need not come from the plug-in's text table.
    for (const auto &value : m_values)
        _AddPropertyMapEntry(this, m_entries, *value, L"", value->setting()->sid(), kStdFolderFlags, 0,
                             &value->setting()->resMgr());
    _FinishPropertyMapEntry(m_map, m_entries);
}

CFolderItemImpl::~CFolderItemImpl() = default;

void CFolderItemImpl::OnPropAfterEdit(ORVA::CORVAPropertyExchange &)
{
    if (m_page != nullptr)
        m_page->SetModified(true);
}

CStringW StdFolderPropertyPage::GetTitle() const
{
    return m_context.texts.getString(std_pages::kPageFolder);
}

std::vector<ORVA::CORVAProfileData *> &StdFolderPropertyPage::settings() const
{
    // Gives the function something to refer to when there is no UI manager; the page is then
    // simply empty.
    static std::vector<ORVA::CORVAProfileData *> none;
    ORVA::CORVAUIManager *ui = m_context.module.ui_mgr();
    return ui != nullptr ? ui->folder_settings() : none;
}

bool StdFolderPropertyPage::OnInitDialog()
{
    m_grid.set_header_text(0, m_context.texts.getString(std_pages::kHeaderName).GetString());
    m_grid.set_header_text(1, m_context.texts.getString(std_pages::kHeaderFolder).GetString());
    m_grid.set_column0_ratio(0.3);
    StdPropertyPage::OnInitDialog();
    show(new CFolderItemImpl(this, settings()));
    return true;
}

void StdFolderPropertyPage::DoDataExchange(ORVA::CDataExchange *dx)
{
    StdGridPropertyPage::DoDataExchange(dx);
    // Only the saving pass checks the folders; when the dialog is being loaded there is nothing to
    // verify.
    if (!dx->m_bSaveAndValidate || !m_item)
        return;
    for (const auto &value : m_item->values())
        if (!value->setting()->Verify())
        {
            // The row that failed stays in front of the user, and so does the sheet.
            m_grid.select_item(m_item.get(), value.get());
            m_grid.SetFocus();
            dx->Fail();
        }
}

bool StdFolderPropertyPage::OnApply()
{
    // Goes over the UI manager's list and not the item's rows. The rows wrap these same settings,
    // so the edits are already in them.
    for (ORVA::CORVAProfileData *setting : settings())
        setting->Apply();
    return true;
}

// ---- layer page --------------------------------------------------------------------------------

StdLayerPropertyPage::StdLayerPropertyPage(const StdPageContext &context, ORVA::layer_manager_impl *layers,
                                           unsigned index, const wchar_t *caption)
    : StdPropertyPage(context), m_layers(layers), m_index(index), m_caption(caption != nullptr ? caption : L""),
      m_list(this)
{
}

StdLayerPropertyPage::~StdLayerPropertyPage()
{
    // The window has to go while this object is still whole: the body runs before m_list and
    // m_entries are destroyed. This matters when StdAddConfigPages clears pages left from an
    // earlier call.
    if (IsWindow())
        DestroyWindow();
}

void StdLayerPropertyPage::DoDataExchange(ORVA::CDataExchange *dx)
{
    ORVA::DDX_Control(dx, static_cast<int>(std_pages::kPageList), m_list);
}

bool StdLayerPropertyPage::OnInitDialog()
{
    StdPropertyPage::OnInitDialog();
    // The page may be initialised more than once, so old rows are dropped first. Without a layer
    // manager the list stays empty.
    m_entries.clear();
    if (m_layers != nullptr)
        m_layers->get_layer_data(m_index, m_entries);
    m_list.SetupColumns();
    // The list gets the vector's address, and OnApply hands the same vector to the layer manager.
    // m_entries must therefore stay in place as long as the list uses it.
    m_list.SetLayerEntries(&m_entries);
    return true;
}

bool StdLayerPropertyPage::OnApply()
{
    // A layer that refuses its rows keeps the sheet open with the page still modified.
    return m_layers != nullptr && m_layers->set_layer_data(m_index, m_entries);
}

void StdLayerPropertyPage::OnSetActive()
{
    StdPropertyPage::OnSetActive();
    // Sets the status text afresh for this page's list when the page comes to the front.
    OnSelectionChanged(std_pages::kPageList);
}

void StdLayerPropertyPage::OnItemsChanged(unsigned, bool modified)
{
    // Passes the state on as given, so the list can also take the mark back.
    SetModified(modified);
}

void StdLayerPropertyPage::OnSelectionChanged(unsigned)
{
    // The list control may not exist yet when this is called, and then there is no selection to
    // describe.
    if (m_list.IsWindow())
        SetStatusText(m_list.GetSelectedRangeString(false).GetString());
}

// ---- the module's branch -----------------------------------------------------------------------

ORVA::CTreeItem StdAddConfigPages(ORVA::CORVAPropertySheet *sheet, const ORVA::CTreeItem &parent,
                                  const StdPageContext &context, StdDisplayPropertyPage &display,
                                  StdFolderPropertyPage &folder,
                                  std::vector<std::unique_ptr<StdLayerPropertyPage>> &layers,
                                  ORVA::layer_manager_impl *layer_mgr)
{
    // Without a sheet nothing is touched, and the layer pages of an earlier call are kept.
    if (sheet == nullptr)
        return {};
    const ORVA::resource_mgr &texts = context.texts;
    auto *images = &context.module.default_image_list();
    const ORVA::CTreeItem root = sheet->AddRoot(texts.getString(std_pages::kEnvironment).GetString(), parent);
    sheet->AddPage(&display, display.GetTitle().GetString(), std_pages::kDisplayImage, std_pages::kDisplayImage,
                   images, root);
    sheet->AddPage(&folder, folder.GetTitle().GetString(), std_pages::kFolderImage, std_pages::kFolderImage, images,
                   root);
    const ORVA::CTreeItem layer_folder =
        sheet->AddFolder(texts.getString(std_pages::kLayer).GetString(), std_pages::kLayerImage,
                         std_pages::kLayerImage, images, root);
    // Destroys the layer pages of an earlier call, along with their windows, before new ones are
    // made for the present layers.
    layers.clear();
    // Without a layer manager the count is 0: the layer folder is still added, but has no pages.
    const unsigned count = layer_mgr != nullptr ? layer_mgr->layer_size() : 0;
    for (unsigned i = 0; i < count; ++i)
    {
        // The page remembers the layer by its index and uses it again in OnApply, so the layer
        // order must not change while the pages are in use. The caller's vector owns the pages;
        // the sheet is given plain addresses, which stay valid while the vector grows.
        layers.push_back(std::make_unique<StdLayerPropertyPage>(context, layer_mgr, i, layer_mgr->get_layer_name(i)));
        StdLayerPropertyPage &page = *layers.back();
        sheet->AddPage(&page, page.GetTitle().GetString(), std_pages::kLayerImage, std_pages::kLayerImage, images,
                       layer_folder);
    }
    // Comes after the loop, when the folder has its child entries to show.
    layer_folder.Expand();
    return root;
}
