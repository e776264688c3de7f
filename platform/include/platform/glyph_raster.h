// The glyph rasteriser of the renderer's bitmap fonts, on FreeType with fontconfig choosing the
// face file: a font asked for as a LOGFONT-like record, its text metrics, and per character the
// hinted advance in whole pixels and a one-bit rendering placed in a cell the way a GDI text
// output at a top-left reference point would place it.
#pragma once

#include <platform/font_faces.h>

#include <cstdint>
#include <memory>
#include <string>

namespace platform
{
// The font request of the interfaces the system was first written for; wchar_t is 32-bit here.
struct LOGFONTW
{
    int32_t lfHeight;
    int32_t lfWidth;
    int32_t lfEscapement;
    int32_t lfOrientation;
    int32_t lfWeight;
    uint8_t lfItalic;
    uint8_t lfUnderline;
    uint8_t lfStrikeOut;
    uint8_t lfCharSet;
    uint8_t lfOutPrecision;
    uint8_t lfClipPrecision;
    uint8_t lfQuality;
    uint8_t lfPitchAndFamily;
    wchar_t lfFaceName[32];
};

struct text_metrics
{
    int32_t tmHeight = 0; // ascent + descent
    int32_t tmAscent = 0;
    int32_t tmDescent = 0;
    int32_t tmMaxCharWidth = 0; // the face's largest advance
};

// A one-bit top-down bitmap: bit 7 of a byte is its leftmost pixel; ink is 1.
struct mono_bitmap
{
    int width = 0;
    int rows = 0;
    int row_bytes = 0;
    uint8_t *bits = nullptr;

    void set(int x, int y) noexcept
    {
        if (x >= 0 && y >= 0 && x < width && y < rows)
            bits[static_cast<size_t>(y) * row_bytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
};

class glyph_raster
{
public:
    // The face for the request; null when fontconfig or FreeType find none. Faces beginning with
    // the at sign are vertical: their lines run downwards.
    static std::unique_ptr<glyph_raster> create(const LOGFONTW &request);
    ~glyph_raster();
    glyph_raster(const glyph_raster &) = delete;
    glyph_raster &operator=(const glyph_raster &) = delete;

    const text_metrics &metrics() const noexcept { return m_metrics; }
    bool vertical() const noexcept { return m_vertical; }
    // The hinted advance of one character in whole pixels. Values that are no Unicode scalar are
    // taken as U+FFFD.
    int advance(char32_t c);
    // ORs the character's ink into target, its cell's top-left corner at (x0, y0). Vertical faces
    // turn the text 90 degrees clockwise about (x0, y0), so the cell lies left of x0 and below
    // y0; full-width characters stand upright in it.
    void render(char32_t c, int x0, int y0, mono_bitmap &target);

    // The font file chosen (for the support log and tests).
    const std::string &file() const noexcept { return m_file; }

private:
    struct face;
    glyph_raster() = default;

    std::unique_ptr<face> m_face;
    text_metrics m_metrics;
    bool m_vertical = false;
    std::string m_file;
};
} // namespace platform
