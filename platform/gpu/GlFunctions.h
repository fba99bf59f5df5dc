/*
 * Keeps the OpenGL entry points as a table of function pointers, built from two macro lists. Each
 * list applies the macro it is given to pairs of pointer type and function name; the struct
 * expands the lists to declare its members, and load expands the same lists to fill them, so the
 * two cannot drift apart. GlContext holds one table and loads it while its context is current, and
 * classes such as GlBuffer then call GL through a reference to it. The list a function stands in
 * decides whether its absence makes load fail.
 */
#pragma once

#include <GL/glcorearb.h>

namespace ov::gpu {

// Every GL entry point the effect pass uses, resolved through EGL for the
// current context (no link-time GL dispatch is relied on).
#define OV_GL_FUNCTIONS(X)                                                                                             \
    X(PFNGLGETERRORPROC, GetError)                                                                                     \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                                                               \
    X(PFNGLGETSTRINGPROC, GetString)                                                                                   \
    X(PFNGLCREATESHADERPROC, CreateShader)                                                                             \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                                                             \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                                                           \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                                                               \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                                                                     \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                                                             \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                                                           \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                                                             \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                                                               \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                                                             \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                                                                   \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                                                           \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                                                                 \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                                                                 \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                                                                   \
    X(PFNGLUNIFORM1FPROC, Uniform1f)                                                                                   \
    X(PFNGLUNIFORM2FPROC, Uniform2f)                                                                                   \
    X(PFNGLUNIFORM4FPROC, Uniform4f)                                                                                   \
    X(PFNGLUNIFORM1FVPROC, Uniform1fv)                                                                                 \
    X(PFNGLUNIFORM1IVPROC, Uniform1iv)                                                                                 \
    X(PFNGLUNIFORM4IVPROC, Uniform4iv)                                                                                 \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                                                                 \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                                                           \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                                                                 \
    X(PFNGLBINDBUFFERBASEPROC, BindBufferBase)                                                                         \
    X(PFNGLBUFFERDATAPROC, BufferData)                                                                                 \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                                                                           \
    X(PFNGLGETBUFFERSUBDATAPROC, GetBufferSubData)                                                                     \
    X(PFNGLCOPYBUFFERSUBDATAPROC, CopyBufferSubData)                                                                   \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                                                               \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                                                         \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                                                               \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                                                           \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                                                                 \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                                                                           \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                                                           \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                                                               \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                                                       \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                                                                 \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                                                       \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                                                             \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                                                         \
    X(PFNGLREADBUFFERPROC, ReadBuffer)                                                                                 \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                                                                 \
    X(PFNGLVIEWPORTPROC, Viewport)                                                                                     \
    X(PFNGLDISABLEPROC, Disable)                                                                                       \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                                                       \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                                                                 \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                                                       \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                                                                                 \
    X(PFNGLFINISHPROC, Finish)

// Entry points that only newer contexts have; null when the context lacks them.
#define OV_GL_OPTIONAL_FUNCTIONS(X)                                                                                    \
    X(PFNGLDISPATCHCOMPUTEPROC, DispatchCompute)                                                                       \
    X(PFNGLMEMORYBARRIERPROC, MemoryBarrier)                                                                           \
    X(PFNGLGETGRAPHICSRESETSTATUSPROC, GetGraphicsResetStatus)

struct GlFunctions {
// Turns a list entry into a member: X(PFNGLFINISHPROC, Finish) becomes "PFNGLFINISHPROC Finish =
// nullptr;". The semicolon belongs to the macro because the lists put no separator between
// entries. The null default gives a table that has not been loaded a defined state, but calling
// through it is still invalid, so load must come before the first GL call. The macro is undefined
// again after use, which keeps its name out of the files that include this header.
#define OV_GL_MEMBER(type, name) type name = nullptr;
    // Both lists expand into the same struct, so a function may stand in only one of them; a name
    // in both would declare the member twice and not compile. Calls look alike for either kind,
    // and nothing at the call marks a pointer that may be null: once load has returned true,
    // DrawArrays is known to be non-null, while DispatchCompute still has to be tested. Moving an
    // entry from the required to the optional list therefore means checking each of its callers.
    OV_GL_FUNCTIONS(OV_GL_MEMBER)
    OV_GL_OPTIONAL_FUNCTIONS(OV_GL_MEMBER)
#undef OV_GL_MEMBER

    // Resolves every entry point; false when a required one is missing.
    bool load();
};

} // namespace ov::gpu
