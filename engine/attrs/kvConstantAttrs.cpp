#include "engine/attrs/kvConstantAttrs.h"

#include "engine/attrs/kvAttrFields.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/gfx/kvVisualContext.h"

namespace Zuz::Attrs {

using namespace Core;
using namespace Gfx;
using namespace Math;
using namespace Attrs::Fields;

template <class Owner, class State, class StateList, int Count>
void kvConstantCollection<Owner, State, StateList, Count>::create() {
    if (_states)
        return;
    kvMemoryPool* pool = kvCoreHeap::poolByHandle(kKVMemoryPoolAttribute);
    _states = StateList::_instantiate(pool);
    for (int i = 0; _states && i < Count; ++i) {
        State* state = State::_instantiate(pool);
        _states->append(state);
        state->release();
    }
}

template <class Owner, class State, class StateList, int Count>
void kvConstantCollection<Owner, State, StateList, Count>::release() {
    if (_states)
        _states->release();
    _states = nullptr;
}

KV_IMPLEMENT_ABSTRACT_CLASS(kvCustomStateCollectionAttr, kvVisualAttribute)
KV_NO_FIELDS(kvCustomStateCollectionAttr)

bool kvCustomStateCollectionAttr::stateCollectionContextLives() const {
    const int handle = getStateCollectionHandle();
    kvVisualContext* vc = getVisualContext();
    if (handle == -1 || !vc || !_gContexts || _gContexts->find(vc) < 0)
        return false;
    // A new context can take the address of one that has gone: it is ours
    // only if it holds our state objects, which we keep alive ourselves.
    kvCustomState** states = getStateCollectionInstance();
    return states && getStateCollectionCount() > 0 && vc->getStateObject(handle, 0) == states[0];
}

void kvCustomStateCollectionAttr::dropOrphanedStateCollection() {
    if (getStateCollectionHandle() == -1 || stateCollectionContextLives())
        return;
    setStateCollectionHandle(-1);
    releaseStateCollectionInstance();
    setVisualContext(nullptr);
}

void kvCustomStateCollectionAttr::initStateCollection(kvVisualContext* vc) {
    dropOrphanedStateCollection();
    if (getStateCollectionHandle() != -1 || !vc)
        return;
    createStateCollectionInstance();
    const char* root = getStateCollectionRoot();
    const unsigned count = getStateCollectionCount();
    kvCustomState** states = getStateCollectionInstance();
    const int handle = vc->registerCustomState(states, count, root);
    if (handle == -1) {
        releaseStateCollectionInstance();
        return;
    }
    setVisualContext(vc);
    setStateCollectionHandle(handle);
}

void kvCustomStateCollectionAttr::reset() {
    const int handle = getStateCollectionHandle();
    if (handle == -1)
        return;
    if (kvVisualContext* vc = getVisualContext(); vc && stateCollectionContextLives())
        vc->deleteCustomState(handle);
    setStateCollectionHandle(-1);
    releaseStateCollectionInstance();
    setVisualContext(nullptr);
}

// The collection stays registered while any instance of the class lives.
void kvCustomStateCollectionAttr::userDestruct() {
    kvMetaObject* meta = getMeta();
    if (!meta || meta->getInstanceCount(true) == 0)
        reset();
    kvVisualAttribute::userDestruct();
}

KV_IMPLEMENT_CLASS(kvFloatConstantAttr, kvCustomStateCollectionAttr)
KV_FIELDS(kvFloatConstantAttr)
KV_FIELD(_value, kvFloatMetaField);
onChange(KV_FIELD(_unitID, kvIntMetaField), &kvFloatConstantAttr::synchronizeCachedUnitID);
KV_FIELDS_END

void kvFloatConstantAttr::apply(kvVisualContext* vc) {
    initStateCollection(vc);
    if (Collection::_handle == -1)
        return;
    if (kvCustomVectorState* state = Collection::state(_unitID)) // the unit may come from a file
        state->_value = kvVec4f(_value, _value, _value, _value);
}

void kvFloatConstantAttr::synchronizeDefault(kvVisualContext* vc) {
    initStateCollection(vc);
    if (Collection::_handle == -1)
        return;
    if (kvCustomVectorState* state = Collection::state(_unitID))
        _value = state->_value.x;
}

KV_IMPLEMENT_CLASS(kvVectorConstantAttr, kvCustomStateCollectionAttr)
KV_FIELDS(kvVectorConstantAttr)
KV_FIELD(_value, kvVec4fMetaField);
onChange(KV_FIELD(_unitID, kvIntMetaField), &kvVectorConstantAttr::synchronizeCachedUnitID);
KV_FIELDS_END

void kvVectorConstantAttr::apply(kvVisualContext* vc) {
    initStateCollection(vc);
    if (Collection::_handle == -1)
        return;
    if (kvCustomVectorState* state = Collection::state(_unitID))
        state->_value = _value;
}

void kvVectorConstantAttr::synchronizeDefault(kvVisualContext* vc) {
    initStateCollection(vc);
    if (Collection::_handle == -1)
        return;
    if (kvCustomVectorState* state = Collection::state(_unitID))
        _value = state->_value;
}

KV_IMPLEMENT_CLASS(kvMatrixConstantAttr, kvCustomStateCollectionAttr)
KV_FIELDS(kvMatrixConstantAttr)
KV_FIELD(_value, kvMatrix44fMetaField);
onChange(KV_FIELD(_unitID, kvIntMetaField), &kvMatrixConstantAttr::synchronizeCachedUnitID);
KV_FIELDS_END

void kvMatrixConstantAttr::apply(kvVisualContext* vc) {
    initStateCollection(vc);
    if (Collection::_handle == -1)
        return;
    if (kvCustomMatrixState* state = Collection::state(_unitID))
        state->_value = _value;
}

void kvMatrixConstantAttr::synchronizeDefault(kvVisualContext* vc) {
    initStateCollection(vc);
    if (Collection::_handle == -1)
        return;
    if (kvCustomMatrixState* state = Collection::state(_unitID))
        _value = state->_value;
}

} // namespace Zuz::Attrs
