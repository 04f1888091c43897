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
    virtual void setShaderConstantMatrices(unsigned param, unsigned firstRegister, unsigned rows, unsigned columns,
                                           unsigned count, const Math::kvMatrix44f* matrices) = 0;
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

} // namespace Zuz::Gfx
