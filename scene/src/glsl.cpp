// GLSL shader and program objects.
#include <orva/scene/glsl.h>

#include "gl_api.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace ORVA
{
namespace
{
using detail::gl;

// Reading the error also clears it, so each call reports only what happened since the previous
// one. An error left by earlier, unrelated GL calls is picked up by the next check here.
bool error_pending()
{
    return gl().glGetError() != GL_NO_ERROR;
}

// The driver's information log of a failed compile or link. An empty log still means failure:
// the fixed text stands in for it, so a broken shader is never taken for a working one.
[[noreturn]] void throw_log(GLhandleARB handle, const char *fallback)
{
    GLint length = 0;
    gl().glGetObjectParameterivARB(handle, GL_OBJECT_INFO_LOG_LENGTH_ARB, &length);
    if (length > 0)
    {
        // One extra zeroed byte keeps the text terminated even if the driver writes no terminator
        // or nothing at all.
        std::vector<char> log(static_cast<size_t>(length) + 1, '\0');
        GLsizei written = 0;
        gl().glGetInfoLogARB(handle, length + 1, &written, log.data());
        std::string text(log.data());
        if (!text.empty())
            throw std::runtime_error(text);
    }
    throw std::runtime_error(fallback);
}
} // namespace

glsl_shader_object::~glsl_shader_object()
{
    if (handle != 0)
        gl().glDeleteObjectARB(handle);
}

// Replaces any earlier shader of this object. On a failed compile the handle is kept, so the
// destructor or the next load deletes it.
void glsl_shader_object::load(const char *source, int length, uint32_t type)
{
    if (handle != 0)
    {
        gl().glDeleteObjectARB(handle);
        handle = 0;
    }
    handle = gl().glCreateShaderObjectARB(type);
    if (error_pending())
        throw std::runtime_error("GLSL: shader load error");
    const GLcharARB *text = source;
    // The length is passed explicitly, so the source needs no terminating zero.
    const GLint size = length;
    gl().glShaderSourceARB(handle, 1, &text, &size);
    if (error_pending())
        throw std::runtime_error("GLSL: shader load error");
    if (error_pending())
        throw std::runtime_error("GLSL: compile error");
    gl().glCompileShaderARB(handle);
    GLint status = 0;
    gl().glGetObjectParameterivARB(handle, GL_OBJECT_COMPILE_STATUS_ARB, &status);
    // The compile counts as good only if the status is set and GL reports no error; either one
    // failing leads to the log.
    if (!error_pending() && status != 0)
        return;
    throw_log(handle, "GLSL: compile error");
}

glsl_program_object::~glsl_program_object()
{
    if (handle != 0)
        gl().glDeleteObjectARB(handle);
}

void glsl_program_object::use() const
{
    gl().glUseProgramObjectARB(handle);
}

void glsl_program_object::use_none()
{
    gl().glUseProgramObjectARB(0);
}

// False means the linked program has no active uniform of that name, which also happens when the
// compiler dropped an unused one. The value goes to the program in use, so use has to be called
// before this.
bool glsl_program_object::set_uniform(const char *name, float value) const
{
    detail::gl_api &api = gl();
    const GLint at = api.glGetUniformLocationARB(handle, name);
    if (at < 0)
        return false;
    api.glUniform1fARB(at, value);
    return true;
}

bool glsl_program_object::set_uniform(const char *name, float x, float y, float z, float w) const
{
    detail::gl_api &api = gl();
    const GLint at = api.glGetUniformLocationARB(handle, name);
    if (at < 0)
        return false;
    api.glUniform4fARB(at, x, y, z, w);
    return true;
}

// Needs the shaders attached. An error still pending from earlier calls throws before linking
// starts.
void glsl_program_object::link()
{
    if (error_pending())
        throw std::runtime_error("GLSL: link error");
    gl().glLinkProgramARB(handle);
    GLint status = 0;
    gl().glGetObjectParameterivARB(handle, GL_OBJECT_LINK_STATUS_ARB, &status);
    if (!error_pending() && status != 0)
        return;
    throw_log(handle, "GLSL: link error");
}

glsl_program::glsl_program()
{
    handle = gl().glCreateProgramObjectARB();
    if (error_pending())
        throw std::runtime_error("GLSL: CreateProgramObject error");
    vertex_shader = new glsl_shader_object;
    fragment_shader = new glsl_shader_object;
}

glsl_program::~glsl_program()
{
    // The shaders go before the base class deletes the program. GL only marks an attached shader
    // for deletion and keeps it until the program lets go of it.
    delete vertex_shader;
    delete fragment_shader;
}

void glsl_program::attach(const char *vertex_source, int vertex_length, const char *fragment_source,
                          int fragment_length)
{
    // Both sources are compiled before either is attached, so a compile error leaves the program
    // without new shaders.
    vertex_shader->load(vertex_source, vertex_length, GL_VERTEX_SHADER_ARB);
    fragment_shader->load(fragment_source, fragment_length, GL_FRAGMENT_SHADER_ARB);
    gl().glAttachObjectARB(handle, vertex_shader->handle);
    if (error_pending())
        throw std::runtime_error("GLSL: AttachObjectARB error");
    gl().glAttachObjectARB(handle, fragment_shader->handle);
    if (error_pending())
        throw std::runtime_error("GLSL: AttachObjectARB error");
    link();
}
} // namespace ORVA
