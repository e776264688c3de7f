// The desktop's application object: configuration and fonts at start-up, the world loaded in its
// fixed order, the profile calls on the user settings, the message loop and the shut-down.
#include "data_folder_dialog.h"

#include <orva/desktop_utils.h>
#include <orva/format.h>
#include <orva/syslog.h>
#include <orva/ui/app.h>
#include <orva/ui/app_hooks.h>
#include <orva/ui/print.h>
#include <orva/ui/sys_conf.h>
#include <orva/ui/ui_config.h>
#include <orva/ui/view_resources.h>
#include <orva/xml_value.h>

#include <platform/os_path.h>
#include <platform/profile_file.h>
#include <platform/ui/message_box.h>
#include <platform/ui/window_table.h>
#include <platform/win32_codes.h>

#include <cwchar>
#include <cwctype>

namespace ORVA
{
namespace
{
// Starts, runs and ends the desktop. InitInstance installs the window hooks and loads the
// configuration, from which CORVAApp's InitConfig takes the caption, version and data paths.
// InitWorld needs those paths to open the database and to load plugins, dataset and layers in that
// order, and Run then handles messages until the quit message leads it to ExitInstance. The data
// paths are looked up in DataPath.ini first, then in the user settings, then in the defaults.
// Message boxes raised here or in the kernel pass through the application object, where modules
// may answer before the system does.
constexpr wchar_t kSettings[] = L"settings";
constexpr wchar_t kSettingsRoot[] = L"configuration";
constexpr wchar_t kProductVersion[] = L"3.6.3.0";
constexpr unsigned kIconError = platform::MB_ICONERROR;
constexpr unsigned kIconExclamation = platform::MB_ICONEXCLAMATION;
// SQLite's SQLITE_OPEN_READWRITE: the desktop database is opened, never created.
constexpr int kOpenReadWrite = 0x00000002;

// The kernel's message boxes go through the application, so its modules see them first.
int app_message_box(const wchar_t *text, unsigned type)
{
    return AfxMessageBox(text, type, 0);
}

CStringW app_text(const wchar_t *key)
{
    return view_resource_mgr().getString(key);
}

// A section name the profile calls accept: the class library's own state uses names holding
// "\", which must never reach the settings.
bool app_profile_section(const wchar_t *section)
{
    return section != nullptr && std::wcschr(section, L'\\') == nullptr;
}

// The first installed face of a ";" list and its character set; false when none is installed or
// the character-set text is not a decimal byte.
bool app_choose_face(const CStringW &faces, const CStringW &charset_text, CStringW &face, int &charset)
{
    CStringW text(charset_text);
    text.Trim();
    // An empty character-set text is no error and leaves this default in place.
    charset = platform::ui::DEFAULT_CHARSET;
    if (!text.IsEmpty())
    {
        // The whole text must be a number from 0 to 255. "204" passes; "204x" leaves characters
        // over, "256" is too large, and "+1", which wcstol would accept, fails the first-digit
        // test.
        wchar_t *end = nullptr;
        const long value = std::wcstol(text.GetString(), &end, 10);
        if (end == text.GetString() || *end != 0 || value < 0 || value > 255 || !std::iswdigit(text[0]))
            return false;
        charset = static_cast<int>(value);
    }
    int start = 0;
    while (start >= 0)
    {
        // Tokenize moves start past the part it returns and makes it negative when no part is
        // left, so start is tested before the name is used. In "A;;B" the empty part is passed
        // over, and the order of the list is the order of preference.
        CStringW name = faces.Tokenize(L";", start);
        if (start < 0)
            break;
        name.Trim();
        if (!name.IsEmpty() && CheckFontInstalled(name))
        {
            face = name;
            return true;
        }
    }
    return false;
}

void app_init_fonts()
{
    using setter = bool (*)(const wchar_t *, int);
    // Each row ties the two text keys of one font to the function that sets it, so a further font
    // needs only a further row.
    static constexpr struct
    {
        const wchar_t *faces;
        const wchar_t *charset;
        setter set;
    } fonts[] = {{L"uifontFaceName", L"uifontCharSet", ORVASetUIFontFaceName},
                 {L"menuFontFaceName", L"menuFontCharSet", ORVASetMenuFontFaceName},
                 {L"sansSerifFontFaceName", L"sansSerifFontCharSet", ORVASetSansSerifFontFaceName},
                 {L"serifFontFaceName", L"serifFontCharSet", ORVASetSerifFontFaceName}};
    for (const auto &font : fonts)
    {
        CStringW face;
        int charset = 0;
        // When no listed face is installed, or the character set is malformed, the setter is not
        // called and that font stays as it was.
        if (app_choose_face(app_text(font.faces), app_text(font.charset), face, charset))
            font.set(face, charset);
    }
}
} // namespace

// --- CORVAAppBase ------------------------------------------------------------------------------

CORVAAppBase::CORVAAppBase() : CWinApp(L"Rivora"), m_configFileName(kMainConfigFileName)
{
    // The earlier handler is kept for two uses: the destructor puts it back, and DoMessageBox
    // hands over to it when the system's box is not there.
    m_previousMessageBox = set_message_box_handler(app_message_box);
}

CORVAAppBase::~CORVAAppBase()
{
    // The handler in force is learned by swapping it out. If it is no longer the one installed by
    // the constructor, somebody has replaced it since, and theirs is put back.
    const message_box_handler current = set_message_box_handler(m_previousMessageBox);
    if (current != app_message_box)
        set_message_box_handler(current);
}

bool CORVAAppBase::InitInstance()
{
    // The exception guard and the pre-translation and idle hooks of the class library; OLE, the
    // common controls and the common dialogs need nothing here.
    if (platform::ui::window_table *table = platform::ui::window_table::current())
        install_framework_hooks(*table);
    if (!CWinApp::InitInstance())
        return false;
    SetRegistryKey(L"Kestrow Works");
    // The menu bar takes its font from uiConfig().menu_logfont() when it is made.
    return InitConfig();
}

int CORVAAppBase::ExitInstance()
{
    m_pathConf.Close();
    return CWinApp::ExitInstance();
}

bool CORVAAppBase::InitConfig()
{
    xml::LoadErrorInfo info;
    // A failure shows the loader's message and ends start-up before fonts or user settings are
    // touched.
    if (!m_pathConf.Init(info, m_configFileName))
    {
        AfxMessageBox(info.getMessage(), kIconError);
        return false;
    }
    app_init_fonts();
    m_profileName = L"Rivora";
    uiConfig().init_font();
    ORVAGetSysConf().init();
    uiConfig().load(UserConfig());
    return true;
}

unsigned CORVAAppBase::GetProfileInt(const wchar_t *section, const wchar_t *entry, int def)
{
    // A refused section reads as the default, and the write calls report false for it. Negative
    // numbers survive the unsigned result: -1 is returned as 4294967295 and becomes -1 again when
    // cast to int.
    if (!app_profile_section(section))
        return static_cast<unsigned>(def);
    return static_cast<unsigned>(UserConfig().getInt(section, entry, def));
}

bool CORVAAppBase::WriteProfileInt(const wchar_t *section, const wchar_t *entry, int value)
{
    // The && stops before putInt, so nothing is written for a refused section.
    return app_profile_section(section) && UserConfig().putInt(section, entry, value);
}

CStringW CORVAAppBase::GetProfileString(const wchar_t *section, const wchar_t *entry, const wchar_t *def)
{
    // def may be null here, and then counts as empty text on both paths.
    if (!app_profile_section(section))
        return CStringW(def != nullptr ? def : L"");
    return UserConfig().getString(section, entry, def != nullptr ? def : L"");
}

bool CORVAAppBase::WriteProfileString(const wchar_t *section, const wchar_t *entry, const wchar_t *value)
{
    return app_profile_section(section) && UserConfig().putString(section, entry, value);
}

// Placement is not kept in the profile: loading reports that there is none and leaves the
// arguments untouched.
bool CORVAAppBase::LoadWindowPlacement(CRect &, int &, int &)
{
    return false;
}

// Reports success although nothing is stored, in keeping with the load above.
bool CORVAAppBase::StoreWindowPlacement(const CRect &, int, int)
{
    return true;
}

bool CORVAAppBase::PreTranslateMessage(MSG *message)
{
    platform::ui::window_table *table = platform::ui::window_table::current();
    // True means the message has been used up and Run must not dispatch it. A null message, or no
    // window table, gives false.
    return message != nullptr && table != nullptr && table->pre_translate(*message);
}

int CORVAAppBase::DoMessageBox(const wchar_t *text, unsigned type, unsigned)
{
    // Without the system's box (tests, batch runs) the handler that was there before the
    // application answers, as it did before the application existed.
    if (platform::ui::get_message_box_service() == nullptr)
        return m_previousMessageBox(text != nullptr ? text : L"", type);
    // Owned by the active top-level window (a dialog open over the frame), else by the frame.
    HWND owner = nullptr;
    if (platform::ui::window_table *table = platform::ui::window_table::current())
    {
        owner = table->active_window();
        if (owner != nullptr)
            owner = table->root(owner);
        // The handle is checked after root, so one that is no longer in the table gives way to the
        // main frame. With neither an active window nor a frame, owner stays null.
        if ((owner == nullptr || !table->exists(owner)) && m_pMainWnd != nullptr)
            owner = m_pMainWnd->GetSafeHwnd();
    }
    return platform::ui::MessageBoxW(owner, text, m_pszAppName, type);
}

bool CORVAAppBase::InitPrinterMode(short paper_size, short orientation)
{
    // No printer device mode is ever held, so the default printer is asked each time.
    return SetPrinterMode(paper_size, orientation);
}

bool CORVAAppBase::SetPrinterMode(short paper_size, short orientation)
{
    // The printer settings every print dialog and job starts from: the default printer with the
    // paper and orientation.
    print_dialog_service *service = get_print_dialog_service();
    std::wstring printer;
    if (service == nullptr || !service->default_printer(printer) || printer.empty())
        return false;
    // The shared settings are changed only once a printer name is known, so a failed call leaves
    // the earlier ones as they were.
    print_settings &settings = application_print_settings();
    settings.printer = printer;
    settings.paper_size = paper_size;
    settings.orientation = orientation;
    return true;
}

// --- CORVAApp ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CORVAApp, CWinApp)
ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

CORVAApp::CORVAApp() : m_menuConfigFileName(L"Rivora-menu.xml") {}

CORVAApp::~CORVAApp() = default;

bool CORVAApp::InitInstance()
{
    return CORVAAppBase::InitInstance();
}

bool CORVAApp::InitConfig()
{
    if (!CORVAAppBase::InitConfig())
        return false;
    m_caption = DefaultConfig().getString(kSettings, L"caption", nullptr);
    m_caption.Trim();
    if (m_caption.IsEmpty())
        m_caption = L"Rivora";
    // The title points into m_caption's characters and does not copy them, so m_caption must not
    // be changed after this. DoMessageBox shows it as the title of the system's box.
    m_pszAppName = m_caption.GetString();

    uint32_t most = 0, least = 0;
    // A version text that cannot be parsed counts as 0.0.0 and does not stop the start.
    if (!ParseVersion(kProductVersion, most, least))
        most = least = 0;
    CStringW version;
    version.Format(L"%u.%u.%u", most >> 16, most & 0xFFFF, least >> 16);
    m_versionString = SubstituteVariables(DefaultConfig().getString(kSettings, L"version", nullptr),
                                          [&version](const CStringW &name) -> const wchar_t * {
                                              // VERSION is the one name known here, and others get
                                              // null. The returned pointer belongs to version,
                                              // which outlives the call.
                                              return name == L"VERSION" ? version.GetString() : nullptr;
                                          });
    if (m_versionString.IsEmpty())
        m_versionString = L"Rivora Version " + version;

    // Maximized is the default when the setting is absent. Where it is false, m_showCommand keeps
    // the value it had.
    if (DefaultConfig().getBool(kSettings, L"maximized", true))
        m_showCommand = platform::SW_SHOWMAXIMIZED;
    m_menuConfigPath = LangSpecificConfigFileName(m_menuConfigFileName);
    // Must be set before the two calls below, because GetDataPath reads this file.
    m_dataPathFile = ConfPath() + L"DataPath.ini";
    m_datasetPath = GetDataPath(kSettings, L"dataset");
    m_databasePath = GetDataPath(kSettings, L"databasePath");
    return true;
}

pathname CORVAApp::GetDataPath(const wchar_t *section, const wchar_t *key)
{
    std::wstring value(4096, L'\0');
    // A missing file, section or key gives the empty default and so length 0, which sends the
    // search on to the configurations.
    const uint32_t length = platform::GetPrivateProfileStringW(section, key, L"", value.data(),
                                                               static_cast<uint32_t>(value.size()),
                                                               m_dataPathFile.c_str());
    // The returned length leaves out the closing zero, so the string is cut to exactly the text
    // read.
    value.resize(length);
    // The default configuration's path is passed as the fallback of the user's, which makes the
    // order ini file, user, default. When all three are empty the result is an empty path, which
    // InitSettings takes as no dataset chosen.
    pathname path =
        !value.empty()
            ? pathname(value.c_str())
            : UserConfig().getPathName(section, key, DefaultConfig().getPathName(section, key, pathname()));
    // A relative path (the shipped settings name the data folder beside the program folder) is
    // taken from the program folder, so that a moved installation finds its own data.
    if (!path.empty() && !path.is_absolute())
        path = path.combine(ModulePath()).get_full_pathname();
    return path;
}

bool CORVAApp::notify(const wchar_t *first, const wchar_t *second, bool flag)
{
    // Progress texts are optional: with no handler the call does nothing and returns false, which
    // InitWorld does not look at.
    if (m_notifyHandler == nullptr)
        return false;
    m_notifyHandler->notify(first, second, flag);
    return true;
}

bool CORVAApp::LoadModules()
{
    return m_moduleMgr.load_modules(L"plugins", L"plugin");
}

bool CORVAApp::InitWorld()
{
    // Comes first because it may still replace both the dataset path and the database path, which
    // the steps below use.
    if (!InitSettings())
        return false;
    // The result is not checked, so the desktop also starts without its database. The same holds
    // for LoadModules; only settings, resources, the dataset and the layers can stop the load.
    InitDatabase();
    notify(L"loading plugins...", L"", false);
    LoadModules();
    notify(L"loading datasets...", L"", false);
    m_moduleMgr.load_dataset_handlers(L"datasetHandlers", L"datasetHandler");

    xml::LoadErrorInfo info;
    if (!resource_mgr::initialize_instances(&info))
    {
        AfxMessageBox(info.getMessage(), kIconError);
        return false;
    }
    m_moduleMgr.post_load_modules();
    if (!InitDataSet())
        return false;

    // Created after InitDataSet because load takes the dataset manager that step has just made.
    m_layerMgr = intrusive_ptr<layer_manager_impl>(new layer_manager_impl(ApplicationPath()));
    if (!m_layerMgr->load(m_datasetMgr, m_datasetPath))
    {
        AfxMessageBox(app_text(L"layerInitializeFailed"), kIconError);
        return false;
    }
    // The result is not checked either: acknowledgements that cannot be read do not stop the
    // start.
    InitAcknowledgements();
    return true;
}

bool CORVAApp::InitSettings()
{
    xml::LoadErrorInfo info;
    // Both this document and the global resources below are required. The first that fails to load
    // shows its message and ends the start.
    if (!m_menuConfig.loadDocument(m_menuConfigPath, &info, false, false, kSettingsRoot))
    {
        AfxMessageBox(info.getMessage(), kIconError);
        return false;
    }
    if (!m_globalRes.loadDocument(LangSpecificConfigFileName(L"global.res.xml"), &info, false, false,
                                  kSettingsRoot))
    {
        AfxMessageBox(info.getMessage(), kIconError);
        return false;
    }
    // The dataset's folder gets a trailing separator so that a file name can simply be added, as
    // is done for the bundled database below.
    pathname folder = m_datasetPath.empty() ? pathname() : m_datasetPath.dirname();
    folder.append_sepchar_gracefully(L'\\');
    if (m_datasetPath.empty() || !data_source_factory::exists(nullptr, m_datasetPath))
    {
        // Nobody can answer a dialog in batch mode, so a missing dataset is reported and ends the
        // start there.
        if (m_batchMode)
        {
            AfxMessageBox(app_text(L"noDataFoldersDefined"), kIconError);
            return false;
        }
        // Cancelling the dialog ends the start without a message, and the saved path stays as it
        // was.
        if (!ChooseDataFolder(folder))
            return false;
        folder.append_sepchar(L'\\');
        m_datasetPath = folder + L"dataset.ini";
        // Remembered for the next start. GetDataPath asks DataPath.ini first, so this value counts
        // only while that file names no dataset.
        UserConfig().putPathName(kSettings, L"dataset", m_datasetPath);
    }
    const pathname bundled = folder + L"ORVA.db";
    // The database beside the dataset is a fallback: a configured one that exists is kept.
    if ((m_databasePath.empty() || !m_databasePath.exists()) && !folder.empty() && bundled.exists())
        m_databasePath = bundled;
    return true;
}

bool CORVAApp::InitDatabase()
{
    // No database is an ordinary case and returns false silently; only a file that exists and
    // fails to open gives a message.
    if (m_databasePath.empty() || !m_databasePath.exists())
        return false;
    try
    {
        m_database.Open(m_databasePath, kOpenReadWrite);
    }
    catch (const SQLiteException &error)
    {
        AfxMessageBox(error.GetErrorText(), kIconExclamation);
        m_database.Close(true);
        return false;
    }
    // Saved only after a successful open, so a file that could not be opened is not remembered.
    UserConfig().putPathName(kSettings, L"databasePath", m_databasePath);
    return true;
}

bool CORVAApp::InitDataSet()
{
    if (m_datasetPath.empty())
    {
        AfxMessageBox(app_text(L"datasetNotDefined"), kIconError);
        return false;
    }
    // This failure returns without a message of its own, unlike the two around it.
    if (!m_world.initialize())
        return false;
    m_datasetMgr = m_world.load_dataset(m_datasetPath, m_notifyHandler);
    if (!m_datasetMgr)
    {
        // The path as the user writes it on this system.
        std::wstring shown(m_datasetPath.c_str());
        // Works on a copy, so only the message shows the changed separators and m_datasetPath
        // keeps its form.
        platform::show_linux_separators(shown);
        // args holds a bare pointer into shown, which must stay unchanged until FormatString has
        // returned.
        const wchar_t *const args[] = {shown.c_str()};
        const CStringW text = FormatString(app_text(L"loadDatasetFailed"), args, 1);
        AfxMessageBox(text, kIconError);
        return false;
    }
    // Needs m_datasetMgr, so it follows the check above. Its result is dropped: without the names
    // the dataset is still usable.
    InitDataSetNames();
    return true;
}

namespace
{
// Each element of section/entry of the document with its trimmed "category" and text; elements
// with either empty are skipped, and a DOM error skips the one element (logged with the name).
template <class Apply>
bool app_read_categories(const xml::CConfiguration &doc, const wchar_t *section, const wchar_t *entry,
                         const wchar_t *log_format, Apply apply)
{
    const xml::node_list_ptr nodes = doc.selectNodes(section, entry);
    // False is for a failed selection only. An empty list, or one whose elements are all skipped,
    // gives true.
    if (!nodes)
        return false;
    const int32_t count = xml::safeGetLength(nodes);
    for (int32_t i = 0; i < count; ++i)
    {
        // The try block sits inside the loop so that a broken element costs only itself and the
        // rest are still read.
        try
        {
            const xml::node_ptr node = nodes->item(i);
            std::optional<CStringW> category = xml::getAttributeText(node->attributes(), L"category");
            const CStringW text = xml::textNodeValue(node).trimmedString();
            if (!category)
                continue;
            category->Trim();
            if (category->IsEmpty() || text.IsEmpty())
                continue;
            // Runs inside the try as well, but only dom_error is caught; other exceptions leave
            // the function.
            apply(*category, text);
        }
        catch (const xml::dom_error &error)
        {
            ORVASysLog(syslog_error, log_format, error.message.c_str());
        }
    }
    return true;
}
} // namespace

bool CORVAApp::InitDataSetNames()
{
    if (!m_datasetMgr)
        return false;
    return app_read_categories(
        m_globalRes, L"datasetNames", L"datasetName", L"InitDataSetNames: %s\n",
        [this](const CStringW &category, const CStringW &text) {
            const size_t count = m_datasetMgr->dataset_count();
            // Types count from 1 up to and including the number of datasets. A category known to
            // several datasets gets the caption in each of them, while InitAcknowledgements stops
            // at the first match.
            for (size_t type = 1; type <= count; ++type)
            {
                const intrusive_ptr<dataset_interface> dataset =
                    m_datasetMgr->get_dataset(static_cast<ORVA::data_type>(type));
                if (!dataset)
                    continue;
                const category_id id = dataset->find_category(category);
                if (id != category_none)
                    dataset->set_category_caption(id, text);
            }
        });
}

bool CORVAApp::InitAcknowledgements()
{
    if (!m_datasetMgr)
        return false;
    return app_read_categories(m_globalRes, L"acknowledgements", L"acknowledgement", L"InitAcknowledgements: %s\n",
                               [this](const CStringW &category, const CStringW &text) {
                                   // Type 2 is asked before type 3, and the first dataset that
                                   // knows the category takes the text. The return below leaves
                                   // only this lambda, so a category present in both is set in
                                   // type 2 alone, and the reading goes on with the next element.
                                   for (const ORVA::data_type type : {2, 3})
                                   {
                                       const intrusive_ptr<dataset_interface> dataset =
                                           m_datasetMgr->get_dataset(type);
                                       if (!dataset)
                                           continue;
                                       const category_id id = dataset->find_category(category);
                                       if (id == category_none)
                                           continue;
                                       dataset->set_acknowledgement(id, text);
                                       return;
                                   }
                               });
}

bool CORVAApp::ChooseDataFolder(pathname &folder)
{
    CORVADataFolderDialog dialog;
    // folder is both the dialog's starting point and its result, and it stays unchanged when the
    // dialog is cancelled.
    dialog.m_folder = folder;
    if (dialog.Run() != platform::IDOK)
        return false;
    folder = dialog.m_folder;
    return true;
}

int CORVAApp::Run()
{
    platform::ui::window_table *table = platform::ui::window_table::current();
    // Without a window table there are no messages to wait for, so the shut-down follows at once.
    if (table == nullptr)
        return ExitInstance();
    // InitInstance passes over the hooks when no table exists yet, so they are installed here too.
    install_framework_hooks(*table);
    // No automation or embedding here: the user always has control, so without a main window
    // there is nothing to run.
    if (m_pMainWnd == nullptr)
        table->post_quit(0);
    bool idle = true;
    long count = 0;
    MSG message{};
    for (;;)
    {
        // While no message waits, on_idle is called with a rising count until it answers false.
        // After that the loop falls through to get_message, which waits for the next message.
        while (idle && !table->peek(message, nullptr, 0, 0, platform::PM_NOREMOVE))
            if (!table->on_idle(count++))
                idle = false;
        do
        {
            count_message();
            // False means the quit message has arrived; its wParam carries the exit code, which is
            // stored before ExitInstance runs.
            if (!table->get_message(message))
            {
                m_exit_code = static_cast<int>(static_cast<intptr_t>(message.wParam));
                return ExitInstance();
            }
            if (!PreTranslateMessage(&message))
            {
                table->translate_message(message);
                table->dispatch(message);
            }
            // Mouse moves, paints and the caret's blinking do not start idle time again.
            const bool idle_message = message.message != platform::WM_MOUSEMOVE &&
                                      message.message != platform::WM_NCMOUSEMOVE &&
                                      message.message != platform::WM_PAINT && message.message != 0x0118;
            // A message that counts starts a new idle round from 0, while one that does not leaves
            // an ended round ended, so a moving mouse does not keep idle work busy.
            if (m_forceIdle || idle_message)
            {
                idle = true;
                count = 0;
                if (m_forceIdle)
                {
                    // Cleared before on_idle, so a request made during the idle work is not lost.
                    // Forced idle runs its first step at once, even with more messages waiting,
                    // and count goes on from 1 so that step 0 is not repeated.
                    m_forceIdle = false;
                    idle = table->on_idle(0);
                    count = 1;
                }
            }
        } while (table->peek(message, nullptr, 0, 0, platform::PM_NOREMOVE));
    }
}

namespace
{
// A window belongs to this thread when its top-level ancestor is one of the thread's.
bool app_window_of_this_thread(const platform::ui::window_table &table, HWND window)
{
    // A child window is not in the top-level list itself, so its root is looked up and compared.
    const HWND top = table.root(window);
    for (const HWND own : table.top_level_windows())
        if (own == top)
            return true;
    return false;
}
} // namespace

bool CORVAApp::PreTranslateMessage(MSG *message)
{
    platform::ui::window_table *table = platform::ui::window_table::current();
    if (message != nullptr && table != nullptr && message->message == platform::WM_MOUSEWHEEL)
    {
        // The wheel scrolls the window under the pointer, not the one with the focus.
        const platform::POINT point{static_cast<int16_t>(message->lParam & 0xFFFF),
                                    static_cast<int16_t>((message->lParam >> 16) & 0xFFFF)};
        // The position in a wheel message is in screen coordinates and its halves are signed:
        // 0xFFF6 is -10, a point left of the primary screen. The casts to int16_t above keep that
        // sign.
        const HWND under = table->window_from_point(point);
        if (under != nullptr && under != message->hwnd && app_window_of_this_thread(*table, under))
            message->hwnd = under;
    }
    // Called after the change of target, so pre-translation already sees the window that will get
    // the wheel. Run dispatches the same message object and so uses the new target too.
    return CORVAAppBase::PreTranslateMessage(message);
}

int CORVAApp::ExitInstance()
{
    // Modules are told first, while the database and the documents are still open.
    m_moduleMgr.OnExitInstance();
    m_database.Close(true);
    m_globalRes.closeDocument(true);
    m_menuConfig.closeDocument(true);
    m_pathConf.Close();
    // The direct base's ExitInstance is passed over, because its one extra step, closing
    // m_pathConf, has been done above.
    return CWinApp::ExitInstance();
}

int CORVAApp::DoMessageBox(const wchar_t *text, unsigned type, unsigned help)
{
    bool handled = false;
    // The answer counts only when a module has set handled; otherwise the base class shows the
    // box.
    const int answer = m_moduleMgr.DoMessageBox(text, type, help, handled);
    return handled ? answer : CORVAAppBase::DoMessageBox(text, type, help);
}

void CORVAApp::OnAppExit()
{
    // A module can refuse the exit, and then nothing happens. Otherwise the main window gets the
    // close message and the closing is left to it.
    if (!m_moduleMgr.OnQueryTerminate())
        return;
    if (m_pMainWnd != nullptr)
        m_pMainWnd->SendMessage(platform::WM_CLOSE, 0, 0);
}

// --- Global accessors --------------------------------------------------------------------------

CORVAApp *ORVAGetApp() noexcept
{
    // Null when there is no application object or when it is of another class. World, dataset_mgr
    // and layer_mgr below do not test for that, so they may be called only while a CORVAApp
    // exists.
    return dynamic_cast<CORVAApp *>(AfxGetApp());
}

namespace
{
xml::CConfiguration *app_user_config()
{
    CORVAApp *app = ORVAGetApp();
    return app != nullptr ? &app->UserConfig() : nullptr;
}

// The framework's configuration reads the user settings of the application.
struct user_config_installer
{
    // Runs during static initialisation, when the application object may not exist yet. It
    // therefore stores a function that looks the application up at each call, and not a pointer to
    // its settings.
    user_config_installer() noexcept { installed_app_hooks().user_config = &app_user_config; }
} g_user_config_installer;
} // namespace

CORVAFrameWnd *ORVAGetMainFrame() noexcept
{
    // The frame records itself on the module manager it is made on.
    CORVAApp *app = ORVAGetApp();
    return app != nullptr ? app->module_mgr().frame() : nullptr;
}

ORVA::world &World()
{
    return ORVAGetApp()->World();
}

intrusive_ptr<dataset_manager_interface> &dataset_mgr()
{
    return ORVAGetApp()->dataset_mgr();
}

intrusive_ptr<layer_manager_impl> &layer_mgr()
{
    return ORVAGetApp()->layer_mgr();
}

int AfxMessageBox(const wchar_t *text, unsigned type, unsigned help)
{
    if (auto *app = dynamic_cast<CORVAAppBase *>(AfxGetApp()))
        return app->DoMessageBox(text, type, help);
    // Without an application of this kind no module can be asked, so the box goes straight to
    // ORVAMessageBox, with a null text made empty.
    return ORVAMessageBox(text != nullptr ? text : L"", type);
}
} // namespace ORVA
