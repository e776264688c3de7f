// Loads the renderer, starts a context as a view does and writes its argument to the support log.
#include "gl_test_kit.h"

#include <orva/scene/gl_context.h>

int main(int argc, char **argv)
{
    scene_test::gl_window window(16, 16);
    if (!window.ready())
        return 1;
    ORVA::detail::load_gl_extensions(0);
    ORVA::detail::support_log()("%s\n", argc > 1 ? argv[1] : "");
    return 0;
}
