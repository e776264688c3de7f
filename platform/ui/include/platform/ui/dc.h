// The drawing context of the user-interface core, with the GDI object model the user-interface
// code draws with: pens, brushes, fonts, bitmaps and regions are objects behind handles, selected
// into a device context that draws with Cairo into image surfaces and writes text with Pango.
//
// Lines and shapes are drawn without antialiasing and on the pixel grid as GDI draws them (a
// rectangle's right and bottom edges lie just outside it, a line leaves out its last point); text
// has grey antialiasing. Coordinates are logical: the viewport and window origins and, in the
// advanced graphics mode, the world transform map them to the pixels of the selected bitmap.
//
// A bitmap may be a device-independent bitmap over memory its caller owns (1, 16, 24 or 32 bits
// per pixel, rows bottom-up or top-down). A 32-bit one is drawn in place; the others through a
// 32-bit shadow. GdiFlush makes pending drawing land in such memory: it sets the alpha byte of
// every pixel of a 32-bit bitmap inside the rectangles drawn since the last flush to 0, and
// converts the drawn rectangles of a shadow into the bitmap's own format.
//
// One object is used by one thread at a time; objects of different threads share nothing but the
// list of bitmaps that wait for a flush, in which each thread flushes its own drawing.
#pragma once

#include <platform/glyph_raster.h>
#include <platform/icons.h>
#include <platform/win32_codes.h>
#include <platform/ui/dc_types.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui
{
using platform::LOGFONTW;

struct gdi_object;
struct dc_object;
// Handles of GDI objects: one type for every kind, as the objects are told apart by their record.
using HGDIOBJ = gdi_object *;
using HPEN = HGDIOBJ;
using HBRUSH = HGDIOBJ;
using HFONT = HGDIOBJ;
using HBITMAP = HGDIOBJ;
using HRGN = HGDIOBJ;
using HDC = dc_object *;
using platform::HICON;

class CDC;

// The owner of one GDI object. Deleting an object that a device context still has selected
// only gives up this owner's hold: the context keeps drawing with it until something else is
// selected.
class CGdiObject
{
public:
    CGdiObject() noexcept = default;
    CGdiObject(const CGdiObject &) = delete;
    CGdiObject &operator=(const CGdiObject &) = delete;
    virtual ~CGdiObject();

    HGDIOBJ m_hObject = nullptr;

    HGDIOBJ GetSafeHandle() const noexcept { return m_hObject; }
    operator HGDIOBJ() const noexcept { return m_hObject; }
    // Takes over an object that no other owner holds; false when this owner already holds one.
    bool Attach(HGDIOBJ object) noexcept;
    HGDIOBJ Detach() noexcept;
    bool DeleteObject() noexcept;
    // The owner of a handle: its attached owner, the permanent owner of a stock object, or null.
    static CGdiObject *FromHandle(HGDIOBJ object) noexcept;
};

class CPen : public CGdiObject
{
public:
    CPen() noexcept = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    // Cosmetic pens (PS_COSMETIC) are as wide as width pixels whatever the transform; geometric
    // ones (PS_GEOMETRIC) have the brush's colour, the end cap and join of the style, and dashes
    // that grow with their width.
    bool CreatePen(int style, int width, COLORREF color);
    bool CreatePen(int style, int width, const LOGBRUSH *brush, int style_count = 0, const DWORD *styles = nullptr);
    static CPen *FromHandle(HGDIOBJ object) noexcept;
};

class CBitmap;

class CBrush : public CGdiObject
{
public:
    CBrush() noexcept = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    CBrush(int hatch, COLORREF color) { CreateHatchBrush(hatch, color); }
    bool CreateSolidBrush(COLORREF color);
    // An 8 by 8 pattern of the hatch style in the colour, aligned to the brush origin of the
    // context; between the lines the background colour when the background mode is opaque.
    bool CreateHatchBrush(int hatch, COLORREF color);
    // A copy of the bitmap, repeated from the brush origin.
    bool CreatePatternBrush(CBitmap *bitmap);
    bool CreateBrushIndirect(const LOGBRUSH *brush);
    static CBrush *FromHandle(HGDIOBJ object) noexcept;
};

class CFont : public CGdiObject
{
public:
    // The face goes to fontconfig through the face table of the glyph rasteriser; a negative
    // height is the character height, a positive one the cell height, 0 the default size.
    bool CreateFontIndirect(const LOGFONTW *font);
    // A font of the size in tenths of a point at the context's vertical resolution (96 without).
    bool CreatePointFont(int point_size_tenths, const wchar_t *face, CDC *dc = nullptr);
    bool GetLogFont(LOGFONTW *font) const noexcept;
    static CFont *FromHandle(HGDIOBJ object) noexcept;
};

// A row layout of pixel memory for device-independent bitmaps. The palette serves 1 bit per
// pixel only (two entries, blue-green-red-reserved bytes); 16 bits are 5-5-5 with blue lowest.
struct dib_layout
{
    int32_t width = 0;
    int32_t height = 0;
    int bits_per_pixel = 32;
    bool bottom_up = true;
    uint8_t palette[2][4] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
};

class CBitmap : public CGdiObject
{
public:
    // A bitmap like the screen's: 32 bits of colour, no alpha, cleared to black.
    bool CreateCompatibleBitmap(CDC *dc, int width, int height);
    bool CreateBitmap(int width, int height, unsigned planes, unsigned bits_per_pixel, const void *bits);
    // A device-independent bitmap over memory: the caller's or, when memory is null, zeroed
    // memory of the bitmap's own, returned through bits. The caller's memory must outlive the
    // bitmap, which a context may keep after its owner went: keeper, when given, is held as long
    // as the bitmap lives. Rows have the stride ((bits x width + 7) / 8 + 3) & ~3. False for
    // sizes Cairo cannot draw (above 32767 per side) or another depth.
    bool CreateDIB(const dib_layout &layout, void *memory, void **bits = nullptr,
                   std::shared_ptr<const void> keeper = nullptr);
    bool GetBitmap(BITMAP *info) const noexcept;
    CSize GetBitmapDimension() const noexcept;
    static CBitmap *FromHandle(HGDIOBJ object) noexcept;
};

class CRgn : public CGdiObject
{
public:
    bool CreateRectRgn(int left, int top, int right, int bottom);
    bool CreateRectRgnIndirect(LPCRECT rect) { return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom); }
    // The pixels whose centres lie inside the ellipse or the polygon.
    bool CreateEllipticRgn(int left, int top, int right, int bottom);
    bool CreatePolygonRgn(const POINT *points, int count, int fill_mode);
    // A rectangle whose corners are quarters of an ellipse of width x height.
    bool CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
    // This region becomes a combination of the two (either may be this one); the region type.
    int CombineRgn(CRgn *a, CRgn *b, int mode);
    int CopyRgn(CRgn *source) { return CombineRgn(source, nullptr, RGN_COPY); }
    bool SetRectRgn(int left, int top, int right, int bottom);
    int OffsetRgn(int dx, int dy);
    bool PtInRegion(int x, int y) const noexcept;
    int GetRgnBox(LPRECT rect) const noexcept;
    // The rectangles the region is made of (GetRegionData's), top to bottom.
    std::vector<RECT> GetRects() const;
    static CRgn *FromHandle(HGDIOBJ object) noexcept;
};

