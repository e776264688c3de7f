// GL surfaces and contexts on EGL, Mesa's surfaceless platform: every surface is a pbuffer, and a
// window surface is made again at the window's client size whenever that changed. Window formats
// of a host with an X display go to GLX (gl_surface_glx.cpp).
#include <platform/gl_surface.h>
#include <platform/window_host.h>

#include "gl_surface_glx.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace platform::gl
{
// Serves GL surfaces and contexts over two backends. A window surface made from a config that
// carries a display draws through GLX; other surfaces are EGL pbuffers. A config leads to a
// surface and a surface to a context, which keeps that surface as its target, so make_current and
// swap reach it through the context and the surface has to outlive that use. Later calls tell the
// backend from the objects themselves: x_display on a surface, glx on a context. The EGL display
// is shared by the whole process, while the current context is recorded per thread.
class surface
{
public:
    // Stays EGL_NO_SURFACE on a GLX surface, so destroy_surface has nothing of EGL to free there.
    EGLSurface egl = EGL_NO_SURFACE;
    EGLConfig egl_config = nullptr;
    surface_kind kind = surface_kind::window;
    // Null for a bitmap surface, which is how follow_window_size knows to leave its size alone.
    HWND window = nullptr;
    // The size the pbuffer was made with, or the X window's size when last asked.
    // follow_window_size compares it with the client size.
    int width = 0;
    int height = 0;
    // A GLX window surface: the display, the X window and the FBConfig.
    void *x_display = nullptr;
    unsigned long x_window = 0;
    void *glx_config = nullptr;
};

class context
{
public:
    EGLContext egl = EGL_NO_CONTEXT;
    // Non-null marks a GLX context; egl then stays EGL_NO_CONTEXT. The functions below branch on
    // this field.
    void *glx = nullptr;
    // Not owned: release_context leaves the surface to destroy_surface.
    surface *target = nullptr;
};

namespace
{
// Written once, inside display(). The other functions read it directly, which works because
// choose_egl_config calls display() before it hands out any EGL config.
EGLDisplay g_display = EGL_NO_DISPLAY;
std::once_flag g_display_once;
// Must match what the driver has bound on this thread, so it changes together with each bind and
// release; a stale value would send the next switch to the wrong backend.
thread_local context *t_current = nullptr;
std::atomic<int> g_live_surfaces{0};
std::atomic<int> g_live_contexts{0};

EGLDisplay display()
{
    // The attempt is made once per process. After a failure g_display keeps EGL_NO_DISPLAY and
    // later calls return that without trying again.
    std::call_once(g_display_once, [] {
        EGLDisplay d = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0;
        EGLint minor = 0;
        if (d != EGL_NO_DISPLAY && eglInitialize(d, &major, &minor) == EGL_TRUE)
            g_display = d;
    });
    return g_display;
}

int attribute(EGLConfig config, EGLint name)
{
    EGLint value = 0;
    eglGetConfigAttrib(g_display, config, name, &value);
    return value;
}

EGLSurface make_pbuffer(EGLConfig config, int width, int height)
{
    // A side of 0 becomes 1, so a 0x0 request still gives a 1x1 pbuffer.
    const EGLint attributes[] = {EGL_WIDTH, std::max(width, 1), EGL_HEIGHT, std::max(height, 1), EGL_NONE};
    return eglCreatePbufferSurface(g_display, config, attributes);
}

// A window surface takes the window's present client size.
void window_size(HWND window, int &width, int &height)
{
    // Without a host the rectangle stays empty and the result is 1x1. The same lower bound of 1
    // applies to the sizes compared in follow_window_size, so an empty window does not look
    // changed each time.
    RECT rect{0, 0, 0, 0};
    if (window_host *host = get_window_host())
        host->client_rect(window, rect);
    width = std::max(rect.right - rect.left, 1);
    height = std::max(rect.bottom - rect.top, 1);
}

// Makes the pbuffer of a window surface again when the window's size changed; the context keeps
// drawing into the new one.
bool follow_window_size(surface &s, int &error)
{
    if (s.window == nullptr)
        return true;
    int width = 0;
    int height = 0;
    window_size(s.window, width, height);
    if (width == s.width && height == s.height)
        return true;
    // The new pbuffer is made before the old one is given up. On failure the surface keeps its old
    // buffer and size, and since the sizes still differ the next call tries again.
    EGLSurface replacement = make_pbuffer(s.egl_config, width, height);
    if (replacement == EGL_NO_SURFACE)
    {
        error = eglGetError();
        return false;
    }
    // Rebinding comes before the destruction, so this thread's context moves straight from the old
    // buffer to the new one. Nothing is copied: the pixels of the old pbuffer are lost.
    if (t_current != nullptr && t_current->target == &s)
        eglMakeCurrent(g_display, replacement, replacement, t_current->egl);
    eglDestroySurface(g_display, s.egl);
    s.egl = replacement;
    s.width = width;
    s.height = height;
    return true;
}

// A format of the surfaceless platform.
bool choose_egl_config(surface_kind kind, config &out, int &error)
{
    if (display() == EGL_NO_DISPLAY)
    {
        error = EGL_NOT_INITIALIZED;
        return false;
    }
    // Off-screen surfaces of this platform are pbuffers, which have a single buffer for either
    // kind of config.
    const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                 EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                 EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8, EGL_NONE};
    EGLConfig configs[64];
    EGLint count = 0;
    // At most 64 matches are looked at; count is the number written into the array.
    if (eglChooseConfig(g_display, attributes, configs, 64, &count) != EGL_TRUE)
    {
        error = eglGetError();
        return false;
    }
    // The sizes in the attribute list are minimums, and EGL sorts configs with more colour bits
    // first. A config with 16 bits per channel would therefore pass and come early, so the colour
    // and stencil sizes are compared exactly. Depth is left at 24 or more.
    for (EGLint i = 0; i < count; ++i)
    {
        EGLConfig c = configs[i];
        if (attribute(c, EGL_RED_SIZE) == 8 && attribute(c, EGL_GREEN_SIZE) == 8 &&
            attribute(c, EGL_BLUE_SIZE) == 8 && attribute(c, EGL_ALPHA_SIZE) == 8 &&
            attribute(c, EGL_STENCIL_SIZE) == 8)
        {
            out.handle = c;
            out.id = attribute(c, EGL_CONFIG_ID);
            out.kind = kind;
            return true;
        }
    }
    error = EGL_BAD_MATCH;
    return false;
}
} // namespace

