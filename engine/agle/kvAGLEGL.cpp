#include "engine/agle/kvAGLEGL.h"

namespace Zuz::Gfx {

namespace {
template <class F> void fetch(F& entry, void* (*getProc)(const char*), const char* name) {
    entry = reinterpret_cast<F>(getProc ? getProc(name) : nullptr);
}
} // namespace

void kvAGLEExtensionFunctions::load(void* (*getProc)(const char* name)) {
    fetch(genProgramsARB, getProc, "glGenProgramsARB");
    fetch(deleteProgramsARB, getProc, "glDeleteProgramsARB");
    fetch(bindProgramARB, getProc, "glBindProgramARB");
    fetch(programStringARB, getProc, "glProgramStringARB");
    fetch(programEnvParameter4fvARB, getProc, "glProgramEnvParameter4fvARB");
    fetch(programLocalParameter4fvARB, getProc, "glProgramLocalParameter4fvARB");
    fetch(getProgramivARB, getProc, "glGetProgramivARB");
    fetch(vertexAttribPointerARB, getProc, "glVertexAttribPointerARB");
    fetch(enableVertexAttribArrayARB, getProc, "glEnableVertexAttribArrayARB");
    fetch(disableVertexAttribArrayARB, getProc, "glDisableVertexAttribArrayARB");
    fetch(vertexArrayRangeNV, getProc, "glVertexArrayRangeNV");
    fetch(flushVertexArrayRangeNV, getProc, "glFlushVertexArrayRangeNV");
    fetch(combinerParameteriNV, getProc, "glCombinerParameteriNV");
    fetch(combinerParameterfvNV, getProc, "glCombinerParameterfvNV");
    fetch(combinerInputNV, getProc, "glCombinerInputNV");
    fetch(combinerOutputNV, getProc, "glCombinerOutputNV");
    fetch(finalCombinerInputNV, getProc, "glFinalCombinerInputNV");
}

kvAGLEExtensionFunctions& kvAGLEGetExtensionFunctions() {
    static kvAGLEExtensionFunctions functions;
    return functions;
}

} // namespace Zuz::Gfx
