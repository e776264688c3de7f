#include <orva/path_conf.h>
#include <orva/pathname.h>

#include <platform/xdg_folders.h>

namespace ORVA
{
// Constant-initialised, so they are valid when the kernel's static log asks during the load.
bool CPathConf::g_compatMode = false;
bool CPathConf::g_compatModeInitialized = false;

bool CPathConf::IsCompatPath()
{
    if (g_compatModeInitialized)
        return g_compatMode;
    // A null module is the executable of the process: the kernel's own handle is not recorded
    // yet while the library loads, and the marker belongs beside the programs.
    pathname marker = pathname(static_cast<platform::HMODULE>(nullptr)).dirname();
    marker += L"\\appcompat.path";
    g_compatMode = marker.exists();
    g_compatModeInitialized = true;
    return g_compatMode;
}

const wchar_t *CPathConf::GetAppPathFragment()
{
    return IsCompatPath() ? L"KTW\\Rivora\\" : L"Kestrow\\Rivora\\";
}

int CPathConf::GetAppPathCSIDL()
{
    return IsCompatPath() ? platform::CSIDL_APPDATA : platform::CSIDL_LOCAL_APPDATA;
}
} // namespace ORVA
