#include "kernel_statics.h"

#include <orva/frame.h>

#include <platform/codepage.h>
#include <platform/console.h>
#include <platform/string_resources.h>

#include <atomic>

namespace ORVA
{
namespace
{
[[noreturn]] void default_no_memory()
{
    throw prepared_no_memory_exception();
}

int default_message_box(const wchar_t *text, unsigned type)
{
    return platform::console_message_box(text, type);
}

// The hook record; plain values set at start-up, atomic so that late replacements are safe.
std::atomic<no_memory_handler> g_no_memory_handler{default_no_memory};
std::atomic<message_box_handler> g_message_box_handler{default_message_box};
} // namespace

void set_string_manager(string_manager_function manager)
{
    StrTraitORVA<wchar_t>::GetDefaultManager = manager;
    StrTraitORVA<char>::GetDefaultManager = manager;
}

void no_memory()
{
    g_no_memory_handler.load(std::memory_order_acquire)();
    // A handler must raise or end the process; if one returns, the caller still must not go on.
    default_no_memory();
}

no_memory_handler set_no_memory_handler(no_memory_handler handler)
{
    return g_no_memory_handler.exchange(handler ? handler : default_no_memory, std::memory_order_acq_rel);
}

message_box_handler set_message_box_handler(message_box_handler handler)
{
    return g_message_box_handler.exchange(handler ? handler : default_message_box, std::memory_order_acq_rel);
}

int ORVAMessageBox(const wchar_t *text, unsigned type)
{
    return g_message_box_handler.load(std::memory_order_acquire)(text, type);
}

HINSTANCE kernel_module_handle()
{
    static const HINSTANCE module =
        platform::module_of(reinterpret_cast<const void *>(&kernel_module_handle));
    return module;
}

bool set_ansi_code_page(uint32_t code_page)
{
    return platform::set_ansi_code_page(code_page);
}

uint32_t get_ansi_code_page()
{
    return platform::get_ansi_code_page();
}
} // namespace ORVA
