// The nested log buffers of long operations.
#include <orva/frame.h>
#include <orva/ui/log_buffer.h>

#include "log_message_dialog.h"

namespace ORVA
{
// Collects messages raised during an operation and shows them together when ShowMessage is called.
// Live buffers form a chain through m_previous with the newest in m_current, where Print and
// MessageBoxW put their text, so buffers must be destroyed in the reverse order of their
// construction.
CORVALogBuffer *CORVALogBuffer::m_current = nullptr;
CORVALogBuffer::message_handler CORVALogBuffer::m_handler = nullptr;

CORVALogBuffer::CORVALogBuffer() : m_previous(m_current)
{
    m_current = this;
}

CORVALogBuffer::~CORVALogBuffer()
{
    m_current = m_previous;
}

bool CORVALogBuffer::Add(LogType type, const CStringW &text)
{
    CStringW line(text);
    line.Replace(L"\n", L"; ");
    m_entries.push_back({type, line});
    return true;
}

bool CORVALogBuffer::HasErrors() const noexcept
{
    for (const LogData &entry : m_entries)
        if (entry.type == error)
            return true;
    return false;
}

bool CORVALogBuffer::Print(LogType type, const CStringW &text)
{
    return m_current && m_current->Add(type, text);
}

int CORVALogBuffer::MessageBoxW(const CStringW &text, unsigned type)
{
    if (!m_current)
        return ORVAMessageBox(text.GetString(), type);
    // The 0xF0 bits hold the icon kind and 0x10 is the error icon; any other kind is logged as a
    // warning. Nobody is asked, so -1 comes back instead of a button.
    m_current->Add((type & 0xF0u) == 0x10u ? error : warning, text);
    return -1;
}

CORVALogBuffer::message_handler CORVALogBuffer::SetMessageHandler(message_handler handler)
{
    message_handler previous = m_handler;
    m_handler = handler;
    return previous;
}

intptr_t CORVALogBuffer::ShowMessage(unsigned buttons) const
{
    // An empty buffer gives the OK result without opening a dialog or calling the handler.
    if (m_entries.empty())
        return 1;
    if (m_handler)
    {
        m_handler(m_entries);
        return 1;
    }
    CLogMessageDialog dialog(m_entries, buttons, nullptr);
    return dialog.Run();
}
} // namespace ORVA
