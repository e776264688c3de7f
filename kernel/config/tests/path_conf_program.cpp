// Starts a path configuration with "Rivora.xml" from wherever it is copied to and prints what it
// found, one "name=value" line each. Arguments: "modify" changes a user setting before Close;
// "twice" runs Init a second time before printing. Line feeds in the error message become "; ".
#include <orva/kernel_strings.h>
#include <orva/path_conf.h>

#include <platform/utf.h>
#include <platform/xdg_folders.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
void print(const char *name, const wchar_t *value)
{
    std::printf("%s=%s\n", name, platform::to_utf8(value ? value : L"").c_str());
}
} // namespace

int main(int argc, char **argv)
{
    using ORVA::CPathConf;
    const std::string mode = argc > 1 ? argv[1] : "";
    CPathConf conf;
    ORVA::xml::LoadErrorInfo info;
    bool ok = conf.Init(info, L"Rivora.xml");
    if (mode == "twice")
        ok = conf.Init(info, L"Rivora.xml") && ok;
    std::printf("init=%d\n", ok ? 1 : 0);
    ORVA::CStringW error = info.getMessage();
    error.Replace(L"\n", L"; ");
    print("error", error);
    print("code", CPathConf::GetUILanguageCode());
    ORVA::CStringW offered;
    for (const ORVA::CStringW &language : CPathConf::UILanguageList())
        offered += language + L";";
    print("offered", offered);
    print("module", conf.ModulePath());
    print("conf", conf.ConfPath());
    print("app", conf.ApplicationPath());
    print("docs", conf.DocumentPath());
    print("data", conf.ProgramDataPath());
    print("roaming", conf.GetSpecialFolder(platform::CSIDL_APPDATA, true, false));
    for (const wchar_t *name : {L"both.xml", L"conf_only.xml", L"none.xml"})
    {
        print(("own:" + platform::to_utf8(name)).c_str(), conf.LangSpecificConfigFileName(name));
        print(("static:" + platform::to_utf8(name)).c_str(), CPathConf::GetLangSpecificConfigFileName(name));
    }
    print("kernel", ORVA::kernel_string(ORVA::kstr_seErrOOMR));
    if (mode == "modify")
        conf.UserConfig().putString(L"settings", L"lastRun", L"yes");
    conf.Close();
    std::fflush(stdout);
    return 0;
}
