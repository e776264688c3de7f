/*
 * Turns a message code or a caller's string into finished text in the caller's buffer. The text
 * comes from the string itself, or from the tables that modules register, with the built-in table
 * as the fallback. It is then split into literal and insert pieces, the insert values are read in
 * one pass, and each piece is appended to a local string through the platform's formatter. The
 * buffer is written last, so a failed call leaves it untouched. The registry is the one piece of
 * shared state that changes here.
 */
#include "module_texts.h"

#include <platform/binary_resources.h>
#include <platform/last_error.h>
#include <platform/system_messages.h>
#include <platform/text_format.h>
#include <platform/win32_codes.h>

#include <cwchar>
#include <optional>
#include <string>
#include <vector>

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
    // The download codes of the HTTP file streams, which the system takes from its URL library.
    {0x800C0002u, L"The address is not valid.\n"},
    {0x800C0004u, L"No connection to the server can be made.\n"},
    {0x800C0005u, L"The server or the resource cannot be found.\n"},
    {0x800C0008u, L"The download failed.\n"},
    {0x800C000Bu, L"The download took too long.\n"},
    {0x800C000Eu, L"The server's security certificate is not valid.\n"},
};
} // namespace

// Searches the table from the start and returns a pointer to a literal, which the caller must not
// free. An unknown code gives nullptr, which format_message turns into ERROR_MR_MID_NOT_FOUND.
const wchar_t *system_message_text(uint32_t code)
{
    for (const message_entry &e : kMessages)
        if (e.code == code)
            return e.text;
    return nullptr;
}

