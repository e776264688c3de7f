// The GLX side of the GL surfaces: real windows of an X display. A window surface draws into the
// X window itself (no GLX window object, so a window may carry more than one surface while a
// format is chosen again); its format is the FBConfig with double buffer, RGBA 8/8/8/8, depth of
// 24 or more and stencil 8, whose visual the X11 host gives its windows.
#pragma once

#include <platform/gl_surface.h>

namespace platform::gl::glx
{
// The FBConfig of window surfaces on the display's default screen; null when it has none.
void *choose_fbconfig(void *display, int &id);
// The XVisualInfo of that FBConfig (free with XFree); null when there is none.
void *visual_of(void *display, void *fbconfig);
// The X visual id of that FBConfig (0 when it has none).
unsigned long visual_id(void *display, void *fbconfig);
void *create_context(void *display, void *fbconfig, int &error);
void destroy_context(void *display, void *context);
bool make_current(void *display, unsigned long window, void *context);
bool make_none(void *display);
void swap(void *display, unsigned long window);
bool window_size(void *display, unsigned long window, int &width, int &height);
void describe(void *display, void *fbconfig, pixel_format_record &out);
void *proc_address(const char *name);
} // namespace platform::gl::glx
