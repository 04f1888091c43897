#pragma once

// A render walk run once over a subtree to flatten it: geometry is written in
// walk order into the sorter's display list, and every model-view transform
// met is recorded as a compiled transform (parent index, animation source,
// joint data) with a model-view attribute holding the node's local matrix, so
// that the flat list can be animated later without walking the subtree.

#include <cstdint>

#include "engine/attrs/kvAttrLists.h"
#include "engine/attrs/kvVertexBlendAttrs.h"
#include "engine/core/object/kvStringObj.h"
#include "engine/math/kvAABox.h"
#include "engine/math/kvMatrix44f.h"
#include "engine/sg/kvCommonTraversal.h"
#include "engine/sg/kvShaderNodes.h"
#include "engine/sg/kvTransform.h"

namespace Zuz::Sg {

class kvTransformSource;

class kvCompiledTransform : public Core::kvObject {
    KV_DECLARE_CLASS(kvCompiledTransform)

public:
    int32_t _parentIdx = 0;
    kvTransformSource* _source = nullptr;
    int32_t _moIdx = -1;
    Math::kvMatrix44f* _invJoint = nullptr;
    Core::kvStringObj* _name = nullptr;
    bool _isNode = true;
    bool _isJointChainStart = false;
    int32_t _boneIndex = 0;
    KV_FIELD_HANDLES(_parentIdx, _source, _moIdx, _invJoint, _name, _isNode, _isJointChainStart, _boneIndex)
};

KV_OBJECT_LIST_CLASS(kvCompiledTransformList, kvCompiledTransform)

class kvCompileTraversal : public kvCommonTraversal {
    KV_DECLARE_CLASS(kvCompileTraversal)

public:
    void userInstantiate(bool bootstrap) override;
    void userRelease() override;
    void begin(kvNode* root) override;
    void end(kvNode* root) override;
    void reset() override;

    // Records a new compiled transform with its model-view attribute; the attribute is returned.
    Attrs::kvModelViewMatrixAttr* appendCompiledTransform(int parentIdx, int boneIndex, bool isNode);
    // Index of attr in _mvmList, -1 when absent.
    int indexOfMvm(const Attrs::kvAttr* attr) const;

    static void registerClass(Core::kvMetaObject* type);
    static void _registerClass(kvTraversalFunctionList* table, Core::kvMetaObject* type);
    static void userRegister();
    static void userUnregister();

    Attrs::kvModelViewMatrixAttrList* _mvmList = nullptr;
    kvCompiledTransformList* _xformInfoList = nullptr;
    Utils::kvNonRefCountedMatrixObjectList* _moList = nullptr;
    bool _containsShader = false;
    Math::kvAABox* _bound = nullptr;
    kvNonRefCountedTransformList* _transformList = nullptr;
    bool _isSkin = false;
    kvEnvironmentMapShader2List* _environmentShader2List = nullptr;
    Attrs::kvBlendMatrixPaletteAttrList* _bmpaList = nullptr;
    // _jointChainCount is the common traversal's field of that name.
    int32_t _jointBaseMvmIndex = 0;
    int32_t _currentBoneIndex = 0;
    KV_FIELD_HANDLES(_mvmList, _xformInfoList, _moList, _containsShader, _bound, _transformList, _isSkin,
                     _environmentShader2List, _bmpaList, _jointBaseMvmIndex, _currentBoneIndex)

    static kvTraversalFunctionList* travProcs;

protected:
    kvTraversalFunctionList* classTable() const override { return travProcs; }
};

KV_TRAVERSAL_RETURN kvCompileTraverseTransform(kvTraversal* traversal, Core::kvObject* node);

class kvStaticGraph;

// Makes room for n matrix indices in a palette description (its matrix cache
// is freed when the indices grow) and sets its count; false when out of memory.
bool kvSetPaletteIndexCount(Attrs::kvBlendMatrixPaletteAttr* palette, int n);

// While a static graph configures itself: the graph, and how many model-view
// and texture recorders of its transform graph have been bound so far.
extern kvStaticGraph* g_configuringStaticGraph;
extern int g_modelViewRecorderCount;
extern int g_textureRecorderCount;

// Binds a model-view or texture recorder to the next matrix slot of the
// configuring static graph's display list; other nodes are left alone and
// children are not walked.
KV_TRAVERSAL_RETURN kvCompileTraverseTransformRecorder(kvTraversal* traversal, Core::kvObject* node);

} // namespace Zuz::Sg