class CDC
{
public:
    CDC() noexcept = default;
    CDC(const CDC &) = delete;
    CDC &operator=(const CDC &) = delete;
    virtual ~CDC();

    HDC m_hDC = nullptr;
    HDC GetSafeHdc() const noexcept { return m_hDC; }
    operator HDC() const noexcept { return m_hDC; }

    // A memory context with a 1 by 1 bitmap of its own selected, like the screen.
    bool CreateCompatibleDC(CDC *dc);
    // A context on the picture of a window (window_picture), of its client size.
    bool CreateWindowDC(HWND window);
    // The owner of a context: its attached CDC, else a permanent one that lives as long as the
    // context and never deletes it.
    static CDC *FromHandle(HDC dc);
    bool Attach(HDC dc) noexcept;
    HDC Detach() noexcept;
    bool DeleteDC() noexcept;

    // --- Objects --------------------------------------------------------------------------------
    // Each returns the object of the same kind selected before (the owner of its handle).
    CPen *SelectObject(CPen *pen);
    CBrush *SelectObject(CBrush *brush);
    CFont *SelectObject(CFont *font);
    CBitmap *SelectObject(CBitmap *bitmap);
    CGdiObject *SelectObject(CGdiObject *object);
    // The handle form; a region handle becomes the clip region and the region type is returned
    // as a handle-sized number, as GDI does.
    HGDIOBJ SelectObject(HGDIOBJ object);
    CGdiObject *SelectStockObject(int index);
    CPen *GetCurrentPen() const noexcept;
    CBrush *GetCurrentBrush() const noexcept;
    CFont *GetCurrentFont() const noexcept;
    CBitmap *GetCurrentBitmap() const noexcept;

