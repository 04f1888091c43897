#pragma once
// A pointer that holds one reference on the engine object it points to.
#include "engine/core/object/kvObject.h"

#include <utility>

namespace Zuz::Core {

template <typename T> class kvSmartPointer {
public:
    kvSmartPointer() = default;
    kvSmartPointer(T* object) { kvSmartPointerAssign(_object, object); }
    kvSmartPointer(const kvSmartPointer& other) { kvSmartPointerAssign(_object, other._object); }
    kvSmartPointer(kvSmartPointer&& other) noexcept : _object(std::exchange(other._object, nullptr)) {}
    ~kvSmartPointer() { kvSmartPointerAssign(_object, static_cast<T*>(nullptr)); }

    kvSmartPointer& operator=(T* object) {
        kvSmartPointerAssign(_object, object);
        return *this;
    }
    kvSmartPointer& operator=(const kvSmartPointer& other) {
        kvSmartPointerAssign(_object, other._object);
        return *this;
    }
    kvSmartPointer& operator=(kvSmartPointer&& other) noexcept {
        if (this != &other) {
            T* taken = std::exchange(other._object, nullptr);
            kvSmartPointerAssignNoRef(_object, taken);
        }
        return *this;
    }

    // Takes over a reference the caller already holds (a freshly created object).
    void adopt(T* object) { kvSmartPointerAssignNoRef(_object, object); }

    T* get() const { return _object; }
    T* operator->() const { return _object; }
    T& operator*() const { return *_object; }
    explicit operator bool() const { return _object != nullptr; }
    operator T*() const { return _object; }

private:
    T* _object = nullptr;
};

} // namespace Zuz::Core