bool choose_config(surface_kind kind, config &out, int &error)
{
    window_host *host = get_window_host();
    // The conditional covers the whole test: x is set only for a window format on a host with a
    // native display. Bitmap formats go on to EGL on such a host too.
    if (void *x = host != nullptr && kind == surface_kind::window ? host->native_display() : nullptr)
    {
        int id = 0;
        void *fbconfig = glx::choose_fbconfig(x, id);
        if (fbconfig == nullptr)
        {
            error = EGL_BAD_MATCH;
            return false;
        }
        out.handle = fbconfig;
        out.id = id;
        out.kind = kind;
        // This display is what later sends create_window_surface to GLX; the handle beside it is
        // then an FBConfig and no EGLConfig.
        out.display = x;
        return true;
    }
    return choose_egl_config(kind, out, error);
}

// The caller owns the result and gives it back through destroy_surface. On failure the result is
// null, error is set and the live count is unchanged.
surface *create_window_surface(const config &chosen, HWND window, int &error)
{
    window_host *host = get_window_host();
    if (!chosen || host == nullptr || !host->accepts_gl_surface(window))
    {
        error = EGL_BAD_NATIVE_WINDOW;
        return nullptr;
    }
    auto *s = new surface;
    s->kind = surface_kind::window;
    s->window = window;
    if (chosen.display != nullptr)
    {
        s->x_display = chosen.display;
        s->glx_config = chosen.handle;
        // The window is asked for with the visual of the chosen FBConfig, because GLX refuses to
        // bind a context to a window whose visual does not match.
        s->x_window = host->native_gl_window(window, glx::visual_id(s->x_display, s->glx_config));
        if (s->x_window == 0 || !glx::window_size(s->x_display, s->x_window, s->width, s->height))
        {
            error = EGL_BAD_NATIVE_WINDOW;
            delete s;
            return nullptr;
        }
        ++g_live_surfaces;
        return s;
    }
    s->egl_config = static_cast<EGLConfig>(chosen.handle);
    window_size(window, s->width, s->height);
    s->egl = make_pbuffer(s->egl_config, s->width, s->height);
    if (s->egl == EGL_NO_SURFACE)
    {
        error = eglGetError();
        delete s;
        return nullptr;
    }
    ++g_live_surfaces;
    return s;
}

