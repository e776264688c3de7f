// Pixel formats, rendering contexts, the framebuffer probe, the extension loader and the support
// log.
#include <orva/scene/gl_context.h>

#include "gl_api.h"

#include <orva/path_conf.h>
#include <orva/text_scan.h>

#include <cstring>

namespace ORVA::detail
{
namespace
{
gl_capabilities g_capabilities;

// Only creation and lookup go through this table. make_current, make_none, release_context and
// destroy_surface are called on the platform directly, so a replacement creator must return
// objects that those functions accept.
gl_platform_calls g_platform{&platform::gl::choose_config, &platform::gl::create_window_surface,
                             &platform::gl::create_bitmap_surface, &platform::gl::create_context,
                             &platform::gl::get_proc_address};

// Made when the library loads: not dated, no echo and no thread id, so each load deletes the
// previous run's file.
syslog g_support_log(CPathConf::GetAppPathCSIDL(), 0x24, L"opengl-support", L".log");

// Ties a flag, through a pointer to member, to the extension that sets it and the mask bit that
// forces it off, so that one loop in load_gl_extensions serves them all.
struct capability_row
{
    bool gl_capabilities::*flag;
    const char *extension;
    unsigned bit;
};

const capability_row kCapabilityRows[] = {
    {&gl_capabilities::has_framebuffer_object, "GL_EXT_framebuffer_object", kDisableFramebufferObject},
    {&gl_capabilities::has_multitexture, "GL_ARB_multitexture", kDisableMultitexture},
    {&gl_capabilities::has_shader_objects, "GL_ARB_shader_objects", kDisableShaderObjects},
    {&gl_capabilities::has_vertex_program, "GL_ARB_vertex_program", kDisableVertexProgram},
    {&gl_capabilities::has_vertex_shader, "GL_ARB_vertex_shader", kDisableVertexShader},
    {&gl_capabilities::has_fragment_program, "GL_ARB_fragment_program", kDisableFragmentProgram},
    {&gl_capabilities::has_fragment_shader, "GL_ARB_fragment_shader", kDisableFragmentShader},
};

// Passing a null pointer to a %s conversion is undefined, and glGetString returns null on an
// error, for example when no context is current.
const char *text_of(const GLubyte *text)
{
    return text != nullptr ? reinterpret_cast<const char *>(text) : "(null)";
}

// F is deduced from the table member, so the untyped address is cast to exactly that member's
// type.
template <class F> void resolve(F &entry, const char *name, bool listed)
{
    entry = listed ? reinterpret_cast<F>(g_platform.get_proc_address(name)) : nullptr;
}

// Resolves one group's entry points when the group's extension is listed, and nulls them
// otherwise: the driver gives a non-null stub for any name, listed or not.
#define ORVA_GL_RESOLVE(result, name, params, args) resolve(table.name, #name, listed);
// The helper macro above picks up table and listed by name, so this block has to stand where table
// and extensions are in scope. The braces give each group its own listed, and the extension string
// is searched once per group, not once per function.
#define ORVA_GL_RESOLVE_GROUP(GROUP, token)                                                        \
    {                                                                                              \
        const bool listed = find_extension(extensions, token);                                     \
        GROUP(ORVA_GL_RESOLVE)                                                                     \
    }

// Fills the real table even when another one is installed. A null extension string counts as
// listing nothing, so all 25 entries become null. Entries from an earlier context are overwritten
// in either case.
void resolve_entry_points(const char *extensions)
{
    gl_api &table = real_gl();
    ORVA_GL_RESOLVE_GROUP(ORVA_GL_SHADER_FUNCTIONS, "GL_ARB_shader_objects")
    ORVA_GL_RESOLVE_GROUP(ORVA_GL_FRAMEBUFFER_FUNCTIONS, "GL_EXT_framebuffer_object")
    ORVA_GL_RESOLVE_GROUP(ORVA_GL_MULTITEXTURE_FUNCTIONS, "GL_ARB_multitexture")
    ORVA_GL_RESOLVE_GROUP(ORVA_GL_BUFFER_FUNCTIONS, "GL_ARB_vertex_buffer_object")
}
#undef ORVA_GL_RESOLVE_GROUP
#undef ORVA_GL_RESOLVE
} // namespace

gl_capabilities &capabilities() noexcept
{
    return g_capabilities;
}

syslog &support_log() noexcept
{
    return g_support_log;
}

gl_platform_calls &gl_platform() noexcept
{
    return g_platform;
}

void release_device(gl_device &device)
{
    platform::gl::destroy_surface(device.surface);
    device.surface = nullptr;
}

// Returning early on a null handle lets close() run after a set-up that failed before a context
// was made, and makes a second release do nothing.
void gl_context::release()
{
    if (hglrc == nullptr)
        return;
    platform::gl::release_context(hglrc);
    hglrc = nullptr;
}

// The order matters: the context is detached from the thread, then released, and only then is the
// surface it drew on destroyed. When this window never became current, make_none is skipped, so
// that a context belonging to someone else is not detached.
void gl_test_window::close()
{
    if (current)
    {
        platform::gl::make_none();
        current = false;
    }
    context.release();
    release_device(hdc);
    hwnd = nullptr;
}

// Chooses a configuration, makes a surface for it and stores that surface in the device. A failure
// is logged and leaves both the device and the context as they were.
bool choose_pixel_format(gl_context &context, gl_device &device, bool to_bitmap)
{
    using namespace platform::gl;
    config chosen;
    int error = 0;
    if (!g_platform.choose_config(to_bitmap ? surface_kind::bitmap : surface_kind::window, chosen, error))
    {
        g_support_log(syslog_error, "ChoosePixelFormat: %d\n", error);
        return false;
    }
    error = 0;
    // A window format without a window is a scratch window: an off-screen surface of the
    // device's size.
    surface *made = to_bitmap || device.window == nullptr
                        ? g_platform.create_bitmap_surface(chosen, device.width, device.height, error)
                        : g_platform.create_window_surface(chosen, device.window, error);
    if (made == nullptr)
    {
        g_support_log(syslog_error, "SetPixelFormat: %d\n", error);
        return false;
    }
    // The old surface goes only now that its replacement exists, so a failed call above does not
    // cost the device its surface.
    destroy_surface(device.surface);
    device.surface = made;

    pixel_format_record pfd{};
    // The description serves only the log and context.pixel_format. Without it the surface is
    // still in place and the call succeeds, but pixel_format keeps its former value.
    if (!describe(made, pfd))
        return true;
    g_support_log("Selected PixelFormat: (%d) VER %2d: FLG %8X: PXTYPE %1d: Colorbits %2d: RGBA (%2d/%2d/%2d/%2d) "
                  "[%2d/%2d/%2d/%2d]: AccumBits %2d: RGBA (%2d/%2d/%2d/%2d): DepthBits %2d: StencilBits %2d: "
                  "Aux %d: Layer %d: LayerMask %d: VisibleMask %d: DamageMask %d\n",
                  chosen.id, pfd.nVersion, pfd.dwFlags, pfd.iPixelType, pfd.cColorBits, pfd.cRedBits,
                  pfd.cGreenBits, pfd.cBlueBits, pfd.cAlphaBits, pfd.cRedShift, pfd.cGreenShift, pfd.cBlueShift,
                  pfd.cAlphaShift, pfd.cAccumBits, pfd.cAccumRedBits, pfd.cAccumGreenBits, pfd.cAccumBlueBits,
                  pfd.cAccumAlphaBits, pfd.cDepthBits, pfd.cStencilBits, pfd.cAuxBuffers, pfd.iLayerType,
                  static_cast<int>(pfd.dwLayerMask), static_cast<int>(pfd.dwVisibleMask),
                  static_cast<int>(pfd.dwDamageMask));
    context.pixel_format = pfd;
    return true;
}

// The device needs its surface first, so choose_pixel_format comes before this. An earlier context
// is released only after the new one has been made; on failure it is kept.
bool create_context(gl_context &context, gl_device &device)
{
    int error = 0;
    platform::gl::context *made = g_platform.create_context(device.surface, error);
    if (made == nullptr)
    {
        g_support_log(syslog_error, "wglCreateContext: %d\n", error);
        return false;
    }
    context.release();
    context.hglrc = made;
    return true;
}

bool make_current(gl_context &context)
{
    int error = 0;
    return platform::gl::make_current(context.hglrc, error);
}

// Matches whole words of the space-separated list, which a plain substring search would not do.
// Looking for GL_EXT_texture (14 characters) must not succeed on GL_EXT_texture3D (16 characters).
// A name that contains a space could never equal one word and is refused at once.
bool find_extension(const char *extensions, const char *name)
{
    if (extensions == nullptr || name == nullptr || std::strchr(name, ' ') != nullptr)
        return false;
    const size_t length = std::strlen(name);
    const char *p = extensions;
    for (;;)
    {
        p = skip_white(p);
        if (*p == '\0')
            return false;
        const char *end = p;
        while (*end != '\0' && *end != ' ')
            ++end;
        // The lengths are compared first, which also keeps memcmp inside the current word.
        if (static_cast<size_t>(end - p) == length && std::memcmp(p, name, length) == 0)
            return true;
        p = end;
    }
}

// Needs a current context. The strings are asked for through gl(), so an installed table sees
// those calls, while the results go to the process-wide flags and to the real table. A later call
// for another context replaces both.
void load_gl_extensions(unsigned disable_mask)
{
    gl_api &api = gl();
    if (!g_support_log.get_disable_output())
    {
        g_support_log("GL_VENDOR = %s\n", text_of(api.glGetString(GL_VENDOR)));
        g_support_log("GL_RENDERER = %s\n", text_of(api.glGetString(GL_RENDERER)));
        g_support_log("GL_VERSION = %s\n", text_of(api.glGetString(GL_VERSION)));
    }
    // The list is needed for the search whether or not it is reported.
    const char *extensions = reinterpret_cast<const char *>(api.glGetString(GL_EXTENSIONS));
    if (!g_support_log.get_disable_output())
    {
        g_support_log("GL_EXTENSIONS = %s\n", text_of(reinterpret_cast<const GLubyte *>(extensions)));
        GLint stencil = 0;
        GLint alpha = 0;
        api.glGetIntegerv(GL_STENCIL_BITS, &stencil);
        api.glGetIntegerv(GL_ALPHA_BITS, &alpha);
        g_support_log("GL_STENCIL_BITS = %d\n", stencil);
        g_support_log("GL_ALPHA_BITS = %d\n", alpha);
    }

    // Every row is assigned on each call, so no flag survives from an earlier context. A set mask
    // bit wins without looking at the driver's list.
    for (const capability_row &row : kCapabilityRows)
    {
        if ((disable_mask & row.bit) != 0)
        {
            g_capabilities.*row.flag = false;
            g_support_log("%s disabled\n", row.extension);
        }
        else
        {
            g_capabilities.*row.flag = find_extension(extensions, row.extension);
        }
    }
    if ((disable_mask & kDisableBufferObjects) != 0)
        g_support_log("GL_ARB_vertex_buffer_object disabled\n");

    // The mask is not passed on: a disabled shader or framebuffer group is still resolved if
    // listed, and only its flag says no. Buffer objects have no flag, so they are switched off
    // below through their pointers.
    resolve_entry_points(extensions);
    gl_api &table = real_gl();
    if ((disable_mask & kDisableBufferObjects) != 0 || table.glGenBuffersARB == nullptr ||
        table.glBindBufferARB == nullptr || table.glBufferDataARB == nullptr || table.glDeleteBuffersARB == nullptr)
    {
        table.glGenBuffersARB = nullptr;
        table.glBindBufferARB = nullptr;
        table.glBufferDataARB = nullptr;
        table.glDeleteBuffersARB = nullptr;
    }
}

// Tries a framebuffer object in a throwaway 1x1 context. Loading with mask 0 rewrites the shared
// flags and entry points, so a caller that wants extensions disabled has to call
// load_gl_extensions with its mask after this probe.
bool test_framebuffer_support()
{
    gl_test_window scratch;
    scratch.hdc.width = 1;
    scratch.hdc.height = 1;
    bool result = false;
    // Each step needs the result of the one before, and the chain stops at the first failure.
    // close() then undoes only as much as was reached.
    if (choose_pixel_format(scratch.context, scratch.hdc, false) && create_context(scratch.context, scratch.hdc) &&
        make_current(scratch.context))
    {
        scratch.current = true;
        load_gl_extensions(0);
    }
    if (scratch.current && g_capabilities.has_framebuffer_object)
    {
        gl_api &api = gl();
        GLuint name = 0;
        api.glGenFramebuffersEXT(1, &name);
        api.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, name);
        api.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        api.glDeleteFramebuffersEXT(1, &name);
        api.glFlush();
        // An error flag stays set until it is read, so an error left by the queries in
        // load_gl_extensions also makes the probe fail.
        result = api.glGetError() == GL_NO_ERROR;
    }
    // If the scratch context became current, the thread is left with none. A caller that had its
    // own context current must make it current again.
    scratch.close();
    return result;
}
} // namespace ORVA::detail
