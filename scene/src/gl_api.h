// The renderer's one way to OpenGL: a table of function pointers, core and extension entry points
// alike. The real table takes the core functions from the GL library and the extension entry
// points from the loader (gl_context.cpp), whose 25 entries are the process-wide entry-point
// table. Tests install a table of their own that records calls, fails chosen ones and forwards
// the rest, so every call the renderer makes can be counted and ordered.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

namespace ORVA::detail
{
// X(result, name, (parameters), (arguments))
#define ORVA_GL_CORE_FUNCTIONS(X)                                                                   \
    X(const GLubyte *, glGetString, (GLenum name), (name))                                          \
    X(void, glGetIntegerv, (GLenum pname, GLint * data), (pname, data))                             \
    X(void, glGetFloatv, (GLenum pname, GLfloat * data), (pname, data))                             \
    X(GLenum, glGetError, (), ())                                                                   \
    X(void, glFlush, (), ())                                                                        \
    X(void, glEnable, (GLenum cap), (cap))                                                          \
    X(void, glDisable, (GLenum cap), (cap))                                                         \
    X(GLboolean, glIsEnabled, (GLenum cap), (cap))                                                  \
    X(void, glAlphaFunc, (GLenum func, GLclampf ref), (func, ref))                                  \
    X(void, glBlendFunc, (GLenum sfactor, GLenum dfactor), (sfactor, dfactor))                      \
    X(void, glCullFace, (GLenum mode), (mode))                                                      \
    X(void, glDepthFunc, (GLenum func), (func))                                                     \
    X(void, glLineStipple, (GLint factor, GLushort pattern), (factor, pattern))                     \
    X(void, glLineWidth, (GLfloat width), (width))                                                  \
    X(void, glPolygonMode, (GLenum face, GLenum mode), (face, mode))                                \
    X(void, glPointSize, (GLfloat size), (size))                                                    \
    X(void, glFrontFace, (GLenum mode), (mode))                                                     \
    X(void, glShadeModel, (GLenum mode), (mode))                                                    \
    X(void, glFogi, (GLenum pname, GLint param), (pname, param))                                    \
    X(void, glFogf, (GLenum pname, GLfloat param), (pname, param))                                  \
    X(void, glFogfv, (GLenum pname, const GLfloat *params), (pname, params))                        \
    X(void, glDepthMask, (GLboolean flag), (flag))                                                  \
    X(void, glPolygonStipple, (const GLubyte *mask), (mask))                                        \
    X(void, glPolygonOffset, (GLfloat factor, GLfloat units), (factor, units))                      \
    X(void, glColor4fv, (const GLfloat *v), (v))                                                    \
    X(void, glMaterialfv, (GLenum face, GLenum pname, const GLfloat *params), (face, pname, params)) \
    X(void, glMaterialf, (GLenum face, GLenum pname, GLfloat param), (face, pname, param))          \
    X(void, glGetMaterialfv, (GLenum face, GLenum pname, GLfloat * params), (face, pname, params)) \
    ORVA_GL_TEXTURE_FUNCTIONS(X)                                                                    \
    ORVA_GL_ARRAY_FUNCTIONS(X)                                                                      \
    ORVA_GL_VIEW_FUNCTIONS(X)                                                                       \
    ORVA_GL_PRIMITIVE_FUNCTIONS(X)

// The point primitives' occlusion probe and pixel transfer, and the structural primitives.
#define ORVA_GL_PRIMITIVE_FUNCTIONS(X)                                                              \
    X(void, glColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a), (r, g, b, a))        \
    X(void, glStencilFunc, (GLenum func, GLint ref, GLuint mask), (func, ref, mask))                \
    X(void, glStencilOp, (GLenum fail, GLenum zfail, GLenum zpass), (fail, zfail, zpass))           \
    X(void, glReadPixels,                                                                           \
      (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void *pixels),  \
      (x, y, width, height, format, type, pixels))                                                  \
    X(void, glPixelTransferf, (GLenum pname, GLfloat param), (pname, param))                        \
    X(void, glRotated, (GLdouble angle, GLdouble x, GLdouble y, GLdouble z), (angle, x, y, z))      \
    X(void, glScaled, (GLdouble x, GLdouble y, GLdouble z), (x, y, z))                              \
    X(void, glClipPlane, (GLenum plane, const GLdouble *equation), (plane, equation))                \
    X(void, glCopyTexImage2D,                                                                       \
      (GLenum target, GLint level, GLenum format, GLint x, GLint y, GLsizei w, GLsizei h, GLint b), \
      (target, level, format, x, y, w, h, b))

