// The system's message box: a modal box with the text, the caption, the buttons and the icon of
// its MB_ type, owned by a window, answered by the user with an ID answer. The native backend
// shows it on screen; without a service the box goes to standard error and is answered at once as
// the console's box answers it (platform/console.h), so tests and batch runs never block.
#pragma once

#include <platform/win32_codes.h>

#include <string>

namespace platform::ui
{
class message_box_service
{
public:
    virtual ~message_box_service() = default;
    // The owner's top-level window is disabled while the box is open; a null owner makes a box of
    // its own.
    virtual int show(HWND owner, const std::wstring &text, const std::wstring &caption, unsigned type) = 0;
};
// Installs the service (null: the console's answer); the previous one.
message_box_service *set_message_box_service(message_box_service *service) noexcept;
message_box_service *get_message_box_service() noexcept;

// Shows the box through the installed service, or answers it as the console does.
int MessageBoxW(HWND owner, const wchar_t *text, const wchar_t *caption, unsigned type);
} // namespace platform::ui
