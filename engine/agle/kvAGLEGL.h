#pragma once

// OpenGL for the back end. Core entry points (up to the version the driver
// offers) are called directly; entry points of extensions are fetched from
// the display layer when the render context opens (kvAGLEExtensionFunctions).

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>

namespace Zuz::Gfx {

// Entry points of extensions that are not part of core OpenGL; each is null
// when the driver does not offer it.
struct kvAGLEExtensionFunctions {
    // GL_ARB_vertex_program / GL_ARB_fragment_program
    PFNGLGENPROGRAMSARBPROC genProgramsARB = nullptr;
    PFNGLDELETEPROGRAMSARBPROC deleteProgramsARB = nullptr;
    PFNGLBINDPROGRAMARBPROC bindProgramARB = nullptr;
    PFNGLPROGRAMSTRINGARBPROC programStringARB = nullptr;
    PFNGLPROGRAMENVPARAMETER4FVARBPROC programEnvParameter4fvARB = nullptr;
    PFNGLPROGRAMLOCALPARAMETER4FVARBPROC programLocalParameter4fvARB = nullptr;
    PFNGLGETPROGRAMIVARBPROC getProgramivARB = nullptr;
    PFNGLVERTEXATTRIBPOINTERARBPROC vertexAttribPointerARB = nullptr;
    PFNGLENABLEVERTEXATTRIBARRAYARBPROC enableVertexAttribArrayARB = nullptr;
    PFNGLDISABLEVERTEXATTRIBARRAYARBPROC disableVertexAttribArrayARB = nullptr;
    // GL_NV_vertex_array_range
    PFNGLVERTEXARRAYRANGENVPROC vertexArrayRangeNV = nullptr;
    PFNGLFLUSHVERTEXARRAYRANGENVPROC flushVertexArrayRangeNV = nullptr;
    // GL_NV_register_combiners
    PFNGLCOMBINERPARAMETERINVPROC combinerParameteriNV = nullptr;
    PFNGLCOMBINERPARAMETERFVNVPROC combinerParameterfvNV = nullptr;
    PFNGLCOMBINERINPUTNVPROC combinerInputNV = nullptr;
    PFNGLCOMBINEROUTPUTNVPROC combinerOutputNV = nullptr;
    PFNGLFINALCOMBINERINPUTNVPROC finalCombinerInputNV = nullptr;

    // Fetches every entry point through getProc (null entries stay null).
    void load(void* (*getProc)(const char* name));
};

// The entry points of the open render context.
kvAGLEExtensionFunctions& kvAGLEGetExtensionFunctions();

} // namespace Zuz::Gfx
