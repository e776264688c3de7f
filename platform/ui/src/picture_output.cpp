// SVG documents drawn through a context, and PNG bytes of a context's bitmap, both by Cairo.
#include "dc_internal.h"

#include <platform/ui/picture_output.h>

#include <cairo-svg.h>

namespace platform::ui
{
// Cairo keeps the address of bytes while the surface lives, so this state stays in one place on
// the heap. The surface is referenced twice, once here and once by the page record.
struct vector_picture::state
{
    dc_object *dc = nullptr;
    cairo_surface_t *surface = nullptr;
    bitmap_object *page = nullptr;
    std::vector<unsigned char> bytes;
    bool finished = false;
};

namespace
{
// Receives Cairo's output for both the SVG stream and the PNG encoder; the closure is the vector
// to append to.
cairo_status_t picture_output_append(void *closure, const unsigned char *data, unsigned int length)
{
    auto *bytes = static_cast<std::vector<unsigned char> *>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// Closes the document; true when Cairo wrote all of it.
bool picture_output_close(vector_picture::state &s)
{
    // A second close reports false, so the bytes are handed out once and the destructor may follow
    // finish().
    if (s.finished)
        return false;
    s.finished = true;
    if (s.surface == nullptr)
        return false;
    // The page must leave the context before its surface is finished. A different bitmap selected
    // meanwhile is left alone.
    if (s.dc->a.bitmap == s.page)
        s.dc->set_bitmap(s.dc->own_bitmap);
    // Finishing writes the rest of the document through the callback, so the status is read after
    // it and before the reference is dropped.
    cairo_surface_finish(s.surface);
    const bool ok = cairo_surface_status(s.surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s.surface);
    s.surface = nullptr;
    gdi_release(s.page);
    s.page = nullptr;
    return ok;
}
} // namespace

vector_picture::vector_picture(int width, int height) : m_state(std::make_unique<state>())
{
    // A refused size leaves surface and dc null: dc() then gives null and finish() gives false.
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767)
        return;
    cairo_surface_t *surface =
        cairo_svg_surface_create_for_stream(&picture_output_append, &m_state->bytes, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(surface);
        return;
    }
    m_state->surface = surface;
    m_state->dc = new dc_object;
    auto *page = new bitmap_object;
    page->width = width;
    page->height = height;
    page->surface = cairo_surface_reference(surface);
    m_state->page = page;
    m_state->dc->set_bitmap(page);
}

vector_picture::~vector_picture()
{
    // Closing still uses the context to deselect the page, so the context is deleted afterwards.
    picture_output_close(*m_state);
    delete m_state->dc;
}

HDC vector_picture::dc() const noexcept
{
    return m_state->surface != nullptr ? m_state->dc : nullptr;
}

bool vector_picture::finish(std::vector<unsigned char> &svg)
{
    if (!picture_output_close(*m_state))
        return false;
    svg = std::move(m_state->bytes);
    return true;
}

bool encode_png(HDC dc, std::vector<unsigned char> &png)
{
    if (dc == nullptr || dc->a.bitmap == nullptr || dc->a.bitmap->surface == nullptr)
        return false;
    GdiFlush();
    cairo_surface_t *surface = dc->a.bitmap->surface;
    // Only image surfaces hold pixels to encode; the context of a vector_picture is turned down
    // here.
    if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    cairo_surface_flush(surface);
    // The old contents go only once the checks have passed; a failure in Cairo can leave part of a
    // PNG behind.
    png.clear();
    return cairo_surface_write_to_png_stream(surface, &picture_output_append, &png) == CAIRO_STATUS_SUCCESS;
}
} // namespace platform::ui
