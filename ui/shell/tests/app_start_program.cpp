// The desktop's start-up in an installation of its own: the test copies this program into a
// private folder tree (bin/, conf/, lang/ENG/, a data folder) and reads its "name=value" lines.
// Arguments: "batch" runs in batch mode; "nodataset" checks the empty dataset path's message.
#include <orva/frame.h>
#include <orva/desktop_utils.h>
#include <orva/ui/app.h>
#include <orva/ui/ui_config.h>

#include <platform/ui/window_table.h>
#include <platform/os_path.h>
#include <platform/win32_codes.h>
#include <platform/utf.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
std::string utf8(const wchar_t *text)
{
    return platform::to_utf8(text != nullptr ? text : L"-");
}

// A held path with the separators of this system.
std::string shown(const ORVA::pathname &path)
{
    std::wstring text(path.c_str());
    platform::show_linux_separators(text);
    return platform::to_utf8(text);
}

void line(const char *name, const std::string &value)
{
    std::printf("%s=%s\n", name, value.c_str());
    std::fflush(stdout);
}

int print_box(const wchar_t *text, unsigned type)
{
    line("box", utf8(text) + "|" + std::to_string(type));
    return 2;
}

class start_app : public ORVA::CORVAApp, public ORVA::world_notify_handler
{
public:
    explicit start_app(bool batch) { m_batchMode = batch; }
    void notify(const wchar_t *first, const wchar_t *second, bool flag) override
    {
        line("note", utf8(first) + "|" + utf8(second) + "|" + (flag ? "1" : "0"));
    }
    // Derived applications override both; the start calls them through their slots.
    bool InitConfig() override
    {
        line("call", "InitConfig");
        return CORVAApp::InitConfig();
    }
    bool LoadModules() override
    {
        line("call", "LoadModules");
        return CORVAApp::LoadModules();
    }
    using CORVAApp::InitDataSet;
    using CORVAApp::notify;
};
} // namespace

int main(int argc, char **argv)
{
    const bool batch = argc > 1 && std::strcmp(argv[1], "batch") == 0;
    const bool no_dataset = argc > 1 && std::strcmp(argv[1], "nodataset") == 0;
    // "dialog <bad folder> <good folder>": the data-folder dialog is answered with both in turn.
    const bool dialog = argc > 3 && std::strcmp(argv[1], "dialog") == 0;
    ORVA::set_message_box_handler(print_box);
    platform::ui::window_table table;
    start_app app(batch);
    app.set_notify_handler(&app);
    const bool init = app.InitInstance();
    line("init", init ? "1" : "0");
    if (!init)
        return 0;
    line("caption", utf8(app.Caption()));
    line("appname", utf8(app.m_pszAppName));
    line("version", utf8(app.VersionString()));
    line("show", std::to_string(app.show_command()));
    line("uifont", utf8(ORVA::uiConfig().ui_logfont().lfFaceName));
    line("uifont.kernel", utf8(ORVA::ORVAGetUIFontFaceName()) + "|" + std::to_string(ORVA::ORVAGetUIFontCharSet()));
    for (const wchar_t *key : {L"k1", L"k2", L"k3"})
        line(platform::to_utf8(std::wstring(L"path.") + key).c_str(), shown(app.GetDataPath(L"paths", key)));
    line("profile", utf8(app.GetProfileString(L"a\\b", L"k", L"def")));
    line("profile.modified", app.UserConfig().is_modified() ? "1" : "0");
    if (no_dataset)
    {
        app.SetDataSetPath(ORVA::pathname());
        line("dataset.init", app.InitDataSet() ? "1" : "0");
        return 0;
    }
    if (dialog)
    {
        const std::wstring bad = platform::from_utf8(argv[2]), good = platform::from_utf8(argv[3]);
        const auto answer = [&table](const std::wstring &folder) {
            return [&table, folder](platform::HWND dlg) {
                line("dialog", utf8(table.stored_text(dlg).c_str()));
                table.set_window_text(table.child_by_id(dlg, 3001), folder.c_str());
                table.send(table.child_by_id(dlg, platform::IDOK), platform::BM_CLICK, 0, 0);
            };
        };
        table.set_modal_script({answer(bad), answer(good)});
    }
    const bool world = app.InitWorld();
    line("world", world ? "1" : "0");
    line("dataset", shown(app.DatasetPath()));
    line("database", shown(app.DatabasePath()));
    line("database.open", app.database() ? "1" : "0");
    std::string modules;
    for (ORVA::CORVAModule *module : app.module_mgr().modules())
        modules += (modules.empty() ? "" : ",") + utf8(module->name());
    line("modules", modules);
    // The plug-in's own settings: its defaults read, its user settings written when it ends.
    if (ORVA::CORVAModule *plugin = app.module_mgr().find_module(L"test"))
    {
        line("plugin.default", utf8(plugin->defaultModuleConfig().getString(L"settings", L"greeting", L"-")));
        plugin->moduleConfig().putString(L"settings", L"seen", L"yes");
        app.module_mgr().OnDestroy();
    }
    if (world && app.dataset_mgr())
        if (auto dem = app.dataset_mgr()->get_dataset(ORVA::data_type_dem))
            line("dem.caption", utf8(dem->category_caption(0)));
    line("user.dataset", shown(app.UserConfig().getPathName(L"settings", L"dataset", ORVA::pathname())));
    app.ExitInstance();
    return 0;
}
