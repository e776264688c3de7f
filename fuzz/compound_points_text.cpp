// Labels of the compound point sets (the point features' attribute texts): the bytes after the first
// as narrow text in the ANSI code page the first byte picks (CP932, UTF-8, 1252 or 936), with their
// length and NUL-terminated, with and without an offset; and the same bytes as wide text. Each
// byte gives at most one character, whatever the code page makes of it.
#include "support.h"

#include <orva/scene/gls_compound_points.h>

#include <platform/codepage.h>

#include <cstdlib>

namespace
{
void check_label(const ORVA::gls_compound_points &points, const void *ident, size_t bytes)
{
    const ORVA::CStringW *text = points.get_text(ident);
    if (text == nullptr || size_t(text->GetLength()) > bytes)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const uint32_t code_pages[4] = {932, 65001, 1252, 936};
    const uint8_t mode = data[0];
    const char *bytes = reinterpret_cast<const char *>(data + 1);
    const size_t length = size - 1;
    if (!platform::set_ansi_code_page(code_pages[mode & 3]))
        return 0;

    static const char ident = 0;
    ORVA::gls_compound_points points;
    ORVA::__gls_compound_point_style style;
    style.ident = &ident;
    if (!points.create() || !points.add(ORVA::latlon(0.6, 2.4), style) || !points.add(ORVA::latlon(0.6, 2.5), style))
        std::abort();
    const ORVA::point2i offset{int32_t(mode) - 128, 12};
    const bool with_offset = (mode & 4) != 0;
    if (with_offset ? points.set_text(&ident, offset, bytes, unsigned(length)) : points.set_text(&ident, bytes, unsigned(length)))
        check_label(points, &ident, length);
    const std::string terminated = orva_fuzz::narrow_text(data + 1, length);
    if (with_offset ? points.set_text(&ident, offset, terminated.c_str()) : points.set_text(&ident, terminated.c_str()))
        check_label(points, &ident, terminated.size());
    const std::wstring wide = orva_fuzz::wide_text(data + 1, length);
    if (points.set_text(&ident, wide.c_str(), unsigned(wide.size())))
        check_label(points, &ident, wide.size());
    platform::set_ansi_code_page(932);
    return 0;
}