// The camera set-up, the orthographic overlay and the immediate-mode lines of debug diagrams.
#define ORVA_GL_VIEW_FUNCTIONS(X)                                                                   \
    X(void, glLoadIdentity, (), ())                                                                 \
    X(void, glOrtho, (GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f),       \
      (l, r, b, t, n, f))                                                                           \
    X(void, glGetDoublev, (GLenum pname, GLdouble * data), (pname, data))                           \
    X(void, glPushAttrib, (GLbitfield mask), (mask))                                                \
    X(void, glPopAttrib, (), ())                                                                    \
    X(void, glBegin, (GLenum mode), (mode))                                                         \
    X(void, glEnd, (), ())                                                                          \
    X(void, glColor3d, (GLdouble r, GLdouble g, GLdouble b), (r, g, b))                             \
    X(void, glVertex3d, (GLdouble x, GLdouble y, GLdouble z), (x, y, z))

// Textures, and the pixel and matrix calls of off-screen passes.
#define ORVA_GL_TEXTURE_FUNCTIONS(X)                                                                \
    X(void, glGenTextures, (GLsizei n, GLuint * textures), (n, textures))                           \
    X(void, glDeleteTextures, (GLsizei n, const GLuint *textures), (n, textures))                   \
    X(void, glBindTexture, (GLenum target, GLuint texture), (target, texture))                      \
    X(void, glPixelStorei, (GLenum pname, GLint param), (pname, param))                             \
    X(void, glTexParameteri, (GLenum target, GLenum pname, GLint param), (target, pname, param))    \
    X(void, glTexEnvi, (GLenum target, GLenum pname, GLint param), (target, pname, param))          \
    X(void, glTexImage2D,                                                                           \
      (GLenum target, GLint level, GLint internal, GLsizei width, GLsizei height, GLint border,      \
       GLenum format, GLenum type, const void *pixels),                                             \
      (target, level, internal, width, height, border, format, type, pixels))                       \
    X(void, glMatrixMode, (GLenum mode), (mode))                                                    \
    X(void, glPushMatrix, (), ())                                                                   \
    X(void, glPopMatrix, (), ())                                                                    \
    X(void, glTranslated, (GLdouble x, GLdouble y, GLdouble z), (x, y, z))                          \
    X(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))   \
    X(void, glClearColor, (GLclampf r, GLclampf g, GLclampf b, GLclampf a), (r, g, b, a))           \
    X(void, glClearDepth, (GLclampd depth), (depth))                                                \
    X(void, glClear, (GLbitfield mask), (mask))                                                    \
    X(void, glClearStencil, (GLint s), (s))                                                        \
    X(void, glHint, (GLenum target, GLenum mode), (target, mode))                                  \
    X(void, glLightfv, (GLenum light, GLenum pname, const GLfloat *params), (light, pname, params))  \
    ORVA_GL_RASTER_FUNCTIONS(X)

// Bitmap text and pixel rectangles at the raster position.
#define ORVA_GL_RASTER_FUNCTIONS(X)                                                                 \
    X(void, glRasterPos3d, (GLdouble x, GLdouble y, GLdouble z), (x, y, z))                         \
    X(void, glRasterPos2i, (GLint x, GLint y), (x, y))                                              \
    X(void, glBitmap,                                                                               \
      (GLsizei width, GLsizei height, GLfloat xorig, GLfloat yorig, GLfloat xmove, GLfloat ymove,   \
       const GLubyte *bitmap),                                                                      \
      (width, height, xorig, yorig, xmove, ymove, bitmap))                                          \
    X(void, glPixelZoom, (GLfloat xfactor, GLfloat yfactor), (xfactor, yfactor))                    \
    X(void, glDrawPixels, (GLsizei width, GLsizei height, GLenum format, GLenum type, const void *pixels), \
      (width, height, format, type, pixels))

