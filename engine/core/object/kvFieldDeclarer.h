#pragma once

// Declaration of a class's fields inside its generated registration.

#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvMetaField.h"
#include "engine/core/object/kvMetaObject.h"

namespace Zuz::Core {

class kvObjectRefMetaField;

class kvFieldDeclarer {
public:
    explicit kvFieldDeclarer(kvMetaObject* meta);

    template <class K> K* declare(const char* name, kvMetaField** handle, int offset) {
        K* field = kvMetaField::make<K>();
        if (!field)
            return nullptr;
        field->setBasicProperties(name, handle, offset, _meta);
        if (handle)
            *handle = field;
        _meta->appendMetaField(field);
        field->release();
        return field;
    }

    kvObjectRefMetaField* declareObjectRef(const char* name, kvMetaField** handle, int offset,
                                           kvMetaObject* (*target)(), void (*registerTarget)());

    // Puts a new descriptor of kind K in place of the inherited field name.
    template <class K> K* redeclare(const char* name, kvMetaField** handle) {
        const int index = inheritedIndex(name);
        if (index < 0)
            return nullptr;
        K* field = kvMetaField::make<K>();
        if (!field)
            return nullptr;
        field->setBasicProperties(name, handle, _meta->getIndexedMetaField(index)->_offset, _meta);
        if (handle)
            *handle = field;
        replace(index, field);
        return field;
    }

    // Registration of a class the declared fields refer to, run after this one.
    void defer(void (*registerClass)());
    void finish();

    static __internalFunctionList* _pendingDeferred;

private:
    int inheritedIndex(const char* name) const;
    void replace(int index, kvMetaField* field);

    kvMetaObject* _meta;
    int _first;
    kvMetaField* _redeclared[8] = {};
    int _redeclaredCount = 0;
};

} // namespace Zuz::Core

// clang-format off
#define KV_FIELDS(X)                                                   \
  _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"") \
  void X::arkRegisterInitialize() {                                    \
    using Self [[maybe_unused]] = X;                                   \
    ::Zuz::Core::kvFieldDeclarer kvFields(X::_Meta);
// clang-format on
#define KV_FIELDS_END                                                                                        \
    kvFields.finish();                                                                                       \
    }                                                                                                        \
    _Pragma("GCC diagnostic pop")

#define KV_FIELD(name, Kind) kvFields.declare<Kind>(#name, &Self::k##name, int(offsetof(Self, name)))
#define KV_OBJECT_FIELD(name, Target)                                                                        \
    kvFields.declareObjectRef(#name, &Self::k##name, int(offsetof(Self, name)), &Target::getClassTypeLazy,   \
                              &Target::arkRegister)
#define KV_REDECLARE_FIELD(name, Kind) kvFields.redeclare<Kind>(#name, &Self::k##name)
#define KV_DEFER(Target) kvFields.defer(&Target::arkRegister)
