// The standard plug-in's settings: the load at the module's create event, the write at its
// destroy event, the online map list of the global resources and the online map addresses.
#include "std_settings.h"

#include <orva/encoding.h>
#include <orva/scene/view3d.h>
#include <orva/scene/view_resources.h>
#include <orva/syslog.h>
#include <orva/ui/app.h>
#include <orva/ui/kml/kml_document.h>
#include <orva/ui/module.h>
#include <orva/ui/module_mgr.h>
#include <orva/ui/print.h>
#include <orva/ui/ui_manager.h>
#include <orva/ui/view_resources.h>
#include <orva/xml_document.h>

#include <algorithm>

using ORVA::CStringW;
using ORVA::pathname;

namespace
{
// Moves the plug-in's settings between the configuration documents and the members of StdSettings.
// Load resolves the help files, reads the user part, settles the KML icon folder, then takes the
// view parameters, the default switches, the landmarks and the online maps. Save writes the user
// part and, when options are given, the view parameters. Reading and writing share the Exchange
// functions, where the accessor's mode sets the direction, so a key is named in one place for
// both. The overloads without documents fetch them from the application and do nothing when there
// is none.
ORVA::shape_line_style std_settings_measure_style()
{
    ORVA::shape_line_style style;
    style.style = 0;
    style.width = 3;
    style.colour = {0, 0, 255, 255};
    return style;
}

// The module image of an online map's type.
int std_settings_map_image(const std::optional<CStringW> &type)
{
    static const struct
    {
        const wchar_t *name;
        int image;
    } kTypes[] = {{L"cyberjapan", 47}, {L"blue", 48}, {L"red", 49}, {L"green", 50}, {L"yellow", 51}};
    if (type)
        for (const auto &entry : kTypes)
            if (*type == entry.name)
                return entry.image;
    // A missing type and a name not in the table both end here, with the same image an OnlineMap
    // starts with.
    return 46;
}

// An attribute of blanks alone comes back as an empty text, not as none, so callers that need
// content test for both.
std::optional<CStringW> std_settings_trimmed(const ORVA::xml::named_node_map_ptr &attributes,
                                             const wchar_t *name)
{
    std::optional<CStringW> value = ORVA::xml::getAttributeText(attributes, name);
    if (value)
        value->Trim();
    return value;
}

// An integer attribute; none when it is missing or no number.
std::optional<int> std_settings_int(const ORVA::xml::named_node_map_ptr &attributes, const wchar_t *name)
{
    const std::optional<CStringW> text = std_settings_trimmed(attributes, name);
    if (!text || text->IsEmpty())
        return std::nullopt;
    wchar_t *end = nullptr;
    const long value = std::wcstol(text->GetString(), &end, 10);
    // No digits were read when end has not moved, so "abc" gives none, while "12abc" gives 12.
    if (end == text->GetString())
        return std::nullopt;
    // Clamping comes before the narrowing because long may have 64 bits: 3000000000 becomes
    // 2147483647 instead of wrapping.
    return static_cast<int>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

// A text entry of the user part: read keeps the value when the entry is missing.
void std_settings_text(const ORVA::xml::CConfigHelper &io, const wchar_t *section, const wchar_t *name,
                       CStringW &value)
{
    if (io.isWrite())
        io.conf().putString(section, name, value.GetString());
    else
        value = io.conf().getString(section, name, value.GetString());
}
} // namespace

namespace
{
// The texts of the folder setting's caption: the module's table, else the view library's.
const ORVA::resource_mgr &std_settings_texts(ORVA::CORVAModule *module)
{
    if (module != nullptr)
        if (const ORVA::resource_mgr *texts = module->get_resource_mgr())
            return *texts;
    return ORVA::view_resource_mgr();
}
} // namespace

CKmlFolderData::CKmlFolderData(const ORVA::resource_mgr &texts, pathname &folder)
    : ORVA::CORVAFolderData(StdSettings::kKmlIconFolderCaption, texts, folder, false)
{
}

// The base class applies the edit first, so that the KML model is given the folder as it stands
// afterwards.
void CKmlFolderData::Apply()
{
    ORVA::CORVAFolderData::Apply();
    ORVA::KML::Kml::set_icon_folder(*m_setting);
}

// kml_folder_setting keeps working on kml_icon_folder, so it must stay declared after that member.
// The caption texts are taken from owner, which may be null.
StdSettings::StdSettings(ORVA::CORVAModule *owner)
    : measure_distance_style(std_settings_measure_style()), measure_area_style(std_settings_measure_style()),
      module(owner), kml_folder_setting(std_settings_texts(owner), kml_icon_folder)
{
}

// The UI manager's list holds the address of a member, which must be taken off before the member
// goes. The module must therefore outlive this object, unless it is null.
StdSettings::~StdSettings()
{
    if (module != nullptr)
        if (ORVA::CORVAUIManager *ui = module->ui_mgr())
            ui->remove_folder_setting(&kml_folder_setting);
}

// Entry helpFileName1 goes to help_files[0], and so on. A web address is kept as written; a local
// name is resolved against the program folder. A missing entry or file leaves its slot empty, so
// the other files keep their positions.
void StdSettings::LoadHelpFiles(const ORVA::xml::CConfiguration &defaults, const pathname &module_path)
{
    for (int i = 0; i < kHelpFiles; ++i)
    {
        pathname name;
        name.format(L"helpFileName%d", i + 1);
        pathname entry(defaults.getString(L"settings", name.c_str(), L""));
        if (!entry.empty() && ORVA::IsHttpScheme(entry.c_str()) == 0)
        {
            entry.slash_to_backsl();
            entry = entry.combine(module_path).get_full_pathname();
            if (!entry.is_regular_file())
                entry.clear();
        }
        help_files[i] = entry;
    }
}

void StdSettings::Exchange(const ORVA::xml::CConfigHelper &io)
{
    io.ioLineStyle(L"settings", L"std.measureDistanceLineStyle", measure_distance_style);
    io.ioLineStyle(L"settings", L"std.measureAreaLineStyle", measure_area_style);
    io.ioPathName(L"folders", L"std.kmlIcon", kml_icon_folder);
    io.ioPathName(L"folders", L"std.defaultKml", default_kml_folder);
    io.ioPathName(L"folders", L"std.defaultShp", default_shp_folder);
    io.ioPathName(L"folders", L"std.defaultLPData", default_lp_folder);
    std_settings_text(io, L"settings", L"std.initialAddress", initial_address);
    io.ioUInt(L"settings", L"std.onlineMap", current_online_map);
    std_settings_text(io, L"settings", L"std.userCopyright", user_copyright);
    // The font size belongs to the print context rather than to this object, so it passes through
    // a local and is set again after the exchange.
    double font_size = ORVA::CORVAMultiLegendPrintContext::FontSize();
    io.ioDouble(L"settings", L"std.legendFontSize", font_size);
    ORVA::CORVAMultiLegendPrintContext::SetFontSize(font_size);
    std_settings_text(io, L"settings", L"UILanguage", ui_language);
}

// Fields whose type differs from the accessor's pass through a local and are put back afterwards.
// That happens on a write as well, so the caller's options must be modifiable; Save passes copies.
void StdSettings::ExchangeViewParams(const ORVA::xml::CConfigHelper &io, ORVA::view_options &o,
                                     ORVA::WidePanePrefs &prefs)
{
    const wchar_t *const s = L"viewParams";
    // The cast keeps all 32 bits, so flags with the top bit set are exchanged as a negative
    // number: 0x80000001 is stored as -2147483647.
    int32_t show = static_cast<int32_t>(o.flags);
    io.ioInt(s, L"std.showFlags", show);
    o.flags = static_cast<uint32_t>(show);
    io.ioUShort(s, L"std.lightFlag", o.light_mode);
    io.ioDouble(s, L"std.lightYaw", o.light_angle_1);
    io.ioDouble(s, L"std.lightPitch", o.light_angle_2);
    io.ioUShort(s, L"std.compassType", o.compass_style);
    io.ioUShort(s, L"building.invisibleLevel", o.building_level_a);
    io.ioUShort(s, L"building.visibleLevel", o.building_level_b);
    io.ioUShort(s, L"building.visibleHeight", o.min_building_height);
    io.ioUShort(s, L"clouds.detailQuantity", o.cloud_parameter);
    io.ioUShort(s, L"std.syncFlags", o.link_mode);
    unsigned short pan = o.drag_switches;
    io.ioUShort(s, L"std.panFlags", pan);
    // Only the low eight bits survive: a stored 511 becomes 255.
    o.drag_switches = static_cast<uint8_t>(pan);
    // Any value but 0 counts as on and comes back as 1.
    bool large = o.cloud_layer_1 != 0, detail = o.cloud_layer_2 != 0;
    io.ioBool(s, L"clouds.showLargeRange", large);
    io.ioBool(s, L"clouds.showDetail", detail);
    o.cloud_layer_1 = large ? 1 : 0;
    o.cloud_layer_2 = detail ? 1 : 0;
    ORVA::color_3<unsigned char> bowel{o.wall_color[0], o.wall_color[1], o.wall_color[2]};
    io.ioColor3ub(s, L"std.bowelColor", bowel);
    o.wall_color[0] = bowel.r;
    o.wall_color[1] = bowel.g;
    o.wall_color[2] = bowel.b;
    ORVA::color_4<unsigned char> mark{o.center_mark_color[0], o.center_mark_color[1], o.center_mark_color[2],
                                      o.center_mark_color[3]};
    io.ioColor4ub(s, L"std.viewPointColor", mark);
    o.center_mark_color[0] = mark.r;
    o.center_mark_color[1] = mark.g;
    o.center_mark_color[2] = mark.b;
    o.center_mark_color[3] = mark.a;
    int32_t enable = static_cast<int32_t>(o.flags2);
    io.ioInt(s, L"std.enableFlags", enable);
    o.flags2 = static_cast<uint32_t>(enable);
    io.ioDouble(s, L"cliff.range", o.cutaway_distance);
    io.ioDouble(s, L"cliff.alphaRange", o.second_distance);
    io.ioFloat(s, L"cliff.cliffAlpha", o.wall_alpha_factor);
    bool cliff = o.wall_alpha_enabled != 0;
    io.ioBool(s, L"cliff.switchFlag", cliff);
    o.wall_alpha_enabled = cliff ? 1 : 0;
    io.ioColor4ub(s, L"widePane.viewPointColor", prefs.first_marker_colour);
    io.ioColor4ub(s, L"widePane.eyePointColor", prefs.second_marker_colour);
    io.ioLineStyle(s, L"widePane.viewRangeLineStyle", prefs.line_style);
}

void StdSettings::ReadViewParams(documents &docs, ORVA::view_options &options, ORVA::WidePanePrefs &prefs)
{
    // Taken before the exchange overwrites flags2; the last line of this function needs the
    // running program's bits.
    const uint32_t kept_enable = options.flags2;
    // Set before the read, so that it is the value in place when the document holds no lighting
    // mode.
    options.light_mode = 3;
    ExchangeViewParams(ORVA::xml::CConfigHelper(docs.user, false), options, prefs);
    // Written as a negated comparison so that a NaN also ends up as 0. A stored 1.5 becomes 1 and
    // -0.2 becomes 0.
    if (!(options.wall_alpha_factor > 0.0f))
        options.wall_alpha_factor = 0.0f;
    else if (options.wall_alpha_factor > 1.0f)
        options.wall_alpha_factor = 1.0f;
    const bool castle = docs.defaults.getBool(L"settings", L"showCastle", false);
    // Bit 0 is replaced by the default configuration's switch, whatever the user's document held.
    options.flags = (options.flags & ~1u) | (castle ? 1u : 0u);
    // Bits within the mask come from the running program, the rest from the document. With 0x7FF
    // stored and 0x004 running, 0x03B is kept from the first and 0x004 from the second, giving
    // 0x03F.
    options.flags2 = (options.flags2 & ~kKeptEnableBits) | (kept_enable & kKeptEnableBits);
}

// Rebuilds the list, then labels the commands from it. A map without a URL or caption is skipped
// and does not use up one of the eight places, so later maps move up.
void StdSettings::LoadOnlineMaps(const ORVA::xml::CConfiguration &global)
{
    online_maps.clear();
    const ORVA::xml::node_list_ptr nodes = global.selectNodes(L"onlineMaps", L"map");
    const int32_t count = ORVA::xml::safeGetLength(nodes);
    for (int32_t i = 0; i < count && online_maps.size() < kMaxOnlineMaps; ++i)
    {
        // The handler sits inside the loop, so a document error costs only the map being read. The
        // map is appended last, hence never half filled.
        try
        {
            const ORVA::xml::named_node_map_ptr attributes = nodes->item(i)->attributes();
            OnlineMap map;
            std::optional<CStringW> text = std_settings_trimmed(attributes, L"url");
            if (!text || text->IsEmpty())
                continue;
            map.url = *text;
            text = std_settings_trimmed(attributes, L"caption");
            if (!text || text->IsEmpty())
                continue;
            map.caption = *text;
            if ((text = std_settings_trimmed(attributes, L"guidanceText")))
                map.guidance_text = *text;
            const std::optional<int> min_level = std_settings_int(attributes, L"minLevel");
            // A missing or negative minimum becomes 0, and a maximum that is missing or below the
            // minimum becomes 30: levels 5 and 3 are taken as 5 and 30.
            map.min_level = min_level && *min_level >= 0 ? *min_level : 0;
            const std::optional<int> max_level = std_settings_int(attributes, L"maxLevel");
            map.max_level = max_level && *max_level >= map.min_level ? *max_level : 30;
            map.image = std_settings_map_image(std_settings_trimmed(attributes, L"type"));
            online_maps.push_back(std::move(map));
        }
        catch (const ORVA::xml::dom_error &error)
        {
            ORVA::ORVASysLog(ORVA::syslog_error, L"InitOnlineMaps: %s\n", error.message.c_str());
        }
    }
    if (module == nullptr)
        return;
    const ORVA::ORVACommandInfo *first = module->mgr().FindCommandInfo(module, L"onlineMap1");
    if (first == nullptr)
        return;
    // Command ids are counted up from that of onlineMap1, so list entry 2 labels the command with
    // id first->id + 2. The ids must stay consecutive. Commands beyond the list keep their texts.
    for (size_t i = 0; i < online_maps.size(); ++i)
        if (auto *info =
                const_cast<ORVA::ORVACommandInfo *>(module->mgr().FindCommandInfo(first->id + unsigned(i))))
        {
            info->caption = online_maps[i].caption;
            info->guidance = online_maps[i].guidance_text;
        }
}

// The user part has to be read before the icon folder is resolved, because the resolution starts
// from the stored folder. The view, its options and prefs may be null; the steps that need them
// are then left out.
void StdSettings::Load(ORVA::view3d *view, documents &docs, bool wide_pane, ORVA::WidePanePrefs *prefs)
{
    LoadHelpFiles(docs.defaults, docs.module_path);
    Exchange(ORVA::xml::CConfigHelper(docs.user, false));

    // A stored folder is combined with the program folder; without one, KmlIcons in the program
    // folder is tried. If the result is no directory the setting becomes empty. The member takes
    // the full path, which is also what a later Save writes unless the folder is edited.
    pathname icons = !kml_icon_folder.empty()
                         ? kml_icon_folder.combine(docs.module_path)
                         : pathname(docs.module_path).append_sepchar_gracefully(L'\\') + L"KmlIcons";
    icons = icons.empty() || !icons.is_directory() ? pathname() : icons.get_full_pathname();
    kml_icon_folder = icons;
    ORVA::KML::Kml::set_icon_folder(icons);

    if (wide_pane && view != nullptr && prefs != nullptr)
        if (const ORVA::view_options *current = view->get_view_options())
        {
            // The view hands out its options as read-only, so a copy is changed and set as a
            // whole.
            ORVA::view_options options = *current;
            ReadViewParams(docs, options, *prefs);
            view->set_view_options(options);
        }

    show_effect_pane = docs.defaults.getBool(L"settings", L"showEffectSettingPane", false);
    // The member's present value serves as the default here, so a missing entry changes nothing,
    // whereas the effect pane is switched off by a missing entry.
    goto_initial_favorite =
        docs.defaults.getBool(L"settings", L"gotoInitialFavoriteItem", goto_initial_favorite);
    texture_category = docs.defaults.getString(L"defaultView", L"textureCategory", L"");
    dem_level = docs.defaults.getInt(L"defaultView", L"demLevel", 0);
    enable_shape_manager = docs.defaults.getBool(L"settings", L"enableShapeManager", enable_shape_manager);
    if (view != nullptr)
    {
        ORVA::landmark_file landmarks;
        landmarks.model_folder = pathname(docs.defaults.getString(L"settings", L"glpartsPath", L""));
        // The separator is added only to a real folder; an empty one would turn into the root
        // directory.
        if (!landmarks.model_folder.empty())
            landmarks.model_folder.append(L'/');
        landmarks.landmark_path = pathname(docs.defaults.getString(L"settings", L"glpartsList", L""));
        landmarks.show_hidden = 0;
        view->load_landmarks(landmarks);
    }
    LoadOnlineMaps(docs.global);
}

namespace
{
// Runs f over the application's documents and the module's UI manager (may be null); nothing
// without an application.
template <class F> void std_settings_with_app(ORVA::CORVAModule *module, F f)
{
    ORVA::CORVAApp *app = ORVA::ORVAGetApp();
    if (app == nullptr)
        return;
    StdSettings::documents docs{app->UserConfig(), app->DefaultConfig(), app->globalRes(), app->ModulePath()};
    f(docs, module != nullptr ? module->ui_mgr() : nullptr);
}
} // namespace

void StdSettings::Load(ORVA::view3d *view)
{
    std_settings_with_app(module,
                          [this, view](documents &docs, ORVA::CORVAUIManager *ui)
                          {
                              // The preferences are read into a copy, and the UI manager gets it
                              // back only when the wide pane is in use, the same condition under
                              // which the view parameters are read.
                              ORVA::WidePanePrefs prefs;
                              if (ui != nullptr)
                                  prefs = ui->wide_pane_prefs();
                              Load(view, docs, ui != nullptr && ui->wide_pane_flag(), &prefs);
                              if (ui != nullptr && ui->wide_pane_flag())
                                  ui->set_wide_pane_prefs(prefs);
                              // Where the folder page finds the icon folder.
                              if (ui != nullptr)
                                  ui->add_folder_setting(&kml_folder_setting);
                          });
}

// Without options or preferences only the user part is written, and the stored view parameters
// stay as they are.
void StdSettings::Save(documents &docs, const ORVA::view_options *options, const ORVA::WidePanePrefs *prefs)
{
    Exchange(ORVA::xml::CConfigHelper(docs.user, true));
    if (options == nullptr || prefs == nullptr)
        return;
    // Copies, because the bits cleared below are still in force in the running view.
    ORVA::view_options copy = *options;
    ORVA::WidePanePrefs colours = *prefs;
    copy.flags &= ~1u;
    // The mask is kKeptEnableBits with bit 0 added, so the bits ReadViewParams would ignore are
    // stored as 0.
    copy.flags2 &= ~kUnsavedEnableBits;
    ExchangeViewParams(ORVA::xml::CConfigHelper(docs.user, true), copy, colours);
}

void StdSettings::Save(ORVA::view3d *view)
{
    std_settings_with_app(module,
                          [this, view](documents &docs, ORVA::CORVAUIManager *ui)
                          {
                              const ORVA::view_options *options =
                                  view != nullptr && ui != nullptr && ui->wide_pane_flag()
                                      ? view->get_view_options()
                                      : nullptr;
                              // Options are non-null only if ui is too, which makes the
                              // dereference valid.
                              Save(docs, options, options != nullptr ? &ui->wide_pane_prefs() : nullptr);
                          });
}

// Expands the template in one pass, so inserted numbers are not scanned again. With zoom 12 and
// latitude 35.5, "z=%z&lat=%b" gives "z=12&lat=35.500000", and %Z would give 13.
CStringW StdSettings::FormatOnlineMapUrl(const OnlineMap &map, double latitude, double longitude,
                                         int zoom) const
{
    // The zoom is brought into the map's range before the conversion to unsigned. The -1 that
    // StdOnlineMapZoom returns for a pane without height thus becomes min_level.
    const unsigned z = static_cast<unsigned>(std::min(std::max(zoom, map.min_level), map.max_level));
    CStringW text;
    const wchar_t *p = map.url.GetString();
    for (; *p != 0; ++p)
    {
        if (*p != L'%')
        {
            text.AppendChar(*p);
            continue;
        }
        const wchar_t next = p[1];
        // A percent sign at the very end is kept; reading on would step past the terminator.
        if (next == 0)
        {
            text.AppendChar(L'%');
            break;
        }
        ++p;
        switch (next)
        {
        case L'z':
            text.AppendFormat(L"%u", z);
            break;
        case L'Z':
            text.AppendFormat(L"%u", z + 1);
            break;
        case L'b':
            text.AppendFormat(L"%f", latitude);
            break;
        case L'l':
            text.AppendFormat(L"%f", longitude);
            break;
        default:
            // Any other letter loses its percent sign, so "%%" yields a single one.
            text.AppendChar(next);
            break;
        }
    }
    return text;
}
