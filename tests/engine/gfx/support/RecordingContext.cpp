#include "tests/engine/gfx/support/RecordingContext.h"

#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvGfxFields.h"
#include "engine/gfx/kvGfxLibrary.h"

namespace Zuz::Gfx {

using namespace Core;

KV_IMPLEMENT_CLASS(kvRecordingVisualContext, kvVisualContext)
KV_NO_FIELDS(kvRecordingVisualContext)

void kvRecordingVisualContext::userRelease() {
    kvSmartPointerAssign(_vertexArray, static_cast<kvVertexArray*>(nullptr));
    kvSmartPointerAssign(_indexArray, static_cast<kvIndexArray*>(nullptr));
    kvSmartPointerAssign(_primLengthArray, static_cast<kvPrimLengthArray*>(nullptr));
    kvVisualContext::userRelease();
    // The object model frees the storage without running C++ destructors.
    std::vector<std::string>().swap(_calls);
    std::vector<std::pair<std::string, long long>>().swap(_answers);
}

std::vector<std::string> kvRecordingVisualContext::callsStartingWith(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& call : _calls)
        if (call.compare(0, prefix.size(), prefix) == 0)
            found.push_back(call);
    return found;
}

void kvRecordingVisualContext::setVertexArray(kvVertexArray* array) {
    record("setVertexArray", array);
    kvSmartPointerAssign(_vertexArray, array);
}

void kvRecordingVisualContext::setIndexArray(kvIndexArray* array) {
    record("setIndexArray", array);
    kvSmartPointerAssign(_indexArray, array);
}

void kvRecordingVisualContext::setPrimLengthArray(kvPrimLengthArray* array) {
    record("setPrimLengthArray", array);
    kvSmartPointerAssign(_primLengthArray, array);
}

void kvRecordingVisualContext::setMatrix(KV_GFX_MATRIX_STACK stack, const kvMatrix44f& matrix) {
    record("setMatrix", stack, matrix);
    if (unsigned(stack) < 16) {
        _matrices[stack] = matrix;
        _matrixSet[stack] = true;
    }
}

void kvRecordingVisualContext::getMatrix(KV_GFX_MATRIX_STACK stack, kvMatrix44f& matrix) const {
    matrix = unsigned(stack) < 16 && _matrixSet[stack] ? _matrices[stack] : kvMatrix44f::identityMatrix;
}

std::string kvRecordingVisualContext::describe(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value));
    return text;
}

std::string kvRecordingVisualContext::describe(const kvVec4f& v) {
    return "(" + describe(v.x) + ", " + describe(v.y) + ", " + describe(v.z) + ", " + describe(v.w) + ")";
}

std::string kvRecordingVisualContext::describe(const kvVec3f& v) {
    return "(" + describe(v.x) + ", " + describe(v.y) + ", " + describe(v.z) + ")";
}

std::string kvRecordingVisualContext::describe(const kvMatrix44f& m) {
    std::string text = "[";
    for (int i = 0; i < 16; ++i)
        text += (i ? " " : "") + describe(m[i]);
    return text + "]";
}

std::string kvRecordingVisualContext::describe(const kvVertexComponentFilter& value) {
    return std::to_string(value._mask);
}

} // namespace Zuz::Gfx
