// The path configuration of a program: the process-wide folders and the user-interface language.
#include <orva/path_conf.h>

#include <cwchar>

namespace ORVA
{
pathname CPathConf::g_confPath;
pathname CPathConf::g_langPath;
wchar_t CPathConf::g_langCode[LANG_CODE_LEN + 1] = L"JPN";

pathname CPathConf::LangSpecificConfigFileName(const pathname &conf, const pathname &lang, const wchar_t *name)
{
    if (!lang.empty())
    {
        pathname specific = lang + name;
        if (specific.exists() && !specific.is_directory())
            return specific;
    }
    return conf + name;
}

pathname CPathConf::GetLangSpecificConfigFileName(const wchar_t *name)
{
    return LangSpecificConfigFileName(g_confPath, g_langPath, name ? name : L"");
}

bool CPathConf::InitLangSpecificConfigPath(const pathname &conf, const pathname &lang)
{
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
    pathname program = pathname(platform::HMODULE(nullptr)).dirname();
    program.append_sepchar(L'\\');
    pathname lang = program + L"..\\lang\\";
    lang += g_langCode;
    lang += L'\\';
    return InitLangSpecificConfigPath((program + L"..\\conf").get_full_pathname(), lang.get_full_pathname());
}

const wchar_t *CPathConf::GetUILanguageCode() { return g_langCode; }

bool CPathConf::SetUILanguageCode(const wchar_t *code)
{
    if (code == nullptr || std::wcslen(code) != size_t(LANG_CODE_LEN))
        return false;
    for (int i = 0; i < LANG_CODE_LEN; ++i)
        if (code[i] < L'A' || code[i] > L'Z')
            return false;
    std::wmemcpy(g_langCode, code, LANG_CODE_LEN + 1);
    return true;
}
} // namespace ORVA
