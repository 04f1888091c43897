#include "engine/agle/kvAGLEIndexArray.h"

#include "engine/agle/kvAGLEBufferObjects.h"

#include "engine/agle/kvAGLEGL.h"
#include "engine/core/object/kvPlatformClass.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvGfxFields.h"
#include "engine/gfx/kvGfxLibrary.h"
#include "engine/gfx/kvVisualContext.h"

namespace Zuz::Gfx {

using namespace Core;
using namespace Fields;

KV_IMPLEMENT_CLASS_EX(kvAGLEIndexArray, kvIndexArray, false, &kvAGLEIndexArray::userRegister, nullptr)
KV_FIELDS(kvAGLEIndexArray)
KV_GFX_LIBRARY_START;
notSaved(KV_FIELD(_oglIndexBuffer, kvRawRefMetaField));
notSaved(KV_FIELD(_oglIndexBufferID, kvIntMetaField))->setDefault(-1);
notSaved(KV_FIELD(_oglIndexBufferDirtyFlags, kvUnsignedCharMetaField));
notSaved(KV_FIELD(_oglIndexBufferUsageFlags, kvUnsignedIntMetaField));
notSaved(KV_OBJECT_FIELD(_context, kvVisualContext));
notSaved(KV_FIELD(_editCount, kvUnsignedCharMetaField));
KV_FIELDS_END

void kvAGLEIndexArray::userRegister() {
    kvSetWriteProxy(_Meta, &kvIndexArray::getClassTypeSafe);
}

void kvAGLEIndexArray::userConstruct() {
    kvIndexArray::userConstruct();
    _oglIndexBufferID = -1;
}

void kvAGLEIndexArray::userDestruct() {
    if (_oglIndexBufferID > 0) {
        GLuint name = GLuint(_oglIndexBufferID);
        glDeleteBuffers(1, &name);
        ++gAGLEBufferBindingGeneration;
    }
    _oglIndexBufferID = -1;
    kvSmartPointerAssign(_context, static_cast<kvVisualContext*>(nullptr));
    kvIndexArray::userDestruct();
}

void kvAGLEIndexArray::createIndexBuffer() {
    kvSmartPointerAssign(_context, kvVisualContext::findVisualContext());
    GLuint name = 0;
    glGenBuffers(1, &name);
    ++gAGLEBufferBindingGeneration;
    _oglIndexBufferID = int32_t(name);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
    const size_t bytes = size_t(_numIndices) * getIndexSize();
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(bytes), _indexData, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

} // namespace Zuz::Gfx