surface *create_bitmap_surface(const config &chosen, int width, int height, int &error)
{
    if (!chosen || width <= 0 || height <= 0)
    {
        error = EGL_BAD_PARAMETER;
        return nullptr;
    }
    auto *s = new surface;
    s->egl_config = static_cast<EGLConfig>(chosen.handle);
    // A window format of real windows has no pbuffers: the scratch window takes the EGL format.
    if (chosen.display != nullptr)
    {
        // The handle taken above is an FBConfig in this case, which EGL cannot use, so it is
        // replaced before the pbuffer is made. The surface's x_display stays null, and its
        // contexts are therefore EGL ones.
        config pbuffer_format;
        if (display() == EGL_NO_DISPLAY || !choose_egl_config(surface_kind::bitmap, pbuffer_format, error))
        {
            delete s;
            return nullptr;
        }
        s->egl_config = static_cast<EGLConfig>(pbuffer_format.handle);
    }
    // A window config on an off-screen surface stays a window format: a scratch window.
    s->kind = chosen.kind;
    s->width = width;
    s->height = height;
    s->egl = make_pbuffer(s->egl_config, width, height);
    if (s->egl == EGL_NO_SURFACE)
    {
        error = eglGetError();
        delete s;
        return nullptr;
    }
    ++g_live_surfaces;
    return s;
}

// Contexts made for this surface keep a plain pointer to it, so release them first. For a GLX
// surface only the record goes; the X window is left alone.
void destroy_surface(surface *s)
{
    if (s == nullptr)
        return;
    if (s->egl != EGL_NO_SURFACE)
        eglDestroySurface(g_display, s->egl);
    delete s;
    --g_live_surfaces;
}

bool describe(const surface *s, pixel_format_record &out)
{
    if (s == nullptr)
        return false;
    if (s->x_display != nullptr)
    {
        glx::describe(s->x_display, s->glx_config, out);
        return true;
    }
    EGLConfig c = s->egl_config;
    out = pixel_format_record{};
    out.nSize = sizeof(pixel_format_record);
    out.nVersion = 1;
    // A pbuffer has no buffer to swap with, whatever its render-buffer attribute says, so the
    // double-buffer flag is never set on this platform.
    out.dwFlags = PFD_SUPPORT_OPENGL | (s->kind == surface_kind::window ? PFD_DRAW_TO_WINDOW : PFD_DRAW_TO_BITMAP);
    out.iPixelType = 0;
    // EGL_BUFFER_SIZE sums red, green, blue and alpha: 32 for 8/8/8/8.
    out.cColorBits = static_cast<uint8_t>(attribute(c, EGL_BUFFER_SIZE));
    out.cRedBits = static_cast<uint8_t>(attribute(c, EGL_RED_SIZE));
    out.cGreenBits = static_cast<uint8_t>(attribute(c, EGL_GREEN_SIZE));
    out.cBlueBits = static_cast<uint8_t>(attribute(c, EGL_BLUE_SIZE));
    out.cAlphaBits = static_cast<uint8_t>(attribute(c, EGL_ALPHA_SIZE));
    // The pbuffers hold ARGB8888 words.
    out.cRedShift = 16;
    // In the word 0x80FF4020, shifting by 16, 8 and 0 gives red FF, green 40 and blue 20; alpha 80
    // sits at 24.
    out.cGreenShift = 8;
    out.cBlueShift = 0;
    out.cAlphaShift = out.cAlphaBits != 0 ? 24 : 0;
    out.cDepthBits = static_cast<uint8_t>(attribute(c, EGL_DEPTH_SIZE));
    out.cStencilBits = static_cast<uint8_t>(attribute(c, EGL_STENCIL_SIZE));
    return true;
}

// Reports the stored size without asking the window. make_current refreshes it, and for pbuffers
// swap does too.
bool surface_size(const surface *s, int &width, int &height)
{
    if (s == nullptr)
        return false;
    width = s->width;
    height = s->height;
    return true;
}

