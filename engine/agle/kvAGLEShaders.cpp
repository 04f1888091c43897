// Shader objects and tables: ARB programs, the vertex and pixel shader
// tables of the context, constants fed from the render state before draws.
// The Cg runtime is looked up by library name; without it Cg programs are
// unavailable and the ARB path runs.

#include "engine/agle/kvAGLEShaders.h"

#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "engine/agle/kvAGLESettings.h"
#include "engine/agle/kvAGLEVertexArray1_1.h"
#include "engine/agle/kvAGLEVisualContext.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvDataLists.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvCustomState.h"
#include "engine/gfx/kvVertexArray2.h"
#include "engine/math/kvMathLists.h"
#include "engine/math/kvMathMetaField.h"
#include "engine/utils/kvStacks.h"

namespace Zuz::Gfx {

using namespace Core;
using Math::kvMatrix44f;
using Math::kvVec4f;

// Shader objects.

Shader::~Shader() {
    if (_stateHandleList)
        _stateHandleList->release();
    if (_stateList)
        _stateList->release();
}

void Shader::initDefault() {
    kvSmartPointerAssign(_stateList, static_cast<kvGfxShaderConstantList*>(nullptr));
    kvSmartPointerAssign(_stateHandleList, static_cast<kvUnsignedIntList*>(nullptr));
}

namespace {
// Ascending insertion point of value (the list's binary search).
int binaryInsertPosition(const kvUnsignedIntList* list, uint32_t value) {
    const int n = list->getCount();
    if (n == 0)
        return 0;
    int lo = 0, hi = n - 1;
    const uint32_t* data = static_cast<const uint32_t*>(list->getData());
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (data[mid] < value)
            lo = mid + 1;
        else if (data[mid] == value)
            return mid;
        else
            hi = mid - 1;
    }
    return data[lo] < value ? lo + 1 : lo;
}
} // namespace

void Shader::setStateList(kvVisualContext* context, const kvGfxShaderConstantList* constants) {
    kvMemoryPool* pool = context ? context->getMemoryPool() : nullptr;
    kvGfxShaderConstantList* copy = nullptr;
    if (constants)
        copy = static_cast<kvGfxShaderConstantList*>(constants->createCopy(kvObject::kDeepCopy));
    if (!copy)
        copy = kvGfxShaderConstantList::_instantiateFromPool(pool);
    kvSmartPointerAssignNoRef(_stateList, copy);
    kvSmartPointerAssignNoRef(_stateHandleList, kvUnsignedIntList::_instantiateFromPool(pool));
    if (!_stateList || !_stateHandleList || !context)
        return;
    for (int i = 0; i < _stateList->getCount(); ++i) {
        kvGfxShaderConstant* constant = _stateList->get(i);
        if (!constant)
            continue;
        const int collection =
            context->getCustomStateHandleFromFieldHandle(constant->getStateFieldHandle(context));
        if (collection < 0)
            continue;
        const int at = binaryInsertPosition(_stateHandleList, uint32_t(collection));
        const uint32_t* data = static_cast<const uint32_t*>(_stateHandleList->getData());
        if (at == _stateHandleList->getCount() || data[at] != uint32_t(collection)) {
            const uint32_t value = uint32_t(collection);
            _stateHandleList->insert(at, 1, &value, sizeof value);
        }
    }
}

void ArbShader::initDefault() {
    Shader::initDefault();
    _programId = 0;
    _target = 0;
}

void ArbShader::releaseMemory() {
    if (_programId != 0)
        if (auto fn = kvAGLEGetExtensionFunctions().deleteProgramsARB)
            fn(1, &_programId);
    _programId = 0;
}

void ArbShader::setShaderConstantVectors(unsigned, unsigned firstRegister, unsigned count,
                                         const kvVec4f* vectors) {
    auto& gl = kvAGLEGetExtensionFunctions();
    if (count == 0 || !vectors || !gl.bindProgramARB || !gl.programLocalParameter4fvARB)
        return;
    gl.bindProgramARB(_target, _programId);
    for (unsigned i = 0; i < count; ++i)
        gl.programLocalParameter4fvARB(_target, firstRegister + i, &vectors[i].x);
}

void ArbShader::setShaderConstantMatrices(unsigned, unsigned firstRegister, unsigned rows, unsigned,
                                          unsigned count, const kvMatrix44f* matrices) {
    auto& gl = kvAGLEGetExtensionFunctions();
    if (count == 0 || !matrices || !gl.bindProgramARB || !gl.programLocalParameter4fvARB)
        return;
    gl.bindProgramARB(_target, _programId);
    unsigned r = firstRegister;
    for (unsigned k = 0; k < count; ++k)
        for (unsigned j = 0; j < rows && j < 4; ++j) {
            const GLfloat column[4] = {matrices[k][int(j)], matrices[k][int(j) + 4], matrices[k][int(j) + 8],
                                       matrices[k][int(j) + 12]};
            gl.programLocalParameter4fvARB(_target, r++, column);
        }
}

void ArbShader::bind() {
    if (auto fn = kvAGLEGetExtensionFunctions().bindProgramARB)
        fn(_target, _programId);
    ++gStatStateChangeCount;
    glEnable(_target);
}

