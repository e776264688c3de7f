// Glyphs through FreeType, faces found by fontconfig. The Windows face names the renderer asks
// for map onto packaged free fonts; every other name goes to fontconfig as given.
#include <platform/font_faces.h>
#include <platform/glyph_raster.h>
#include <platform/utf.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cwchar>
#include <mutex>
#include <string_view>

namespace platform
{
namespace
{
// Turns a font request into a FreeType face and draws its glyphs as single-bit pixels. create
// resolves the name to a font file, opens it, sets the pixel size once and stores the cell
// metrics; advance and render then load one character at a time from that face. Each load
// overwrites the face's single glyph slot, so both hold the library lock from the load to the last
// read.
constexpr uint8_t shiftjis_charset = 128;
constexpr int32_t bold_weight = 700;

// FreeType's library is not thread-safe; one library and one lock serve every face.
std::mutex &library_lock()
{
    static std::mutex lock;
    return lock;
}

// A failed start leaves null for the rest of the process, and create then returns null for each
// request.
FT_Library library()
{
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    return lib;
}

// Surrogates and values past the Unicode range become the replacement character: 0xD83D on its own
// gives U+FFFD.
char32_t scalar(char32_t c) noexcept
{
    return (c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) ? U'\xFFFD' : c;
}

// Rounds 64ths of a pixel up: 832 is exactly 13, while 833 gives 896 >> 6 = 14.
int ceil26_6(FT_Pos v) { return static_cast<int>((v + 63) >> 6); }
} // namespace

struct glyph_raster::face
{
    FT_Face ft = nullptr;
    // Takes the lock itself, and the mutex is not recursive, so a face must not be destroyed by
    // code that already holds it.
    ~face()
    {
        std::lock_guard<std::mutex> hold(library_lock());
        if (ft)
            FT_Done_Face(ft);
    }
};

std::unique_ptr<glyph_raster> glyph_raster::create(const LOGFONTW &request)
{
    // The name field holds 32 characters and may lack a terminator, so the length is bounded.
    std::wstring_view name(request.lfFaceName, wcsnlen(request.lfFaceName, 32));
    // A leading @ asks for vertical writing and is not part of the family name: "@Gothic" looks up
    // "Gothic".
    bool vertical = !name.empty() && name.front() == L'@';
    if (vertical)
        name.remove_prefix(1);
    const char *alias = aliased_family(name);
    std::string family = alias != nullptr ? std::string(alias) : to_utf8(name);

    FcPattern *pattern = FcPatternCreate();
    if (!pattern)
        return nullptr;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, request.lfWeight >= bold_weight ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, request.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    if (request.lfCharSet == shiftjis_charset)
    {
        FcLangSet *langs = FcLangSetCreate();
        FcLangSetAdd(langs, reinterpret_cast<const FcChar8 *>("ja"));
        FcPatternAddLangSet(pattern, FC_LANG, langs);
        FcLangSetDestroy(langs);
    }
    // Both substitutions have to run before the match: the first applies the user's configuration,
    // the second fills in what is still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // Returns the nearest font and not only an exact one, so an unknown family usually still
    // yields a face.
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return nullptr;
    FcChar8 *file = nullptr;
    int index = 0;
    std::string path;
    // The string belongs to match, so it is copied before the pattern is destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
        path = reinterpret_cast<const char *>(file);
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternDestroy(match);
    if (path.empty())
        return nullptr;

    std::unique_ptr<glyph_raster> raster(new glyph_raster);
    raster->m_face = std::make_unique<face>();
    raster->m_vertical = vertical;
    raster->m_file = path;
    // Declared after raster on purpose of order: on an early return the lock is released first,
    // and only then does raster's face lock it again in its destructor. Swapped, the two would
    // deadlock.
    std::lock_guard<std::mutex> hold(library_lock());
    if (!library() || FT_New_Face(library(), path.c_str(), index, &raster->m_face->ft) != 0)
        return nullptr;
    FT_Face ft = raster->m_face->ft;
    if (!FT_IS_SCALABLE(ft) || ft->units_per_EM == 0)
        return nullptr;
    // A negative height is the em height, a positive one the cell height (ascent plus descent).
    int32_t height = request.lfHeight;
    FT_UInt em = 0;
    // Widened to 64 bits because the smallest int32_t has no positive counterpart; -height is
    // evaluated only for values within the limit. So -16 gives 16 and -20000 gives 10000.
    if (height < 0)
        em = static_cast<FT_UInt>(-static_cast<int64_t>(height) > 10000 ? 10000 : -height);
    else
    {
        int32_t cell = height == 0 ? 16 : (height > 10000 ? 10000 : height);
        double units = static_cast<double>(ft->ascender) - ft->descender;
        if (units <= 0)
            units = ft->units_per_EM;
        // Scales the cell to an em: with 1000 units per em, ascender 900 and descender -350, a
        // cell of 20 gives 20 * 1000 / 1250 = 16. A tiny cell can round to 0, which is raised to 1
        // below.
        em = static_cast<FT_UInt>(std::lround(cell * ft->units_per_EM / units));
    }
    if (em == 0)
        em = 1;
    if (FT_Set_Pixel_Sizes(ft, 0, em) != 0)
        return nullptr;
    const FT_Size_Metrics &m = ft->size->metrics;
    raster->m_metrics.tmAscent = ceil26_6(m.ascender);
    // FreeType's descender is negative below the baseline, so it is negated before rounding up.
    raster->m_metrics.tmDescent = ceil26_6(-m.descender);
    raster->m_metrics.tmHeight = raster->m_metrics.tmAscent + raster->m_metrics.tmDescent;
    raster->m_metrics.tmMaxCharWidth = ceil26_6(m.max_advance);
    return raster;
}

glyph_raster::~glyph_raster() = default;

int glyph_raster::advance(char32_t c)
{
    std::lock_guard<std::mutex> hold(library_lock());
    FT_Face ft = m_face->ft;
    if (FT_Load_Char(ft, scalar(c), FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) != 0)
        return 0;
    // Rounds to the nearest pixel: 544 / 64 = 8.5 gives 9. The load flags equal those in render,
    // so the advance belongs to the same hinted outline.
    return static_cast<int>((ft->glyph->advance.x + 32) >> 6);
}

void glyph_raster::render(char32_t c, int x0, int y0, mono_bitmap &target)
{
    std::lock_guard<std::mutex> hold(library_lock());
    FT_Face ft = m_face->ft;
    c = scalar(c);
    if (FT_Load_Char(ft, c, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) != 0 ||
        FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_MONO) != 0)
        return;
    const FT_Bitmap &bm = ft->glyph->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_MONO)
        return;
    const int left = ft->glyph->bitmap_left;
    const int top = m_metrics.tmAscent - ft->glyph->bitmap_top; // rows below the cell's top
    const bool upright = !m_vertical || is_full_width(c);
    for (unsigned row = 0; row < bm.rows; ++row)
    {
        // The row is made signed because FreeType's pitch can be negative.
        const unsigned char *line = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
        for (unsigned col = 0; col < bm.width; ++col)
        {
            // The leftmost pixel is the highest bit: column 10 is byte 1, mask 0x20.
            if (!(line[col / 8] & (0x80 >> (col % 8))))
                continue;
            const int gx = left + static_cast<int>(col); // along the line
            const int gy = top + static_cast<int>(row);  // down from the cell's top
            // With x0 = 100 and tmHeight = 16 a vertical column covers x 84 to 99. An upright
            // glyph starts at 84; a turned one puts its top row at 99 and row 15 at 84.
            if (!m_vertical)
                target.set(x0 + gx, y0 + gy);
            else if (upright)
                // The column is tmHeight wide and lies left of x0.
                target.set(x0 - m_metrics.tmHeight + gx, y0 + gy);
            else
                // Turned clockwise: along the line is downwards, down the cell is leftwards.
                target.set(x0 - 1 - gy, y0 + gx);
        }
    }
}
} // namespace platform
