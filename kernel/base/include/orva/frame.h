// The kernel library's frame: the process-wide hooks a host program may replace (string
// manager, out-of-memory handler, message box), the build identification, the kernel's module
// handle and the ANSI code page setting.
//
// The hooks are process-wide and apply to every deliverable, since all of them call the kernel.
// They are meant to be replaced at start-up; replacing them while other threads use them is safe
// but the change may be seen late.
#pragma once

#include <orva/string_type.h>

#include <cstdint>

namespace ORVA
{
using string_manager_function = IAtlStringMgr *(*)();
using no_memory_handler = void (*)();
using message_box_handler = int (*)(const wchar_t *text, unsigned type);

// Sets the default-manager function of both the wide and the narrow string. Strings made
// before keep and free through the manager that made them.
void set_string_manager(string_manager_function manager);

// Calls the out-of-memory handler; never returns. The default handler throws a std::bad_alloc
// whose what() is "bad allocation". Should a replaced handler return, that exception is thrown.
[[noreturn]] void no_memory();

// Replace a hook and return the previous one; null restores the kernel's default.
no_memory_handler set_no_memory_handler(no_memory_handler handler);
message_box_handler set_message_box_handler(message_box_handler handler);

// Shows text through the message-box hook; type holds the MB_ flags, the result is the ID answer.
// Without a replaced hook the text goes to stderr and the answer comes at once (see
// platform/console.h), so a console program never blocks.
int ORVAMessageBox(const wchar_t *text, unsigned type);

// The source revision (40 lower-case hexadecimal digits) and its commit date
// ("YYYY-MM-DD hh:mm:ss +zzzz") of the build; zeros and "1970-01-01 00:00:00 +0000" for a build
// made outside a checkout.
const wchar_t *GetGitCommitID();
const wchar_t *GetGitCommitDate();

// The kernel library's own module handle (its load address).
HINSTANCE kernel_module_handle();

// The process's ANSI code page (initially 932), through which narrow and wide kernel strings
// convert. A code page that cannot be converted is refused (false, setting unchanged).
bool set_ansi_code_page(uint32_t code_page);
uint32_t get_ansi_code_page();
} // namespace ORVA