    // --- Attributes -----------------------------------------------------------------------------
    COLORREF SetTextColor(COLORREF color) noexcept;
    COLORREF GetTextColor() const noexcept;
    COLORREF SetBkColor(COLORREF color) noexcept;
    COLORREF GetBkColor() const noexcept;
    int SetBkMode(int mode) noexcept;
    int GetBkMode() const noexcept;
    int SetROP2(int mode) noexcept;
    int GetROP2() const noexcept;
    UINT SetTextAlign(UINT flags) noexcept;
    UINT GetTextAlign() const noexcept;
    int SetPolyFillMode(int mode) noexcept;
    int SetStretchBltMode(int mode) noexcept;
    CPoint SetBrushOrg(int x, int y) noexcept;
    CPoint SetBrushOrg(POINT p) noexcept { return SetBrushOrg(p.x, p.y); }
    CPoint GetBrushOrg() const noexcept;
    int GetDeviceCaps(int index) const noexcept;

    // --- Coordinates ----------------------------------------------------------------------------
    CPoint SetViewportOrg(int x, int y) noexcept;
    CPoint SetViewportOrg(POINT p) noexcept { return SetViewportOrg(p.x, p.y); }
    CPoint OffsetViewportOrg(int dx, int dy) noexcept;
    CPoint GetViewportOrg() const noexcept;
    CPoint SetWindowOrg(int x, int y) noexcept;
    CPoint SetWindowOrg(POINT p) noexcept { return SetWindowOrg(p.x, p.y); }
    CPoint GetWindowOrg() const noexcept;
    int SetGraphicsMode(int mode) noexcept;
    int GetGraphicsMode() const noexcept;
    // Only in the advanced mode; false otherwise.
    bool SetWorldTransform(const XFORM *xform) noexcept;
    bool GetWorldTransform(XFORM *xform) const noexcept;
    bool ModifyWorldTransform(const XFORM *xform, int mode) noexcept;
    int SaveDC();
    // A positive number restores that saved state, a negative one the state so many saves back.
    bool RestoreDC(int saved);

    // --- Clipping (device coordinates, less the viewport origin) -------------------------------
    // A copy of the region becomes the clip region; null removes it. The region type.
    int SelectClipRgn(CRgn *region);
    int SelectClipRgn(CRgn *region, int mode);
    int IntersectClipRect(int left, int top, int right, int bottom);
    int IntersectClipRect(LPCRECT r) { return IntersectClipRect(r->left, r->top, r->right, r->bottom); }
    int ExcludeClipRect(int left, int top, int right, int bottom);
    int ExcludeClipRect(LPCRECT r) { return ExcludeClipRect(r->left, r->top, r->right, r->bottom); }
    // The clip box in logical coordinates: the bitmap when nothing clips.
    int GetClipBox(LPRECT rect) const;
    bool PtVisible(int x, int y) const;

