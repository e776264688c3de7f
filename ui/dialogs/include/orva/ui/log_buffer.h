// Collecting errors and warnings of a long operation: while a buffer is open (a stack object of
// the operation), messages that would each show a box go to the innermost buffer, and the
// operation shows them together at the end.
#pragma once

#include <orva/string_type.h>

#include <cstdint>
#include <vector>

namespace ORVA
{
class CORVALogBuffer
{
public:
    enum LogType : int32_t
    {
        error = 0,
        warning = 1
    };
    struct LogData
    {
        LogType type = error;
        CStringW text;
    };
    using message_handler = void (*)(const std::vector<LogData> &entries);

    CORVALogBuffer();
    ~CORVALogBuffer();
    CORVALogBuffer(const CORVALogBuffer &) = delete;
    CORVALogBuffer &operator=(const CORVALogBuffer &) = delete;

    // Line breaks become "; ", so that every entry is one line.
    bool Add(LogType type, const CStringW &text);
    void Clear() { m_entries.clear(); }
    bool HasLogs() const noexcept { return !m_entries.empty(); }
    bool HasErrors() const noexcept;
    const std::vector<LogData> &Entries() const noexcept { return m_entries; }

    // False when no buffer is open: the caller reports the message itself.
    static bool Print(LogType type, const CStringW &text);
    static bool Error(const CStringW &text) { return Print(error, text); }
    static bool Warning(const CStringW &text) { return Print(warning, text); }
    static bool IsActive() noexcept { return m_current != nullptr; }
    // Without an open buffer the kernel's message box answers; with one, the text is collected
    // (an error for the error icon 0x10, else a warning) and the answer is -1.
    static int MessageBoxW(const CStringW &text, unsigned type);
    // Replaces the display of ShowMessage; null restores it. Returns the previous handler.
    static message_handler SetMessageHandler(message_handler handler);

    // Shows the entries; 1 at once when there are none.
    intptr_t ShowMessage(unsigned buttons) const;

private:
    std::vector<LogData> m_entries;
    CORVALogBuffer *m_previous;
    static CORVALogBuffer *m_current;
    static message_handler m_handler;
};
} // namespace ORVA
