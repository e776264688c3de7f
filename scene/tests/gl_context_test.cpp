// The pixel-format choice, the extension loader with its flags and entry points, the framebuffer
// probe and the support log, on llvmpipe through the headless host.
#include <orva_test_paths.h>
#include "gl_recorder.h"
#include "gl_test_kit.h"

#include <orva/scene/gl_context.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace gl_context_tests
{
using namespace ORVA::detail;
using scene_test::gl_recorder;

namespace
{
std::string log_path()
{
    const char *data = std::getenv("XDG_DATA_HOME");
    return std::string(data != nullptr ? data : "") + "/Kestrow/Rivora/log/opengl-support.log";
}

// Binary mode keeps the CR LF pairs that the tests look for. A missing file reads as an empty
// string, the same as an emptied log.
std::string read_log()
{
    std::ifstream in(log_path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The texts of the log's lines, each checked for its "yyyy/mm/dd hh:mm:ss.fff Info: " opening
// and CR LF end.
std::vector<std::string> log_lines(const std::string &log)
{
    std::vector<std::string> texts;
    // A 0 here stands for any digit, and every other character must match exactly.
    const std::string pattern = "0000/00/00 00:00:00.000 Info: ";
    size_t at = 0;
    while (at < log.size())
    {
        size_t end = log.find("\r\n", at);
        if (end == std::string::npos)
        {
            // An unfinished last line is reported as a failure and left out of the result. The
            // loop has to end there, since there is no next line to move to.
            ADD_FAILURE() << "line without CR LF: " << log.substr(at);
            break;
        }
        const std::string line = log.substr(at, end - at);
        // The length test comes first so that line[i] below stays within the line.
        bool stamped = line.size() >= pattern.size();
        for (size_t i = 0; stamped && i < pattern.size(); ++i)
            stamped = pattern[i] == '0' ? (line[i] >= '0' && line[i] <= '9') : line[i] == pattern[i];
        EXPECT_TRUE(stamped) << line;
        // A line with a bad opening is kept whole, so the lines after it keep their indices and
        // the caller's checks still refer to the right ones.
        texts.push_back(stamped ? line.substr(pattern.size()) : line);
        at = end + 2;
    }
    return texts;
}

// Truncates the file so that a test sees its own lines only.
void empty_log()
{
    // The temporary stream truncates the file on opening and closes it at the end of the
    // statement, before the test writes anything.
    std::ofstream(log_path(), std::ios::binary | std::ios::trunc);
}

// The log's output switch for the length of a test.
struct output_switch
{
    // The old setting is read before the new one is applied. True silences the log, so
    // output_switch on(false) turns it on.
    explicit output_switch(bool disabled) : saved(support_log().get_disable_output())
    {
        support_log().set_disable_output(disabled);
    }
    // Restoring in the destructor also covers a test that an ASSERT leaves early. Nested switches
    // unwind in reverse order, each putting back what it found.
    ~output_switch() { support_log().set_disable_output(saved); }
    bool saved;
};

// The order matches the bits of the disable mask, from 0x01 for framebuffer objects to 0x80 for
// buffer objects.
const char *kAllTokens = "GL_EXT_framebuffer_object GL_ARB_multitexture GL_ARB_shader_objects "
                         "GL_ARB_vertex_program GL_ARB_vertex_shader GL_ARB_fragment_program "
                         "GL_ARB_fragment_shader GL_ARB_vertex_buffer_object";
} // namespace

TEST(ExtensionSearch, WholeTokensOnly)
{
    // The rows cover a match at the start, middle and end of a list, repeated blanks and a tab,
    // and names that are longer or cut short. A name that itself contains a space is not found
    // even when the list has that exact text, and a null list is simply a list without a match.
    struct row
    {
        const char *list;
        const char *name;
        bool found;
    } const rows[] = {
        {"GL_ARB_multitexture GL_ARB_vertex_shader", "GL_ARB_vertex_shader", true},
        {"GL_ARB_vertex_shader", "GL_ARB_vertex_shader", true},
        {"GL_ARB_vertex_shader_extended GL_ARB_vertex_shader2", "GL_ARB_vertex_shader", false},
        {"GL_ARB_vertex_sha", "GL_ARB_vertex_shader", false},
        {"GL_A   GL_B    GL_ARB_vertex_shader   GL_C", "GL_ARB_vertex_shader", true},
        {"   \t GL_ARB_vertex_shader", "GL_ARB_vertex_shader", true},
        {"GL_ARB_vertex_shader GL_X", "GL_ARB_vertex_shader GL_X", false},
        {nullptr, "GL_ARB_vertex_shader", false},
        {"", "GL_ARB_vertex_shader", false},
        {"   ", "GL_ARB_vertex_shader", false},
    };
    // The null list needs its own text in the message, because streaming a null character pointer
    // is undefined.
    for (const row &r : rows)
        EXPECT_EQ(find_extension(r.list, r.name), r.found) << (r.list ? r.list : "(null)") << " / " << r.name;
}

class GlContext : public scene_test::gl_test
{
};

TEST_F(GlContext, ViewStartWritesTheDriverReport)
{
    output_switch on(false);
    empty_log();
    // A second window and context, as a view starts them, after the fixture's.
    scene_test::gl_window view(64, 48);
    ASSERT_TRUE(view.ready());
    // Mask 0 disables nothing, so no "disabled" lines add to the seven expected below.
    load_gl_extensions(0);

    const std::vector<std::string> lines = log_lines(read_log());
    ASSERT_EQ(lines.size(), 7u);
    // The comparison starts at the closing bracket, leaving out the text between the brackets,
    // which is not fixed here. FLG is printed in hexadecimal: 24 is the 0x24 checked in dwFlags
    // below.
    EXPECT_EQ(lines[0].substr(lines[0].find(')')),
              ") VER  1: FLG       24: PXTYPE 0: Colorbits 32: RGBA ( 8/ 8/ 8/ 8) [16/ 8/ 0/24]: AccumBits  0: "
              "RGBA ( 0/ 0/ 0/ 0): DepthBits 24: StencilBits  8: Aux 0: Layer 0: LayerMask 0: VisibleMask 0: "
              "DamageMask 0");
    EXPECT_EQ(lines[0].rfind("Selected PixelFormat: (", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("GL_VENDOR = ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("GL_RENDERER = llvmpipe", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3].rfind("GL_VERSION = ", 0), 0u) << lines[3];
    EXPECT_EQ(lines[4].rfind("GL_EXTENSIONS = ", 0), 0u);
    // The leading space ties the match to the start of a token. It would also match the first one,
    // since a space follows the equals sign.
    EXPECT_NE(lines[4].find(" GL_ARB_vertex_buffer_object"), std::string::npos);
    EXPECT_EQ(lines[5], "GL_STENCIL_BITS = 8");
    EXPECT_EQ(lines[6], "GL_ALPHA_BITS = 8");
    // A filled-in descriptor has its size of 40 here. A failed choice leaves 0, as
    // BitmapFormatAndFailedSurface checks.
    EXPECT_EQ(view.context().pixel_format.nSize, 40);
    EXPECT_EQ(view.context().pixel_format.dwFlags, 0x24u);

    const gl_capabilities &caps = capabilities();
    EXPECT_TRUE(caps.has_framebuffer_object && caps.has_multitexture && caps.has_shader_objects &&
                caps.has_vertex_program && caps.has_vertex_shader && caps.has_fragment_program &&
                caps.has_fragment_shader);
    EXPECT_NE(real_gl().glGenBuffersARB, nullptr);
    EXPECT_NE(real_gl().glUseProgramObjectARB, nullptr);
    EXPECT_NE(real_gl().glActiveTextureARB, nullptr);
}

TEST_F(GlContext, QuietLoaderQueriesOnlyTheExtensionList)
{
    output_switch off(true);
    empty_log();
    {
        // The recorder has a scope of its own, so it is gone before the log and the flags are
        // checked.
        gl_recorder rec;
        load_gl_extensions(0);
        EXPECT_EQ(rec.count("glGetIntegerv"), 0u);
        // The search needs the list; the driver report is not asked for.
        auto strings = rec.calls_of("glGetString");
        // This must be an ASSERT because the next line indexes the first call.
        ASSERT_EQ(strings.size(), 1u);
        EXPECT_EQ(strings[0].args[0], GL_EXTENSIONS);
    }
    EXPECT_EQ(read_log(), "");
    // Silence changes the report and nothing else: the capability flags are still worked out.
    EXPECT_TRUE(capabilities().has_fragment_shader);
}

TEST_F(GlContext, DisableMaskClearsFlagsAndBufferEntries)
{
    output_switch on(false);
    struct row
    {
        unsigned mask;
        const char *line;
    } const rows[] = {
        {0x01, "GL_EXT_framebuffer_object disabled\r\n"}, {0x02, "GL_ARB_multitexture disabled\r\n"},
        {0x04, "GL_ARB_shader_objects disabled\r\n"},     {0x08, "GL_ARB_vertex_program disabled\r\n"},
        {0x10, "GL_ARB_vertex_shader disabled\r\n"},      {0x20, "GL_ARB_fragment_program disabled\r\n"},
        {0x40, "GL_ARB_fragment_shader disabled\r\n"},    {0x80, "GL_ARB_vertex_buffer_object disabled\r\n"},
    };
    for (const row &r : rows)
    {
        // The log is emptied for each row, otherwise the lines of earlier masks would break the
        // count below.
        empty_log();
        load_gl_extensions(r.mask);
        const std::string log = read_log();
        EXPECT_NE(log.find(std::string("Info: ") + r.line), std::string::npos) << r.mask << "\n" << log;
        // The first and last match coincide when there is exactly one. They also coincide when
        // there is none, so this relies on the check above having found the line.
        EXPECT_EQ(log.find(" disabled"), log.rfind(" disabled")) << "one line only for mask " << r.mask;
    }

    // Masking framebuffer objects clears the flag but keeps the entry points. Code must therefore
    // test the flag, because a pointer that is not null does not mean the feature is enabled.
    load_gl_extensions(0x01);
    EXPECT_FALSE(capabilities().has_framebuffer_object);
    EXPECT_TRUE(capabilities().has_multitexture);
    // The framebuffer entry points are still resolved.
    EXPECT_NE(real_gl().glGenFramebuffersEXT, nullptr);
    EXPECT_NE(real_gl().glBindFramebufferEXT, nullptr);
    EXPECT_NE(real_gl().glDeleteFramebuffersEXT, nullptr);
    EXPECT_NE(real_gl().glFramebufferTexture2DEXT, nullptr);
    EXPECT_NE(real_gl().glGenBuffersARB, nullptr);

    // Buffer objects behave the other way: the mask sets their entry points to null. The
    // framebuffer flag is true again because each load works the flags out afresh instead of
    // adding to the previous mask.
    load_gl_extensions(0x80);
    EXPECT_TRUE(capabilities().has_framebuffer_object);
    EXPECT_EQ(real_gl().glGenBuffersARB, nullptr);
    EXPECT_EQ(real_gl().glBindBufferARB, nullptr);
    EXPECT_EQ(real_gl().glBufferDataARB, nullptr);
    EXPECT_EQ(real_gl().glDeleteBuffersARB, nullptr);
    // The flags and entry points outlive the test, so a load with mask 0 puts the full set back.
    load_gl_extensions(0);
    EXPECT_NE(real_gl().glDeleteBuffersARB, nullptr);
}

namespace
{
// This is a global because a plain GL function pointer cannot carry state. The returned pointer
// refers to this string's own storage, so the list is changed between loads and not during one.
std::string g_synthetic_list;
const GLubyte *APIENTRY synthetic_get_string(GLenum name)
{
    if (name == GL_EXTENSIONS)
        return reinterpret_cast<const GLubyte *>(g_synthetic_list.c_str());
    // Other names go to real_gl(), not to the recorder's table, which holds this very function and
    // would call it again without end.
    return real_gl().glGetString(name);
}

// This drops one of the four buffer functions, as if the driver listed the extension but lacked an
// entry point.
void *no_delete_buffers(const char *name)
{
    return std::string(name) == "glDeleteBuffersARB" ? nullptr : platform::gl::get_proc_address(name);
}
} // namespace

TEST_F(GlContext, UnlistedGroupsHaveNullEntries)
{
    output_switch off(true);
    gl_recorder rec;
    rec.table.glGetString = &synthetic_get_string;

    // Without the shader-object token the driver would still give stubs for every name.
    ASSERT_NE(platform::gl::get_proc_address("glCreateProgramObjectARB"), nullptr);
    g_synthetic_list = kAllTokens;
    // 21 is the length of "GL_ARB_shader_objects". The added X turns it into a different token and
    // leaves the other seven as they were.
    g_synthetic_list.replace(g_synthetic_list.find("GL_ARB_shader_objects"), 21, "GL_ARB_shader_objectsX");
    load_gl_extensions(0);
    EXPECT_FALSE(capabilities().has_shader_objects);
    EXPECT_TRUE(capabilities().has_vertex_shader);
    // The pointer is null although the platform can resolve the name, as asserted above. The
    // extension list decides, not the result of the lookup.
    EXPECT_EQ(real_gl().glCreateProgramObjectARB, nullptr);
    EXPECT_EQ(real_gl().glUniform4fARB, nullptr);
    EXPECT_NE(real_gl().glGenFramebuffersEXT, nullptr);

    // A longer name that begins with the vertex-shader token is not the token.
    g_synthetic_list = "GL_ARB_vertex_shader_tessellation GL_ARB_multitexture";
    load_gl_extensions(0);
    EXPECT_FALSE(capabilities().has_vertex_shader);
    EXPECT_TRUE(capabilities().has_multitexture);
    // The groups absent from this short list lose the pointers they had from the previous load, so
    // stale entry points do not survive a reload.
    EXPECT_EQ(real_gl().glGenFramebuffersEXT, nullptr);
    EXPECT_EQ(real_gl().glGenBuffersARB, nullptr);
    EXPECT_NE(real_gl().glActiveTextureARB, nullptr);

    // Buffer objects are all or none.
    g_synthetic_list = kAllTokens;
    auto saved = gl_platform().get_proc_address;
    gl_platform().get_proc_address = &no_delete_buffers;
    load_gl_extensions(0);
    // The real lookup is put back before any check, so a failing expectation cannot leave the
    // substitute in place.
    gl_platform().get_proc_address = saved;
    // The list names the extension and three of the four functions resolve, yet those three are
    // cleared as well. A caller can thus test a single pointer for the whole group.
    EXPECT_EQ(real_gl().glGenBuffersARB, nullptr);
    EXPECT_EQ(real_gl().glBindBufferARB, nullptr);
    EXPECT_EQ(real_gl().glBufferDataARB, nullptr);

    // With the real lookup back and the full list still in place, this load restores the buffer
    // entry points for later tests.
    load_gl_extensions(0);
    EXPECT_NE(real_gl().glDeleteBuffersARB, nullptr);
}

namespace
{
bool failing_choice(platform::gl::surface_kind, platform::gl::config &, int &error)
{
    // The log prints this in decimal: 0x3009 is 3 * 4096 + 9 = 12297, the number the probe test
    // searches for.
    error = 0x3009; // EGL_BAD_MATCH
    return false;
}
} // namespace

TEST_F(GlContext, FramebufferProbe)
{
    output_switch off(true);
    platform::gl::context *before = platform::gl::current_context();
    // The live counts are compared after both the successful and the failed probe, to show that
    // the scratch surface and context are released on either path.
    const int surfaces = platform::gl::live_surfaces();
    const int contexts = platform::gl::live_contexts();
    EXPECT_TRUE(test_framebuffer_support());
    EXPECT_EQ(platform::gl::live_surfaces(), surfaces);
    EXPECT_EQ(platform::gl::live_contexts(), contexts);
    // The scratch context is gone and none is current; the fixture's context is made current again.
    EXPECT_EQ(platform::gl::current_context(), nullptr);
    // A successful probe leaves no context current, so a caller that goes on drawing must make its
    // own current again, as here.
    ASSERT_TRUE(make_current(win().context()));
    EXPECT_EQ(platform::gl::current_context(), before);

    // This nests inside the quiet switch above. The first probe runs silently and the failing one
    // writes to a log emptied just before it.
    output_switch on(false);
    empty_log();
    auto saved = gl_platform().choose_config;
    // The choice fails before there is a scratch context, so unlike the successful run this one
    // does not disturb the current context.
    gl_platform().choose_config = &failing_choice;
    EXPECT_FALSE(test_framebuffer_support());
    gl_platform().choose_config = saved;
    EXPECT_EQ(platform::gl::live_surfaces(), surfaces);
    EXPECT_EQ(platform::gl::live_contexts(), contexts);
    // The scratch context never became current, so the fixture's context still is.
    EXPECT_EQ(platform::gl::current_context(), before);
    const std::string log = read_log();
    EXPECT_NE(log.find(" Error: ChoosePixelFormat: 12297\r\n"), std::string::npos) << log;
    ASSERT_TRUE(make_current(win().context()));
}

TEST_F(GlContext, BitmapFormatAndFailedSurface)
{
    output_switch on(false);
    empty_log();
    gl_context bitmap;
    gl_device device;
    device.width = 32;
    device.height = 16;
    // The last argument asks for a bitmap surface. With no window to measure, the size comes from
    // the device's width and height, which must be set beforehand.
    ASSERT_TRUE(choose_pixel_format(bitmap, device, true));
    // A window format has 0x24 and a bitmap format 0x28: the 0x20 bit is common, and 0x04 is
    // exchanged for 0x08.
    EXPECT_EQ(bitmap.pixel_format.dwFlags, 0x28u);
    int w = 0;
    int h = 0;
    ASSERT_TRUE(platform::gl::surface_size(device.surface, w, h));
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 16);
    // The device is local to the test, so its surface has to be released by hand.
    release_device(device);

    // A window the host does not know: the surface cannot be made.
    gl_context failed;
    gl_device nowhere;
    nowhere.window = reinterpret_cast<platform::HWND>(0x42);
    EXPECT_FALSE(choose_pixel_format(failed, nowhere, false));
    EXPECT_EQ(failed.pixel_format.nSize, 0);
    // The error text is matched up to the colon, leaving the number after it open.
    EXPECT_NE(read_log().find(" Error: SetPixelFormat: "), std::string::npos);
}

TEST_F(GlContext, WindowSurfaceFollowsTheClientSize)
{
    int w = 0;
    int h = 0;
    ASSERT_TRUE(platform::gl::surface_size(win().device().surface, w, h));
    EXPECT_EQ(w, 160);
    EXPECT_EQ(h, 120);
    win().host().resize(win().window(), 80, 40);
    // The surface size is queried after the context has been made current again following the
    // resize.
    ASSERT_TRUE(make_current(win().context()));
    ASSERT_TRUE(platform::gl::surface_size(win().device().surface, w, h));
    EXPECT_EQ(w, 80);
    EXPECT_EQ(h, 40);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    GLubyte pixel[4] = {};
    // Coordinates count from 0, so (79, 39) is the far corner of an 80 by 40 surface. The pixel is
    // read before the swap, since the back buffer's contents are not dependable afterwards.
    glReadPixels(79, 39, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    // Index 2 is blue in RGBA order, and the clear value 1 becomes 255 in a byte.
    EXPECT_EQ(pixel[2], 255);
    EXPECT_TRUE(platform::gl::swap(win().context().hglrc));
}

// The file is made afresh when the library loads: of two runs only the second one's lines stay.
TEST(SupportLog, EachLoadStartsAFreshFile)
{
    // A separate program is needed because this process has already loaded the library. The child
    // inherits the environment, so both sides resolve XDG_DATA_HOME to the same log file.
    const std::string program = orva_test::build_path("ORVA_SUPPORT_LOG_PROGRAM");
    ASSERT_EQ(std::system((program + " first-run").c_str()), 0);
    // The first run's line must be seen before the second run starts. Without this check its
    // absence later could just mean that it was never written.
    EXPECT_NE(read_log().find("first-run"), std::string::npos);
    ASSERT_EQ(std::system((program + " second-run").c_str()), 0);
    const std::string log = read_log();
    EXPECT_EQ(log.find("first-run"), std::string::npos) << log;
    EXPECT_NE(log.find("Info: second-run\r\n"), std::string::npos) << log;
}

} // namespace gl_context_tests
