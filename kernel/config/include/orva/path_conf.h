// The path configuration of a program: its program, configuration, language, per-user, documents
// and common-data folders, its default settings (in the configuration folder) and user settings
// (in the per-user folder), and the user-interface language. Each program owns one and calls Init
// once on its starting thread with its main settings file name; Init then loads the resource
// strings of every module (resource_mgr.h). The configuration and language folders, the language
// code and the offered languages are process-wide, read by every module without a lock.
//
// The folders of an installation: the program folder is the folder of the running executable;
// the configuration folder is "..\conf\" and the language folder "..\lang\<code>\" beside it.
//
// The compatibility marker: an installation that has the file "appcompat.path" beside its
// programs keeps its per-user files under the roaming folder in "KTW\Rivora\", any other under the
// local data folder in "Kestrow\Rivora\". The system log asks while the kernel library loads,
// before any path configuration exists, so the answer is static.
#pragma once

#include <orva/pathname.h>
#include <orva/string_type.h>
#include <orva/xml_configuration.h>

#include <vector>

namespace ORVA
{
// The length of a user-interface language code such as "JPN" or "ENG".
inline constexpr int LANG_CODE_LEN = 3;

class CPathConf
{
public:
    // Two configurations without documents and empty paths.
    CPathConf() = default;
    CPathConf(const CPathConf &) = default;
    CPathConf &operator=(const CPathConf &) = default;
    CPathConf &operator=(CPathConf &&other);
    ~CPathConf() = default;

    // Finds the folders, loads the default settings (when the file exists) and the user settings
    // (an empty document with the root "configuration" when the file is missing or unreadable),
    // appends the default settings' "UILanguages" to the offered languages, picks the language
    // (the user's "UILanguage", else the default one, else the system's when offered), sets the
    // process-wide folders and loads every registered module's resource strings. False exactly
    // when a resource file cannot be loaded; info then names the file and the reason. A null
    // name counts as empty.
    bool Init(xml::LoadErrorInfo &info, const wchar_t *file_name);
    // Saves the user settings when they were modified (the default settings never), releases both
    // documents and the resource documents of all modules (their texts stay readable).
    void Close();

    // The platform's folder of the number (platform/xdg_folders.h) + "Rivora\" with product_only,
    // else + the maker and product fragment; made with its parents unless do_not_create is set.
    // The program folder when the platform has no such folder, or when it cannot be made.
    pathname GetSpecialFolder(int csidl, bool do_not_create, bool product_only) const;

    // Each folder ends in one separator.
    const pathname &ModulePath() const noexcept { return m_modulePath; }
    const pathname &ConfPath() const noexcept { return m_confPath; }
    const pathname &ApplicationPath() const noexcept { return m_applicationPath; }
    const pathname &DocumentPath() const noexcept { return m_documentPath; }
    const pathname &ProgramDataPath() const noexcept { return m_programDataPath; }
    xml::CConfiguration &DefaultConfig() noexcept { return m_defaultConfig; }
    xml::CConfiguration &UserConfig() noexcept { return m_userConfig; }

    // The lookup of GetLangSpecificConfigFileName in this object's folders.
    pathname LangSpecificConfigFileName(const wchar_t *name) const;

    // The language folder's file when it exists there (and is no folder), else the configuration
    // folder's, whether it exists or not; the folders are those of InitLangSpecificConfigPath.
    static pathname GetLangSpecificConfigFileName(const wchar_t *name);
    // False, changing nothing, when conf is empty; otherwise sets both folders, each ending in
    // one separator (an empty language folder stays empty).
    static bool InitLangSpecificConfigPath(const pathname &conf, const pathname &lang);

    // For a program without a full start-up: the folders from the executable's folder +
    // "..\conf" and + "..\lang\<code>\" with the current code, both made full.
    static bool InitDefaultConfigPath();

    // The current user-interface language code, initially "JPN".
    static const wchar_t *GetUILanguageCode();
    // Accepts exactly three ASCII capital letters; anything else returns false and keeps the code.
    static bool SetUILanguageCode(const wchar_t *code);
    // The offered languages; every Init appends its list.
    static std::vector<CStringW> &UILanguageList() noexcept { return g_uiLanguages; }

    // Whether the marker lies in the folder of the running executable; tested once, at the first
    // call (the kernel's load, on the starting thread), and kept for the process.
    static bool IsCompatPath();
    // "KTW\Rivora\" with the marker, "Kestrow\Rivora\" without.
    static const wchar_t *GetAppPathFragment();
    // 26 (the roaming folder) with the marker, 28 (the local data folder) without.
    static int GetAppPathCSIDL();

private:
    static pathname LangSpecificConfigFileName(const pathname &conf, const pathname &lang,
                                               const wchar_t *name);
    // "JPN" for a Japanese user language, else "ENG"; null unless the offered languages hold it.
    static const wchar_t *GetUILanguageFromSystem();

    xml::CConfiguration m_defaultConfig;
    xml::CConfiguration m_userConfig;
    pathname m_modulePath;
    pathname m_confPath;
    pathname m_langPath;
    pathname m_applicationPath;
    pathname m_documentPath;
    pathname m_programDataPath;
    CStringW m_defaultConfigFile;
    CStringW m_userConfigFile;

    static pathname g_confPath;
    static pathname g_langPath;
    static wchar_t g_langCode[LANG_CODE_LEN + 1];
    static std::vector<CStringW> g_uiLanguages;
    static bool g_compatMode;
    static bool g_compatModeInitialized;
};
} // namespace ORVA
