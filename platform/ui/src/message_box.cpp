/*
 * Sends message boxes to a replaceable service and falls back to the console while none is set;
 * null texts reach the service as empty strings, and the setter returns the previous service so
 * that a caller can restore it.
 */
#include <platform/console.h>
#include <platform/ui/message_box.h>

namespace platform::ui
{
namespace
{
message_box_service *g_message_box_service = nullptr;
}

message_box_service *set_message_box_service(message_box_service *service) noexcept
{
    message_box_service *previous = g_message_box_service;
    g_message_box_service = service;
    return previous;
}

message_box_service *get_message_box_service() noexcept
{
    return g_message_box_service;
}

int MessageBoxW(HWND owner, const wchar_t *text, const wchar_t *caption, unsigned type)
{
    if (g_message_box_service == nullptr)
        return console_message_box(text, type);
    return g_message_box_service->show(owner, text != nullptr ? text : L"",
                                       caption != nullptr ? caption : L"", type);
}
} // namespace platform::ui