namespace
{
// Modules add their tables while their static objects are built, so the registry must exist on
// first use.
module_texts &the_message_registry()
{
    static module_texts r;
    return r;
}

// An insert number has at most two digits, so 99 is the highest. It sizes the value array in
// expand_message, where slot 0 stays unused.
constexpr int kMaxInsert = 99;

// One piece of a message: literal text, or insert n with its conversion.
struct message_piece
{
    int insert = 0; // 0: literal
    std::wstring text; // the literal, or the conversion without its "%"
};

bool is_digit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// Splits the message into pieces; false for an unterminated "!format!" when inserts count.
bool split_message(const wchar_t *text, bool ignore_inserts, std::vector<message_piece> &pieces)
{
    std::wstring literal;
    // Neighbouring literal characters gather in one piece. The string is cleared after the move
    // because a moved-from string has no specified content.
    auto flush = [&] {
        if (!literal.empty())
            pieces.push_back({0, std::move(literal)});
        literal.clear();
    };
    for (const wchar_t *p = text; *p; ++p)
    {
        if (*p != L'%')
        {
            literal += *p;
            continue;
        }
        const wchar_t c = p[1];
        if (c == 0)
        {
            literal += L'%';
            break;
        }
        ++p;
        // This test must come before the digit test: it keeps insert numbers at 1 or more, so that
        // 0 can mark a literal piece.
        if (c == L'0')
            break; // the text ends here, nothing after it
        if (!is_digit(c))
        {
            switch (c)
            {
            case L'n':
                literal += L'\n';
                break;
            case L't':
                literal += L'\t';
                break;
            case L'r':
                literal += L'\r';
                break;
            default: // "%%", "%.", "%!", "% " and any other character stand for themselves
                literal += c;
                break;
            }
            continue;
        }
        // Points back at the "%", so that an ignored insert can be copied exactly as written.
        const wchar_t *start = p - 1;
        int n = c - L'0';
        // At most one more digit is taken: "%123" is insert 12 followed by the literal "3".
        if (is_digit(p[1]))
            n = n * 10 + (*++p - L'0');
        // An insert without a format is wide text: "%1" means the same as "%1!s!".
        std::wstring conversion = L"s";
        if (p[1] == L'!')
        {
            // For "%1!08x!" the conversion becomes "08x", and p ends on the closing "!", which the
            // loop's own step then passes.
            const wchar_t *close = std::wcschr(p + 2, L'!');
            if (close == nullptr)
            {
                if (!ignore_inserts)
                    return false;
                // The rest of the text is taken as it stands, this "%" included, so the loop has
                // nothing left to read.
                literal.append(start);
                break;
            }
            conversion.assign(p + 2, close);
            p = close;
        }
        if (ignore_inserts)
        {
            literal.append(start, p + 1);
            continue;
        }
        // The literal before the insert has to be stored first, or the pieces would be out of
        // order.
        flush();
        pieces.push_back({n, std::move(conversion)});
    }
    flush();
    return true;
}

// How a conversion reads its pointer-sized value.
enum class insert_kind
{
    // Makes append_insert fail, and with it the whole message.
    refused,
    wide_text,
    narrow_text,
    character,
    int32,
    int64,
    pointer,
};

// Skips flags, width and precision, reads one size prefix, and then demands exactly one conversion
// letter. "08x" leaves "x" and gives int32; "I64d" has a prefix of three characters and gives
// int64. The kind must match what the formatter will read for the same text, because append_insert
// picks the argument type from it.
insert_kind classify(const std::wstring &conversion)
{
    size_t i = 0;
    const size_t n = conversion.size();
    // wcschr also finds the terminator of its string, so a null character has to be ruled out
    // separately.
    while (i < n && std::wcschr(L"-+ #0", conversion[i]) && conversion[i] != 0)
        ++i;
    while (i < n && is_digit(conversion[i]))
        ++i;
    if (i < n && conversion[i] == L'.')
        for (++i; i < n && is_digit(conversion[i]);)
            ++i;
    bool wide64 = false;
    bool narrow = false;
    bool wide = false;
    const std::wstring_view rest(conversion.data() + i, n - i);
    size_t prefix = 0;
    // Longer prefixes are tested before shorter ones. If "I" came first, "I64d" would leave "64d"
    // and be refused.
    if (rest.starts_with(L"I64") || rest.starts_with(L"ll"))
    {
        wide64 = true;
        prefix = rest[0] == L'I' ? 3 : 2;
    }
    else if (rest.starts_with(L"I32"))
        prefix = 3;
    else if (rest.starts_with(L"I"))
    {
        wide64 = true;
        prefix = 1;
    }
    else if (rest.starts_with(L"h"))
    {
        narrow = true;
        prefix = 1;
    }
    else if (rest.starts_with(L"l") || rest.starts_with(L"w"))
    {
        wide = true;
        prefix = 1;
    }
    if (rest.size() != prefix + 1)
        return insert_kind::refused; // no conversion, "*", or something after it
    switch (rest[prefix])
    {
    // Lower-case "s" is wide unless "h" precedes it; upper-case "S" is narrow unless "l" or "w"
    // does.
    case L's':
        return narrow ? insert_kind::narrow_text : insert_kind::wide_text;
    case L'S':
        return wide ? insert_kind::wide_text : insert_kind::narrow_text;
    case L'c':
    case L'C':
        return insert_kind::character;
    case L'd':
    case L'i':
    case L'u':
    case L'x':
    case L'X':
    case L'o':
        // A single "l" does not widen a number: "ld" is 32 bits, as in the formatter, and "lld" is
        // 64.
        return wide64 ? insert_kind::int64 : insert_kind::int32;
    case L'p':
        return insert_kind::pointer;
    default:
        return insert_kind::refused;
    }
}

// Gives the single value to vformat_string as a va_list. If that returns false, nothing is
// appended.
void append_formatted(std::wstring &out, const wchar_t *format, ...)
{
    va_list args;
    va_start(args, format);
    std::wstring text;
    if (vformat_string(text, format, args))
        out += text;
    va_end(args);
}

// Message output is bounded as the system's own messages are (64 KB): a width or precision
// beyond it would only ask for gigabytes.
constexpr unsigned long kMaxInsertField = 65535;

// Checks each run of digits by itself, since any other character restarts the count. "10.70000s"
// passes at 10 and fails at 70000. Testing after each digit also keeps the number small: from at
// most 65535 it can grow to no more than 655359, so it cannot overflow.
bool fields_within_bounds(const std::wstring &conversion)
{
    unsigned long field = 0;
    for (const wchar_t c : conversion)
    {
        if (c < L'0' || c > L'9')
        {
            field = 0;
            continue;
        }
        field = field * 10 + unsigned(c - L'0');
        if (field > kMaxInsertField)
            return false;
    }
    return true;
}

// Formats one value as its conversion asks. The cast in each case has to agree with the type the
// formatter takes from its variable arguments. Returns false, with out unchanged, for a field that
// is too large or a refused conversion.
bool append_insert(std::wstring &out, const std::wstring &conversion, uintptr_t value)
{
    if (!fields_within_bounds(conversion))
        return false;
    const std::wstring format = L"%" + conversion;
    switch (classify(conversion))
    {
    case insert_kind::wide_text:
        append_formatted(out, format.c_str(), reinterpret_cast<const wchar_t *>(value));
        return true;
    case insert_kind::narrow_text:
        append_formatted(out, format.c_str(), reinterpret_cast<const char *>(value));
        return true;
    case insert_kind::character:
    case insert_kind::int32:
        // Only the low 32 bits are kept: 0x100000005 with "u" prints 5.
        append_formatted(out, format.c_str(), static_cast<uint32_t>(value));
        return true;
    case insert_kind::int64:
        append_formatted(out, format.c_str(), static_cast<uint64_t>(value));
        return true;
    case insert_kind::pointer:
        append_formatted(out, format.c_str(), reinterpret_cast<const void *>(value));
        return true;
    case insert_kind::refused:
        break;
    }
    return false;
}

// The message with its inserts filled; false with the thread's error set.
bool expand_message(const wchar_t *text, uint32_t flags, va_list *args, std::wstring &out)
{
    const bool ignore_inserts = (flags & FORMAT_MESSAGE_IGNORE_INSERTS) != 0;
    std::vector<message_piece> pieces;
    if (!split_message(text, ignore_inserts, pieces))
    {
        set_last_error(ERROR_INVALID_PARAMETER);
        return false;
    }
    // The highest number sets how many arguments are read, not the count of inserts. A message
    // with only "%3" still reads three, so the caller must supply all three. With inserts ignored
    // it stays 0 and args may be null.
    int highest = 0;
    for (const message_piece &piece : pieces)
        if (piece.insert > highest)
            highest = piece.insert;
    if (highest > 0 && args == nullptr)
    {
        set_last_error(ERROR_INVALID_PARAMETER);
        return false;
    }
    uintptr_t values[kMaxInsert + 1] = {};
    if (highest > 0)
    {
        if (flags & FORMAT_MESSAGE_ARGUMENT_ARRAY)
        {
            // Here args really points to an array of pointer-sized values; insert 1 is element 0.
            const auto *array = reinterpret_cast<const uintptr_t *>(args);
            for (int i = 1; i <= highest; ++i)
                values[i] = array[i - 1];
        }
        else
        {
            // All values are read before any formatting, because a list only runs forward while a
            // text may say "%2 %1" or repeat an insert. Reading a copy leaves the caller's list
            // where it was.
            va_list copy;
            va_copy(copy, *args);
            for (int i = 1; i <= highest; ++i)
                values[i] = va_arg(copy, uintptr_t);
            va_end(copy);
        }
    }
    for (const message_piece &piece : pieces)
    {
        if (piece.insert == 0)
            out += piece.text;
        else if (!append_insert(out, piece.text, values[piece.insert]))
        {
            set_last_error(ERROR_INVALID_PARAMETER);
            return false;
        }
    }
    return true;
}
} // namespace

