#pragma once

// Unit-addressed attributes keep their unit (texture stage, matrix or constant
// slot) in a registered field of their own and mirror it into _cachedUnitID,
// by which the attribute stacks file them.

#include "engine/attrs/kvAttr.h"

// Inside the body of class X: the unit protocol over its unit field Field.
#define KV_UNIT_ATTR(X, Field)                                                                               \
public:                                                                                                      \
    void setUnitID(short unit) override {                                                                    \
        Field = decltype(Field)(unit);                                                                       \
        ::Zuz::Attrs::kvAttr::setUnitID(unit);                                                               \
    }                                                                                                        \
    void postFileRead() override {                                                                           \
        ::Zuz::Attrs::kvAttr::postFileRead();                                                                \
        ::Zuz::Attrs::kvAttr::setUnitID(short(Field));                                                       \
    }                                                                                                        \
    static void synchronizeCachedUnitID(::Zuz::Core::kvObject* o) {                                          \
        auto* self = static_cast<X*>(o);                                                                     \
        self->_cachedUnitID = int16_t(self->Field);                                                          \
    }
