// GLX contexts on the windows of an X display.
#include "gl_surface_glx.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

namespace platform::gl::glx
{
namespace
{
// Carries out the GLX and Xlib calls for callers that hold displays, FBConfigs and contexts as
// plain void pointers, which are cast back here. choose_fbconfig comes first; its FBConfig then
// feeds visual_id, create_context and describe, together with the display it came from. Nothing is
// remembered between calls, so the caller tracks the current context and destroys what
// create_context returned.
Display *dpy(void *display)
{
    return static_cast<Display *>(display);
}

int attribute(Display *d, GLXFBConfig c, int name)
{
    int value = 0;
    glXGetFBConfigAttrib(d, c, name, &value);
    return value;
}
} // namespace

// id is written only when a config was found; on null it keeps the caller's value.
void *choose_fbconfig(void *display, int &id)
{
    Display *d = dpy(display);
    if (d == nullptr)
        return nullptr;
    const int screen = DefaultScreen(d);
    static const int attributes[] = {GLX_X_RENDERABLE, True, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT,
                                     GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DOUBLEBUFFER, True,
                                     GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, GLX_ALPHA_SIZE, 8,
                                     GLX_DEPTH_SIZE, 24, GLX_STENCIL_SIZE, 8, None};
    int count = 0;
    GLXFBConfig *configs = glXChooseFBConfig(d, screen, attributes, &count);
    GLXFBConfig chosen = nullptr;
    // Sizes in the list above are minimums, so deeper configs can be returned and the exact values
    // are checked here. A config with visual id 0 cannot back an X window and is passed over. The
    // loop ends at the first match, and a null array skips it.
    for (int i = 0; configs != nullptr && i < count && chosen == nullptr; ++i)
        if (attribute(d, configs[i], GLX_RED_SIZE) == 8 && attribute(d, configs[i], GLX_GREEN_SIZE) == 8 &&
            attribute(d, configs[i], GLX_BLUE_SIZE) == 8 && attribute(d, configs[i], GLX_ALPHA_SIZE) == 8 &&
            attribute(d, configs[i], GLX_STENCIL_SIZE) == 8 && attribute(d, configs[i], GLX_VISUAL_ID) != 0)
            chosen = configs[i];
    // Frees only the array; the chosen FBConfig is a handle that stays valid afterwards.
    if (configs != nullptr)
        XFree(configs);
    if (chosen != nullptr)
        id = attribute(d, chosen, GLX_FBCONFIG_ID);
    return chosen;
}

void *visual_of(void *display, void *fbconfig)
{
    if (display == nullptr || fbconfig == nullptr)
        return nullptr;
    return glXGetVisualFromFBConfig(dpy(display), static_cast<GLXFBConfig>(fbconfig));
}

unsigned long visual_id(void *display, void *fbconfig)
{
    if (display == nullptr || fbconfig == nullptr)
        return 0;
    return static_cast<unsigned long>(attribute(dpy(display), static_cast<GLXFBConfig>(fbconfig), GLX_VISUAL_ID));
}

// The null argument means no object sharing with another context, and True asks for direct
// rendering. error is written only on failure.
void *create_context(void *display, void *fbconfig, int &error)
{
    // No profile attributes: a compatibility context, since the renderer is fixed-function GL.
    GLXContext c = glXCreateNewContext(dpy(display), static_cast<GLXFBConfig>(fbconfig), GLX_RGBA_TYPE, nullptr,
                                       True);
    if (c == nullptr)
        error = 0x3006; // EGL_BAD_CONTEXT, as the other backend reports it
    return c;
}

void destroy_context(void *display, void *context)
{
    if (context != nullptr)
        glXDestroyContext(dpy(display), static_cast<GLXContext>(context));
}

// The window serves for both drawing and reading. Its visual has to fit the context's FBConfig.
bool make_current(void *display, unsigned long window, void *context)
{
    return glXMakeCurrent(dpy(display), window, static_cast<GLXContext>(context)) == True;
}

bool make_none(void *display)
{
    return glXMakeCurrent(dpy(display), None, nullptr) == True;
}

void swap(void *display, unsigned long window)
{
    glXSwapBuffers(dpy(display), window);
}

// Asks the X server. On failure width and height are left as they were, which make_current in the
// EGL file relies on to keep the last known size.
bool window_size(void *display, unsigned long window, int &width, int &height)
{
    XWindowAttributes a{};
    if (XGetWindowAttributes(dpy(display), window, &a) == 0)
        return false;
    width = a.width;
    height = a.height;
    return true;
}

void describe(void *display, void *fbconfig, pixel_format_record &out)
{
    Display *d = dpy(display);
    auto c = static_cast<GLXFBConfig>(fbconfig);
    out = pixel_format_record{};
    out.nSize = sizeof(pixel_format_record);
    out.nVersion = 1;
    // The double-buffer flag comes from the config; those from choose_fbconfig have it, since the
    // attribute list demands it.
    out.dwFlags = PFD_SUPPORT_OPENGL | PFD_DRAW_TO_WINDOW |
                  (attribute(d, c, GLX_DOUBLEBUFFER) != 0 ? PFD_DOUBLEBUFFER : 0u);
    out.iPixelType = 0;
    out.cColorBits = static_cast<uint8_t>(attribute(d, c, GLX_BUFFER_SIZE));
    out.cRedBits = static_cast<uint8_t>(attribute(d, c, GLX_RED_SIZE));
    out.cGreenBits = static_cast<uint8_t>(attribute(d, c, GLX_GREEN_SIZE));
    out.cBlueBits = static_cast<uint8_t>(attribute(d, c, GLX_BLUE_SIZE));
    out.cAlphaBits = static_cast<uint8_t>(attribute(d, c, GLX_ALPHA_SIZE));
    // TrueColor visuals of 32 bits: ARGB words.
    out.cRedShift = 16;
    out.cGreenShift = 8;
    out.cBlueShift = 0;
    out.cAlphaShift = out.cAlphaBits != 0 ? 24 : 0;
    out.cDepthBits = static_cast<uint8_t>(attribute(d, c, GLX_DEPTH_SIZE));
    out.cStencilBits = static_cast<uint8_t>(attribute(d, c, GLX_STENCIL_SIZE));
}

// GLX may return a non-null pointer even for a function the driver lacks, so a result does not
// prove support; check the extension string or version as well.
void *proc_address(const char *name)
{
    return reinterpret_cast<void *>(glXGetProcAddressARB(reinterpret_cast<const GLubyte *>(name)));
}
} // namespace platform::gl::glx
