// OpenGL drawing surfaces and contexts, in place of the pixel formats and rendering contexts of
// the platform the renderer was first written for.
//
// The backend is EGL on Mesa's surfaceless platform with OpenGL (not ES) bound and contexts made
// without profile attributes, which gives a compatibility context: the renderer is fixed-function
// GL. A window surface follows the client size of its host window (on the headless host it is a
// pbuffer made again when the size changes); a bitmap surface is a pbuffer of a given size.
// When the window host has an X display (x11_host.h), window formats and window surfaces are GLX
// instead: double-buffered, drawing into the X window, presented by swap. Every surface gets a
// context of its own, never shared.
//
// Failures return false or null with an error code: the EGL error (eglGetError), or 0x3001
// (EGL_NOT_INITIALIZED) when no display could be opened. All calls run on the thread that uses
// the context.
#pragma once

#include <platform/win32_codes.h>

#include <cstdint>

namespace platform::gl
{
// A chosen configuration, described in the 40-byte layout of a pixel-format descriptor.
struct pixel_format_record
{
    uint16_t nSize;
    uint16_t nVersion;
    uint32_t dwFlags;
    uint8_t iPixelType;
    uint8_t cColorBits;
    uint8_t cRedBits;
    uint8_t cRedShift;
    uint8_t cGreenBits;
    uint8_t cGreenShift;
    uint8_t cBlueBits;
    uint8_t cBlueShift;
    uint8_t cAlphaBits;
    uint8_t cAlphaShift;
    uint8_t cAccumBits;
    uint8_t cAccumRedBits;
    uint8_t cAccumGreenBits;
    uint8_t cAccumBlueBits;
    uint8_t cAccumAlphaBits;
    uint8_t cDepthBits;
    uint8_t cStencilBits;
    uint8_t cAuxBuffers;
    uint8_t iLayerType;
    uint8_t bReserved;
    uint32_t dwLayerMask;
    uint32_t dwVisibleMask;
    uint32_t dwDamageMask;
};
static_assert(sizeof(pixel_format_record) == 40);

inline constexpr uint32_t PFD_DOUBLEBUFFER = 0x01;
inline constexpr uint32_t PFD_DRAW_TO_WINDOW = 0x04;
inline constexpr uint32_t PFD_DRAW_TO_BITMAP = 0x08;
inline constexpr uint32_t PFD_SUPPORT_OPENGL = 0x20;

// What a config is chosen for.
enum class surface_kind
{
    window, // double buffer where the backend has it, RGBA 8/8/8/8, depth >= 24, stencil 8
    bitmap  // the same colour and stencil, single buffer
};

struct config
{
    void *handle = nullptr;
    int id = 0;
    surface_kind kind = surface_kind::window;
    // The X display of a window format for real windows (a GLX FBConfig); null for EGL.
    void *display = nullptr;
    explicit operator bool() const noexcept { return handle != nullptr; }
};

class surface;
class context;

// Chooses a config; false (error set) when the display or no config is available.
bool choose_config(surface_kind kind, config &out, int &error);
// A surface bound to a window of the installed window host, of its client size (at least 1 x 1).
surface *create_window_surface(const config &chosen, HWND window, int &error);
// An off-screen surface of width x height pixels; with a window config it is a scratch window
// that no host window backs.
surface *create_bitmap_surface(const config &chosen, int width, int height, int &error);
// Null is ignored; a surface must no longer be current.
void destroy_surface(surface *s);
// Fills the record from the surface's config; false for a null surface.
bool describe(const surface *s, pixel_format_record &out);
// The surface's present size in pixels.
bool surface_size(const surface *s, int &width, int &height);

context *create_context(surface *s, int &error);
// Makes the context current on its surface; a window surface whose window changed size is made
// again first.
bool make_current(context *c, int &error);
// Makes no context current on this thread.
bool make_none();
context *current_context() noexcept;
// Shows the back buffer of a window surface; a no-op for pbuffers.
bool swap(context *c);
// Null is ignored; a current context is made not current first.
void release_context(context *c);

// The surfaces and contexts that exist now, for checks that a set-up left nothing behind.
int live_surfaces() noexcept;
int live_contexts() noexcept;

// An entry point by name; backends give non-null stubs for names they do not know, so callers
// also check the extension string.
void *get_proc_address(const char *name);
} // namespace platform::gl