    // --- Lines and shapes -----------------------------------------------------------------------
    CPoint MoveTo(int x, int y) noexcept;
    CPoint MoveTo(POINT p) noexcept { return MoveTo(p.x, p.y); }
    bool LineTo(int x, int y);
    bool LineTo(POINT p) { return LineTo(p.x, p.y); }
    CPoint GetCurrentPosition() const noexcept;
    bool Polyline(const POINT *points, int count);
    bool PolyPolyline(const POINT *points, const DWORD *counts, int polylines);
    bool Polygon(const POINT *points, int count);
    bool PolyPolygon(const POINT *points, const int *counts, int polygons);
    bool Rectangle(int left, int top, int right, int bottom);
    bool Rectangle(LPCRECT r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
    bool RoundRect(int left, int top, int right, int bottom, int width, int height);
    bool Ellipse(int left, int top, int right, int bottom);
    bool Ellipse(LPCRECT r) { return Ellipse(r->left, r->top, r->right, r->bottom); }
    bool Arc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
    bool Pie(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
    void FillRect(LPCRECT rect, CBrush *brush);
    void FillSolidRect(LPCRECT rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    void FrameRect(LPCRECT rect, CBrush *brush);
    void Draw3dRect(LPCRECT rect, COLORREF top_left, COLORREF bottom_right);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF top_left, COLORREF bottom_right);
    void InvertRect(LPCRECT rect);
    void DrawFocusRect(LPCRECT rect);
    bool FillRgn(CRgn *region, CBrush *brush);
    bool PatBlt(int x, int y, int width, int height, DWORD rop);
    COLORREF SetPixel(int x, int y, COLORREF color);
    bool SetPixelV(int x, int y, COLORREF color) { return SetPixel(x, y, color) != CLR_INVALID; }
    // The colour of a pixel; CLR_INVALID outside the bitmap or the clip region.
    COLORREF GetPixel(int x, int y) const;

    // --- Paths ----------------------------------------------------------------------------------
    // Between BeginPath and EndPath the line, shape and text calls add their outlines to the path
    // and draw nothing.
    bool BeginPath();
    bool EndPath();
    bool AbortPath();
    bool CloseFigure();
    bool FillPath();
    bool StrokePath();
    bool StrokeAndFillPath();
    bool SelectClipPath(int mode);

    // --- Text -----------------------------------------------------------------------------------
    bool GetTextMetrics(TEXTMETRICW *metrics) const;
    CSize GetTextExtent(const wchar_t *text, int count) const;
    CSize GetTextExtent(std::wstring_view text) const;
    CSize GetOutputTextExtent(std::wstring_view text) const { return GetTextExtent(text); }
    bool GetTextExtentPoint32(const wchar_t *text, int count, SIZE *size) const;
    bool TextOut(int x, int y, const wchar_t *text, int count);
    bool TextOut(int x, int y, std::wstring_view text)
    {
        return TextOut(x, y, text.data(), static_cast<int>(text.size()));
    }
    // dx (per-character advances) is not followed: the text keeps its own spacing.
    bool ExtTextOut(int x, int y, UINT options, LPCRECT rect, const wchar_t *text, UINT count,
                    const int *dx = nullptr);
    bool ExtTextOut(int x, int y, UINT options, LPCRECT rect, std::wstring_view text)
    {
        return ExtTextOut(x, y, options, rect, text.data(), static_cast<UINT>(text.size()));
    }
    // The height of the text drawn (from the rectangle's top to the bottom of the last line, the
    // offset of the vertical alignment included); 0 on failure. A count of -1 reads to the
    // terminating zero. With DT_CALCRECT nothing is drawn and the rectangle is fitted around the
    // text; with DT_MODIFYSTRING through the std::wstring form the text becomes what was drawn.
    int DrawText(const wchar_t *text, int count, LPRECT rect, UINT format);
    int DrawText(std::wstring_view text, LPRECT rect, UINT format);
    int DrawText(std::wstring &text, LPRECT rect, UINT format);

    // --- Bitmaps --------------------------------------------------------------------------------
    bool BitBlt(int x, int y, int width, int height, CDC *source, int xs, int ys, DWORD rop);
    bool StretchBlt(int x, int y, int width, int height, CDC *source, int xs, int ys, int ws, int hs, DWORD rop);
    // Blends the source over this context: premultiplied colours with the per-pixel alpha when
    // the format has AC_SRC_ALPHA, every pixel scaled by the constant alpha.
    bool AlphaBlend(int x, int y, int width, int height, CDC *source, int xs, int ys, int ws, int hs,
                    BLENDFUNCTION blend);
    bool TransparentBlt(int x, int y, int width, int height, CDC *source, int xs, int ys, int ws, int hs,
                        UINT transparent);
    // The icon at its size with its transparency, its top-left corner at (x, y).
    bool DrawIcon(int x, int y, HICON icon);
    bool DrawIcon(POINT p, HICON icon) { return DrawIcon(p.x, p.y, icon); }
    // Rectangles (horizontal or vertical) or triangles of the vertices; alpha is not drawn.
    bool GradientFill(const TRIVERTEX *vertices, uint32_t vertex_count, const void *mesh, uint32_t mesh_count,
                      UINT mode);

private:
    friend struct dc_access;
};

// Icons from the bytes of one icon image of an icon resource (info header, palette, colour rows,
// AND mask; 32-bit images carry alpha), scaled to cx by cy when those are given (not 0); null for
// bytes that are no such image. The factory of platform/icons.h makes these once installed.
HICON create_icon(const unsigned char *resource, uint32_t length, uint32_t cx, uint32_t cy);
bool DestroyIcon(HICON icon);
// The icons made and not yet destroyed, for leak checks.
size_t live_icon_count() noexcept;
CSize icon_size(HICON icon) noexcept;
void install_icon_factory() noexcept;
// An icon of an icon group (RT_GROUP_ICON) of the module: the group's directory (three 16-bit words,
// reserved 0, type 1 and the count, then per image 14 bytes: width and height with 0 for 256,
// colour count, reserved, planes, bits per pixel, the image's byte count and its RT_ICON id) picks
// the image of the size asked for with the most colours, else the smallest larger one, else the
// largest; its RT_ICON resource of the module becomes the icon. Null when the directory is broken
// or the module has no such image.
HICON load_group_icon(HMODULE module, const unsigned char *group, size_t length, int cx, int cy);
// The icon's pixels as straight (not premultiplied) ARGB words, rows top down; false for no icon.
bool icon_pixels(HICON icon, std::vector<uint32_t> &argb, CSize &size);

// A cursor as a cursor resource holds it: the hot spot (two little-endian 16-bit words, x then y)
// before one icon image. The picture in straight (not premultiplied) ARGB words, rows top down;
// the hot spot is kept inside it.
struct cursor_picture
{
    int width = 0;
    int height = 0;
    int hot_x = 0;
    int hot_y = 0;
    std::vector<uint32_t> pixels;
};
// False for bytes that are no cursor resource.
bool decode_cursor(const unsigned char *resource, size_t length, cursor_picture &out);

// The picture of a window that window contexts draw into and tests read: a bitmap of the
// window's client size on the window host, made on first use and made again (the pixels kept
// where they fit) when the size changed; null for no window. release_window_picture drops it;
// the window table drops a window's picture when it frees the window. The count is of the
// pictures held, whose windows are all alive.
CBitmap *window_picture(HWND window);
void release_window_picture(HWND window);
size_t window_picture_count();
// What tells a display that a window's picture changed: the picture's bitmap (made again when the
// size changes) and the count of drawings into it; nulls without a picture.
struct picture_version
{
    const void *bitmap = nullptr;
    uint64_t drawings = 0;
    bool operator==(const picture_version &) const = default;
};
picture_version window_picture_version(HWND window);

// Pixels of memory in a DIB layout drawn onto a context: the source rectangle (xs, ys from the
// picture's bottom-left corner for bottom-up rows, as GDI counts them, from the top-left for
// top-down ones) stretched onto the destination with the raster operation; the lines drawn, 0
// on failure. The set form copies the rows 1:1 from the start scan on.
int StretchDIBits(HDC dc, int x, int y, int width, int height, int xs, int ys, int ws, int hs, const void *bits,
                  const dib_layout &layout, DWORD rop);
int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int xs, int ys, UINT start_scan, UINT lines,
                      const void *bits, const dib_layout &layout);

// Makes the pending drawing of this thread land in the memory of device-independent bitmaps.
bool GdiFlush();

// The text that DrawText shows in a line width for an ellipsis flag (DT_END_ELLIPSIS,
// DT_PATH_ELLIPSIS or DT_WORD_ELLIPSIS) in the context's font: the text itself when it fits.
std::wstring fit_text_ellipsis(const CDC &dc, std::wstring_view text, int width, UINT format);

// A list of equal-sized images drawn by index, from bitmaps added as strips.
class CImageList
{
public:
    CImageList() noexcept = default;
    CImageList(const CImageList &) = delete;
    CImageList &operator=(const CImageList &) = delete;
    ~CImageList();

