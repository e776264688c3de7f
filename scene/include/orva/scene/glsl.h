// GLSL shader and program objects on the ARB shader-object entry points. Failures throw
// std::runtime_error with a fixed text or the driver's information log. The GL context that made
// the handles must be current when they are made and destroyed.
#pragma once

#include <cstdint>

namespace ORVA
{
class glsl_shader_object
{
public:
    glsl_shader_object() = default;
    glsl_shader_object(const glsl_shader_object &) = delete;
    glsl_shader_object &operator=(const glsl_shader_object &) = delete;
    virtual ~glsl_shader_object();

    // Compiles source (length bytes) as a shader of type (0x8B31 vertex, 0x8B30 fragment),
    // deleting an earlier handle first.
    void load(const char *source, int length, uint32_t type);

    uint32_t handle = 0;
};

class glsl_program_object
{
public:
    glsl_program_object() = default;
    glsl_program_object(const glsl_program_object &) = delete;
    glsl_program_object &operator=(const glsl_program_object &) = delete;
    virtual ~glsl_program_object();

    void link();
    // Makes the program current; use_none goes back to the fixed pipeline.
    void use() const;
    static void use_none();
    // Sets a uniform of the current program by name; false when the program has no such uniform.
    bool set_uniform(const char *name, float value) const;
    bool set_uniform(const char *name, float x, float y, float z, float w) const;

    uint32_t handle = 0;
};

// A program that owns one vertex and one fragment shader; they are deleted before the program.
class glsl_program : public glsl_program_object
{
public:
    glsl_program();
    ~glsl_program() override;

    // Loads both shaders, attaches them and links.
    void attach(const char *vertex_source, int vertex_length, const char *fragment_source, int fragment_length);

    glsl_shader_object *vertex_shader = nullptr;
    glsl_shader_object *fragment_shader = nullptr;
};
} // namespace ORVA
