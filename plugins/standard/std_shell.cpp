// The standard plug-in's hand-overs to the desktop. Nothing here passes through a shell: the
// opener gets the address or path as its one argument.
#include "std_shell.h"

#include <orva/encoding.h>
#include <orva/license_data.h>
#include <orva/ui/about_box.h>

#include <platform/link_opener.h>
#include <platform/os_path.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

namespace
{
// Passes help files and map addresses to the desktop's opener as detached processes, and supplies
// the zoom level and the credits that go with them. Each address or path is converted to the
// system's encoding first, and a failed conversion means nothing is started.
constexpr double kEarthCircumference = 40075016.68557849;

bool std_shell_spawn(const std::string &argument)
{
    return platform::spawn_detached("xdg-open", {argument}) == 0;
}
} // namespace

bool StdOpenHelpFile(const ORVA::pathname &entry)
{
    if (entry.empty())
        return false;
    std::string utf8;
    // Web addresses skip the file check, which only makes sense for a local path.
    if (ORVA::IsHttpScheme(entry.c_str()) != 0)
        return platform::to_os_name(entry.c_str(), utf8) && std_shell_spawn(utf8);
    ORVA::pathname local(entry);
    // StdSettings::LoadHelpFiles stores local entries with backslashes, so they are turned back
    // before the system sees the path.
    local.backsl_to_slash();
    if (!platform::to_os_name(local.c_str(), utf8) ||
        platform::check_openable_file(utf8) != platform::open_file_check::ok)
        return false;
    return std_shell_spawn(utf8);
}

bool StdOpenOnlineMapUrl(const ORVA::CStringW &url, ORVA::CStringW &error)
{
    std::string utf8;
    if (ORVA::IsHttpScheme(url.GetString()) == 0 || !platform::to_os_name(url.GetString(), utf8))
    {
        error = L"not an http or https address";
        return false;
    }
    const int failure = platform::spawn_detached("xdg-open", {utf8});
    if (failure == 0)
        return true;
    error = ORVA::CStringW(std::strerror(failure));
    return false;
}

int StdOnlineMapZoom(double fov, double eye_distance, int height)
{
    if (height == 0)
        return -1;
    // Ground metres per pixel. At 90 degrees, 1000 m and 1000 pixels this is 2; 40075016.69 / 512
    // is about 78272, whose base-2 logarithm 16.26 is rounded down to 16.
    const double pixel = std::tan(fov * 0.5 * std::numbers::pi / 180.0) * eye_distance / (height * 0.5);
    return static_cast<int>(std::floor(std::log(kEarthCircumference / (pixel * 256.0)) / std::log(2.0)));
}

void StdAddLicenseCredits(ORVA::CORVAAboutBox &box)
{
    ORVA::LicenseData entry;
    for (size_t i = 0; ORVA::GetLicenseData(i, entry); ++i)
    {
        if (!entry.brief.IsEmpty())
            box.add_credit(entry.brief, false);
        if (!entry.text.IsEmpty())
            box.add_credit(entry.text, true);
    }
}
