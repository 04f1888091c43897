#pragma once

// Attributes that publish named values to shaders through the render
// context's custom states: one collection of state objects per class,
// registered with the context under a root name; each instance writes its
// value into the state object of its unit.

#include <cstdint>

#include "engine/attrs/kvUnitAttr.h"
#include "engine/gfx/kvCustomState.h"
#include "engine/math/kvMatrix44f.h"
#include "engine/math/kvVec4f.h"

namespace Zuz::Attrs {

class kvCustomStateCollectionAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvCustomStateCollectionAttr)
    KV_ATTR_OVERLOADS

public:
    void reset() override;
    void userDestruct() override;

    virtual Gfx::kvCustomState** getStateCollectionInstance() const = 0;
    virtual unsigned int getStateCollectionCount() const = 0;
    virtual const char* getStateCollectionRoot() const = 0;
    virtual void createStateCollectionInstance() = 0;
    virtual void releaseStateCollectionInstance() = 0;
    virtual int getStateCollectionHandle() const = 0;
    virtual void setStateCollectionHandle(int handle) = 0;
    virtual Gfx::kvVisualContext* getVisualContext() const = 0;
    virtual void setVisualContext(Gfx::kvVisualContext* vc) = 0;

    void initStateCollection(Gfx::kvVisualContext* vc);

private:
    // Whether the context the collection is registered with still lives and
    // still holds this collection under its handle. The class-wide collection
    // can outlive its context; it never calls into a context that has gone.
    bool stateCollectionContextLives() const;
    // Forgets a registration whose context has gone, so the next apply
    // registers the collection with a live context.
    void dropOrphanedStateCollection();
};

// The class-wide collection of the constant class Owner: Count state objects
// of kind State in a list of kind StateList.
template <class Owner, class State, class StateList, int Count> struct kvConstantCollection {
    static inline StateList* _states = nullptr;
    static inline int32_t _handle = -1;
    static inline Gfx::kvVisualContext* _handleOwner = nullptr;

    static void create();
    static void release();
    static State* state(int unit) {
        return _states && unit >= 0 && unit < _states->getCount() ? _states->get(unit) : nullptr;
    }
};

// The nine collection operations over the class's kvConstantCollection C.
#define KV_CONSTANT_COLLECTION(C)                                                                            \
    Gfx::kvCustomState** getStateCollectionInstance() const override {                                       \
        return C::_states ? reinterpret_cast<Gfx::kvCustomState**>(C::_states->data()) : nullptr;            \
    }                                                                                                        \
    unsigned int getStateCollectionCount() const override {                                                  \
        return C::_states ? unsigned(C::_states->getCount()) : 0u;                                           \
    }                                                                                                        \
    void createStateCollectionInstance() override {                                                          \
        C::create();                                                                                         \
    }                                                                                                        \
    void releaseStateCollectionInstance() override {                                                         \
        C::release();                                                                                        \
    }                                                                                                        \
    int getStateCollectionHandle() const override {                                                          \
        return C::_handle;                                                                                   \
    }                                                                                                        \
    void setStateCollectionHandle(int handle) override {                                                     \
        C::_handle = handle;                                                                                 \
    }                                                                                                        \
    Gfx::kvVisualContext* getVisualContext() const override {                                                \
        return C::_handleOwner;                                                                              \
    }                                                                                                        \
    void setVisualContext(Gfx::kvVisualContext* vc) override {                                               \
        C::_handleOwner = vc;                                                                                \
    }

class kvFloatConstantAttr : public kvCustomStateCollectionAttr {
    KV_DECLARE_CLASS(kvFloatConstantAttr)
    KV_ATTR_OVERLOADS
    KV_UNIT_ATTR(kvFloatConstantAttr, _unitID)

public:
    using Collection = kvConstantCollection<kvFloatConstantAttr, Gfx::kvCustomVectorState,
                                            Gfx::kvCustomVectorStateList, 128>;
    KV_CONSTANT_COLLECTION(Collection)
    const char* getStateCollectionRoot() const override { return "generic.floats"; }
    void apply(Gfx::kvVisualContext* vc) override;
    void synchronizeDefault(Gfx::kvVisualContext* vc) override;
    int getUnitCount(Gfx::kvCapabilityManager*) override { return 128; }

    float _value = 0;
    int32_t _unitID = 0;
    KV_FIELD_HANDLES(_value, _unitID)
};

class kvVectorConstantAttr : public kvCustomStateCollectionAttr {
    KV_DECLARE_CLASS(kvVectorConstantAttr)
    KV_ATTR_OVERLOADS
    KV_UNIT_ATTR(kvVectorConstantAttr, _unitID)

public:
    using Collection = kvConstantCollection<kvVectorConstantAttr, Gfx::kvCustomVectorState,
                                            Gfx::kvCustomVectorStateList, 128>;
    KV_CONSTANT_COLLECTION(Collection)
    const char* getStateCollectionRoot() const override { return "generic.vectors"; }
    void apply(Gfx::kvVisualContext* vc) override;
    void synchronizeDefault(Gfx::kvVisualContext* vc) override;
    int getUnitCount(Gfx::kvCapabilityManager*) override { return 128; }

    Math::kvVec4f _value;
    int32_t _unitID = 0;
    KV_FIELD_HANDLES(_value, _unitID)
};

class kvMatrixConstantAttr : public kvCustomStateCollectionAttr {
    KV_DECLARE_CLASS(kvMatrixConstantAttr)
    KV_ATTR_OVERLOADS
    KV_UNIT_ATTR(kvMatrixConstantAttr, _unitID)

public:
    using Collection = kvConstantCollection<kvMatrixConstantAttr, Gfx::kvCustomMatrixState,
                                            Gfx::kvCustomMatrixStateList, 32>;
    KV_CONSTANT_COLLECTION(Collection)
    const char* getStateCollectionRoot() const override { return "generic.matrices"; }
    void apply(Gfx::kvVisualContext* vc) override;
    void synchronizeDefault(Gfx::kvVisualContext* vc) override;
    int getUnitCount(Gfx::kvCapabilityManager*) override { return 32; }

    Math::kvMatrix44f _value = Math::kvMatrix44f::zeroMatrix;
    int32_t _unitID = 0;
    KV_FIELD_HANDLES(_value, _unitID)
};

} // namespace Zuz::Attrs
