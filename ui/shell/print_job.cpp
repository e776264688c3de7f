// The print job, the page layout, the date-and-time block, the print dialog and the printer
// settings of the application.
#include <orva/desktop_utils.h>
#include <orva/frame.h>
#include <orva/number_list.h>
#include <orva/pathname.h>
#include <orva/syslog.h>
#include <orva/ui/data_exchange.h>
#include <orva/ui/print.h>
#include <orva/ui/winapp.h>
#include <orva/ui/view_resources.h>

#include <platform/c_stream.h>
#include <platform/last_error.h>
#include <platform/os_path.h>
#include <platform/ui/window_table.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cwchar>

namespace ORVA
{
namespace
{
// Turns print settings into a device context whose output goes either to a temporary file or to
// memory for the print service, then runs a document through it. A dialog run updates the
// application-wide settings, from which the page geometry and the sink are derived. The print job
// wrapper tracks open pages, the started document and failures in one set of flags, so that ending
// the job either commits or aborts it. The layout code turns margins and point sizes into device
// pixels, and the date-and-time block must be measured with it before it is painted.
constexpr unsigned kStartDocFailed = 247;
constexpr unsigned kStartPageFailed = 248;
constexpr unsigned kEndPageFailed = 249;
constexpr unsigned kEndDocFailed = 250;
constexpr unsigned kUntitled = 254;

// Bits of m_job_flags. kDocStarted and kPageOpen are cleared when the matching end call is made,
// while kJobFailed is cleared by none of the job methods, so one failure makes a later EndDoc
// abort.
constexpr uint32_t kDocStarted = 1, kPageOpen = 2, kJobFailed = 4;

// A document written to a temporary file beside the target, moved over it when complete.
class file_print_sink final : public platform::ui::print_sink
{
public:
    explicit file_print_sink(const std::wstring &target) : m_target(target.c_str()) {}
    ~file_print_sink() override { drop(); }

    bool start_doc(const wchar_t *) override
    {
        // Starting again discards the temporary file and descriptor of an unfinished document
        // first, so neither leaks.
        drop();
        if (m_target.empty() || !m_temp.temporary_file_name(m_target.c_str(), L"tmp"))
            return false;
        std::string name;
        if (!platform::to_os_name(m_temp.c_str(), name))
        {
            drop();
            return false;
        }
        // The name was just created exclusively; a link put in its place is not followed.
        m_fd = ::open(name.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
        if (m_fd < 0)
        {
            platform::set_last_error_from_errno(errno);
            drop();
            return false;
        }
        return true;
    }
    bool write(const unsigned char *data, std::size_t length) override
    {
        // A single write may accept only part of the buffer, so the loop advances by what was
        // taken: of 1000 bytes with 600 accepted, the next round offers the remaining 400. An
        // interrupted call is retried unchanged.
        while (length > 0)
        {
            const ssize_t n = ::write(m_fd, data, length);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
            {
                // A result of zero sets no errno and would loop for ever, so it is reported as a
                // full disk.
                platform::set_last_error_from_errno(n < 0 ? errno : ENOSPC);
                return false;
            }
            data += n;
            length -= static_cast<std::size_t>(n);
        }
        return true;
    }
    bool end_doc() override
    {
        // The data must be synced and closed before the rename, so that the target name never
        // refers to content whose writing has already failed.
        const bool closed = close_file();
        if (!closed || !m_temp.rename_file(m_target, true))
        {
            drop();
            return false;
        }
        // The temporary name now belongs to no file of this sink. Clearing it keeps the later drop
        // in the destructor from trying to delete it.
        m_temp.clear();
        return true;
    }
    bool abort_doc() override
    {
        drop();
        return true;
    }

private:
    // Succeeds when nothing is open, which lets drop call it at any time.
    bool close_file()
    {
        if (m_fd < 0)
            return true;
        const int fd = m_fd;
        // The member is reset before any step can fail, so that no path closes the same descriptor
        // twice; its number might have been reused by then.
        m_fd = -1;
        // EINVAL means that the descriptor refers to something that cannot be synced, such as a
        // pipe, and is not counted as a write failure.
        if (::fsync(fd) != 0 && errno != EINVAL)
        {
            // The error is saved before close, which could overwrite errno.
            platform::set_last_error_from_errno(errno);
            ::close(fd);
            return false;
        }
        if (::close(fd) != 0)
        {
            platform::set_last_error_from_errno(errno);
            return false;
        }
        return true;
    }
    // Cleanup runs on failure paths, so the last error is saved at the start and put back at the
    // end. Callers then see why the job failed, not how the close or the delete went.
    void drop()
    {
        const uint32_t code = platform::get_last_error();
        close_file();
        if (!m_temp.empty())
            m_temp.delete_file();
        m_temp.clear();
        platform::set_last_error(code);
    }

    pathname m_target;
    pathname m_temp;
    int m_fd = -1;
};

// A document for a printer: kept in memory and handed to the print service when it ended.
class printer_print_sink final : public platform::ui::print_sink
{
public:
    explicit printer_print_sink(const std::wstring &printer) : m_printer(printer) {}