context *create_context(surface *s, int &error)
{
    if (s == nullptr)
    {
        error = EGL_BAD_SURFACE;
        return nullptr;
    }
    if (s->x_display != nullptr)
    {
        void *made = glx::create_context(s->x_display, s->glx_config, error);
        if (made == nullptr)
            return nullptr;
        auto *c = new context;
        c->glx = made;
        c->target = s;
        ++g_live_contexts;
        return c;
    }
    // No profile attributes: a compatibility context, since the renderer is fixed-function GL.
    eglBindAPI(EGL_OPENGL_API);
    // EGL creates a context for the API bound on the calling thread, which is OpenGL ES by
    // default, so the bind above has to come first. The new context shares no objects with others
    // and is not yet current.
    EGLContext egl = eglCreateContext(g_display, s->egl_config, EGL_NO_CONTEXT, nullptr);
    if (egl == EGL_NO_CONTEXT)
    {
        error = eglGetError();
        return nullptr;
    }
    auto *c = new context;
    c->egl = egl;
    c->target = s;
    ++g_live_contexts;
    return c;
}

bool make_current(context *c, int &error)
{
    if (c == nullptr || c->target == nullptr)
    {
        error = EGL_BAD_CONTEXT;
        return false;
    }
    if (c->glx != nullptr)
    {
        // One API is current on a thread at a time.
        if (t_current != nullptr && t_current->glx == nullptr)
            eglMakeCurrent(g_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        surface &s = *c->target;
        // After creation this is where a GLX surface picks up a new window size. A failed query
        // leaves the old values in place.
        glx::window_size(s.x_display, s.x_window, s.width, s.height);
        if (!glx::make_current(s.x_display, s.x_window, c->glx))
        {
            error = EGL_BAD_MATCH;
            return false;
        }
        t_current = c;
        return true;
    }
    // The GLX context is released on the display of its own target, since c may belong to the
    // other backend.
    if (t_current != nullptr && t_current->glx != nullptr)
        glx::make_none(t_current->target->x_display);
    // Comes before the bind below, which reads target->egl and so has to see the replaced pbuffer.
    if (!follow_window_size(*c->target, error))
        return false;
    eglBindAPI(EGL_OPENGL_API);
    if (eglMakeCurrent(g_display, c->target->egl, c->target->egl, c->egl) != EGL_TRUE)
    {
        error = eglGetError();
        return false;
    }
    t_current = c;
    return true;
}

// Affects the calling thread only. If EGL was never initialised and no GLX context is current,
// there is nothing to release and the result is true.
bool make_none()
{
    if (t_current != nullptr && t_current->glx != nullptr)
    {
        const bool done = glx::make_none(t_current->target->x_display);
        t_current = nullptr;
        return done;
    }
    if (g_display == EGL_NO_DISPLAY)
        return true;
    t_current = nullptr;
    return eglMakeCurrent(g_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) == EGL_TRUE;
}

context *current_context() noexcept
{
    return t_current;
}

// On GLX this swaps the window's buffers. A pbuffer has none to swap, so there the call only
// adopts a changed window size, and false means the new pbuffer could not be made.
bool swap(context *c)
{
    if (c == nullptr || c->target == nullptr)
        return false;
    if (c->glx != nullptr)
    {
        glx::swap(c->target->x_display, c->target->x_window);
        return true;
    }
    int error = 0;
    return follow_window_size(*c->target, error);
}

void release_context(context *c)
{
    if (c == nullptr)
        return;
    // Unbound first, so that t_current does not point at a deleted context and the driver can
    // destroy it at once; a context that is still current would only be marked for deletion.
    if (t_current == c)
        make_none();
    if (c->glx != nullptr)
        glx::destroy_context(c->target->x_display, c->glx);
    else
        eglDestroyContext(g_display, c->egl);
    delete c;
    --g_live_contexts;
}

int live_surfaces() noexcept
{
    return g_live_surfaces.load();
}

int live_contexts() noexcept
{
    return g_live_contexts.load();
}

void *get_proc_address(const char *name)
{
    // The lookup follows the backend current on this thread, so make the context current before
    // fetching functions for it. With none current, EGL is asked.
    if (t_current != nullptr && t_current->glx != nullptr)
        return glx::proc_address(name);
    return reinterpret_cast<void *>(eglGetProcAddress(name));
}
} // namespace platform::gl