// Vertex arrays.
#define ORVA_GL_ARRAY_FUNCTIONS(X)                                                                  \
    X(void, glEnableClientState, (GLenum array), (array))                                           \
    X(void, glDisableClientState, (GLenum array), (array))                                          \
    X(void, glVertexPointer, (GLint size, GLenum type, GLsizei stride, const void *pointer),        \
      (size, type, stride, pointer))                                                                \
    X(void, glNormalPointer, (GLenum type, GLsizei stride, const void *pointer), (type, stride, pointer)) \
    X(void, glTexCoordPointer, (GLint size, GLenum type, GLsizei stride, const void *pointer),      \
      (size, type, stride, pointer))                                                                \
    X(void, glColorPointer, (GLint size, GLenum type, GLsizei stride, const void *pointer),         \
      (size, type, stride, pointer))                                                                \
    X(void, glDrawElements, (GLenum mode, GLsizei count, GLenum type, const void *indices),         \
      (mode, count, type, indices))

// The 25 extension entry points, in the loader's group order: shader objects, framebuffer
// objects, multitexture, buffer objects.
#define ORVA_GL_SHADER_FUNCTIONS(X)                                                                 \
    X(void, glAttachObjectARB, (GLhandleARB program, GLhandleARB shader), (program, shader))        \
    X(void, glCompileShaderARB, (GLhandleARB shader), (shader))                                     \
    X(GLhandleARB, glCreateProgramObjectARB, (), ())                                                \
    X(GLhandleARB, glCreateShaderObjectARB, (GLenum type), (type))                                  \
    X(void, glDeleteObjectARB, (GLhandleARB object), (object))                                      \
    X(void, glGetInfoLogARB, (GLhandleARB object, GLsizei size, GLsizei * length, GLcharARB * log), \
      (object, size, length, log))                                                                  \
    X(void, glGetObjectParameterivARB, (GLhandleARB object, GLenum pname, GLint * params),          \
      (object, pname, params))                                                                      \
    X(GLint, glGetUniformLocationARB, (GLhandleARB program, const GLcharARB *name), (program, name)) \
    X(void, glLinkProgramARB, (GLhandleARB program), (program))                                     \
    X(void, glShaderSourceARB,                                                                      \
      (GLhandleARB shader, GLsizei count, const GLcharARB **text, const GLint *length),              \
      (shader, count, text, length))                                                                \
    X(void, glUniform1fARB, (GLint location, GLfloat v0), (location, v0))                           \
    X(void, glUniform1iARB, (GLint location, GLint v0), (location, v0))                             \
    X(void, glUniform2fARB, (GLint location, GLfloat v0, GLfloat v1), (location, v0, v1))           \
    X(void, glUniform3fARB, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2),                   \
      (location, v0, v1, v2))                                                                       \
    X(void, glUniform4fARB, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3),       \
      (location, v0, v1, v2, v3))                                                                   \
    X(void, glUseProgramObjectARB, (GLhandleARB program), (program))
// Each entry has four parts: result type, name, parenthesised parameters and parenthesised
// argument names. The parentheses keep the commas inside one macro argument, so a parameter list
// must never be written bare. This group is resolved as a whole under GL_EXT_framebuffer_object.
// Disabling that extension by mask clears only has_framebuffer_object; the four pointers are still
// resolved when the driver lists it. Code must therefore ask the flag, not the pointers, whether
// framebuffers may be used.
#define ORVA_GL_FRAMEBUFFER_FUNCTIONS(X)                                                            \
    X(void, glBindFramebufferEXT, (GLenum target, GLuint framebuffer), (target, framebuffer))       \
    X(void, glDeleteFramebuffersEXT, (GLsizei n, const GLuint *framebuffers), (n, framebuffers))    \
    X(void, glFramebufferTexture2DEXT,                                                              \
      (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level),            \
      (target, attachment, textarget, texture, level))                                              \
    X(void, glGenFramebuffersEXT, (GLsizei n, GLuint * framebuffers), (n, framebuffers))
