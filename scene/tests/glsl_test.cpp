// Shader and program objects on llvmpipe, with the recording table for the calls that the
// driver cannot be made to fail.
#include "gl_recorder.h"
#include "gl_test_kit.h"

#include <orva/scene/gl_context.h>
#include <orva/scene/glsl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

namespace glsl_tests
{
using namespace ORVA;
using scene_test::gl_recorder;

namespace
{
const char kVertex[] = "void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }\n";
const char kFragment[] = "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n";
// Differs from kFragment only by the absent semicolon after vec4(...), so the vertex source still
// compiles and the failure comes from the fragment source.
const char kBrokenFragment[] = "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0) }\n";

int len(const char *s)
{
    return static_cast<int>(std::strlen(s));
}

class Glsl : public scene_test::gl_test
{
protected:
    void SetUp() override
    {
        scene_test::gl_test::SetUp();
        detail::support_log().set_disable_output(true);
        detail::load_gl_extensions(0);
        detail::support_log().set_disable_output(false);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests do not run without
        // shader objects.
        ASSERT_TRUE(detail::capabilities().has_shader_objects);
    }
};

// Turns an exception into its text for comparison. A call that does not throw gives a fixed
// string, which then shows up in the failed comparison; exceptions not derived from std::exception
// pass through.
std::string message_of(const std::function<void()> &f)
{
    try
    {
        f();
    }
    catch (const std::exception &e)
    {
        return e.what();
    }
    return "(no exception)";
}
} // namespace

TEST_F(Glsl, ProgramLinksAndDrawsRed)
{
    glsl_program program;
    ASSERT_NE(program.handle, 0u);
    // No link() call follows, so attach() itself has to leave the program linked. The quad below
    // sets no colour: the red comes from the fragment shader.
    program.attach(kVertex, len(kVertex), kFragment, len(kFragment));
    EXPECT_NE(program.vertex_shader->handle, 0u);
    EXPECT_NE(program.fragment_shader->handle, 0u);

    detail::real_gl().glUseProgramObjectARB(program.handle);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBegin(GL_QUADS);
    glVertex2f(-0.5f, -0.5f);
    glVertex2f(0.5f, -0.5f);
    glVertex2f(0.5f, 0.5f);
    glVertex2f(-0.5f, 0.5f);
    glEnd();
    detail::real_gl().glUseProgramObjectARB(0);
    scene_test::image img = win().read();
    save(img);
    EXPECT_TRUE(img.near(80, 60, {255, 0, 0, 255}, 2));
    EXPECT_TRUE(is_clear(img, 5, 5, {0, 0, 0, 255}));
}

TEST_F(Glsl, SyntaxErrorThrowsTheLogAndDestroyingDeletesAllHandles)
{
    gl_recorder rec;
    // Allocated with new so that the destructor runs while the recorder is active. The handles are
    // read before the delete, and clear() leaves only the destructor's calls to count: three, even
    // though attach() threw.
    auto *program = new glsl_program;
    const std::string message =
        message_of([&] { program->attach(kVertex, len(kVertex), kBrokenFragment, len(kBrokenFragment)); });
    EXPECT_NE(message.find("error"), std::string::npos) << message;
    EXPECT_EQ(message.find("GLSL:"), std::string::npos) << "the driver's log, not a fixed text: " << message;
    const double vertex = program->vertex_shader->handle;
    const double fragment = program->fragment_shader->handle;
    const double handle = program->handle;
    rec.clear();
    delete program;
    auto deletes = rec.calls_of("glDeleteObjectARB");
    ASSERT_EQ(deletes.size(), 3u);
    EXPECT_EQ(deletes[0].args[0], vertex);
    EXPECT_EQ(deletes[1].args[0], fragment);
    EXPECT_EQ(deletes[2].args[0], handle);
}

TEST_F(Glsl, LoadingTwiceDeletesTheFirstHandle)
{
    gl_recorder rec;
    glsl_shader_object shader;
    shader.load(kVertex, len(kVertex), 0x8B31);
    const double first = shader.handle;
    rec.clear();
    shader.load(kVertex, len(kVertex), 0x8B31);
    // Guards the indexing below. The old handle has to be deleted before the new one overwrites
    // it, or nothing would refer to it any more.
    ASSERT_GE(rec.calls.size(), 2u);
    EXPECT_EQ(rec.calls[0].name, "glDeleteObjectARB");
    EXPECT_EQ(rec.calls[0].args[0], first);
    EXPECT_EQ(rec.calls[1].name, "glCreateShaderObjectARB");
    EXPECT_EQ(rec.calls[1].args[0], 0x8B31);
}

namespace
{
// A driver that reports failure with an empty log.
void APIENTRY failed_without_log(GLhandleARB, GLenum, GLint *params)
{
    *params = 0;
}
// Reported once and then reset to GL_NO_ERROR, as glGetError clears its flag, so each expected
// failure has to set it anew.
GLenum g_error_to_report = GL_NO_ERROR;
GLenum APIENTRY reported_error()
{
    GLenum e = g_error_to_report;
    g_error_to_report = GL_NO_ERROR;
    return e;
}
} // namespace

TEST_F(Glsl, FailuresWithoutLogAreStillErrors)
{
    gl_recorder rec;
    // Each query now answers 0, whichever value is asked for. The source itself is valid; this
    // entry alone makes the load fail.
    rec.table.glGetObjectParameterivARB = &failed_without_log;
    glsl_shader_object shader;
    EXPECT_EQ(message_of([&] { shader.load(kVertex, len(kVertex), 0x8B31); }), "GLSL: compile error");

    glsl_program program;
    EXPECT_EQ(message_of([&] { program.link(); }), "GLSL: link error");
}

TEST_F(Glsl, PendingErrorsGiveTheFixedTexts)
{
    gl_recorder rec;
    rec.table.glGetError = &reported_error;
    g_error_to_report = GL_INVALID_OPERATION;
    EXPECT_EQ(message_of([] { glsl_program p; }), "GLSL: CreateProgramObject error");

    // The throwing constructor above used up the pending error, so this one succeeds.
    glsl_program program;
    g_error_to_report = GL_INVALID_OPERATION;
    EXPECT_EQ(message_of([&] { program.link(); }), "GLSL: link error");
    g_error_to_report = GL_INVALID_ENUM;
    // The shader object can be used without attach(), as it already exists once the program is
    // constructed. The text names the step that failed: the same error code gave two different
    // texts above.
    EXPECT_EQ(message_of([&] { program.vertex_shader->load(kVertex, len(kVertex), 0x8B31); }),
              "GLSL: shader load error");
}

} // namespace glsl_tests
