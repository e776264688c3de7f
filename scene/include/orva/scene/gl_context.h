// The OpenGL foundation of the renderer: the pixel-format (config) choice, the rendering-context
// holder, the framebuffer-object probe, extension detection with its process-wide capability flags
// and entry points, and the support log that records what the driver offers.
//
// A "device" is what a context draws into: a window of the window host, or an off-screen bitmap
// of a given size. Choosing the pixel format makes its surface (platform/gl_surface.h). All of
// this runs on the thread that owns the view window.
#pragma once

#include <orva/syslog.h>

#include <platform/gl_surface.h>

#include <cstdint>

namespace ORVA::detail
{
// The drawing target of a context: a window, or a bitmap of width x height (a window format
// without a window is a scratch window of that size). The surface is made
// by choose_pixel_format and owned by the device's owner (release_device).
struct gl_device
{
    platform::HWND window = nullptr;
    int width = 0;
    int height = 0;
    platform::gl::surface *surface = nullptr;
};
// Destroys the device's surface; the context drawing into it must be released first.
void release_device(gl_device &device);

struct gl_context
{
    platform::gl::context *hglrc = nullptr;
    // The described format that was set; zero until one was chosen.
    platform::gl::pixel_format_record pixel_format{};

    // Makes a current context not current and deletes it; nothing without a context.
    void release();
};

// The scratch window of the framebuffer probe: a 1 x 1 off-screen surface with its own context.
struct gl_test_window
{
    platform::HWND hwnd = nullptr;
    gl_device hdc;
    gl_context context;
    bool current = false;

    // Makes no context current when this one is, deletes the context, then the surface.
    void close();
};

// The capability flags, false until the loader ran; each load overwrites all seven.
struct gl_capabilities
{
    bool has_framebuffer_object = false;
    bool has_multitexture = false;
    bool has_shader_objects = false;
    bool has_vertex_program = false;
    bool has_vertex_shader = false;
    bool has_fragment_program = false;
    bool has_fragment_shader = false;
};
gl_capabilities &capabilities() noexcept;

// Disable-mask bits of load_gl_extensions.
inline constexpr unsigned kDisableFramebufferObject = 0x01;
inline constexpr unsigned kDisableMultitexture = 0x02;
inline constexpr unsigned kDisableShaderObjects = 0x04;
inline constexpr unsigned kDisableVertexProgram = 0x08;
inline constexpr unsigned kDisableVertexShader = 0x10;
inline constexpr unsigned kDisableFragmentProgram = 0x20;
inline constexpr unsigned kDisableFragmentShader = 0x40;
inline constexpr unsigned kDisableBufferObjects = 0x80;

// The support log "opengl-support.log", made afresh when the library loads.
syslog &support_log() noexcept;

// Chooses and sets the pixel format of the device (a window format, or a bitmap format when
// to_bitmap), making its surface, and stores the described format in the holder. False, with the
// failing step logged at priority 2, when no config or no surface could be made.
bool choose_pixel_format(gl_context &context, gl_device &device, bool to_bitmap);
// Creates the holder's context on the device's surface; false, logged as "wglCreateContext: %d",
// on failure.
bool create_context(gl_context &context, gl_device &device);
// Makes the holder's context current; false on failure.
bool make_current(gl_context &context);

// Reports the driver to the support log (unless its output is off), sets the capability flags and
// resolves the entry points, all in the context current on this thread.
void load_gl_extensions(unsigned disable_mask);
// True when name is a whole token of the space-separated list; never for a null list or a name
// holding a space. The list is read up to its terminator only.
bool find_extension(const char *extensions, const char *name);
// Whether framebuffer objects can be made, bound and deleted without error, tried in a scratch
// context that is gone again afterwards.
bool test_framebuffer_support();

// The calls into the GL platform layer, replaceable by tests that make a step fail.
struct gl_platform_calls
{
    bool (*choose_config)(platform::gl::surface_kind, platform::gl::config &, int &);
    platform::gl::surface *(*create_window_surface)(const platform::gl::config &, platform::HWND, int &);
    platform::gl::surface *(*create_bitmap_surface)(const platform::gl::config &, int, int, int &);
    platform::gl::context *(*create_context)(platform::gl::surface *, int &);
    void *(*get_proc_address)(const char *);
};
gl_platform_calls &gl_platform() noexcept;
} // namespace ORVA::detail