// A group with one entry, because a group is the unit that is resolved under one extension name,
// here GL_ARB_multitexture. An entry point that belongs to another extension must not be added to
// this list: it would then be null or set according to the wrong extension.
#define ORVA_GL_MULTITEXTURE_FUNCTIONS(X) X(void, glActiveTextureARB, (GLenum texture), (texture))
// These four entry points are set together or null together once load_gl_extensions has run: it
// nulls the rest if one is missing or if kDisableBufferObjects is set. After loading, a test of
// one pointer therefore answers for all four. No row of kCapabilityRows stands for this extension,
// so the pointers themselves record whether buffer objects may be used, unlike the framebuffer and
// shader groups, which have flags.
#define ORVA_GL_BUFFER_FUNCTIONS(X)                                                                 \
    X(void, glGenBuffersARB, (GLsizei n, GLuint * buffers), (n, buffers))                           \
    X(void, glBindBufferARB, (GLenum target, GLuint buffer), (target, buffer))                      \
    X(void, glBufferDataARB, (GLenum target, GLsizeiptrARB size, const void *data, GLenum usage),   \
      (target, size, data, usage))                                                                  \
    X(void, glDeleteBuffersARB, (GLsizei n, const GLuint *buffers), (n, buffers))
// The groups are joined here to declare the members, but resolve_entry_points expands them one by
// one, each with its extension name. A new name in an existing group needs no other edit: it gains
// a member and is resolved with its neighbours. A new group needs a line in both places; if it is
// added only here, its members exist but stay null in the real table. The core functions are kept
// out because make_real takes their addresses directly, which would demand a linked symbol for
// each extension function.
#define ORVA_GL_EXTENSION_FUNCTIONS(X)                                                              \
    ORVA_GL_SHADER_FUNCTIONS(X)                                                                     \
    ORVA_GL_FRAMEBUFFER_FUNCTIONS(X)                                                                \
    ORVA_GL_MULTITEXTURE_FUNCTIONS(X)                                                               \
    ORVA_GL_BUFFER_FUNCTIONS(X)
// X is passed down through the nested lists by name. A function-like macro that is not followed by
// a parenthesis is left alone by the preprocessor, so it expands only where a list finally writes
// X(...). Each name may appear once across all the lists, since every entry becomes a member of
// gl_api and a duplicate would not compile.
#define ORVA_GL_ALL_FUNCTIONS(X) ORVA_GL_CORE_FUNCTIONS(X) ORVA_GL_EXTENSION_FUNCTIONS(X)

// A plain set of pointers: a new table is null throughout, and calls go straight through the
// pointers with no check. A replacement table therefore needs a function in every entry that will
// be called. Copying real_gl() and changing some entries is one way to build it, but a copy made
// before load_gl_extensions holds null extension entries and does not follow later changes,
// because the loader writes to the real table and never to the installed one.
struct gl_api
{
// The parameter list brings its own parentheses, so X(void, glCullFace, (GLenum mode), (mode))
// becomes void(APIENTRY *glCullFace)(GLenum mode) = nullptr. APIENTRY is the calling convention of
// the GL library and has to be part of the pointer type; on 32-bit Windows a call with the wrong
// convention would unbalance the stack. The args part is not used here; it lets an expansion that
// defines a forwarding function pass its parameters on by name.
#define ORVA_GL_MEMBER(result, name, params, args) result(APIENTRY *name) params = nullptr;
    // The whole expansion lands on this one source line, so a compiler error in the result type or
    // parameters of an entry is reported here, with the faulty entry named only in the macro
    // trace. The helper macro is undefined straight afterwards to keep it out of the files that
    // include this header.
    ORVA_GL_ALL_FUNCTIONS(ORVA_GL_MEMBER)
#undef ORVA_GL_MEMBER
};

// The table every renderer call goes through.
gl_api &gl() noexcept;
// The real table: core functions of the GL library and the loader's entry points.
gl_api &real_gl() noexcept;
// Installs a table for the calls (null: the real one) and returns the table installed before
// (null for the real one). The table must outlive its installation.
gl_api *set_gl_api(gl_api *table) noexcept;
} // namespace ORVA::detail
