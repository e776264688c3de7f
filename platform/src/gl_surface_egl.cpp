// GL surfaces and contexts on EGL, Mesa's surfaceless platform: every surface is a pbuffer, and a
// window surface is made again at the window's client size whenever that changed.
#include <platform/gl_surface.h>
#include <platform/window_host.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace platform::gl
{
class surface
{
public:
    EGLSurface egl = EGL_NO_SURFACE;
    EGLConfig egl_config = nullptr;
    surface_kind kind = surface_kind::window;
    HWND window = nullptr;
    int width = 0;
    int height = 0;
};

class context
{
public:
    EGLContext egl = EGL_NO_CONTEXT;
    surface *target = nullptr;
};

namespace
{
EGLDisplay g_display = EGL_NO_DISPLAY;
std::once_flag g_display_once;
thread_local context *t_current = nullptr;
std::atomic<int> g_live_surfaces{0};
std::atomic<int> g_live_contexts{0};

EGLDisplay display()
{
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
    const EGLint attributes[] = {EGL_WIDTH, std::max(width, 1), EGL_HEIGHT, std::max(height, 1), EGL_NONE};
    return eglCreatePbufferSurface(g_display, config, attributes);
}

// A window surface takes the window's present client size.
void window_size(HWND window, int &width, int &height)
{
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
    EGLSurface replacement = make_pbuffer(s.egl_config, width, height);
    if (replacement == EGL_NO_SURFACE)
    {
        error = eglGetError();
        return false;
    }
    if (t_current != nullptr && t_current->target == &s)
        eglMakeCurrent(g_display, replacement, replacement, t_current->egl);
    eglDestroySurface(g_display, s.egl);
    s.egl = replacement;
    s.width = width;
    s.height = height;
    return true;
}
} // namespace

bool choose_config(surface_kind kind, config &out, int &error)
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
    if (eglChooseConfig(g_display, attributes, configs, 64, &count) != EGL_TRUE)
    {
        error = eglGetError();
        return false;
    }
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

surface *create_window_surface(const config &chosen, HWND window, int &error)
{
    window_host *host = get_window_host();
    if (!chosen || host == nullptr || !host->accepts_gl_surface(window))
    {
        error = EGL_BAD_NATIVE_WINDOW;
        return nullptr;
    }
    auto *s = new surface;
    s->egl_config = static_cast<EGLConfig>(chosen.handle);
    s->kind = surface_kind::window;
    s->window = window;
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

void destroy_surface(surface *s)
{
    if (s == nullptr)
        return;
    eglDestroySurface(g_display, s->egl);
    delete s;
    --g_live_surfaces;
}

bool describe(const surface *s, pixel_format_record &out)
{
    if (s == nullptr)
        return false;
    EGLConfig c = s->egl_config;
    out = pixel_format_record{};
    out.nSize = sizeof(pixel_format_record);
    out.nVersion = 1;
    // A pbuffer has no buffer to swap with, whatever its render-buffer attribute says, so the
    // double-buffer flag is never set on this platform.
    out.dwFlags = PFD_SUPPORT_OPENGL | (s->kind == surface_kind::window ? PFD_DRAW_TO_WINDOW : PFD_DRAW_TO_BITMAP);
    out.iPixelType = 0;
    out.cColorBits = static_cast<uint8_t>(attribute(c, EGL_BUFFER_SIZE));
    out.cRedBits = static_cast<uint8_t>(attribute(c, EGL_RED_SIZE));
    out.cGreenBits = static_cast<uint8_t>(attribute(c, EGL_GREEN_SIZE));
    out.cBlueBits = static_cast<uint8_t>(attribute(c, EGL_BLUE_SIZE));
    out.cAlphaBits = static_cast<uint8_t>(attribute(c, EGL_ALPHA_SIZE));
    // The pbuffers hold ARGB8888 words.
    out.cRedShift = 16;
    out.cGreenShift = 8;
    out.cBlueShift = 0;
    out.cAlphaShift = out.cAlphaBits != 0 ? 24 : 0;
    out.cDepthBits = static_cast<uint8_t>(attribute(c, EGL_DEPTH_SIZE));
    out.cStencilBits = static_cast<uint8_t>(attribute(c, EGL_STENCIL_SIZE));
    return true;
}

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
    // No profile attributes: a compatibility context, since the renderer is fixed-function GL.
    eglBindAPI(EGL_OPENGL_API);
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

bool make_none()
{
    if (g_display == EGL_NO_DISPLAY)
        return true;
    t_current = nullptr;
    return eglMakeCurrent(g_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) == EGL_TRUE;
}

context *current_context() noexcept
{
    return t_current;
}

bool swap(context *c)
{
    if (c == nullptr || c->target == nullptr)
        return false;
    int error = 0;
    return follow_window_size(*c->target, error);
}

void release_context(context *c)
{
    if (c == nullptr)
        return;
    if (t_current == c)
        make_none();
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
    return reinterpret_cast<void *>(eglGetProcAddress(name));
}
} // namespace platform::gl
