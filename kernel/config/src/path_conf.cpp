// The path configuration of a program: the start-up and shut-down of a program's folders and
// settings, and the process-wide folders and user-interface language. The process-wide folders
// and the list of offered languages are kernel static objects (kernel_statics.cpp).
#include <orva/path_conf.h>

#include <orva/number_list.h>
#include <orva/resource_mgr.h>

#include <platform/user_language.h>
#include <platform/xdg_folders.h>

#include <algorithm>
#include <cwchar>

namespace ORVA
{
namespace
{
// Works out a program's folders from the place of its executable, loads its default and user
// settings, and picks the user-interface language. Init fills the members of one CPathConf and
// also sets process-wide state: the offered languages, the language code, and the folders used by
// the static file lookup. Close saves changed user settings and releases what Init set up.
// InitDefaultConfigPath sets only the process-wide folders. The language folder is derived from
// the language code, so the code has to be set before the folder is computed.
constexpr const wchar_t *kSettingsRoot = L"configuration";
constexpr const wchar_t *kSettingsSection = L"settings";
constexpr const wchar_t *kProductFragment = L"Rivora\\";

// The folder of the running executable, ending in one separator.
pathname program_folder()
{
    pathname folder = pathname(static_cast<platform::HMODULE>(nullptr)).dirname();
    folder.append_sepchar(L'\\');
    return folder;
}

// program + relative, made full, ending in one separator.
pathname beside(const pathname &program, const wchar_t *relative)
{
    pathname folder = (program + relative).get_full_pathname();
    folder.append_sepchar_gracefully(L'\\');
    return folder;
}

pathname language_folder(const pathname &program)
{
    pathname relative(L"..\\lang\\");
    relative += CPathConf::GetUILanguageCode();
    return beside(program, relative + L'\\');
}
} // namespace

// "JPN" stays in force until SetUILanguageCode accepts another code.
wchar_t CPathConf::g_langCode[LANG_CODE_LEN + 1] = L"JPN";

CPathConf &CPathConf::operator=(CPathConf &&other)
{
    // Both documents are shared with the source, as a copy shares them.
    return *this = static_cast<const CPathConf &>(other);
}

bool CPathConf::Init(xml::LoadErrorInfo &info, const wchar_t *file_name)
{
    const wchar_t *name = file_name != nullptr ? file_name : L"";
    // Must be set first, because GetSpecialFolder falls back to it when a folder is unavailable.
    m_modulePath = program_folder();
    m_confPath = beside(m_modulePath, L"..\\conf\\");
    m_applicationPath = GetSpecialFolder(GetAppPathCSIDL(), false, false);
    m_documentPath = GetSpecialFolder(platform::CSIDL_PERSONAL, false, true);
    m_programDataPath = GetSpecialFolder(platform::CSIDL_COMMON_APPDATA, true, false);
    m_defaultConfigFile = (m_confPath + name).c_str();
    m_userConfigFile = (m_applicationPath + name).c_str();

    m_defaultConfig.loadDocument(pathname(m_defaultConfigFile), nullptr, false, true, kSettingsRoot);
    m_userConfig.loadDocument(pathname(m_userConfigFile), nullptr, true, true, kSettingsRoot);

    // The offered languages have to be known before GetUILanguageFromSystem below, which returns a
    // code only when it is in this list.
    parse_string_list(m_defaultConfig.getString(kSettingsSection, L"UILanguages", nullptr), g_uiLanguages);

    CStringW code = m_userConfig.getString(kSettingsSection, L"UILanguage", nullptr);
    if (code.IsEmpty())
        code = m_defaultConfig.getString(kSettingsSection, L"UILanguage", nullptr);
    // The user's setting goes before the default configuration, and the system's language comes
    // last. If that gives null, or the code is malformed, SetUILanguageCode refuses it and the
    // current code remains.
    SetUILanguageCode(code.IsEmpty() ? GetUILanguageFromSystem() : code.GetString());

    m_langPath = language_folder(m_modulePath);
    InitLangSpecificConfigPath(m_confPath, m_langPath);
    return resource_mgr::initialize_instances(&info);
}

void CPathConf::Close()
{
    // Saving must come before closeDocument. Nothing is written when the settings have no file
    // name or are unmodified.
    if (!m_userConfig.fileName().IsEmpty() && m_userConfig.is_modified())
        m_userConfig.saveDocument();
    m_userConfig.closeDocument(true);
    m_defaultConfig.closeDocument(true);
    resource_mgr::cleanup_instances();
}

pathname CPathConf::GetSpecialFolder(int csidl, bool do_not_create, bool product_only) const
{
    pathname folder = pathname::get_special_folder(csidl);
    // Without a system folder the program's own folder is used, with no fragment added.
    if (folder.empty())
        return m_modulePath;
    folder += product_only ? kProductFragment : GetAppPathFragment();
    // With do_not_create the path is returned unchecked, so the caller must expect that the folder
    // may not exist.
    if (do_not_create || folder.is_directory())
        return folder;
    folder.mkdirheir();
    // Tests the outcome of the creation: if there is still no directory, the program's folder is
    // returned instead.
    return folder.is_directory() ? folder : m_modulePath;
}

pathname CPathConf::LangSpecificConfigFileName(const wchar_t *name) const
{
    return LangSpecificConfigFileName(m_confPath, m_langPath, name ? name : L"");
}

const wchar_t *CPathConf::GetUILanguageFromSystem()
{
    const bool japanese = platform::PRIMARYLANGID(platform::GetUserDefaultLangID()) == 0x11;
    const wchar_t *code = japanese ? L"JPN" : L"ENG";
    // The comparison is exact, and an empty list offers nothing, so the result is then null.
    const bool offered = std::any_of(g_uiLanguages.begin(), g_uiLanguages.end(),
                                     [code](const CStringW &language) { return language == code; });
    return offered ? code : nullptr;
}

pathname CPathConf::LangSpecificConfigFileName(const pathname &conf, const pathname &lang,
                                               const wchar_t *name)
{
    if (!lang.empty())
    {
        pathname specific = lang + name;
        // A file in the language folder goes before the one of the same name in the configuration
        // folder. The directory test makes an empty name fall through to conf. The path returned
        // below is not tested for existence.
        if (specific.exists() && !specific.is_directory())
            return specific;
    }
    return conf + name;
}

pathname CPathConf::GetLangSpecificConfigFileName(const wchar_t *name)
{
    // Uses the process-wide folders, so the result depends on the last successful
    // InitLangSpecificConfigPath; the member overload uses those of its own object.
    return LangSpecificConfigFileName(g_confPath, g_langPath, name ? name : L"");
}

bool CPathConf::InitLangSpecificConfigPath(const pathname &conf, const pathname &lang)
{
    // Refusing here, before the first assignment, leaves both process-wide folders as they were.
    if (conf.empty())
        return false;
    g_confPath = conf;
    g_confPath.append_sepchar(L'\\');
    g_langPath = lang;
    g_langPath.append_sepchar_gracefully(L'\\');
    return true;
}

bool CPathConf::InitDefaultConfigPath()
{
    const pathname program = program_folder();
    return InitLangSpecificConfigPath(beside(program, L"..\\conf"), language_folder(program));
}

const wchar_t *CPathConf::GetUILanguageCode()
{
    // The pointer is to the shared buffer, so the text behind it changes with the next accepted
    // SetUILanguageCode; copy it to keep it.
    return g_langCode;
}

bool CPathConf::SetUILanguageCode(const wchar_t *code)
{
    if (code == nullptr || std::wcslen(code) != size_t(LANG_CODE_LEN))
        return false;
    // Only capitals A to Z pass, so "jpn" is refused. As the code becomes a folder name in
    // language_folder, this also keeps separators and dots out of the path.
    for (int i = 0; i < LANG_CODE_LEN; ++i)
        if (code[i] < L'A' || code[i] > L'Z')
            return false;
    // The extra character copies the terminator. Folders computed earlier keep the former language
    // until they are initialised again.
    std::wmemcpy(g_langCode, code, LANG_CODE_LEN + 1);
    return true;
}
} // namespace ORVA
