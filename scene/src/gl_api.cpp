// The real GL table and the installed one.
#include "gl_api.h"

namespace ORVA::detail
{
namespace
{
gl_api make_real()
{
    gl_api table;
// Taking the address of ::name binds each core entry when the library is linked. The extension
// members are not in this list, so they stay null until resolve_entry_points fills them.
#define ORVA_GL_CORE_ENTRY(result, name, params, args) table.name = &::name;
    ORVA_GL_CORE_FUNCTIONS(ORVA_GL_CORE_ENTRY)
#undef ORVA_GL_CORE_ENTRY
    return table;
}

gl_api g_real = make_real();
gl_api *g_installed = nullptr;
} // namespace

gl_api &gl() noexcept
{
    return g_installed != nullptr ? *g_installed : g_real;
}

gl_api &real_gl() noexcept
{
    return g_real;
}

gl_api *set_gl_api(gl_api *table) noexcept
{
    gl_api *previous = g_installed;
    g_installed = table;
    return previous;
}
} // namespace ORVA::detail
