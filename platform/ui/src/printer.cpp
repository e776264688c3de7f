// Printer contexts on Cairo's PDF and PostScript surfaces. The surface of a document exists from
// StartDoc to EndDoc or AbortDoc; while it does, a bitmap record over it is the context's selected
// bitmap, so every drawing call of the context lands on the current page in device pixels.
#include "dc_internal.h"

#include <platform/last_error.h>
#include <platform/ui/printer.h>

#include <cairo-pdf.h>
#include <cairo-ps.h>

namespace platform::ui
{
// Belongs to a printer context and serves as the closure of its Cairo stream, so it has to outlive
// the surface. A non-null surface is what marks a document as open.
struct print_state
{
    print_page_setup setup;
    std::unique_ptr<print_sink> sink;
    ABORTPROC abort_proc = nullptr;
    cairo_surface_t *surface = nullptr;
    bitmap_object *page = nullptr; // the record over the surface, selected while the document is open
    bool write_failed = false;
    bool dropping = false; // an aborted document: its last bytes go nowhere
    int jobs = 0;
};

namespace
{
// The first failed write is remembered and the sink gets no more bytes after it; the error
// returned puts the Cairo surface into an error state, which EndPage and EndDoc look at.
cairo_status_t sink_write(void *closure, const unsigned char *data, unsigned int length)
{
    auto *state = static_cast<print_state *>(closure);
    if (state->dropping)
        return CAIRO_STATUS_SUCCESS;
    if (!state->write_failed && !state->sink->write(data, length))
        state->write_failed = true;
    return state->write_failed ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_SUCCESS;
}

// Gives null both for a null handle and for a context that is no printer, so callers need a single
// test.
print_state *state_of(HDC dc) noexcept
{
    return dc != nullptr ? dc->print : nullptr;
}

// Asks the abort procedure whether the job goes on; a no is a cancel.
bool keep_going(HDC dc, print_state &state)
{
    if (state.abort_proc == nullptr || state.abort_proc(dc, 0))
        return true;
    set_last_error(ERROR_CANCELLED);
    return false;
}

// Closes the surface; with drop its bytes are discarded. True when every byte was written.
bool close_surface(HDC dc, print_state &state, bool drop)
{
    if (state.surface == nullptr)
        return true;
    // Set before the surface is finished, because finishing is what sends the last bytes to
    // sink_write.
    state.dropping = drop;
    // The context goes back to its own bitmap first, so that nothing draws on a finished surface.
    if (dc->a.bitmap == state.page)
        dc->set_bitmap(dc->own_bitmap);
    cairo_surface_finish(state.surface);
    // Read before the surface is destroyed. The sink's own failure counts as well as Cairo's.
    const bool ok = cairo_surface_status(state.surface) == CAIRO_STATUS_SUCCESS && !state.write_failed;
    cairo_surface_destroy(state.surface);
    state.surface = nullptr;
    gdi_release(state.page);
    state.page = nullptr;
    // Cleared again, since the same state serves the next document of the context.
    state.dropping = false;
    return ok;
}
} // namespace

// Drops a document that is still open, as AbortDoc would, and then frees the state with its sink.
// It has no context to reselect a bitmap in, so the context must not be drawn on afterwards.
void destroy_print_state(print_state *state) noexcept
{
    if (state == nullptr)
        return;
    if (state->surface != nullptr)
    {
        state->dropping = true;
        cairo_surface_finish(state->surface);
        cairo_surface_destroy(state->surface);
        gdi_release(state->page);
        state->sink->abort_doc();
    }
    delete state;
}

// Sizes and offsets are device pixels, with the same resolution on both axes. An index not listed
// gives 0.
int printer_device_caps(const print_state &state, int index) noexcept
{
    const print_page_setup &s = state.setup;
    switch (index)
    {
    case LOGPIXELSX:
    case LOGPIXELSY:
        return s.dpi;
    case HORZRES:
        return s.printable_width;
    case VERTRES:
        return s.printable_height;
    case PHYSICALWIDTH:
        return s.paper_width;
    case PHYSICALHEIGHT:
        return s.paper_height;
    case PHYSICALOFFSETX:
        return s.offset_x;
    case PHYSICALOFFSETY:
        return s.offset_y;
    case BITSPIXEL:
        return 24;
    case PLANES:
        return 1;
    default:
        return 0;
    }
}

HDC create_printer_dc(const print_page_setup &setup, std::unique_ptr<print_sink> sink)
{
    // A resolution above zero is needed for the division in StartDocW. On a refusal the sink,
    // passed by value, is destroyed with the parameter.
    if (sink == nullptr || setup.dpi <= 0 || setup.printable_width <= 0 || setup.printable_height <= 0 ||
        setup.printable_width > 32767 || setup.printable_height > 32767)
        return nullptr;
    auto *dc = new dc_object;
    dc->print = new print_state;
    dc->print->setup = setup;
    // Without a full paper size the paper ends where the printable area does: 4800 printable
    // pixels behind an offset of 100 make a paper 4900 wide. One missing side replaces both.
    if (dc->print->setup.paper_width <= 0 || dc->print->setup.paper_height <= 0)
    {
        dc->print->setup.paper_width = setup.printable_width + setup.offset_x;
        dc->print->setup.paper_height = setup.printable_height + setup.offset_y;
    }
    dc->print->sink = std::move(sink);
    return dc;
}

bool is_printer_dc(HDC dc) noexcept
{
    return state_of(dc) != nullptr;
}

int SetAbortProc(HDC dc, ABORTPROC proc)
{
    print_state *state = state_of(dc);
    if (state == nullptr)
    {
        set_last_error(ERROR_INVALID_HANDLE);
        return SP_ERROR;
    }
    // A null procedure removes the earlier one, and keep_going then agrees to everything.
    state->abort_proc = proc;
    return 1;
}

int StartDocW(HDC dc, const DOCINFOW *info)
{
    print_state *state = state_of(dc);
    // A document already open on this context counts as a bad parameter; it has to be ended or
    // aborted first.
    if (state == nullptr || info == nullptr || state->surface != nullptr)
    {
        set_last_error(state == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    // The abort procedure is asked first, so a cancelled job never reaches the sink.
    if (!keep_going(dc, *state) || !state->sink->start_doc(info->lpszDocName))
        return SP_ERROR;
    const print_page_setup &s = state->setup;
    // Cairo measures these surfaces in points, 72 to the inch: at 600 dpi the scale is 0.12, and
    // 5100 pixels become 612 points.
    const double scale = 72.0 / s.dpi;
    const double width_pt = s.paper_width * scale;
    const double height_pt = s.paper_height * scale;
    // Reset before the surface is made, because Cairo may call sink_write from then on.
    state->write_failed = false;
    cairo_surface_t *surface =
        s.postscript ? cairo_ps_surface_create_for_stream(&sink_write, state, width_pt, height_pt)
                     : cairo_pdf_surface_create_for_stream(&sink_write, state, width_pt, height_pt);
    // Cairo reports a failure through the status of the surface it returns, never through null.
    // The sink has already started its document and must be told to drop it.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(surface);
        state->sink->abort_doc();
        set_last_error(ERROR_NOT_ENOUGH_MEMORY);
        return SP_ERROR;
    }
    // User space is device pixels of the printable area: scaled to points and moved by the
    // unprintable bands on the left and on top.
    cairo_surface_set_device_scale(surface, scale, scale);
    // The offset is in points: 100 pixels at 600 dpi move the origin by 12.
    cairo_surface_set_device_offset(surface, s.offset_x * scale, s.offset_y * scale);
    state->surface = surface;
    auto *page = new bitmap_object;
    page->width = s.printable_width;
    page->height = s.printable_height;
    // The page record takes a reference of its own, beside the one the state holds.
    page->surface = cairo_surface_reference(surface);
    state->page = page;
    dc->set_bitmap(page);
    // Job numbers start at 1 and count the documents opened on this context.
    return ++state->jobs;
}

int StartPage(HDC dc)
{
    print_state *state = state_of(dc);
    if (state == nullptr || state->surface == nullptr)
    {
        set_last_error(ERROR_INVALID_HANDLE);
        return SP_ERROR;
    }
    // Cairo needs no call here: a new surface, and one after cairo_show_page, already has a blank
    // page.
    if (!keep_going(dc, *state) || !state->sink->start_page())
        return SP_ERROR;
    return 1;
}

int EndPage(HDC dc)
{
    print_state *state = state_of(dc);
    if (state == nullptr || state->surface == nullptr)
    {
        set_last_error(ERROR_INVALID_HANDLE);
        return SP_ERROR;
    }
    // Emits the page and starts a blank one. Write errors show up in the status afterwards, so the
    // sink hears of the page's end only when its bytes went through.
    cairo_show_page(dc->cr);
    if (cairo_surface_status(state->surface) != CAIRO_STATUS_SUCCESS || state->write_failed)
    {
        set_last_error(ERROR_WRITE_FAULT);
        return SP_ERROR;
    }
    // A failure here leaves the document open; the caller still has to end it with EndDoc or
    // AbortDoc.
    if (!state->sink->end_page() || !keep_going(dc, *state))
        return SP_ERROR;
    return 1;
}

int EndDoc(HDC dc)
{
    print_state *state = state_of(dc);
    if (state == nullptr || state->surface == nullptr)
    {
        set_last_error(ERROR_INVALID_HANDLE);
        return SP_ERROR;
    }
    // The surface is closed before the sink's end_doc, because closing still sends bytes to the
    // sink. Whatever the outcome, the document is no longer open.
    if (!close_surface(dc, *state, false))
    {
        state->sink->abort_doc();
        set_last_error(ERROR_WRITE_FAULT);
        return SP_ERROR;
    }
    return state->sink->end_doc() ? 1 : SP_ERROR;
}

namespace
{
print_dialog_service *g_print_dialog_service = nullptr;
}

print_dialog_service *set_print_dialog_service(print_dialog_service *service) noexcept
{
    // The service is only pointed to, not owned; the previous one goes back to the caller, who can
    // restore it.
    print_dialog_service *previous = g_print_dialog_service;
    g_print_dialog_service = service;
    return previous;
}

print_dialog_service *get_print_dialog_service() noexcept
{
    return g_print_dialog_service;
}

int AbortDoc(HDC dc)
{
    print_state *state = state_of(dc);
    if (state == nullptr || state->surface == nullptr)
    {
        set_last_error(ERROR_INVALID_HANDLE);
        return SP_ERROR;
    }
    // The result does not matter, since the bytes are thrown away. The context can start another
    // document afterwards.
    close_surface(dc, *state, true);
    return state->sink->abort_doc() ? 1 : SP_ERROR;
}
} // namespace platform::ui
