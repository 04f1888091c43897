#pragma once

#include "engine/core/object/kvMetaField.h"

namespace Zuz::Core {

// A plain record the engine does not describe: a size, an alignment and
// optionally a constructor and destructor run in place.
class kvStructMetaField : public kvMetaField {
    KV_DECLARE_FIELD_KIND(kvStructMetaField)

public:
    using InPlace = void (*)(void*);

    int computeSize() const override { return _size; }
    int computeRequiredAlignment() const override { return _alignment; }
    void construct(kvObject* o) override;
    void destruct(kvObject* o) override;
    bool constructPerformsReset() const override { return _cppConstructor != nullptr; }
    void resetByValue(kvObject* o) override;
    void resetByReference(kvObject* o) override { resetByValue(o); }
    int setMemoryByString(void*, const char* text, kvFieldDirectory* directory) override {
        return kvMetaField::setMemoryByString(nullptr, text, directory);
    }

    // Size and alignment of the record, given by the declaring class.
    kvStructMetaField* setRecord(uint16_t size, int alignment, InPlace constructor = nullptr,
                                 InPlace destructor = nullptr);
    template <class R> kvStructMetaField* setRecordType() {
        return setRecord(
            uint16_t(sizeof(R)), int(alignof(R)), [](void* at) { new (at) R(); },
            [](void* at) { static_cast<R*>(at)->~R(); });
    }

    int _alignment = 1;
    InPlace _cppConstructor = nullptr;
    InPlace _cppDestructor = nullptr;
    KV_FIELD_HANDLES(_alignment, _cppConstructor, _cppDestructor, _size)
};

} // namespace Zuz::Core
