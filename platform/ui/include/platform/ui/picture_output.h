// Pictures of drawings for other programs: a context whose drawing becomes an SVG document, and
// the PNG bytes of the bitmap a context draws into. Both serve the clipboard, where Linux programs
// exchange vector pictures as SVG and raster pictures as PNG.
#pragma once

#include <platform/ui/dc.h>

#include <memory>
#include <vector>

namespace platform::ui
{
// An SVG document of width by height pixels (one user unit a pixel) that the context draws into
// until finish; a context is null when the surface cannot be made.
class vector_picture
{
public:
    vector_picture(int width, int height);
    ~vector_picture();
    vector_picture(const vector_picture &) = delete;
    vector_picture &operator=(const vector_picture &) = delete;

    HDC dc() const noexcept;
    // Ends the document (the context then draws into nothing) and gives its bytes; false when
    // the document could not be written. Only once.
    bool finish(std::vector<unsigned char> &svg);

    struct state;

private:
    std::unique_ptr<state> m_state;
};

// The picture of the bitmap selected into the context as PNG bytes; false without a bitmap or
// when encoding failed.
bool encode_png(HDC dc, std::vector<unsigned char> &png);
} // namespace platform::ui