void ArbShader::unbind() {
    ++gStatStateChangeCount;
    glDisable(_target);
    if (auto fn = kvAGLEGetExtensionFunctions().bindProgramARB)
        fn(_target, 0);
}

ArbVertexShader::~ArbVertexShader() {
    if (_inputList)
        _inputList->release();
}

void ArbVertexShader::initDefault() {
    ArbShader::initDefault();
    _target = GL_VERTEX_PROGRAM_ARB;
    kvSmartPointerAssign(_inputList, static_cast<kvVertexDataList*>(nullptr));
}

void ArbVertexShader::setInputList(const kvVertexDataList* list) {
    if (!list || list->getCount() == 0)
        return;
    auto* copy = static_cast<kvVertexDataList*>(list->createCopy(kvObject::kDeepCopy));
    if (copy)
        kvSmartPointerAssignNoRef(_inputList, copy);
}

void ArbVertexShader::bindVAPointers(DisplayListInfo* record, unsigned mask) {
    auto& gl = kvAGLEGetExtensionFunctions();
    auto* context = _context && _context->isOfType(kvAGLEVisualContext::getClassMetaSafe())
                        ? static_cast<kvAGLEVisualContext*>(_context)
                        : nullptr;
    if (!record || !record->_vertexArray || !_inputList || !context || !context->_vboInterface ||
        !gl.vertexAttribPointerARB || !gl.enableVertexAttribArrayARB)
        return;
    kvAGLEVertexArray1_1* array = record->_vertexArray;
    const uint32_t flags = array->getVertexFormat()._format & mask;
    const int slot = array->_vboHandles[array->_vboCurrent % kvAGLEVertexArray1_1::MAX_VERTEX_BUFFERS];
    const vboObject* buffer = context->_vboInterface->get(slot);
    if (!buffer)
        return;
    glBindBuffer(GL_ARRAY_BUFFER, buffer->name);
    ++gAGLEBufferBindingGeneration;
    auto at = [](uint32_t offset) { return reinterpret_cast<const void*>(uintptr_t(offset)); };
    for (int i = 0; i < _inputList->getCount(); ++i) {
        const kvVertexData* input = _inputList->get(i);
        if (!input)
            continue;
        const GLuint attribute = GLuint(input->_userID);
        bool set = true;
        switch (input->_componentType) {
        case kvVertexData::KV_VERTEX_COMPONENT_POSITION:
            set = (flags & 1u) != 0;
            if (set) {
                gl.vertexAttribPointerARB(attribute, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
                record->_positionOn = true;
            }
            break;
        case kvVertexData::KV_VERTEX_COMPONENT_COLOR:
            set = (flags & 4u) != 0;
            if (set) {
                gl.vertexAttribPointerARB(attribute, 4, GL_UNSIGNED_BYTE, GL_TRUE, 4,
                                          at(buffer->colorOffset));
                record->_colorOn = true;
            }
            break;
        case kvVertexData::KV_VERTEX_COMPONENT_NORMAL:
            set = (flags & 2u) != 0;
            if (set) {
                gl.vertexAttribPointerARB(attribute, 3, GL_FLOAT, GL_TRUE, 12, at(buffer->normalOffset));
                record->_normalOn = true;
            }
            break;
        case kvVertexData::KV_VERTEX_COMPONENT_TEXCOORD:
            set = int(input->_componentIndex) < record->_texCoordSetCount && input->_componentIndex < 8;
            if (set) {
                gl.vertexAttribPointerARB(attribute, 2, GL_FLOAT, GL_FALSE, 8,
                                          at(buffer->texCoordOffset[input->_componentIndex]));
                record->_texCoordOn[input->_componentIndex] = true;
            }
            break;
        case kvVertexData::KV_VERTEX_COMPONENT_BINORMAL:
            set = (flags & kvVertexFormat::kBinormal) != 0;
            if (set) {
                gl.vertexAttribPointerARB(attribute, 3, GL_FLOAT, GL_TRUE, 12, at(buffer->binormalOffset));
                record->_binormalOn = true;
            }
            break;
        case kvVertexData::KV_VERTEX_COMPONENT_TANGENT:
            set = (flags & kvVertexFormat::kTangent) != 0;
            if (set)
                gl.vertexAttribPointerARB(attribute, 3, GL_FLOAT, GL_TRUE, 12, at(buffer->tangentOffset));
            break;
        default:
            set = false;
            break;
        }
        if (set) {
            ++gStatStateChangeCount;
            gl.enableVertexAttribArrayARB(attribute);
        }
    }
}

void ArbVertexShader::unbindVAPointers() {
    auto fn = kvAGLEGetExtensionFunctions().disableVertexAttribArrayARB;
    for (int i = 0; _inputList && fn && i < _inputList->getCount(); ++i)
        if (const kvVertexData* input = _inputList->get(i)) {
            ++gStatStateChangeCount;
            fn(GLuint(input->_userID));
        }
}

ArbPixelShader::~ArbPixelShader() {
    if (_samplerList)
        _samplerList->release();
}

void ArbPixelShader::initDefault() {
    ArbShader::initDefault();
    _target = GL_FRAGMENT_PROGRAM_ARB;
    kvSmartPointerAssign(_samplerList, static_cast<kvTextureSamplerSourceList*>(nullptr));
}

void ArbPixelShader::setSamplerList(const kvTextureSamplerSourceList* list) {
    if (!list || list->getCount() == 0)
        return;
    auto* copy = static_cast<kvTextureSamplerSourceList*>(list->createCopy(kvObject::kDeepCopy));
    if (copy)
        kvSmartPointerAssignNoRef(_samplerList, copy);
}

// Tables.

namespace {
ArrayList<Shader*>* makeTable() {
    void* storage = kvCoreHeap::allocate(kvCoreHeap::currentPool(), sizeof(ArrayList<Shader*>));
    return storage ? new (storage) ArrayList<Shader*>(8, nullptr, kvCoreHeap::currentPool()) : nullptr;
}

void destroyTable(ArrayList<Shader*>*& table) {
    if (!table)
        return;
    table->~ArrayList();
    kvCoreHeap::release(table);
    table = nullptr;
}

Shader* entry(ArrayList<Shader*>* table, int handle) {
    return table && table->isIndexAllocated(handle) ? (*table)[handle] : nullptr;
}

bool startsWith(const char* text, const char* marker) {
    return text && std::strncmp(text, marker, std::strlen(marker)) == 0;
}
} // namespace

Shader* kvAGLEVisualContext::vertexShader(int handle) const {
    return entry(_pVertexShaders, handle);
}
Shader* kvAGLEVisualContext::pixelShader(int handle) const {
    return entry(_pPixelShaders, handle);
}

void kvAGLEVisualContext::initVertexShader() {
    if (!_pVertexShaders)
        _pVertexShaders = makeTable();
}

void kvAGLEVisualContext::uninitVertexShader() {
    if (!_pVertexShaders)
        return;
    const int slots = int(_pVertexShaders->getElementCount());
    for (int handle = 0; handle < slots; ++handle)
        if (_pVertexShaders->isIndexAllocated(handle))
            deleteVertexShader_AGLE(handle);
    destroyTable(_pVertexShaders);
}

void kvAGLEVisualContext::initPixelShader() {
    if (!_pPixelShaders)
        _pPixelShaders = makeTable();
}

void kvAGLEVisualContext::uninitPixelShader() {
    if (!_pPixelShaders)
        return;
    const int slots = int(_pPixelShaders->getElementCount());
    for (int handle = 0; handle < slots; ++handle)
        if (_pPixelShaders->isIndexAllocated(handle))
            deletePixelShader_AGLE(handle);
    destroyTable(_pPixelShaders);
}

void kvAGLEVisualContext::updateVertexShader(bool unbind) {
    if (Shader* shader = vertexShader(_internalVertexShaderHandle)) {
        if (unbind)
            shader->unbind();
        else
            shader->bind();
    }
}

void kvAGLEVisualContext::updatePixelShader(bool unbind) {
    Shader* shader = pixelShader(_internalPixelShaderHandle);
    if (!shader)
        return;
    if (unbind) {
        shader->unbind();
        changeTextureSamplerTable(nullptr);
    } else {
        shader->bind();
        changeTextureSamplerTable(shader->getSamplerList());
    }
}

int kvAGLEVisualContext::setVertexShader_AGLE(int handle) {
    _currentVertexShaderHandle = handle;
    return handle;
}

void kvAGLEVisualContext::deleteVertexShader_AGLE(int handle) {
    Shader* shader = vertexShader(handle);
    if (!shader)
        return;
    if (handle == _currentVertexShaderHandle)
        _currentVertexShaderHandle = -1;
    if (handle == _internalVertexShaderHandle) {
        updateVertexShader(true);
        _internalVertexShaderHandle = -1;
    }
    shader->releaseMemory();
    shader->initDefault();
    delete shader;
    (*_pVertexShaders)[handle] = nullptr;
    _pVertexShaders->freeElement(handle);
}

void kvAGLEVisualContext::deletePixelShader_AGLE(int handle) {
    Shader* shader = pixelShader(handle);
    if (!shader)
        return;
    if (handle == _currentPixelShaderHandle)
        _currentPixelShaderHandle = -1;
    if (handle == _internalPixelShaderHandle) {
        updatePixelShader(true);
        _internalPixelShaderHandle = -1;
    }
    shader->releaseMemory();
    shader->initDefault();
    delete shader;
    (*_pPixelShaders)[handle] = nullptr;
    _pPixelShaders->freeElement(handle);
}

void kvAGLEVisualContext::setPixelPipelineMode(KV_GFX_PIXEL_PIPELINE_MODE mode) {
    if (mode == KV_GFX_PIXEL_PIPELINE_MODE_DEFAULT || mode == KV_GFX_PIXEL_PIPELINE_MODE_SHADER)
        _pixelPipelineMode = mode;
}

int kvAGLEVisualContext::createVertexShader_AGLE(const char* text, const kvVertexDataList* inputList,
                                                 const kvGfxShaderConstantList* stateList,
                                                 const char* entryPoint, const char* profile,
                                                 const kvGfxShaderDefineList* defineList) {
    if (startsWith(text, "//!Cg") || startsWith(text, "//!HLSL")) {
        const int handle = createVertexShader_Cg(text, stateList, entryPoint, profile, defineList);
        if (handle >= 0)
            return handle;
    }
    return createVertexShader_ARB(text, inputList, stateList);
}

int kvAGLEVisualContext::createPixelShader_AGLE(const char* text,
                                                const kvTextureSamplerSourceList* samplerList,
                                                const kvGfxShaderConstantList* stateList,
                                                const char* entryPoint, const char* profile,
                                                const kvGfxShaderDefineList* defineList) {
    if (startsWith(text, "//!Cg") || startsWith(text, "//!HLSL")) {
        const int handle =
            createPixelShader_Cg(text, samplerList, stateList, entryPoint, profile, defineList);
        if (handle >= 0)
            return handle;
    }
    return createPixelShader_ARB(text, samplerList, stateList);
}

namespace {
// Loads text as an ARB program of the target; the program name, or 0 when
// the driver refuses it.
GLuint loadArbProgram(GLenum target, const char* text) {
    auto& gl = kvAGLEGetExtensionFunctions();
    if (!text || !gl.genProgramsARB || !gl.bindProgramARB || !gl.programStringARB || !gl.deleteProgramsARB)
        return 0;
    glGetError();
    GLuint name = 0;
    gl.genProgramsARB(1, &name);
    gl.bindProgramARB(target, name);
    gl.programStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(std::strlen(text)), text);
    if (glGetError() != GL_NO_ERROR) {
        gl.deleteProgramsARB(1, &name);
        return 0;
    }
    return name;
}
} // namespace

