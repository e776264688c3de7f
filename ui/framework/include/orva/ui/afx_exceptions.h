// The view library's exceptions. They are thrown by pointer, as the user-interface code has always
// thrown them: the catcher ends an exception with Delete, which frees it unless it is a static
// object made with automatic deletion off (the cancel exception). Wrappers carry the C++ library's
// and the DOM layer's exceptions through the same reporting.
#pragma once

#include <orva/string_type.h>
#include <orva/ui/afx_object.h>

#include <platform/xml_dom.h>

#include <exception>
#include <memory>

namespace ORVA
{
class CException : public CObject
{
    DECLARE_DYNAMIC(CException)
public:
    explicit CException(bool auto_delete = true) noexcept : m_bAutoDelete(auto_delete) {}

    // Copies the message into buffer (cut to size characters, terminated); false for no buffer,
    // size 0 or no message. help_context, when given, is set to 0.
    virtual bool GetErrorMessage(wchar_t *buffer, unsigned size, unsigned *help_context = nullptr) const;
    // Shows the message through the kernel's message box with the given MB_ flags; an exception
    // without a message shows text_when_none. Returns the answer.
    virtual int ReportError(unsigned type, const wchar_t *text_when_none = L"Unknown error") const;
    // Ends a caught exception: frees it when it was made for automatic deletion.
    void Delete();

    bool m_bAutoDelete;
};

class CSimpleException : public CException
{
    DECLARE_DYNAMIC(CSimpleException)
public:
    explicit CSimpleException(bool auto_delete = true) noexcept : CException(auto_delete) {}
    // A fixed text of the exception's kind; empty (no message) for the base.
    bool GetErrorMessage(wchar_t *buffer, unsigned size, unsigned *help_context = nullptr) const override;

protected:
    virtual const wchar_t *message_text() const { return nullptr; }
};

// Allocation failures. The text is the kernel's out-of-memory message.
class CMemoryException : public CSimpleException
{
    DECLARE_DYNAMIC(CMemoryException)
public:
    using CSimpleException::CSimpleException;
    bool GetErrorMessage(wchar_t *buffer, unsigned size, unsigned *help_context = nullptr) const override;
};

// A resource (window class, device context, window) that could not be had.
class CResourceException : public CSimpleException
{
    DECLARE_DYNAMIC(CResourceException)
public:
    using CSimpleException::CSimpleException;

protected:
    const wchar_t *message_text() const override { return L"A required resource was unavailable."; }
};

// Throw a new memory or resource exception.
[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowResourceException();

// A DOM failure carried as an exception of the library.
class CComException : public CException
{
    DECLARE_DYNAMIC(CComException)
public:
    explicit CComException(const platform::xml::dom_error &error) : m_error(error) {}
    // The DOM error's message text; empty (and still true) when it has none.
    bool GetErrorMessage(wchar_t *buffer, unsigned size, unsigned *help_context = nullptr) const override;
    const platform::xml::dom_error &error() const noexcept { return m_error; }

private:
    platform::xml::dom_error m_error;
};

// Any other C++ exception carried as an exception of the library. The text of what() is copied
// when the wrapper is made, since the caught object ends with its handler.
class CStdException : public CException
{
    DECLARE_DYNAMIC(CStdException)
public:
    explicit CStdException(const std::exception &error);
    // what() converted from the narrow text; empty (and still true) when it had none.
    bool GetErrorMessage(wchar_t *buffer, unsigned size, unsigned *help_context = nullptr) const override;

private:
    CStringW m_text;
};

// The user's cancel: no message of its own.
class CORVACancelException : public CSimpleException
{
    DECLARE_DYNAMIC(CORVACancelException)
public:
    CORVACancelException() noexcept = default;
    explicit CORVACancelException(bool auto_delete) noexcept : CSimpleException(auto_delete) {}
};

// An exception with a text given when it is thrown.
class CORVASimpleException : public CException
{
    DECLARE_DYNAMIC(CORVASimpleException)
public:
    explicit CORVASimpleException(const wchar_t *message, bool auto_delete = true)
        : CException(auto_delete), m_message(message)
    {
    }
    ~CORVASimpleException() override = default;
    // Sets the help context to 0; false, with an empty buffer, when the message is empty.
    bool GetErrorMessage(wchar_t *buffer, unsigned size, unsigned *help_context = nullptr) const override;

    CStringW m_message;
};

// A failed step that has told the user already (a validation message): nothing more is shown.
class CUserException : public CSimpleException
{
    DECLARE_DYNAMIC(CUserException)
public:
    using CSimpleException::CSimpleException;
};

// A call on something that is not there (a dialog control that an exchange needs).
class CInvalidArgException : public CSimpleException
{
    DECLARE_DYNAMIC(CInvalidArgException)
public:
    using CSimpleException::CSimpleException;

protected:
    const wchar_t *message_text() const override { return L"An invalid argument was encountered."; }
};

[[noreturn]] void AfxThrowUserException();
[[noreturn]] void AfxThrowInvalidArgException();

// Throws the process's one cancel exception (never deleted by its catcher).
[[noreturn]] void ORVAThrowCancelException();

// The exception's message in buffer, or "Unknown error" for no exception, no buffer, size 0 or no
// message; unless keep, the exception is ended (Delete).
CStringW GetExceptionMessage(CException *e, wchar_t *buffer, unsigned size, bool keep);
// GetExceptionMessage with a 1024-character buffer, shown with the warning icon.
void ReportExceptionMessage(CException *e, bool keep);

// Copies text into buffer, cut to size - 1 characters and terminated; the length copied.
unsigned orva_copy_message(const wchar_t *text, wchar_t *buffer, unsigned size) noexcept;
} // namespace ORVA
