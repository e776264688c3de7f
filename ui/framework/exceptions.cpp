// The library's exception classes and the functions that report them.
#include <orva/ui/afx_exceptions.h>

#include <orva/ui/view_statics.h>

#include <orva/frame.h>
#include <orva/message_texts.h>

#include <algorithm>
#include <cwchar>

namespace ORVA
{
// Each line must name the real direct base class: IsKindOf() follows these links, and the window
// procedure guard relies on it to recognise exceptions it does not show.
IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CSimpleException, CException)
IMPLEMENT_DYNAMIC(CMemoryException, CSimpleException)
IMPLEMENT_DYNAMIC(CResourceException, CSimpleException)
IMPLEMENT_DYNAMIC(CComException, CException)
IMPLEMENT_DYNAMIC(CStdException, CException)
IMPLEMENT_DYNAMIC(CORVACancelException, CSimpleException)
IMPLEMENT_DYNAMIC(CORVASimpleException, CException)

unsigned orva_copy_message(const wchar_t *text, wchar_t *buffer, unsigned size) noexcept
{
    if (buffer == nullptr || size == 0)
        return 0;
    // One place is reserved for the terminator, so longer text is cut: "Hello" into a buffer of 4
    // gives "Hel" and returns 3. A null text gives an empty string.
    const size_t length = text != nullptr ? std::min<size_t>(std::wcslen(text), size - 1) : 0;
    // wmemcpy needs a valid source pointer even for length 0, hence the empty literal in place of
    // null.
    std::wmemcpy(buffer, text != nullptr ? text : L"", length);
    buffer[length] = L'\0';
    return static_cast<unsigned>(length);
}

// The fallback for classes without a text of their own: it reports failure but still leaves a
// terminated, empty buffer.
bool CException::GetErrorMessage(wchar_t *buffer, unsigned size, unsigned *help_context) const
{
    if (help_context != nullptr)
        *help_context = 0;
    orva_copy_message(nullptr, buffer, size);
    return false;
}

int CException::ReportError(unsigned type, const wchar_t *text_when_none) const
{
    wchar_t text[1024];
    // The text is tested as well as the result, because some overrides, such as the one in
    // CComException, return true even when their message is empty.
    if (!GetErrorMessage(text, 1024) || text[0] == L'\0')
        orva_copy_message(text_when_none, text, 1024);
    return ORVAMessageBox(text, type);
}

// Frees only objects marked for it, so exceptions living on the stack must not carry the mark.
// After this call the caller must not touch the object again.
void CException::Delete()
{
    if (m_bAutoDelete)
        delete this;
}

bool CSimpleException::GetErrorMessage(wchar_t *buffer, unsigned size, unsigned *help_context) const
{
    if (help_context != nullptr)
        *help_context = 0;
    if (buffer == nullptr || size == 0)
        return false;
    // The derived class supplies the text; a null or empty one leaves the buffer empty and returns
    // false.
    const wchar_t *text = message_text();
    orva_copy_message(text, buffer, size);
    return text != nullptr && *text != L'\0';
}

bool CMemoryException::GetErrorMessage(wchar_t *buffer, unsigned size, unsigned *help_context) const
{
    if (help_context != nullptr)
        *help_context = 0;
    if (buffer == nullptr || size == 0)
        return false;
    // The text is fetched when asked for, not stored in the exception object.
    const CStringW text = ORVAOutOfMemoryMessage();
    orva_copy_message(text.GetString(), buffer, size);
    return !text.IsEmpty();
}

[[noreturn]] void AfxThrowMemoryException()
{
    // Thrown as a pointer to a heap object, so it is caught as CException * and the handler has to
    // release it with Delete().
    throw new CMemoryException;
}
[[noreturn]] void AfxThrowResourceException()
{
    throw new CResourceException;
}

bool CComException::GetErrorMessage(wchar_t *buffer, unsigned size, unsigned *help_context) const
{
    if (help_context != nullptr)
        *help_context = 0;
    if (buffer == nullptr || size == 0)
        return false;
    // The message comes from the wrapped error and is cut to the buffer if longer.
    orva_copy_message(m_error.message.c_str(), buffer, size);
    return true;
}

CStdException::CStdException(const std::exception &error)
{
    const char *what = error.what();
    // In a wide format string %S stands for a narrow string, so what() is converted here. The copy
    // also lets this object outlive the original exception.
    if (what != nullptr)
        m_text.Format(L"%S", what);
}

bool CStdException::GetErrorMessage(wchar_t *buffer, unsigned size, unsigned *help_context) const
{
    if (help_context != nullptr)
        *help_context = 0;
    if (buffer == nullptr || size == 0)
        return false;
    orva_copy_message(m_text.GetString(), buffer, size);
    return true;
}

bool CORVASimpleException::GetErrorMessage(wchar_t *buffer, unsigned size, unsigned *help_context) const
{
    if (buffer == nullptr || size == 0)
        return false;
    if (help_context != nullptr)
        *help_context = 0;
    orva_copy_message(m_message.GetString(), buffer, size);
    return !m_message.IsEmpty();
}

[[noreturn]] void ORVAThrowCancelException()
{
    throw view_cancel_exception();
}

// Never returns an empty text: a null exception, an unusable buffer or an empty message all give
// "Unknown error". Unless keep is set, the exception is released here and the caller's pointer
// becomes invalid.
CStringW GetExceptionMessage(CException *e, wchar_t *buffer, unsigned size, bool keep)
{
    CStringW text;
    // The message is copied into text before Delete() runs below, so the result does not depend on
    // the exception object.
    if (e != nullptr && buffer != nullptr && size != 0 && e->GetErrorMessage(buffer, size) &&
        buffer[0] != L'\0')
        text = buffer;
    else
        text = L"Unknown error";
    if (e != nullptr && !keep)
        e->Delete();
    return text;
}

void ReportExceptionMessage(CException *e, bool keep)
{
    wchar_t buffer[1024];
    // Without keep, the exception is already released when the message box opens; only the copied
    // text is used from here on.
    const CStringW text = GetExceptionMessage(e, buffer, 1024, keep);
    ORVAMessageBox(text.GetString(), platform::MB_ICONWARNING);
}
} // namespace ORVA