int kvAGLEVisualContext::createVertexShader_ARB(const char* text, const kvVertexDataList* inputList,
                                                const kvGfxShaderConstantList* stateList) {
    if (!glExtensionFlag(kvAGLEExtensionFlag::ARB_vertex_program) || !_pVertexShaders)
        return -1;
    const GLuint name = loadArbProgram(GL_VERTEX_PROGRAM_ARB, text);
    if (!name)
        return -1;
    const int handle = _pVertexShaders->getFreeElement(4);
    if (handle < 0) {
        kvAGLEGetExtensionFunctions().deleteProgramsARB(1, &name);
        return -1;
    }
    auto* shader = new ArbVertexShader();
    (*_pVertexShaders)[handle] = shader;
    shader->initDefault();
    shader->_context = this;
    shader->setStateList(this, stateList);
    if (inputList && inputList->getCount() > 0) {
        shader->setInputList(inputList);
    } else {
        kvVertexDataList* standard = createStandardInputList();
        shader->setInputList(standard);
        if (standard)
            standard->release();
    }
    shader->_target = GL_VERTEX_PROGRAM_ARB;
    shader->_programId = name;
    return handle;
}

int kvAGLEVisualContext::createPixelShader_ARB(const char* text,
                                               const kvTextureSamplerSourceList* samplerList,
                                               const kvGfxShaderConstantList* stateList) {
    if (!glExtensionFlag(kvAGLEExtensionFlag::ARB_fragment_program) || !_pPixelShaders)
        return -1;
    const GLuint name = loadArbProgram(GL_FRAGMENT_PROGRAM_ARB, text);
    if (!name)
        return -1;
    const int handle = _pPixelShaders->getFreeElement(4);
    if (handle < 0) {
        kvAGLEGetExtensionFunctions().deleteProgramsARB(1, &name);
        return -1;
    }
    auto* shader = new ArbPixelShader();
    (*_pPixelShaders)[handle] = shader;
    shader->initDefault();
    shader->setStateList(this, stateList);
    if (samplerList && samplerList->getCount() > 0) {
        shader->setSamplerList(samplerList);
    } else {
        kvTextureSamplerSourceList* standard = createStandardSamplerList();
        shader->setSamplerList(standard);
        if (standard)
            standard->release();
    }
    shader->_target = GL_FRAGMENT_PROGRAM_ARB;
    shader->_programId = name;
    return handle;
}

