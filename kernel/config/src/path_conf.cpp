// The path configuration of a program: the user-interface language code.
#include <orva/path_conf.h>

#include <cwchar>

namespace ORVA
{
wchar_t CPathConf::g_langCode[LANG_CODE_LEN + 1] = L"JPN";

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
