#pragma once

// A group whose subtree is drawn from a flat attribute list made once by a
// compile walk. Each later frame only the model-view matrices of the recorded
// transforms (and the slots of state in force where the graph is drawn) are
// rewritten before the list goes into the render walk's display list.
// Subtrees with shader nodes are refused and walked normally.

#include <cstdint>

#include "engine/attrs/kvAttrLists.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/core/object/kvDataLists.h"
#include "engine/sg/kvCompileTraversal.h"
#include "engine/sg/kvGroup.h"
#include "engine/sg/kvHeap.h"

namespace Zuz::Gfx {
class kvVisualContext;
}

namespace Zuz::Sg {

class kvCompiledGraph : public kvGroup {
    KV_DECLARE_CLASS(kvCompiledGraph)

public:
    enum PriorStateUsage : int32_t { kNotUsed = 0, kUsed = 1, kUsedAndRestored = 2 };
    enum kvCompileError : int32_t {
        kNone = 0,
        kNothingToCompile = 1,
        kVertexBlendMatrixListUnknownMatrixObject = 2,
        kShaderEncountered = 3,
        kNoOutputGenerated = 4,
        kSkinGraphEncountered = 5,
    };

    void userConstruct() override;
    void userRelease() override;
    void reset() override;

    kvCompileError compile(Gfx::kvVisualContext* vc);
    kvCompileError traverse(kvCommonTraversal* t);
    void freeResources();
    void appendDisplayListAttr(Attrs::kvDisplayListAttr* list);
    void processDefaultAttrs(kvCompileTraversal* t);
    void processMvms(kvCompileTraversal* t);
    kvCompileError convertVbmlas(kvCompileTraversal* t);
    void appendBlendRecord(Attrs::kvBlendMatrixPaletteAttr* palette, int slot);

    // Slots of _compiledList are kept as positions (the list does not change between compile and reset).
    Attrs::kvNonRefCountedAttrList* _compiledList = nullptr;
    Core::kvIntList* _srcMvmAttrIdx = nullptr;
    Core::kvIntList* _destMvmAttrPtr = nullptr;
    Attrs::kvNonRefCountedAttrList* _instMvmAttrPtr = nullptr;
    kvBlendListRecordList* _bRecList = nullptr;
    int32_t _priorStateUsage = kUsedAndRestored;
    Core::kvIntList* _destRestoreAttrPtr = nullptr;
    Attrs::kvNonRefCountedAttrList* _restoreAttrs = nullptr;
    Attrs::kvAttrList* _dupDefaultAttrs = nullptr;
    Attrs::kvModelViewMatrixAttrList* _mvmList = nullptr;
    kvCompiledTransformList* _xformInfoList = nullptr;
    int32_t _moCount = 0;
    int32_t _lastCompileResult = kNone;
    Attrs::kvMatrixOptStateAttr* _matOptStateAttr = nullptr;
    kvEnvironmentMapShader2List* _environmentShader2List = nullptr;
    // Position in _compiledList of each blend record's slot, parallel to _bRecList.
    Core::kvIntList* _bRecSlotIdx = nullptr;
    KV_FIELD_HANDLES(_compiledList, _srcMvmAttrIdx, _destMvmAttrPtr, _instMvmAttrPtr, _bRecList,
                     _priorStateUsage, _destRestoreAttrPtr, _restoreAttrs, _dupDefaultAttrs, _mvmList,
                     _xformInfoList, _moCount, _lastCompileResult, _matOptStateAttr, _environmentShader2List,
                     _bRecSlotIdx)

    static bool _generateBound;
};

KV_TRAVERSAL_RETURN kvCommonTraverseCompiledGraph(kvTraversal* traversal, Core::kvObject* node);

} // namespace Zuz::Sg