void kvAGLEVisualContext::initArbProgram() {
    // The entry points come with the context's extension functions; nothing
    // further is fetched here.
}

// The Cg runtime.

#define KV_CG_DEFINE_ENTRY_POINT(name) CgEntryPoint _##name = nullptr;
KV_CG_ENTRY_POINTS(KV_CG_DEFINE_ENTRY_POINT)
KV_CGGL_ENTRY_POINTS(KV_CG_DEFINE_ENTRY_POINT)
#undef KV_CG_DEFINE_ENTRY_POINT

bool gPrintCompiledShaders = false;
int gForceCgVertexRegisterCount = 0;

namespace {

// Cg's own values for the two profile classes.
constexpr int kCgGLVertex = 8;
constexpr int kCgGLFragment = 9;

// Every entry point is looked up, a missing one stays null; the libraries
// stay open for the life of the process.
bool loadCgRuntime() {
    void* cg = dlopen("libCg.so", RTLD_LAZY | RTLD_GLOBAL);
    if (!cg)
        return false;
    void* cgGL = dlopen("libCgGL.so", RTLD_LAZY | RTLD_GLOBAL);
    if (!cgGL)
        return false;
    bool complete = true;
#define KV_CG_LOOK_UP(library)                                                                               \
    [&](CgEntryPoint& slot, const char* name) {                                                              \
        slot = reinterpret_cast<CgEntryPoint>(dlsym(library, name));                                         \
        complete = complete && slot != nullptr;                                                              \
    }
    auto lookUpCg = KV_CG_LOOK_UP(cg);
    auto lookUpCgGL = KV_CG_LOOK_UP(cgGL);
#undef KV_CG_LOOK_UP
#define KV_CG_FETCH(name) lookUpCg(_##name, #name);
#define KV_CGGL_FETCH(name) lookUpCgGL(_##name, #name);
    KV_CG_ENTRY_POINTS(KV_CG_FETCH)
    KV_CGGL_ENTRY_POINTS(KV_CGGL_FETCH)
#undef KV_CG_FETCH
#undef KV_CGGL_FETCH
    return complete;
}

} // namespace

