// The desktop's application object. CORVAAppBase owns the path configuration with the two
// settings documents, picks the user-interface fonts and panel colours, and answers the profile
// calls from the user settings document. CORVAApp adds what the desktop works on: the world with
// the loaded dataset manager and layer manager, the module manager, the menu configuration, the
// global resources, the desktop database and the version text. It loads the world in a fixed
// order (InitWorld), runs the message loop with a forced-idle pass and a message counter, offers
// every message box to the modules first, and shuts everything down in order.
//
// The desktop program derives its application from CORVAApp, makes the one instance, and in its
// InitInstance calls CORVAApp::InitInstance, installs its splash window as the notify handler,
// calls InitWorld, makes the main frame on the module manager and shows it with show_command.
// The order of the virtual operations below is part of the interface of derived applications.
#pragma once

#include <orva/geodata/dataset.h>
#include <orva/geodata/layer.h>
#include <orva/frame.h>
#include <orva/geodata/world.h>
#include <orva/path_conf.h>
#include <orva/pathname.h>
#include <orva/sqlite.h>
#include <orva/ui/module_mgr.h>
#include <orva/ui/winapp.h>
#include <orva/xml_configuration.h>

#include <cstdint>

namespace ORVA
{
class CORVAFrameWnd;

// The main settings file of the desktop.
inline constexpr wchar_t kMainConfigFileName[] = L"Rivora.xml";
// The command that ends the application.
inline constexpr unsigned ID_APP_EXIT = 57665;

class CORVAAppBase : public CWinApp
{
public:
    CORVAAppBase();
    ~CORVAAppBase() override;

    // Start-up: the system configuration, then InitConfig. False ends the program.
    bool InitInstance() override;
    // Closes the path configuration (saving the user settings when changed).
    int ExitInstance() override;

    // Profile calls, answered from the user settings document: the section is the section
    // element, the entry the key. A null section, or one holding "\", is refused: reads give the
    // default, writes false, and the document is not touched.
    virtual unsigned GetProfileInt(const wchar_t *section, const wchar_t *entry, int def);
    virtual bool WriteProfileInt(const wchar_t *section, const wchar_t *entry, int value);
    virtual CStringW GetProfileString(const wchar_t *section, const wchar_t *entry, const wchar_t *def = nullptr);
    virtual bool WriteProfileString(const wchar_t *section, const wchar_t *entry, const wchar_t *value);
    // A stored window placement is never restored (false), and storing one stores nothing (true).
    virtual bool LoadWindowPlacement(CRect &normal, int &flags, int &show);
    virtual bool StoreWindowPlacement(const CRect &normal, int flags, int show);
    // The thread's pre-translation of a queued message: along the target's parent chain, then the
    // accelerators. True when the message was taken.
    virtual bool PreTranslateMessage(MSG *message);
    // The platform's message box (the kernel's message-box hook that was set before this object).
    virtual int DoMessageBox(const wchar_t *text, unsigned type, unsigned help);
    // When the main frame closes; nothing is stored.
    virtual void OnClosingMainFrame() {}
    // The path configuration with "Rivora.xml", the four font faces, the profile name, the
    // user-interface fonts and the panel colours. False (after a message) ends the start.
    virtual bool InitConfig();

    // The paper size and orientation of the application's printer settings on the default
    // printer of the print dialog service; false when there is none.
    bool InitPrinterMode(short paper_size, short orientation);
    bool SetPrinterMode(short paper_size, short orientation);

    const pathname &ApplicationPath() const noexcept { return m_pathConf.ApplicationPath(); }
    const pathname &DocumentPath() const noexcept { return m_pathConf.DocumentPath(); }
    const pathname &ProgramDataPath() const noexcept { return m_pathConf.ProgramDataPath(); }
    const pathname &ModulePath() const noexcept { return m_pathConf.ModulePath(); }
    const pathname &ConfPath() const noexcept { return m_pathConf.ConfPath(); }
    xml::CConfiguration &DefaultConfig() noexcept { return m_pathConf.DefaultConfig(); }
    xml::CConfiguration &UserConfig() noexcept { return m_pathConf.UserConfig(); }
    pathname LangSpecificConfigFileName(const wchar_t *name) const
    {
        return m_pathConf.LangSpecificConfigFileName(name);
    }
    const CStringW &CustomAppSpecs() const noexcept { return m_customAppSpecs; }

    // The registry key and profile name of the class library; kept as texts.
    void SetRegistryKey(const wchar_t *key) { m_registryKey = key != nullptr ? key : L""; }
    const CStringW &RegistryKey() const noexcept { return m_registryKey; }
    const CStringW &ProfileName() const noexcept { return m_profileName; }

protected:
    CPathConf m_pathConf;
    CStringW m_configFileName;
    CStringW m_customAppSpecs;

private:
    CStringW m_registryKey;
    CStringW m_profileName;
    message_box_handler m_previousMessageBox = nullptr;
};

class CORVAApp : public CORVAAppBase
{
public:
    CORVAApp();
    ~CORVAApp() override;

