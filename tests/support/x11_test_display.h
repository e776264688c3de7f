// For test programs on a real X display: the GL driver that GLX loads for a display is unloaded
// when the display closes, and the memory its globals still point to then reads as leaked. One
// connection with GLX set up stays open for the program's life, as the renderer's EGL display
// does, so the driver stays loaded.
#pragma once

#include <GL/glx.h>
#include <X11/Xlib.h>

namespace orva_test
{
inline void keep_gl_driver_loaded()
{
    static Display *kept = [] {
        Display *d = XOpenDisplay(nullptr);
        if (d != nullptr)
        {
            int count = 0;
            static const int attributes[] = {GLX_RENDER_TYPE, GLX_RGBA_BIT, None};
            if (GLXFBConfig *configs = glXChooseFBConfig(d, DefaultScreen(d), attributes, &count))
                XFree(configs);
        }
        return d;
    }();
    (void)kept;
}
} // namespace orva_test
