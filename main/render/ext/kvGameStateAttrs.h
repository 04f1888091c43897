#pragma once
// State attributes whose values reach shader programs through one named state collection per class,
// registered with the render context on first use. The state object is per class: a program sees
// the value of the last applied attribute of the class.
#include "engine/attrs/kvConstantAttrs.h"
#include "engine/gfx/kvCustomState.h"
#include "engine/gfx/kvVisualContext.h"
#include "engine/math/kvMatrix44f.h"
#include "engine/math/kvVec3f.h"

namespace Zuz {

// The class-wide state of one attribute class: one state object, its handle, the context it is
// registered with (one reference held).
template <class Owner, class State> struct kvGameStateCollection {
    static inline Gfx::kvCustomState* _state = nullptr;
    static inline int32_t _handle = -1;
    static inline Gfx::kvVisualContext* _handleOwner = nullptr;

    static State* state() { return static_cast<State*>(_state); }
    static void create() {
        if (!_state)
            _state = static_cast<State*>(State::_instantiate());
    }
    static void release() {
        if (_state)
            _state->release();
        _state = nullptr;
    }
};

#define KV_GAME_STATE_COLLECTION(C, Root)                                                                    \
    Gfx::kvCustomState** getStateCollectionInstance() const override {                                       \
        return C::_state ? &C::_state : nullptr;                                                             \
    }                                                                                                        \
    unsigned int getStateCollectionCount() const override {                                                  \
        return 1u;                                                                                           \
    }                                                                                                        \
    const char* getStateCollectionRoot() const override {                                                    \
        return Root;                                                                                         \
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
        Core::kvSmartPointerAssign(C::_handleOwner, vc);                                                     \
    }

class kvWorldMatrixAttr : public Attrs::kvCustomStateCollectionAttr {
    KV_DECLARE_CLASS(kvWorldMatrixAttr)
    KV_ATTR_OVERLOADS

public:
    using Collection = kvGameStateCollection<kvWorldMatrixAttr, Gfx::kvCustomMatrixState>;
    KV_GAME_STATE_COLLECTION(Collection, "world.transform")
    void apply(Gfx::kvVisualContext* vc) override;
    void synchronizeDefault(Gfx::kvVisualContext* vc) override;

    Math::kvMatrix44f _matrix = Math::kvMatrix44f::zeroMatrix;
    KV_FIELD_HANDLES(_matrix)
};

class kvEyePositionAttr : public Attrs::kvCustomStateCollectionAttr {
    KV_DECLARE_CLASS(kvEyePositionAttr)
    KV_ATTR_OVERLOADS

public:
    using Collection = kvGameStateCollection<kvEyePositionAttr, Gfx::kvCustomVectorState>;
    KV_GAME_STATE_COLLECTION(Collection, "eye.worldspace.position")
    void apply(Gfx::kvVisualContext* vc) override;
    void synchronizeDefault(Gfx::kvVisualContext* vc) override;

    Math::kvVec3f _position;
    KV_FIELD_HANDLES(_position)
};

class kvScaledTimeAttr : public Attrs::kvCustomStateCollectionAttr {
    KV_DECLARE_CLASS(kvScaledTimeAttr)
    KV_ATTR_OVERLOADS

public:
    using Collection = kvGameStateCollection<kvScaledTimeAttr, Gfx::kvCustomVectorState>;
    KV_GAME_STATE_COLLECTION(Collection, "time")
    void apply(Gfx::kvVisualContext* vc) override;
    void synchronizeDefault(Gfx::kvVisualContext* vc) override;

    float _timeScale = 1.0f;
    KV_FIELD_HANDLES(_timeScale)
};

class kvWaterParametersAttr : public Attrs::kvCustomStateCollectionAttr {
    KV_DECLARE_CLASS(kvWaterParametersAttr)
    KV_ATTR_OVERLOADS

public:
    using Collection = kvGameStateCollection<kvWaterParametersAttr, Gfx::kvCustomVectorState>;
    KV_GAME_STATE_COLLECTION(Collection, "waterparameters")
    void apply(Gfx::kvVisualContext* vc) override;
    void synchronizeDefault(Gfx::kvVisualContext* vc) override;

    float _timeScale = 1.0f;
    float _height = 1.0f;
    float _frequency = 1.0f;
    KV_FIELD_HANDLES(_timeScale, _height, _frequency)
};

// Drops every class's state and context reference (program exit, tests).
void kvGameStateAttrsRelease();

} // namespace Zuz
