// Printer device contexts: a context whose document is a PDF or PostScript file drawn by Cairo in
// device pixels of the job's resolution (the surface scaled by 72 / dpi), its device caps taken from
// the chosen paper. Where the bytes go is the sink's: a file written through a temporary name, the
// spool of a printer, or a test's stand-in. Every step that fails sets the thread's last error, as
// the printer calls of the platform do, so the caller logs the code.
#pragma once

#include <platform/ui/dc.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform::ui
{
// Device capabilities of printers.
inline constexpr int PHYSICALWIDTH = 110, PHYSICALHEIGHT = 111, PHYSICALOFFSETX = 112, PHYSICALOFFSETY = 113;

// Error answers of the printer calls.
inline constexpr int SP_ERROR = -1;

struct DOCINFOW
{
    int cbSize = sizeof(DOCINFOW);
    const wchar_t *lpszDocName = nullptr;
    const wchar_t *lpszOutput = nullptr;
    const wchar_t *lpszDatatype = nullptr;
    DWORD fwType = 0;
};

// The geometry of one job in device pixels.
struct print_page_setup
{
    int dpi = 600;
    int paper_width = 0;  // PHYSICALWIDTH
    int paper_height = 0; // PHYSICALHEIGHT
    int offset_x = 0;     // PHYSICALOFFSETX: the unprintable band on the left
    int offset_y = 0;     // PHYSICALOFFSETY: the unprintable band on top
    int printable_width = 0;  // HORZRES
    int printable_height = 0; // VERTRES
    bool postscript = false;  // PostScript rather than PDF
};

// Where a printer context's document goes. Each step answers false with the thread's last error
// set (ERROR_CANCELLED for a cancel); the defaults accept every step.
class print_sink
{
public:
    virtual ~print_sink() = default;
    // Before the surface is made.
    virtual bool start_doc(const wchar_t * /*name*/) { return true; }
    virtual bool start_page() { return true; }
    virtual bool end_page() { return true; }
    // Bytes of the document as the surface writes them; false stops the document with an error.
    virtual bool write(const unsigned char *data, std::size_t length) = 0;
    // After the surface has written its last byte.
    virtual bool end_doc() { return true; }
    // The document is dropped: nothing of it may remain or be sent.
    virtual bool abort_doc() { return true; }
};

// A printer context for the setup and the sink (which it owns until DeleteDC); null for a setup
// without a positive resolution and printable area.
HDC create_printer_dc(const print_page_setup &setup, std::unique_ptr<print_sink> sink);
// True for a context made by create_printer_dc.
bool is_printer_dc(HDC dc) noexcept;

using ABORTPROC = bool (*)(HDC dc, int error);
int SetAbortProc(HDC dc, ABORTPROC proc);
// A positive job number on success; SP_ERROR (or 0 for EndPage/EndDoc/AbortDoc) otherwise.
int StartDocW(HDC dc, const DOCINFOW *info);
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);
int AbortDoc(HDC dc);
} // namespace platform::ui