    bool InitInstance() override;
    // The message loop on the window table: idle passes while nothing waits, the message
    // counter, and a forced idle pass (ForceIdle) after the next message.
    int Run() override;
    // A wheel message goes to the window under the pointer when that window belongs to this
    // thread; then the thread's pre-translation.
    bool PreTranslateMessage(MSG *message) override;
    // OnExitInstance of every module, then the database, both documents and the path
    // configuration are closed.
    int ExitInstance() override;
    // Offered to the modules first (the first that sets its handled flag answers).
    int DoMessageBox(const wchar_t *text, unsigned type, unsigned help) override;
    void OnClosingMainFrame() override {}
    // The base's configuration, then the caption, the version text, the show command and the
    // paths of the menu configuration, "DataPath.ini", the dataset and the database.
    bool InitConfig() override;
    // The built-in UI manager first, then the plug-ins of "plugins"/"plugin".
    virtual bool LoadModules();

    // Settings, database, modules, dataset handlers, resource strings, OnLoadModule, datasets,
    // layers and acknowledgements, in this order. False (after a message) when the start stops.
    bool InitWorld();
    // The notify handler's notification; false without one.
    bool notify(const wchar_t *first, const wchar_t *second, bool flag);
    // The next processed message runs an idle pass.
    void ForceIdle() noexcept { m_forceIdle = true; }
    // Every module must agree; then the main window is closed.
    void OnAppExit();
    // The "DataPath.ini" value of the key when not empty, else the user settings' path with the
    // default settings' path as its default; a relative path is made full from the program folder.
    pathname GetDataPath(const wchar_t *section, const wchar_t *key);

    ORVA::world &World() noexcept { return m_world; }
    intrusive_ptr<dataset_manager_interface> &dataset_mgr() noexcept { return m_datasetMgr; }
    CORVAModuleMgr &module_mgr() noexcept { return m_moduleMgr; }
    world_notify_handler *notify_handler() const noexcept { return m_notifyHandler; }
    void set_notify_handler(world_notify_handler *handler) noexcept { m_notifyHandler = handler; }
    int show_command() const noexcept { return m_showCommand; }
    intrusive_ptr<layer_manager_impl> &layer_mgr() noexcept { return m_layerMgr; }
    bool IsBatchMode() const noexcept { return m_batchMode; }
    bool IsCommandLineIgnored() const noexcept { return m_commandLineIgnored; }
    xml::CConfiguration &menuConfig() noexcept { return m_menuConfig; }
    xml::CConfiguration &globalRes() noexcept { return m_globalRes; }
    const pathname &DatasetPath() const noexcept { return m_datasetPath; }
    void SetDataSetPath(const pathname &path) { m_datasetPath = path; }
    const pathname &DatabasePath() const noexcept { return m_databasePath; }
    void SetDatabasePath(const pathname &path) { m_databasePath = path; }
    const pathname &MenuConfigPath() const noexcept { return m_menuConfigPath; }
    const pathname &DataPathFile() const noexcept { return m_dataPathFile; }
    SQLiteDatabase &database() noexcept { return m_database; }
    const CStringW &VersionString() const noexcept { return m_versionString; }
    const CStringW &Caption() const noexcept { return m_caption; }
    int32_t current_msg_count() const noexcept { return m_msgCount; }

protected:
    bool InitSettings();
    bool InitDatabase();
    bool InitDataSet();
    bool InitDataSetNames();
    bool InitAcknowledgements();
    // The data-folder dialog: true with the chosen folder (ending in "\"), false when cancelled.
    bool ChooseDataFolder(pathname &folder);
    // One message counted: -1 is followed by 1, so the counter never reads 0.
    void count_message() noexcept { m_msgCount = m_msgCount == -1 ? 1 : m_msgCount + 1; }

    ORVA::world m_world;
    intrusive_ptr<dataset_manager_interface> m_datasetMgr;
    CORVAModuleMgr m_moduleMgr;
    world_notify_handler *m_notifyHandler = nullptr;
    int m_showCommand = 5;
    intrusive_ptr<layer_manager_impl> m_layerMgr;
    CStringW m_menuConfigFileName;
    bool m_batchMode = false;
    bool m_commandLineIgnored = false;
    xml::CConfiguration m_menuConfig;
    xml::CConfiguration m_globalRes;
    pathname m_datasetPath;
    pathname m_databasePath;
    pathname m_menuConfigPath;
    pathname m_dataPathFile;
    SQLiteDatabase m_database;
    CStringW m_versionString;
    CStringW m_caption;
    bool m_forceIdle = false;
    int32_t m_msgCount = 1;

    DECLARE_MESSAGE_MAP()
};

// The process's application as CORVAApp (null when there is none or it is another kind).
CORVAApp *ORVAGetApp() noexcept;
// The application's main window as the desktop's frame.
CORVAFrameWnd *ORVAGetMainFrame() noexcept;
ORVA::world &World();
intrusive_ptr<dataset_manager_interface> &dataset_mgr();
intrusive_ptr<layer_manager_impl> &layer_mgr();
// A message box through the application (its modules first), else through the kernel's hook.
int AfxMessageBox(const wchar_t *text, unsigned type = 0, unsigned help = 0);
} // namespace ORVA
