// The path configuration of a program. The compatibility marker: an installation that has the
// file "appcompat.path" beside its programs keeps its per-user files under the roaming folder in
// "KTW\Rivora\", any other under the local data folder in "Kestrow\Rivora\". The system log asks
// while the kernel library loads, before any path configuration exists, so the answer is static.
#pragma once

#include <orva/pathname.h>

namespace ORVA
{
// The length of a user-interface language code such as "JPN" or "ENG".
inline constexpr int LANG_CODE_LEN = 3;

class CPathConf
{
public:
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

    // Whether the marker lies in the folder of the running executable; tested once, at the first
    // call (the kernel's load, on the starting thread), and kept for the process.
    static bool IsCompatPath();
    // "KTW\Rivora\" with the marker, "Kestrow\Rivora\" without.
    static const wchar_t *GetAppPathFragment();
    // 26 (the roaming folder) with the marker, 28 (the local data folder) without.
    static int GetAppPathCSIDL();

private:
    static pathname LangSpecificConfigFileName(const pathname &conf, const pathname &lang, const wchar_t *name);

    static pathname g_confPath;
    static pathname g_langPath;
    static wchar_t g_langCode[LANG_CODE_LEN + 1];
    static bool g_compatMode;
    static bool g_compatModeInitialized;
};
} // namespace ORVA
