#pragma once

// The base of every walk over a scene graph. A traversal class keeps one
// table of functions indexed by node class (the node's _handle); dispatching
// a node is one indexed call. Tables are filled as classes register, so every
// node class has an entry in every table.

#include <cstdint>

#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvTDataList.h"

namespace Zuz::Core {
class kvMetaEnum;
}

namespace Zuz::Sg {

class kvNode;
class kvTraversal;

enum KV_TRAVERSAL_RETURN : int32_t {
    KV_TRAVERSAL_CONTINUE = 0,
    KV_TRAVERSAL_PRUNE = 1,
    KV_TRAVERSAL_STOP = 2,
};

enum KV_TRAVERSAL_SELECT_NODE_RETURN : int32_t {
    KV_SELECT_NODE_TRAVERSE = 0,
    KV_SELECT_NODE_IGNORE = 1,
    KV_SELECT_NODE_PASS_THROUGH = 2,
};

using kvTraversalFunction = KV_TRAVERSAL_RETURN (*)(kvTraversal*, Core::kvObject*);
using kvNodeSelectFunction = KV_TRAVERSAL_SELECT_NODE_RETURN (*)(kvTraversal*, Core::kvObject*);

class kvTraversalFunctionList : public Core::kvTDataList<kvTraversalFunction> {
    KV_DECLARE_CLASS(kvTraversalFunctionList)
};

class kvTraversal : public Core::kvObject {
    KV_DECLARE_CLASS(kvTraversal)

public:
    void userInstantiate(bool bootstrap) override;
    void postFileRead() override;

    virtual void begin(kvNode*) {}
    virtual void end(kvNode*) {}
    virtual void apply(kvNode* root);
    virtual long long getTimeAsLong();
    virtual void setTimeAsLong(long long t) { _timeLong = t; }

    KV_TRAVERSAL_RETURN dispatch(Core::kvObject* node);
    void setFunction(Core::kvMetaObject* type, kvTraversalFunction fn);
    bool getScratchPadForTraversalState() const { return false; }
    void setScratchPadForTraversalState(bool) {}

    static void registerClass(Core::kvMetaObject* type);
    static void _registerClass(kvTraversalFunctionList* table, Core::kvMetaObject* type);
    static void _setFunction(kvTraversalFunctionList* table, Core::kvMetaObject* type,
                             kvTraversalFunction fn);
    static void userRegister();
    static void userUnregister();

    bool _nodeSelectProcEnabled = false;
    void* _nodeSelectProc = nullptr;
    int64_t _timeLong = -1;
    bool _userTimeState = false;
    kvTraversalFunctionList* _travProcs = nullptr;
    KV_FIELD_HANDLES(_nodeSelectProcEnabled, _nodeSelectProc, _timeLong, _userTimeState, _travProcs)

    static kvTraversalFunctionList* travProcs;
    static Core::kvObject* _statisticContext;

protected:
    // The table of this instance's class; subclasses answer their own.
    virtual kvTraversalFunctionList* classTable() const { return travProcs; }
};

// The leaf default: nothing to do.
KV_TRAVERSAL_RETURN kvTraverseNode(kvTraversal* traversal, Core::kvObject* node);
// The group default: dispatches every child in order.
KV_TRAVERSAL_RETURN kvTraverseGroup(kvTraversal* traversal, Core::kvObject* group);

Core::kvMetaEnum* getKV_TRAVERSAL_RETURNMetaEnum();
Core::kvMetaEnum* getKV_TRAVERSAL_SELECT_NODE_RETURNMetaEnum();

} // namespace Zuz::Sg
