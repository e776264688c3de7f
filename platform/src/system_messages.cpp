#include <platform/last_error.h>
#include <platform/system_messages.h>
#include <platform/win32_codes.h>

#include <cwchar>

namespace platform
{
namespace
{
struct message_entry
{
    uint32_t code;
    const wchar_t *text;
};

// Every code the platform layer and the kernel produce, in code order. The line feed at the end
// becomes CR LF in text-mode files, as the system's own texts end.
constexpr message_entry kMessages[] = {
    {ERROR_SUCCESS, L"The operation succeeded.\n"},
    {ERROR_FILE_NOT_FOUND, L"The file cannot be found.\n"},
    {ERROR_PATH_NOT_FOUND, L"The path cannot be found.\n"},
    {ERROR_TOO_MANY_OPEN_FILES, L"Too many files are open.\n"},
    {ERROR_ACCESS_DENIED, L"Access is denied.\n"},
    {ERROR_INVALID_HANDLE, L"The handle is not valid.\n"},
    {ERROR_NOT_ENOUGH_MEMORY, L"There is not enough memory for this command.\n"},
    {ERROR_BAD_ENVIRONMENT, L"The environment is not valid.\n"},
    {ERROR_BAD_FORMAT, L"The program cannot be run: its format is not valid.\n"},
    {ERROR_INVALID_DATA, L"The data are not valid.\n"},
    {ERROR_OUTOFMEMORY, L"There is not enough memory to finish this operation.\n"},
    {ERROR_NOT_SAME_DEVICE, L"The file cannot be moved to another disk.\n"},
    {ERROR_BAD_UNIT, L"The device cannot be found.\n"},
    {ERROR_WRITE_FAULT, L"The device cannot be written to.\n"},
    {ERROR_GEN_FAILURE, L"A device does not work.\n"},
    {ERROR_SHARING_VIOLATION, L"The file is in use by another process.\n"},
    {ERROR_LOCK_VIOLATION, L"A part of the file is locked by another process.\n"},
    {ERROR_BAD_NETPATH, L"The network path cannot be found.\n"},
    {ERROR_FILE_EXISTS, L"The file exists.\n"},
    {ERROR_INVALID_PARAMETER, L"A parameter is not valid.\n"},
    {ERROR_NO_PROC_SLOTS, L"No more processes can be started.\n"},
    {ERROR_BROKEN_PIPE, L"The pipe has been closed.\n"},
    {ERROR_DISK_FULL, L"There is not enough space on the disk.\n"},
    {ERROR_INVALID_CATEGORY, L"The device does not know this request.\n"},
    {ERROR_CALL_NOT_IMPLEMENTED, L"This function is not supported.\n"},
    {ERROR_INSUFFICIENT_BUFFER, L"The data area given is too small.\n"},
    {ERROR_INVALID_NAME, L"The file, folder or volume name is not valid.\n"},
    {ERROR_WAIT_NO_CHILDREN, L"There are no child processes to wait for.\n"},
    {ERROR_SEEK_ON_DEVICE, L"The file position cannot be set on this device.\n"},
    {ERROR_DIR_NOT_EMPTY, L"The folder is not empty.\n"},
    {ERROR_BUSY, L"The resource is busy.\n"},
    {ERROR_ALREADY_EXISTS, L"The file or folder already exists.\n"},
    {ERROR_FILENAME_EXCED_RANGE, L"The file name or extension is too long.\n"},
    {ERROR_MORE_DATA, L"More data are available.\n"},
    {ERROR_MR_MID_NOT_FOUND, L"There is no message text for this code.\n"},
    {ERROR_INVALID_ADDRESS, L"The address is not valid.\n"},
    {ERROR_IO_DEVICE, L"An input or output error occurred on the device.\n"},
    {ERROR_TOO_MANY_LINKS, L"The file has too many links.\n"},
    {ERROR_NO_ASSOCIATION, L"No program is associated with this file.\n"},
    {ERROR_DLL_NOT_FOUND, L"A library the program needs cannot be found.\n"},
    {ERROR_CANCELLED, L"The operation was cancelled.\n"},
    {ERROR_INVALID_OPERATION, L"The operation is not permitted.\n"},
};
} // namespace

const wchar_t *system_message_text(uint32_t code)
{
    for (const message_entry &e : kMessages)
        if (e.code == code)
            return e.text;
    return nullptr;
}

uint32_t format_message(uint32_t flags, const void *, uint32_t message_id, uint32_t, wchar_t *buffer,
                        uint32_t size, va_list *)
{
    const wchar_t *text = (flags & FORMAT_MESSAGE_FROM_SYSTEM) ? system_message_text(message_id) : nullptr;
    if (text == nullptr)
    {
        set_last_error(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    const size_t length = std::wcslen(text);
    if (buffer == nullptr || length >= size)
    {
        set_last_error(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::wmemcpy(buffer, text, length + 1);
    return static_cast<uint32_t>(length);
}
} // namespace platform