void add_message_resources(HMODULE module, const message_resource *entries, size_t count)
{
    // Null stands for the main module here and in remove_message_resources, so both calls reach
    // the same entry.
    the_message_registry().add(module ? module : main_module(), entries, count);
}

void remove_message_resources(HMODULE module)
{
    the_message_registry().remove(module ? module : main_module());
}

// Returns the length without the terminator, or 0 on failure with the thread's error set. An empty
// message also gives 0, but sets no error. The unnamed fourth argument has no effect.
uint32_t format_message(uint32_t flags, const void *source, uint32_t message_id, uint32_t, wchar_t *buffer,
                        uint32_t size, va_list *args)
{
    std::optional<std::wstring> text;
    if (flags & FORMAT_MESSAGE_FROM_STRING)
    {
        // A string source excludes the tables: if it is null, the call ends in
        // ERROR_MR_MID_NOT_FOUND even when other source flags are given.
        if (source != nullptr)
            text = static_cast<const wchar_t *>(source);
    }
    else
    {
        if (flags & FORMAT_MESSAGE_FROM_HMODULE)
            text = the_message_registry().text(source ? const_cast<void *>(source) : main_module(), message_id);
        // With both flags set, a module's own text wins over the built-in one for the same code.
        if (!text && (flags & FORMAT_MESSAGE_FROM_SYSTEM))
            if (const wchar_t *built_in = system_message_text(message_id))
                text = built_in;
    }
    if (!text)
    {
        set_last_error(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    std::wstring out;
    if (!expand_message(text->c_str(), flags, args, out))
        return 0;
    // Measured to the first null character, so if an insert puts one in, the message ends there.
    const size_t length = std::wcslen(out.c_str());
    // size counts characters and must leave room for the terminator: a text of 5 needs a size of
    // at least 6.
    if (buffer == nullptr || length >= size)
    {
        set_last_error(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::wmemcpy(buffer, out.c_str(), length + 1);
    return static_cast<uint32_t>(length);
}
} // namespace platform