void kvAGLEVisualContext::initCg() {
    gPrintCompiledShaders = gfxSetting("printCompiledShaders", gPrintCompiledShaders, false);
    gForceCgVertexRegisterCount =
        gfxSetting("forceCgVertexRegisterCount", gForceCgVertexRegisterCount, false);
    if (!loadCgRuntime())
        return;
    _cgContext = reinterpret_cast<void* (*)()>(_cgCreateContext)();
    auto latestProfile = reinterpret_cast<int (*)(int)>(_cgGLGetLatestProfile);
    _cgVertexProfile = latestProfile(kCgGLVertex);
    _cgPixelProfile = latestProfile(kCgGLFragment);
}

void kvAGLEVisualContext::uninitCg() {
    if (_cgContext && _cgDestroyContext)
        reinterpret_cast<void (*)(void*)>(_cgDestroyContext)(_cgContext);
    _cgContext = nullptr;
}

// Programs in Cg are compiled only through the runtime; this system carries
// no compile path of its own, so they are refused and the caller takes ARB.
int kvAGLEVisualContext::createVertexShader_Cg(const char*, const kvGfxShaderConstantList*, const char*,
                                               const char*, const kvGfxShaderDefineList*) {
    return -1;
}

int kvAGLEVisualContext::createPixelShader_Cg(const char*, const kvTextureSamplerSourceList*,
                                              const kvGfxShaderConstantList*, const char*, const char*,
                                              const kvGfxShaderDefineList*) {
    return -1;
}

// Shader constants from render state.

void kvAGLEVisualContext::updateShaderConstants(Shader* shader) {
    if (!shader || !shader->_stateList)
        return;
    for (int i = 0; shader->_stateHandleList && i < shader->_stateHandleList->getCount(); ++i) {
        const uint32_t collectionHandle =
            static_cast<const uint32_t*>(shader->_stateHandleList->getData())[i];
        if (!_customStates || int(collectionHandle) >= _customStates->getCount())
            continue;
        kvCustomStateCollection* collection = _customStates->get(int(collectionHandle));
        for (int s = 0; collection && s < collection->getCount(); ++s)
            if (kvCustomState* state = collection->get(s)) {
                if (state->isOfType(kvCustomVectorState::getClassMetaSafe()))
                    static_cast<kvCustomVectorState*>(state)->update(this);
                else if (state->isOfType(kvCustomMatrixState::getClassMetaSafe()))
                    static_cast<kvCustomMatrixState*>(state)->update(this);
            }
    }
    for (int i = 0; i < shader->_stateList->getCount(); ++i) {
        kvGfxShaderConstant* constant = shader->_stateList->get(i);
        if (!constant)
            continue;
        const int field = constant->getStateFieldHandle(this);
        kvMetaObject* kind = field >= 0 ? getStateFieldMetaObject(unsigned(field)) : nullptr;
        if (!kind)
            continue;
        if (kind == Math::kvVec4fMetaField::getClassMetaSafe() && _vectorScratch) {
            _vectorScratch->resizeAndSetCount(int(constant->_elementCount), sizeof(kvVec4f));
            const int n = getStates(unsigned(field), constant->_elementIndex,
                                    kvSmartPointer<Math::kvVec4fList>(_vectorScratch), constant->_modifiers);
            if (n > 0)
                shader->setShaderConstantVectors(constant->_reserved, constant->_baseRegister, unsigned(n),
                                                 static_cast<const kvVec4f*>(_vectorScratch->getData()));
        } else if (kind == Math::kvMatrix44fMetaField::getClassMetaSafe() && _matrixScratch) {
            const int before = _matrixScratch->getCount();
            _matrixScratch->resizeAndSetCount(int(constant->_elementCount), sizeof(kvMatrix44f));
            auto* data = static_cast<kvMatrix44f*>(_matrixScratch->getData());
            for (int k = before; k < _matrixScratch->getCount(); ++k)
                data[k] = kvMatrix44f::identityMatrix;
            const int n =
                getStates(unsigned(field), constant->_elementIndex,
                          kvSmartPointer<Math::kvMatrix44fList>(_matrixScratch), constant->_modifiers);
            if (n > 0)
                shader->setShaderConstantMatrices(constant->_reserved, constant->_baseRegister,
                                                  constant->_elementSize, constant->_vectorWidth, unsigned(n),
                                                  static_cast<const kvMatrix44f*>(_matrixScratch->getData()));
        }
    }
}

namespace {

kvMatrix44f transposed(const kvMatrix44f& m) {
    kvMatrix44f t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t[4 * c + r] = m[4 * r + c];
    return t;
}

kvMatrix44f inverted(const kvMatrix44f& m) {
    kvMatrix44f result = m;
    result.invert(m);
    return result;
}

kvVec4f componentProduct(const kvVec4f& a, const kvVec4f& b) {
    return kvVec4f(a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w);
}

} // namespace

