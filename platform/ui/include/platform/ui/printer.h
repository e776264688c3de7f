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
#include <string>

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
// ---- The print dialog ----------------------------------------------------------------------

// Paper sizes and orientations of device modes; DMPAPER_USER is a paper of the size given in
// millimetres.
inline constexpr short DMPAPER_LETTER = 1, DMPAPER_A3 = 8, DMPAPER_A4 = 9, DMPAPER_A5 = 11, DMPAPER_USER = 256;
inline constexpr short DMORIENT_PORTRAIT = 1, DMORIENT_LANDSCAPE = 2;

// Print dialog flags.
inline constexpr unsigned long PD_NOSELECTION = 0x4, PD_NOPAGENUMS = 0x8, PD_PRINTTOFILE = 0x20,
                               PD_USEDEVMODECOPIESANDCOLLATE = 0x40000, PD_HIDEPRINTTOFILE = 0x100000;

// What a job starts from and what the print dialog chooses: the printer (empty: a file), the
// paper and orientation, the resolution, the output file and its kind, and the unprintable bands
// of the printer's page set-up in millimetres (0 for a file). A paper of no size of its own
// (DMPAPER_USER) is paper_width_mm by paper_height_mm, upright.
struct print_settings
{
    std::wstring printer;
    short paper_size = DMPAPER_A4;
    short orientation = DMORIENT_PORTRAIT;
    double paper_width_mm = 0, paper_height_mm = 0;
    int dpi = 600;
    std::wstring output_file;
    bool postscript = false;
    double margin_left_mm = 0, margin_top_mm = 0, margin_right_mm = 0, margin_bottom_mm = 0;
};

// The print dialog itself: the native backend's, or headless a test's script. It edits the
// settings it is given and answers IDOK or IDCANCEL; the default printer is the one a dialog
// starts on (false for none). A finished PostScript document for a printer is handed over whole;
// false with the last error set.
class print_dialog_service
{
public:
    virtual ~print_dialog_service() = default;
    virtual int run(print_settings &settings, unsigned long flags, HWND owner) = 0;
    virtual bool default_printer(std::wstring &name) = 0;
    virtual bool send_to_printer(const std::wstring &printer, const std::wstring &title, const unsigned char *data,
                                 std::size_t length) = 0;
};
// Installs the service (null: none, so every dialog is cancelled); the previous one.
print_dialog_service *set_print_dialog_service(print_dialog_service *service) noexcept;
print_dialog_service *get_print_dialog_service() noexcept;
} // namespace platform::ui