    bool start_doc(const wchar_t *name) override
    {
        // A null document name becomes an empty title, since a wstring cannot be built from a null
        // pointer.
        m_title = name != nullptr ? name : L"";
        m_data.clear();
        return true;
    }
    bool write(const unsigned char *data, std::size_t length) override
    {
        m_data.insert(m_data.end(), data, data + length);
        return true;
    }
    bool end_doc() override
    {
        print_dialog_service *service = get_print_dialog_service();
        if (service == nullptr)
        {
            platform::set_last_error(platform::ERROR_INVALID_HANDLE);
            return false;
        }
        const bool sent = service->send_to_printer(m_printer, m_title, m_data.data(), m_data.size());
        // The buffer is emptied whether or not the service took the data, so a failed job cannot
        // be sent again by a second end_doc.
        m_data.clear();
        return sent;
    }
    bool abort_doc() override
    {
        m_data.clear();
        return true;
    }

private:
    std::wstring m_printer;
    std::wstring m_title;
    std::vector<unsigned char> m_data;
};
} // namespace

// ---- Printer settings ----------------------------------------------------------------------

bool paper_size_mm(short paper_size, double &width, double &height) noexcept
{
    switch (paper_size)
    {
    case DMPAPER_LETTER:
        width = 215.9, height = 279.4;
        return true;
    case DMPAPER_A3:
        width = 297, height = 420;
        return true;
    case DMPAPER_A4:
        width = 210, height = 297;
        return true;
    case DMPAPER_A5:
        width = 148, height = 210;
        return true;
    default:
        return false;
    }
}

// Converts millimetres to device pixels. Without a positive dpi or a usable paper size, out is
// left untouched; when the margins use up the page, out is already filled but the result is still
// false, so callers must check it.
bool page_setup_of(const print_settings &settings, platform::ui::print_page_setup &out) noexcept
{
    double w = settings.paper_width_mm, h = settings.paper_height_mm;
    const bool sized =
        settings.paper_size == DMPAPER_USER ? w > 0 && h > 0 : paper_size_mm(settings.paper_size, w, h);
    if (settings.dpi <= 0 || !sized)
        return false;
    // Only the paper is turned. The margins are not swapped, so the left margin is the left one of
    // the landscape page.
    if (settings.orientation == DMORIENT_LANDSCAPE)
        std::swap(w, h);
    // There are 25.4 mm to the inch, and adding 0.5 rounds to the nearest pixel. A4 at 600 dpi
    // gives 210 * 600 / 25.4 = 4960.6, so 4961 wide, and 7016 high.
    const auto px = [&](double mm) { return static_cast<int>(mm * settings.dpi / 25.4 + 0.5); };
    out.dpi = settings.dpi;
    out.paper_width = px(w);
    out.paper_height = px(h);
    out.offset_x = px(settings.margin_left_mm);
    out.offset_y = px(settings.margin_top_mm);
    out.printable_width = out.paper_width - out.offset_x - px(settings.margin_right_mm);
    out.printable_height = out.paper_height - out.offset_y - px(settings.margin_bottom_mm);
    // A named printer forces PostScript whatever the setting says; file output follows the
    // setting.
    out.postscript = settings.postscript || !settings.printer.empty();
    return out.printable_width > 0 && out.printable_height > 0;
}

// Returns a reference to one shared object, created on first use. Writing through it changes what
// later dialogs start from.
print_settings &application_print_settings() noexcept
{
    static print_settings settings;
    return settings;
}

// Returns null when the settings give no printable page. An empty printer name selects file
// output, and the new context takes over the sink.
platform::ui::HDC create_print_context(const print_settings &settings)
{
    platform::ui::print_page_setup setup;
    if (!page_setup_of(settings, setup))
        return nullptr;
    std::unique_ptr<platform::ui::print_sink> sink;
    if (settings.printer.empty())
        sink = std::make_unique<file_print_sink>(settings.output_file);
    else
        sink = std::make_unique<printer_print_sink>(settings.printer);
    return platform::ui::create_printer_dc(setup, std::move(sink));
}

// ---- Print job -----------------------------------------------------------------------------

CORVAPrintDC::CORVAPrintDC(platform::ui::HDC dc, bool owns_dc) : m_owns_dc(owns_dc)
{
    m_dc.Attach(dc);
}

CORVAPrintDC::~CORVAPrintDC()
{
    // A document still open is finished, not discarded, unless an error was recorded. This has to
    // come first, because it needs the attached context and may itself add an error to show below.
    EndDoc(false);
    // A borrowed context is detached so that destroying m_dc does not release it for its owner.
    if (!m_owns_dc)
        m_dc.Detach();
    if (m_show_message)
        ShowErrorMessage();
}

// Always returns false, so callers can return its result directly.
bool CORVAPrintDC::SetError(const char *api, unsigned text_id)
{
    // Read before logging and string loading, either of which could change the last error.
    const uint32_t code = platform::get_last_error();
    ORVASysLog(syslog_error, "%s failed: %d\n", api, static_cast<int>(code));
    // A cancelled job gets no message for the user, but it is still marked as failed below so that
    // EndDoc aborts it.
    if (code != platform::ERROR_CANCELLED)
        SetErrorMessage(view_resource_mgr().getString(text_id));
    m_job_flags |= kJobFailed;
    return false;
}

bool CORVAPrintDC::StartDocW(const wchar_t *name)
{
    platform::ui::DOCINFOW info;
    info.lpszDocName = name;
    if (platform::ui::StartDocW(m_dc.GetSafeHdc(), &info) <= 0)
        return SetError("StartDoc", kStartDocFailed);
    m_job_flags |= kDocStarted;
    return true;
}

bool CORVAPrintDC::StartPage()
{
    if (platform::ui::StartPage(m_dc.GetSafeHdc()) <= 0)
        return SetError("StartPage", kStartPageFailed);
    m_job_flags |= kPageOpen;
    return true;
}

bool CORVAPrintDC::EndPage()
{
    // Cleared before the call, so that a failed EndPage is not repeated by EndDoc.
    m_job_flags &= ~kPageOpen;
    if (platform::ui::EndPage(m_dc.GetSafeHdc()) <= 0)
        return SetError("EndPage", kEndPageFailed);
    return true;
}

// Closes an open page, then commits or aborts the document. It returns false if no document was
// started, so a second call does nothing harmful. True can also mean a successful abort, not only
// a finished print.
bool CORVAPrintDC::EndDoc(bool abort)
{
    if ((m_job_flags & kPageOpen) != 0)
    {
        m_job_flags &= ~kPageOpen;
        // The result is not returned here: SetError marks the job as failed, which steers the code
        // below to AbortDoc instead of committing an incomplete document.
        if (platform::ui::EndPage(m_dc.GetSafeHdc()) <= 0)
            SetError("EndPage", kEndPageFailed);
    }
    if ((m_job_flags & kDocStarted) == 0)
        return false;
    // Cleared before either ending is tried, so the destructor does not end the same document
    // again.
    m_job_flags &= ~kDocStarted;
    if (abort || (m_job_flags & kJobFailed) != 0)
    {
        if (platform::ui::AbortDoc(m_dc.GetSafeHdc()) <= 0)
            return SetError("AbortDoc", kEndDocFailed);
        return true;
    }
    if (platform::ui::EndDoc(m_dc.GetSafeHdc()) <= 0)
        return SetError("EndDoc", kEndDocFailed);
    return true;
}

void CORVAPrintDC::SetErrorMessage(const CStringW &text)
{
    // The first message wins, as later errors are often consequences of the first. The failure
    // flag is set only along with a stored message.
    if (!m_error_message.IsEmpty())
        return;
    m_error_message = text;
    m_job_flags |= kJobFailed;
}

bool CORVAPrintDC::ShowErrorMessage()
{
    if (m_error_message.IsEmpty())
        return false;
    // The text is copied and the member emptied before the box opens, so a call made while it is
    // showing, or later from the destructor, does not show it twice.
    const CStringW text = m_error_message;
    m_error_message.Empty();
    ORVAMessageBox(text.GetString(), platform::MB_ICONEXCLAMATION);
    return true;
}

CStringW CORVAPrintDC::GetUntitledString()
{
    return view_resource_mgr().getString(kUntitled);
}

// ---- Page layout ---------------------------------------------------------------------------

CORVAPrintLayout::CORVAPrintLayout(CDC &dc, const rect2i &margins)
{
    page_size = {dc.GetDeviceCaps(platform::ui::HORZRES), dc.GetDeviceCaps(platform::ui::VERTRES)};
    dpi_x = dc.GetDeviceCaps(platform::ui::LOGPIXELSX);
    dpi_y = dc.GetDeviceCaps(platform::ui::LOGPIXELSY);
    CalcMargins(dc, dc.GetDeviceCaps(platform::ui::PHYSICALWIDTH), dc.GetDeviceCaps(platform::ui::PHYSICALHEIGHT),
                margins);
}

// Lays out a page of a given size with one resolution for both axes. The page size is also passed
// as the paper size, so the bands depend only on the offsets reported by dc.
CORVAPrintLayout::CORVAPrintLayout(CDC &dc, const CSize &size, int dpi, const rect2i &margins)
{
    page_size = {size.cx, size.cy};
    dpi_x = dpi_y = dpi;
    CalcMargins(dc, size.cx, size.cy, margins);
}

// Margins count from the paper edge, but print_rect is relative to the printable area. The
// resolution and page_size must be set before this runs, since the conversions and limits rely on
// them.
void CORVAPrintLayout::CalcMargins(CDC &dc, int paper_cx, int paper_cy, const rect2i &margins)
{
    const int cx = page_size.width, cy = page_size.height;
    int offset_x = 0, offset_y = 0, band_right = 0, band_bottom = 0;
    // A device that reports no physical paper size keeps all bands at zero, so margins then count
    // from the edge of page_size.
    if (paper_cx > 0 && paper_cy > 0)
    {
        offset_x = dc.GetDeviceCaps(platform::ui::PHYSICALOFFSETX);
        offset_y = dc.GetDeviceCaps(platform::ui::PHYSICALOFFSETY);
        band_right = paper_cx - offset_x - cx;
        band_bottom = paper_cy - cy - offset_y;
    }
    const int l = xmm2px(margins.left), r = xmm2px(margins.right);
    const int t = ymm2px(margins.top), b = ymm2px(margins.bottom);
    // The margin is at least the unprintable band and at most a third of the page width. With an
    // offset of 100, cx of 4800 and a margin of 300, the edge lies at 300 - 100 = 200; a margin of
    // 0 is raised to 100 and gives 0.
    print_rect.left = std::min(std::max(offset_x, l), cx / 3) - offset_x;
    print_rect.top = std::min(std::max(offset_y, t), cy / 3) - offset_y;
    // With a paper width of 5000, an offset of 100 and cx of 4800, band_right is 100. A margin of
    // 300 then gives 4800 + 100 - 300 = 4600, which is 4700 from the left paper edge and 300 from
    // the right one.
    print_rect.right = cx + band_right - std::min(std::max(band_right, r), cx / 3);
    print_rect.bottom = cy + band_bottom - std::min(std::max(band_bottom, b), cy / 3);
    page_rect = print_rect;
}

bool CORVAPrintLayout::CreatePixelFont(CFont &font, int pixel_height, bool sans_serif, bool bold, int width) const
{
    platform::ui::LOGFONTW log{};
    // A negative height asks for the character height, without the internal leading that a
    // positive value would include.
    log.lfHeight = -pixel_height;
    // Zero lets the font mapper choose the natural width for the height; CreatePointFitFont passes
    // other values to condense the text.
    log.lfWidth = width;
    log.lfWeight = bold ? 700 : 400;
    log.lfCharSet = sans_serif ? ORVAGetSansSerifFontCharSet() : ORVAGetSerifFontCharSet();
    const wchar_t *face = sans_serif ? ORVAGetSansSerifFontFaceName() : ORVAGetSerifFontFaceName();
    if (face != nullptr)
    {
        // A long face name is cut to leave room for the terminator in the fixed array.
        const size_t n = std::min<size_t>(std::wcslen(face), std::size(log.lfFaceName) - 1);
        std::wmemcpy(log.lfFaceName, face, n);
        log.lfFaceName[n] = 0;
    }
    return font.CreateFontIndirect(&log);
}

bool CORVAPrintLayout::CreatePointFont(CFont &font, double points, bool sans_serif, bool bold) const
{
    // A point is 1/72 inch, so 12 points at 600 dpi give a height of 100 pixels.
    return CreatePixelFont(font, static_cast<int>(dpi_y * points / 72 + 0.5), sans_serif, bold, 0);
}

// Keeps the height and narrows the characters until the text fits max_width, by a binary search
// over the average character width. True means that a font was created; at the narrowest width of
// 1 the text may still be too wide.
bool CORVAPrintLayout::CreatePointFitFont(CDC &dc, CFont &font, double points, const wchar_t *text, int length,
                                          int max_width, bool sans_serif, bool bold) const
{
    const int height = static_cast<int>(dpi_y * points / 72 + 0.5);
    if (!CreatePixelFont(font, height, sans_serif, bold, 0))
        return false;
    const auto measure = [&](platform::ui::TEXTMETRICW *metrics)
    {
        // The earlier font is selected back before returning, because the search deletes this font
        // and a selected object must not be deleted.
        CFont *previous = dc.SelectObject(&font);
        const CSize size = dc.GetTextExtent(text, length);
        if (metrics != nullptr)
            dc.GetTextMetrics(metrics);
        dc.SelectObject(previous);
        return size.cx;
    };
    platform::ui::TEXTMETRICW metrics{};
    if (measure(&metrics) <= max_width)
        return true;
    // The natural width is known to be too wide, so it is the upper bound, and 1 is the lower
    // bound.
    int wide = metrics.tmAveCharWidth, narrow = 1;
    int width = (wide + 1) / 2;
    for (;;)
    {
        font.DeleteObject();
        if (!CreatePixelFont(font, height, sans_serif, bold, width))
            return false;
        // The midpoint has met a bound, so the search is over and the font just built is kept.
        // With narrow 5 and wide 6 the division gives 5 again, the largest width found to fit.
        if (width == narrow || width == wide)
            return true;
        const int measured = measure(nullptr);
        if (measured == max_width)
            return true;
        if (measured > max_width)
            wide = width;
        else
            narrow = width;
        width = (narrow + wide) / 2;
    }
}

// ---- Date and time block -------------------------------------------------------------------

CORVAPrintDateTime::CORVAPrintDateTime(const CStringW &text)
{
    if (text.IsEmpty())
        return;
    std::vector<CStringW> lines;
    // Unescaping comes before splitting, so line breaks that it produces also separate lines.
    // Empty lines are dropped and take up no height.
    split(Unescape(text).GetString(), L'\n', lines);
    for (CStringW &line : lines)
        if (!line.IsEmpty())
            m_lines.push_back(std::move(line));
}

CORVAPrintDateTime::CORVAPrintDateTime(CORVAPrintDateTime &&other) noexcept
    : m_time(other.m_time), m_rect(other.m_rect), m_time_point_size(other.m_time_point_size),
      m_text_point_size(other.m_text_point_size), m_time_extent(other.m_time_extent),
      m_lines(std::move(other.m_lines))
{
    // The source keeps its time and sizes but is left without lines.
    other.m_lines.clear();
}

CORVAPrintDateTime &CORVAPrintDateTime::operator=(CORVAPrintDateTime &&other) noexcept
{
    if (this != &other)
    {
        m_time = other.m_time;
        m_rect = other.m_rect;
        m_time_point_size = other.m_time_point_size;
        m_text_point_size = other.m_text_point_size;
        m_time_extent = other.m_time_extent;
        m_lines = std::move(other.m_lines);
        other.m_lines.clear();
    }
    return *this;
}

namespace
{
// Measures text in the bold sans-serif font that Paint also uses. It returns a zero extent if the
// font cannot be created.
CSize bold_sans_extent(CDC &dc, const CORVAPrintLayout &layout, int points, const wchar_t *text)
{
    CFont font;
    if (!layout.CreatePointFont(font, points, true, true))
        return CSize(0, 0);
    CFont *previous = dc.SelectObject(&font);
    const CSize size = dc.GetTextExtent(text, static_cast<int>(std::wcslen(text)));
    dc.SelectObject(previous);
    return size;
}
} // namespace

// Measures the block and returns a pointer to its own rectangle, placed at the origin, or null
// when there is nothing to print. The caller can move the rectangle through the pointer before
// calling Paint, which reads it and m_time_extent.
rect2i *CORVAPrintDateTime::GetPrintRect(CDC &dc, const CORVAPrintLayout &layout)
{
    if (!has_time() && m_lines.empty())
        return nullptr;
    // The sample time sets the width of the block even when only text lines are printed.
    m_time_extent = bold_sans_extent(dc, layout, m_time_point_size, L"00:00");
    const int date_height = bold_sans_extent(dc, layout, m_text_point_size, L"0000-00-00").cy;
    // Text lines share the point size of the date, hence its height. A time height of 80, a date
    // height of 30 and two lines give 80 + 30 + 60 = 170; without a time it is 60.
    const int height = (has_time() ? m_time_extent.cy + date_height : 0) +
                       date_height * static_cast<int>(m_lines.size());
    m_rect = {0, 0, m_time_extent.cx, height};
    return &m_rect;
}

void CORVAPrintDateTime::Paint(CDC &dc, const CORVAPrintLayout &layout) const
{
    if (!has_time() && m_lines.empty())
        return;
    const int x = m_rect.left;
    int y = m_rect.top;
    // Narrowing the rectangle condenses the text, but widening it does not stretch the lines
    // beyond the measured time width.
    const int width = std::min(m_rect.right - m_rect.left, static_cast<int>(m_time_extent.cx));
    const auto line = [&](const CStringW &text, int points)
    {
        CFont font;
        // A line whose font cannot be created is skipped without moving y, so the next one takes
        // its place.
        if (!layout.CreatePointFitFont(dc, font, points, text, width, true, true))
            return;
        CFont *previous = dc.SelectObject(&font);
        const CSize size = dc.GetTextExtent(text.GetString(), text.GetLength());
        // Lines are centred in the block: with x 100, width 300 and a text 200 wide, output starts
        // at 150.
        dc.ExtTextOut(width > 0 ? x + (width - size.cx) / 2 : x, y, 0, nullptr, text.GetString(),
                      static_cast<unsigned>(text.GetLength()));
        dc.SelectObject(previous);
        y += size.cy;
    };
    if (has_time())
    {
        const dt fields = m_time.localtime();
        CStringW text;
        text.Format(L"%02d:%02d", fields.hour, fields.minute);
        line(text, m_time_point_size);
        text.Format(L"%04d-%02d-%02d", fields.year, fields.month, fields.day);
        line(text, m_text_point_size);
    }
    for (const CStringW &text : m_lines)
        line(text, m_text_point_size);
}

// ---- Print dialog --------------------------------------------------------------------------

CORVAPrintDialog::CORVAPrintDialog(int, unsigned long flags, platform::HWND parent)
    : m_settings(application_print_settings()), m_flags(flags | PD_USEDEVMODECOPIESANDCOLLATE), m_parent(parent)
{
}

int CORVAPrintDialog::DoModal()
{
    // Reset first, so that after a cancelled second run GetPrinterDC does not return a context for
    // the earlier choice.
    m_ok = false;
    print_dialog_service *service = get_print_dialog_service();
    if (service == nullptr)
        return platform::IDCANCEL;
    // The service works on a copy, so whatever it changed before a cancel is lost and the settings
    // stay as they were.
    print_settings chosen = m_settings;
    const int answer = service->run(chosen, m_flags, m_parent);
    if (answer != platform::IDOK)
        return platform::IDCANCEL;
    m_settings = chosen;
    // An accepted choice also becomes the starting point for later dialogs.
    application_print_settings() = chosen;
    m_ok = true;
    return platform::IDOK;
}

// Returns null unless the last DoModal ended with OK, or if the chosen settings give no printable
// page. Each successful call creates a new context with its own sink.
platform::ui::HDC CORVAPrintDialog::GetPrinterDC()
{
    return m_ok ? create_print_context(m_settings) : nullptr;
}

// ---- Abort procedure -----------------------------------------------------------------------

bool PrintAbortProc(platform::ui::HDC, int)
{
    platform::ui::window_table *table = platform::ui::window_table::current();
    if (table == nullptr)
        return true;
    // The limit of 20 messages per call keeps a steady stream of messages from holding up the job.
    for (int i = 0; i < 20; ++i)
    {
        platform::ui::MSG message{};
        // The message is only looked at, so that a quit message can be recognised before
        // pump_message takes it from the queue.
        if (!table->peek(message, nullptr, 0, 0, platform::PM_NOREMOVE))
            break;
        if (message.message == platform::WM_QUIT)
        {
            table->peek(message, nullptr, 0, 0, platform::PM_REMOVE);
            // The quit is posted again with its exit code, so that the outer message loop also
            // sees it after the job stops.
            table->post_quit(static_cast<int>(message.wParam));
            return false;
        }
        if (!table->pump_message())
        {
            table->post_quit(0);
            return false;
        }
    }
    return true;
}
} // namespace ORVA

namespace ORVA
{
namespace
{
constexpr unsigned kPrintingDialog = 2007;
constexpr int kPrintingTitle = 3038;
} // namespace

CORVAPrintingDialog::CORVAPrintingDialog() = default;

CORVAPrintingDialog::~CORVAPrintingDialog()
{
    // Also enables the main window again when the dialog was never created or was not closed by
    // the caller.
    CORVAPrintingDialog::DestroyWindow();
}

// Installs the abort procedure and blocks the main window for the length of the job. DestroyWindow
// undoes the blocking, and is needed for that even when this returns false.
bool CORVAPrintingDialog::Create(CDC &printer, CWnd *parent)
{
    platform::ui::SetAbortProc(printer.GetSafeHdc(), &PrintAbortProc);
    m_disabled_window = nullptr;
    // Only a window that was enabled is remembered, so one already disabled by someone else is not
    // enabled when the job ends.
    if (CWnd *main = AfxGetMainWnd(); main != nullptr && main->GetSafeHwnd() != nullptr && main->IsWindowEnabled())
    {
        main->EnableWindow(false);
        m_disabled_window = main;
    }
    bool created = false;
    {
        // The view module supplies the resources only within this block; the previous state
        // returns before the window is shown.
        scoped_resource_module view(view_module_handle());
        created = CORVADialog::Create(kPrintingDialog, &view_resource_mgr(), parent);
    }
    if (created)
    {
        ShowWindow(platform::SW_SHOW);
        // Paints at once, since the job may keep the thread busy before the next message is
        // handled.
        UpdateWindow();
    }
    return created;
}

bool CORVAPrintingDialog::DestroyWindow()
{
    // The main window is enabled before the dialog goes away; otherwise the system could not
    // activate it and might bring another application forward. Clearing the pointer makes repeated
    // calls harmless.
    if (m_disabled_window != nullptr)
    {
        m_disabled_window->EnableWindow(true);
        m_disabled_window = nullptr;
    }
    return GetSafeHwnd() != nullptr ? CORVADialog::DestroyWindow() : false;
}

bool CORVAPrintingDialog::OnInitDialog()
{
    CORVADialog::OnInitDialog();
    // Centred on the parent, or on the work area without one.
    RECT self{}, around{0, 0, 1920, 1080};
    GetWindowRect(&self);
    if (CWnd *parent = GetParent())
        parent->GetWindowRect(&around);
    const int w = self.right - self.left, h = self.bottom - self.top;
    // The midpoint of both edges less half the size: a dialog 400 wide in 0 to 1920 starts at
    // (1920 - 400) / 2 = 760. The size is unchanged.
    MoveWindow((around.left + around.right - w) / 2, (around.top + around.bottom - h) / 2, w, h);
    return true;
}

void CORVAPrintingDialog::OnCancel()
{
    // The job ends the window; Escape or closing does not.
}

void CORVAPrintingDialog::DoDataExchange(CDataExchange *dx)
{
    CORVADialog::DoDataExchange(dx);
    // Carries title to or from its control, depending on the direction held in dx.
    DDX_Text(dx, kPrintingTitle, title);
}
} // namespace ORVA