namespace {

const kvVec4f& lightColour(const InternalLightObj& l, kvAGLEVisualContext::LightColour colour) {
    return colour == kvAGLEVisualContext::kLightAmbient   ? l._ambient
           : colour == kvAGLEVisualContext::kLightDiffuse ? l._diffuse
                                                          : l._specular;
}

// Walks the light-handle table for copyLights*: value(light) for every
// matching light from number first on.
template <class Value>
int copyMatchingLights(const kvAGLEVisualContext& context, int type, unsigned int first,
                       Math::kvVec4fList* list, Value&& value) {
    const int count = list ? list->getCount() : 0;
    if (gMaxLightHandles < count - int(first))
        return -1;
    if (gMaxLightHandles <= 0)
        return 0;
    kvVec4f* out = static_cast<kvVec4f*>(list->getData());
    int seen = 0, written = 0;
    for (int slot = 0; slot < gMaxLightHandles && written < count; ++slot) {
        const InternalLightObj* l = gLightHandles[slot] >= 0 ? context.light(gLightHandles[slot]) : nullptr;
        if (!l || int(l->_type) != type)
            continue;
        if (seen++ < int(first))
            continue;
        out[written++] = value(*l);
    }
    return written;
}

} // namespace

int kvAGLEVisualContext::copyLightsColor(int type, LightColour colour, unsigned int first,
                                         Math::kvVec4fList* list) const {
    return copyMatchingLights(*this, type, first, list,
                              [&](const InternalLightObj& l) { return lightColour(l, colour); });
}

int kvAGLEVisualContext::copyLightsColorMaterial(int type, LightColour colour, const kvVec4f& materialColour,
                                                 unsigned int first, Math::kvVec4fList* list) const {
    return copyMatchingLights(*this, type, first, list, [&](const InternalLightObj& l) {
        const kvVec4f& c = lightColour(l, colour);
        return kvVec4f(c.x * materialColour.x, c.y * materialColour.y, c.z * materialColour.z,
                       materialColour.w);
    });
}

int kvAGLEVisualContext::copyLightsVector(int type, LightVector vector, unsigned int first,
                                          Math::kvVec4fList* list, float w) const {
    return copyMatchingLights(*this, type, first, list, [&](const InternalLightObj& l) {
        const kvVec4f& v = vector == kLightPosition ? l._eyePosition : l._eyeDirection;
        if (type == KV_GFX_LIGHT_TYPE_DIRECTIONAL)
            return kvVec4f(-v.x, -v.y, -v.z, w);
        return kvVec4f(v.x, v.y, v.z, w);
    });
}

int kvAGLEVisualContext::copyLightsAttenuation(int type, unsigned int first, Math::kvVec4fList* list) const {
    return copyMatchingLights(*this, type, first, list, [](const InternalLightObj& l) {
        return kvVec4f(l._attenuation.x, l._attenuation.y, l._attenuation.z, l._falloffRate);
    });
}

int kvAGLEVisualContext::copyLightsSpotDirection(unsigned int first, Math::kvVec4fList* list) const {
    return copyMatchingLights(*this, KV_GFX_LIGHT_TYPE_SPOT, first, list, [](const InternalLightObj& l) {
        return kvVec4f(l._eyeDirection.x, l._eyeDirection.y, l._eyeDirection.z, std::cos(l._cutoffAngle));
    });
}

int kvAGLEVisualContext::copyLightsDirectionalHalfAngle(unsigned int first, Math::kvVec4fList* list) const {
    return copyMatchingLights(
        *this, KV_GFX_LIGHT_TYPE_DIRECTIONAL, first, list, [](const InternalLightObj& l) {
            Math::kvVec3f half(l._eyeDirection.x, l._eyeDirection.y, l._eyeDirection.z + 1.0f);
            const float length = half.length();
            if (length > 0.0f)
                half = half * (1.0f / length);
            return kvVec4f(half.x, half.y, half.z, 1.0f);
        });
}

