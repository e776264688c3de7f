// The standard plug-in's settings: what it reads from the program's settings documents (line
// styles of the measuring tools, help files, default folders, the online map list, the switches of
// the default configuration), and the view parameters it keeps for the 3-D view and the wide pane.
#pragma once

#include <orva/geodata/shape_style.h>
#include <orva/pathname.h>
#include <orva/string_type.h>
#include <orva/ui/profile_data.h>
#include <orva/xml_config_helper.h>
#include <orva/xml_configuration.h>

#include <cstdint>
#include <vector>

namespace ORVA
{
class CORVAModuleMgr;
class CORVAModule;
class view3d;
struct view_options;
struct WidePanePrefs;
} // namespace ORVA

// One map of the online map list: its URL template, command texts, image and zoom levels.
struct OnlineMap
{
    ORVA::CStringW url;
    ORVA::CStringW caption;
    ORVA::CStringW guidance_text;
    int image = 46;
    int min_level = 0;
    int max_level = 30;
};

// The KML icon folder as the folder page edits it: applying an edit also hands the new folder to
// the KML object model, which resolves relative icon references against it.
class CKmlFolderData : public ORVA::CORVAFolderData
{
public:
    CKmlFolderData(const ORVA::resource_mgr &texts, ORVA::pathname &folder);
    ~CKmlFolderData() override = default;
    void Apply() override;
};

class StdSettings
{
public:
    // The number of online map commands, onlineMap1 to onlineMap8.
    static constexpr size_t kMaxOnlineMaps = 8;
    static constexpr int kHelpFiles = 9;

    // The documents the settings come from: the user's (read and written), the defaults and the
    // global resources (read only), and the program folder.
    struct documents
    {
        ORVA::xml::CConfiguration &user;
        const ORVA::xml::CConfiguration &defaults;
        const ORVA::xml::CConfiguration &global;
        ORVA::pathname module_path;
    };

    explicit StdSettings(ORVA::CORVAModule *module);
    // Takes the KML icon folder off the UI manager's list of folder settings.
    ~StdSettings();
    StdSettings(const StdSettings &) = delete;
    StdSettings &operator=(const StdSettings &) = delete;

    // The whole load over the application's documents; the view parameters only when the UI
    // manager shows the wide pane.
    void Load(ORVA::view3d *view);
    void Load(ORVA::view3d *view, documents &docs, bool wide_pane, ORVA::WidePanePrefs *prefs);
    // Reads or writes the user part, by the accessor's mode.
    void Exchange(const ORVA::xml::CConfigHelper &io);
    static void ExchangeViewParams(const ORVA::xml::CConfigHelper &io, ORVA::view_options &options,
                                   ORVA::WidePanePrefs &prefs);
    // The read of the view parameters over a copy of the view's options: the lighting mode's
    // default, the clamped cliff transparency, the castle from the defaults and the enable bits
    // that a stored value cannot change.
    static void ReadViewParams(documents &docs, ORVA::view_options &options, ORVA::WidePanePrefs &prefs);
    // The write of the module's destroy event: the user part, then the view parameters without
    // the bits that only the running program sets.
    void Save(documents &docs, const ORVA::view_options *options, const ORVA::WidePanePrefs *prefs);
    void Save(ORVA::view3d *view);
    void LoadOnlineMaps(const ORVA::xml::CConfiguration &global);
    void LoadHelpFiles(const ORVA::xml::CConfiguration &defaults, const ORVA::pathname &module_path);

    ORVA::CStringW FormatOnlineMapUrl(const OnlineMap &map, double latitude, double longitude,
                                      int zoom) const;

    ORVA::shape_line_style measure_distance_style;
    ORVA::shape_line_style measure_area_style;
    ORVA::pathname help_files[kHelpFiles];
    ORVA::pathname kml_icon_folder;
    ORVA::pathname default_kml_folder;
    ORVA::pathname default_shp_folder;
    ORVA::pathname default_lp_folder;
    ORVA::CStringW initial_address;
    bool goto_initial_favorite = true;
    bool show_effect_pane = false;
    bool enable_shape_manager = true;
    std::vector<OnlineMap> online_maps;
    uint32_t current_online_map = 0;
    int32_t import_coordinate_system[2] = {-1, 0};
    int32_t import_fields[4] = {-1, -1, -1, -1};
    ORVA::CStringW ui_language;
    // The user's copyright text of printed pages; the application object has no member for it yet.
    ORVA::CStringW user_copyright;
    ORVA::CStringW texture_category;
    int dem_level = -1;
    ORVA::CORVAModule *module;

    // Bits of the enable flags that only the running program decides.
    static constexpr uint32_t kKeptEnableBits = 0x7C4;
    // The bits cleared before the view parameters are written.
    static constexpr uint32_t kUnsavedEnableBits = 0x7C5;

    // The folder page's setting of the KML icon folder (caption "kmlIconFolder"), registered with
    // the UI manager by the load.
    CKmlFolderData kml_folder_setting;
    static constexpr uint32_t kKmlIconFolderCaption = 13;
};
