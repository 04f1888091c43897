#pragma once

// Shader objects: loaded vertex and pixel programs, kept in the render
// context's shader tables and addressed by handle. Plain C++ objects, not
// engine objects. The ARB family loads assembly programs through
// GL_ARB_vertex_program and GL_ARB_fragment_program.

#include <cstdint>

#include "engine/agle/kvAGLEGL.h"
#include "engine/math/kvMatrix44f.h"
#include "engine/math/kvVec4f.h"

namespace Zuz::Core {
class kvUnsignedIntList;
}

namespace Zuz::Gfx {

class kvVisualContext;
class kvGfxShaderConstantList;
class kvVertexDataList;
class kvTextureSamplerSourceList;
struct DisplayListInfo;

class Shader {
public:
    Shader() = default;
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;
    // Deleted only through the shader tables, always as the concrete type's
    // base: the tables call destroy().
    virtual ~Shader();

    virtual int getShaderType() const { return 0; }
    virtual void initDefault();
    virtual void releaseMemory() {}
    virtual void setShaderConstantVectors(unsigned param, unsigned firstRegister, unsigned count,
                                          const Math::kvVec4f* vectors) = 0;
    virtual void setShaderConstantMatrices(unsigned param, unsigned firstRegister, unsigned rows,
                                           unsigned columns, unsigned count,
                                           const Math::kvMatrix44f* matrices) = 0;
    virtual void bind() = 0;
    virtual void unbind() = 0;
    virtual void setStateList(kvVisualContext* context, const kvGfxShaderConstantList* constants);
    virtual void bindVAPointers(DisplayListInfo*, unsigned) {}
    virtual void unbindVAPointers() {}
    virtual void setInputList(const kvVertexDataList*) {}
    virtual void setSamplerList(const kvTextureSamplerSourceList*) {}
    virtual kvTextureSamplerSourceList* getSamplerList() const { return nullptr; }

    kvGfxShaderConstantList* _stateList = nullptr;
    Core::kvUnsignedIntList* _stateHandleList = nullptr;
};

class ArbShader : public Shader {
public:
    int getShaderType() const override { return 1; }
    void initDefault() override;
    void releaseMemory() override;
    void setShaderConstantVectors(unsigned param, unsigned firstRegister, unsigned count,
                                  const Math::kvVec4f* vectors) override;
    void setShaderConstantMatrices(unsigned param, unsigned firstRegister, unsigned rows, unsigned columns,
                                   unsigned count, const Math::kvMatrix44f* matrices) override;
    void bind() override;
    void unbind() override;

    GLuint _programId = 0;
    GLenum _target = 0;
};

class ArbVertexShader : public ArbShader {
public:
    ~ArbVertexShader() override;
    void initDefault() override;
    void bindVAPointers(DisplayListInfo* record, unsigned mask) override;
    void unbindVAPointers() override;
    void setInputList(const kvVertexDataList* list) override;

    kvVertexDataList* _inputList = nullptr;
    // The context whose buffer objects hold the vertex data.
    kvVisualContext* _context = nullptr;
};

class ArbPixelShader : public ArbShader {
public:
    ~ArbPixelShader() override;
    void initDefault() override;
    void setSamplerList(const kvTextureSamplerSourceList* list) override;
    kvTextureSamplerSourceList* getSamplerList() const override { return _samplerList; }

    kvTextureSamplerSourceList* _samplerList = nullptr;
};

// The Cg runtime's entry points, looked up by name when a render context
// opens (the first 26 in libCg.so, the rest in libCgGL.so); null until then
// and for good when the runtime is missing.
// clang-format off
#define KV_CG_ENTRY_POINTS(X)                                                                                   \
    X(cgGetTypeString) X(cgGetArrayParameter) X(cgGetArraySize) X(cgGetArrayDimension) X(cgGetParameterType)    \
    X(cgGetParameterResourceIndex) X(cgGetParameterVariability) X(cgGetNamedParameter)                          \
    X(cgGetNextLeafParameter) X(cgGetResourceString) X(cgGetParameterName) X(cgGetParameterBaseResource)        \
    X(cgGetParameterResource) X(cgGetParameterDirection) X(cgGetFirstLeafParameter) X(cgGetProfileString)       \
    X(cgGetProfile) X(cgCreateContext) X(cgDestroyContext) X(cgDestroyProgram) X(cgGetProgramString)            \
    X(cgGetLastListing) X(cgGetErrorString) X(cgGetError) X(cgCreateProgram) X(cgGetProgramProfile)
#define KV_CGGL_ENTRY_POINTS(X)                                                                                 \
    X(cgGLGetLatestProfile) X(cgGLSetOptimalOptions) X(cgGLLoadProgram) X(cgGLSetParameterArray4f)              \
    X(cgGLSetMatrixParameterArrayfr) X(cgGLDisableProfile) X(cgGLEnableProfile) X(cgGLBindProgram)              \
    X(cgGLSetParameterPointer) X(cgGLEnableClientState) X(cgGLDisableClientState) X(cgGLSetParameter4fv)        \
    X(cgGLSetMatrixParameterfr) X(cgGLSetMatrixParameterfc) X(cgGLSetTextureParameter)                          \
    X(cgGLEnableTextureParameter) X(cgGLDisableTextureParameter) X(cgGLGetTextureEnum)
// clang-format on
using CgEntryPoint = void (*)();
#define KV_CG_DECLARE_ENTRY_POINT(name) extern CgEntryPoint _##name;
KV_CG_ENTRY_POINTS(KV_CG_DECLARE_ENTRY_POINT)
KV_CGGL_ENTRY_POINTS(KV_CG_DECLARE_ENTRY_POINT)
#undef KV_CG_DECLARE_ENTRY_POINT

// GFX settings "printCompiledShaders" and "forceCgVertexRegisterCount", read
// when a render context opens.
extern bool gPrintCompiledShaders;
extern int gForceCgVertexRegisterCount;

} // namespace Zuz::Gfx