int kvAGLEVisualContext::getStates(unsigned int state, unsigned int first,
                                   kvSmartPointer<Math::kvVec4fList> listRef,
                                   const kvGfxStateModifierList* modifiers) {
    Math::kvVec4fList* list = listRef.get();
    if (!list || list->getCount() == 0)
        return -1;
    kvVec4f* out = static_cast<kvVec4f*>(list->getData());
    const int count = list->getCount();
    int result = -1;
    const InternalMaterialObj material = _currentMaterial[0] ? *_currentMaterial[0] : InternalMaterialObj{};
    auto single = [&](const kvVec4f& value) {
        if (count != 1 || first != 0)
            return -1;
        out[0] = value;
        return 1;
    };
    // The light type of a per-light state: point, directional, spot.
    auto lightType = [](unsigned int s, unsigned int point, unsigned int directional) {
        return s == point         ? KV_GFX_LIGHT_TYPE_POINT
               : s == directional ? KV_GFX_LIGHT_TYPE_DIRECTIONAL
                                  : KV_GFX_LIGHT_TYPE_SPOT;
    };
    auto ambientTerm = [&](bool withSpots) {
        kvVec4f v = componentProduct(_sceneAmbient, material._ambient) + material._emissive;
        for (int slot = 0; slot < gMaxLightHandles; ++slot) {
            const InternalLightObj* l = gLightHandles[slot] >= 0 ? light(gLightHandles[slot]) : nullptr;
            if (!l || (!withSpots && l->_type == KV_GFX_LIGHT_TYPE_SPOT))
                continue;
            v = v + componentProduct(l->_ambient, material._ambient);
        }
        v.w = material._diffuse.w;
        return v;
    };
    auto withW = [](kvVec4f v, float w) {
        v.w = w;
        return v;
    };
    if (state >= 40 && state <= 46)
        return -1;
    if (state >= 47) {
        const int index = int(state) - 47;
        if (!_customFields || index >= _customFields->getCount())
            return -1;
        kvCustomStateField* field = _customFields->get(index);
        if (!field || !field->_stateField ||
            !field->_stateField->isOfType(Math::kvVec4fMetaField::getClassMetaSafe()))
            return -1;
        if (!_customStates || int(field->_stateCollectionHandle) >= _customStates->getCount())
            return -1;
        kvCustomStateCollection* collection = _customStates->get(int(field->_stateCollectionHandle));
        if (!collection || int(first) + count > collection->getCount())
            return -1;
        for (int i = 0; i < count; ++i) {
            kvCustomState* s = collection->get(int(first) + i);
            if (!s)
                return -1;
            std::memcpy(&out[i], reinterpret_cast<const char*>(s) + field->_stateField->_offset,
                        sizeof(kvVec4f));
        }
        result = count;
    } else {
        switch (state) {
        case 0:
            result = single(kvVec4f(0, 0, 0, 0));
            break;
        case 1:
            result = single(kvVec4f(1.0f, 0.5f, 0.0f, 765.01f));
            break;
        case 2:
            result = single(material._ambient);
            break;
        case 3:
            result = single(material._diffuse);
            break;
        case 4:
            result = single(material._specular);
            break;
        case 5:
            result = single(material._emissive);
            break;
        case 6:
            result = single(kvVec4f(material._shininess, 0, 0, 1));
            break;
        case 7:
        case 15:
        case 23:
            result = copyLightsColor(lightType(state, 7, 15), kLightAmbient, first, list);
            break;
        case 8:
        case 16:
        case 24:
            result = copyLightsColor(lightType(state, 8, 16), kLightDiffuse, first, list);
            break;
        case 9:
        case 17:
        case 25:
            result = copyLightsColor(lightType(state, 9, 17), kLightSpecular, first, list);
            break;
        case 10:
        case 20:
        case 29:
            result = copyLightsColorMaterial(lightType(state, 10, 20), kLightAmbient, material._ambient,
                                             first, list);
            break;
        case 11:
        case 21:
        case 30:
            result = copyLightsColorMaterial(lightType(state, 11, 21), kLightDiffuse, material._diffuse,
                                             first, list);
            break;
        case 12:
        case 22:
        case 31:
            result = copyLightsColorMaterial(lightType(state, 12, 22), kLightSpecular, material._specular,
                                             first, list);
            break;
        case 13:
        case 26:
            result = copyLightsVector(state == 13 ? KV_GFX_LIGHT_TYPE_POINT : KV_GFX_LIGHT_TYPE_SPOT,
                                      kLightPosition, first, list, 1.0f);
            break;
        case 18:
            result = copyLightsVector(KV_GFX_LIGHT_TYPE_DIRECTIONAL, kLightDirection, first, list, 1.0f);
            break;
        case 14:
        case 28:
            result = copyLightsAttenuation(state == 14 ? KV_GFX_LIGHT_TYPE_POINT : KV_GFX_LIGHT_TYPE_SPOT,
                                           first, list);
            break;
        case 19:
            result = copyLightsDirectionalHalfAngle(first, list);
            break;
        case 27:
            result = copyLightsSpotDirection(first, list);
            break;
        case 32:
            result = single(_sceneAmbient);
            break;
        case 33:
            result = single(withW(componentProduct(_sceneAmbient, material._ambient) + material._emissive,
                                  material._diffuse.w));
            break;
        case 34:
            result = single(ambientTerm(true));
            break;
        case 35:
            result = single(ambientTerm(false));
            break;
        case 36:
            result = single(_fogColor);
            break;
        case 37: {
            const float range = _fogFar - _fogNear;
            result = single(kvVec4f(_fogDensity, _fogNear, _fogFar,
                                    range == 0.0f ? std::numeric_limits<float>::max() : 1.0f / range));
            break;
        }
        case 38:
        case 39:
            result = (count != 1 || first != 0) ? -1 : 0;
            break;
        default:
            return -1;
        }
    }
    if (result <= 0 || !modifiers)
        return result;
    kvMatrix44f modelView, view, viewInverse;
    getMatrix(KV_GFX_MATRIX_STACK_MODELVIEW, modelView);
    getViewMatrixHint(view);
    getViewMatrixInverse(viewInverse);
    kvMatrix44f model;
    model.multiply(modelView, viewInverse);
    const int32_t* mods = static_cast<const int32_t*>(modifiers->getData());
    for (int m = 0; m < modifiers->getCount(); ++m) {
        const int modifier = mods[m];
        if (modifier == 0)
            continue;
        if (modifier == 1 || modifier == 2 || modifier > 26 || modifier < 0)
            return -1;
        for (int i = 0; i < result; ++i) {
            kvVec4f& v = out[i];
            if (modifier >= 3 && modifier <= 20) {
                const int group = (modifier - 3) / 3;   // model33, model44, view33, view44, mv33, mv44
                const int variant = (modifier - 3) % 3; // plain, transposed, inverted
                const kvMatrix44f& base = group < 2 ? model : group < 4 ? view : modelView;
                kvMatrix44f matrix = variant == 0              ? base
                                     : variant == 1            ? transposed(base)
                                     : group >= 2 && group < 4 ? viewInverse
                                                               : inverted(base);
                const kvVec4f in = v;
                if (group % 2 == 0)
                    v.transformVector(in, matrix);
                else
                    v.transformPoint(in, matrix);
            } else if (modifier == 21) {
                const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
                if (length > 0.0f) {
                    v.x /= length;
                    v.y /= length;
                    v.z /= length;
                }
            } else if (modifier == 22) {
                if (v.w != 0.0f) {
                    v.x /= v.w;
                    v.y /= v.w;
                    v.z /= v.w;
                    v.w = 1.0f;
                }
                const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
                if (length > 0.0f) {
                    v.x /= length;
                    v.y /= length;
                    v.z /= length;
                }
            } else if (modifier == 23) {
                v.x = -v.x;
                v.y = -v.y;
                v.z = -v.z;
            } else if (modifier == 24) {
                v = kvVec4f(-v.x, -v.y, -v.z, -v.w);
            } else if (modifier == 25) {
                v.w = 0.0f;
            } else if (modifier == 26) {
                v.w = 1.0f;
            }
        }
    }
    return result;
}