    // flags: ILC_MASK for transparency by mask or colour key, ILC_COLOR32 for alpha.
    bool Create(int cx, int cy, UINT flags, int initial, int grow);
    bool DeleteImageList();
    bool IsEmpty() const noexcept { return m_images == nullptr; }
    explicit operator bool() const noexcept { return m_images != nullptr; }
    // Adds the images of a strip (its width divided by cx); the index of the first, -1 on failure.
    // With a mask bitmap, its black pixels are shown and white ones transparent; with a mask
    // colour, pixels of that colour are transparent. 32-bit lists take alpha from 32-bit DIBs.
    int Add(CBitmap *bitmap, CBitmap *mask);
    int Add(CBitmap *bitmap, COLORREF mask_color);
    bool Remove(int index);
    // The image at index becomes a copy of the source list's image (both of one image size), as
    // ImageList_Copy does between lists; false for an index outside either list.
    bool Copy(int index, const CImageList &source, int source_index);
    int GetImageCount() const noexcept;
    bool SetImageCount(int count);
    CSize GetImageSize() const noexcept;
    COLORREF SetBkColor(COLORREF color) noexcept;
    COLORREF GetBkColor() const noexcept;
    // Draws image index with its top-left corner at p; false for an index outside the list.
    bool Draw(CDC *dc, int index, POINT p, UINT style);

private:
    struct images;
    images *m_images = nullptr;
};
} // namespace platform::ui
