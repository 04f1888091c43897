#include "engine/sg/kvTraversal.h"

#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvMetaEnum.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/core/sys/kvTimer.h"
#include "engine/sg/kvGroup.h"

namespace Zuz::Sg {

using namespace Core;

kvTraversalFunctionList* kvTraversal::travProcs = nullptr;
kvObject* kvTraversal::_statisticContext = nullptr;

KV_IMPLEMENT_CLASS(kvTraversalFunctionList, kvDataList)
KV_NO_FIELDS(kvTraversalFunctionList)

KV_IMPLEMENT_CLASS_EX(kvTraversal, kvObject, false, &kvTraversal::userRegister, nullptr)
KV_FIELDS(kvTraversal)
KV_FIELD(_nodeSelectProcEnabled, kvBoolMetaField);
KV_FIELD(_nodeSelectProc, kvRawRefMetaField);
KV_FIELD(_timeLong, kvLongMetaField)->setDefault(int64_t(-1));
KV_FIELD(_userTimeState, kvBoolMetaField);
KV_OBJECT_FIELD(_travProcs, kvTraversalFunctionList);
kvMetaObject::registerClassDestructor(&kvTraversal::userUnregister);
KV_FIELDS_END

kvMetaEnum* getKV_TRAVERSAL_RETURNMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"KV_TRAVERSAL_CONTINUE", "KV_TRAVERSAL_PRUNE", "KV_TRAVERSAL_STOP"};
    static const int values[] = {0, 1, 2};
    return kvLazyMetaEnum(&meta, "KV_TRAVERSAL_RETURN", names, values, 3);
}

kvMetaEnum* getKV_TRAVERSAL_SELECT_NODE_RETURNMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"KV_SELECT_NODE_TRAVERSE", "KV_SELECT_NODE_IGNORE",
                                        "KV_SELECT_NODE_PASS_THROUGH"};
    static const int values[] = {0, 1, 2};
    return kvLazyMetaEnum(&meta, "KV_TRAVERSAL_SELECT_NODE_RETURN", names, values, 3);
}

void kvTraversal::userRegister() {
    if (!travProcs)
        travProcs = kvTraversalFunctionList::_instantiate(kvCoreHeap::poolByHandle(kKVMemoryPoolStatic));
    kvMetaObject::registerClassRegistrationCallback(&kvTraversal::registerClass);
}

void kvTraversal::userUnregister() {
    if (travProcs)
        travProcs->release();
    travProcs = nullptr;
    if (_statisticContext)
        _statisticContext->release();
    _statisticContext = nullptr;
}

void kvTraversal::registerClass(kvMetaObject* type) {
    _registerClass(travProcs, type);
}

void kvTraversal::_registerClass(kvTraversalFunctionList* table, kvMetaObject* type) {
    if (!type || !type->isOfType(kvNode::getClassTypeLazy()))
        return;
    _setFunction(table, type,
                 type->isOfType(kvGroup::getClassTypeLazy()) ? &kvTraverseGroup : &kvTraverseNode);
}

void kvTraversal::_setFunction(kvTraversalFunctionList* table, kvMetaObject* type, kvTraversalFunction fn) {
    if (!table || !type || !type->isOfType(kvNode::getClassTypeLazy()))
        return;
    int i = type->_id;
    if (i < 0) {
        i = table->getCount();
        type->_id = i;
    }
    const int old = table->getCount();
    if (i >= old) {
        table->setCount(i + 1);
        for (int k = old; k < i; ++k)
            (*table)[k] = nullptr;
    }
    (*table)[i] = fn;
}

void kvTraversal::setFunction(kvMetaObject* type, kvTraversalFunction fn) {
    _setFunction(_travProcs, type, fn);
}

void kvTraversal::userInstantiate(bool bootstrap) {
    kvObject::userInstantiate(bootstrap);
    if (!bootstrap)
        kvSmartPointerAssign(_travProcs, classTable());
}

// A table or callback read from a file holds another process's addresses:
// the instance dispatches through its class's table, as one made in code
// does, and calls no select function until one is set.
void kvTraversal::postFileRead() {
    kvObject::postFileRead();
    kvSmartPointerAssign(_travProcs, classTable());
    _nodeSelectProc = nullptr;
}

long long kvTraversal::getTimeAsLong() {
    if (_userTimeState)
        return _timeLong;
    return kvTimer::_GlobalTimer ? kvTimer::_GlobalTimer->getTimeAsLong() : 0;
}

void kvTraversal::apply(kvNode* root) {
    begin(root);
    dispatch(root);
    end(root);
}

KV_TRAVERSAL_RETURN kvTraversal::dispatch(kvObject* object) {
    if (!object)
        return KV_TRAVERSAL_CONTINUE;
    auto* node = static_cast<kvNode*>(object);
    if (_nodeSelectProcEnabled && _nodeSelectProc) {
        switch (reinterpret_cast<kvNodeSelectFunction>(_nodeSelectProc)(this, node)) {
        case KV_SELECT_NODE_TRAVERSE:
            break;
        case KV_SELECT_NODE_PASS_THROUGH:
            if (node->isOfType(kvGroup::getClassMeta()))
                return kvTraverseGroup(this, node) == KV_TRAVERSAL_STOP ? KV_TRAVERSAL_STOP
                                                                        : KV_TRAVERSAL_CONTINUE;
            break;
        default:
            return KV_TRAVERSAL_CONTINUE;
        }
    }
    // A node of a class the table does not know is treated as a leaf.
    const int handle = node->_handle;
    if (!_travProcs || handle < 0 || handle >= _travProcs->getCount() || !(*_travProcs)[handle])
        return KV_TRAVERSAL_CONTINUE;
    return (*_travProcs)[handle](this, node);
}

KV_TRAVERSAL_RETURN kvTraverseNode(kvTraversal*, kvObject*) {
    return KV_TRAVERSAL_CONTINUE;
}

KV_TRAVERSAL_RETURN kvTraverseGroup(kvTraversal* traversal, kvObject* object) {
    auto* group = static_cast<kvGroup*>(object);
    if (!group->_childList)
        return KV_TRAVERSAL_CONTINUE;
    const int count = group->getChildCount();
    for (int i = 0; i < count; ++i) {
        const KV_TRAVERSAL_RETURN r = traversal->dispatch(group->getChild(i));
        if (r == KV_TRAVERSAL_PRUNE)
            break;
        if (r == KV_TRAVERSAL_STOP)
            return KV_TRAVERSAL_STOP;
    }
    return KV_TRAVERSAL_CONTINUE;
}

} // namespace Zuz::Sg