int kvAGLEVisualContext::getStates(unsigned int state, unsigned int first,
                                   kvSmartPointer<Math::kvMatrix44fList> listRef,
                                   const kvGfxStateModifierList* modifiers) {
    Math::kvMatrix44fList* list = listRef.get();
    if (!list || list->getCount() == 0 || state < 40)
        return -1;
    kvMatrix44f* out = static_cast<kvMatrix44f*>(list->getData());
    const int count = list->getCount();
    int result = -1;
    kvMatrix44f modelView, projection, view, viewInverse;
    getMatrix(KV_GFX_MATRIX_STACK_MODELVIEW, modelView);
    getMatrix(KV_GFX_MATRIX_STACK_PROJECTION, projection);
    getViewMatrixHint(view);
    getViewMatrixInverse(viewInverse);
    auto single = [&](const kvMatrix44f& value) {
        if (count != 1 || first != 0)
            return -1;
        out[0] = value;
        return 1;
    };
    switch (state) {
    case 40: {
        kvMatrix44f model;
        model.multiply(modelView, viewInverse);
        result = single(model);
        break;
    }
    case 41:
        result = single(view);
        break;
    case 42:
        result = single(modelView);
        break;
    case 43:
        result = single(projection);
        break;
    case 44: {
        kvMatrix44f mvp;
        mvp.multiply(modelView, projection);
        result = single(mvp);
        break;
    }
    case 45:
        result = 0;
        for (int i = 0; i < count; ++i) {
            const int stage = int(first) + i;
            if (stage >= _iNumTexStages || stage >= kStages)
                return -1;
            getMatrix(KV_GFX_MATRIX_STACK(KV_GFX_MATRIX_STACK_TEXTURE_0 + stage), out[i]);
            ++result;
        }
        break;
    case 46:
        result = 0;
        for (int i = 0; i < count && int(first) + i < _blendMatricesCount; ++i) {
            out[i] = _blendMatrices ? _blendMatrices[int(first) + i] : kvMatrix44f::identityMatrix;
            ++result;
        }
        break;
    default: {
        const int index = int(state) - 47;
        if (!_customFields || index >= _customFields->getCount())
            return -1;
        kvCustomStateField* field = _customFields->get(index);
        if (!field || !field->_stateField ||
            !field->_stateField->isOfType(Math::kvMatrix44fMetaField::getClassMetaSafe()))
            return -1;
        if (!_customStates || int(field->_stateCollectionHandle) >= _customStates->getCount())
            return -1;
        kvCustomStateCollection* collection = _customStates->get(int(field->_stateCollectionHandle));
        if (!collection || int(first) + count > collection->getCount())
            return -1;
        for (int i = 0; i < count; ++i) {
            kvCustomState* s = collection->get(int(first) + i);
            if (!s)
                return -1;
            std::memcpy(&out[i], reinterpret_cast<const char*>(s) + field->_stateField->_offset,
                        sizeof(kvMatrix44f));
        }
        result = count;
        break;
    }
    }
    if (result <= 0 || !modifiers)
        return result;
    const int32_t* mods = static_cast<const int32_t*>(modifiers->getData());
    for (int m = 0; m < modifiers->getCount(); ++m) {
        switch (mods[m]) {
        case 0:
            break;
        case 1:
            for (int i = 0; i < result; ++i)
                out[i] = transposed(out[i]);
            break;
        case 2:
            for (int i = 0; i < result; ++i)
                out[i] = inverted(out[i]);
            break;
        default:
            return -1;
        }
    }
    return result;
}

} // namespace Zuz::Gfx
