// What the framework asks of the application that the shell makes: the shell installs these
// functions when the library loads, so the framework needs none of the shell's classes. Until then
// (and in a program without the shell's application) each has its answer without an application.
#pragma once

namespace ORVA
{
namespace xml
{
class CConfiguration;
}

struct app_hooks
{
    // The running application's user settings; null without an application.
    xml::CConfiguration *(*user_config)() = nullptr;
    // Switches the live rendering of the 3-D view of the application's main frame.
    void (*main_view_live_rendering)(bool on) = nullptr;
};

// The installed hooks; internal to the library, so not among the symbols the plug-ins see.
[[gnu::visibility("hidden")]] app_hooks &installed_app_hooks() noexcept;
} // namespace ORVA
