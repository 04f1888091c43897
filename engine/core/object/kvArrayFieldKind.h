#pragma once

// What a reader needs to size an array kind from a stored byte count,
// whatever its element kind.

namespace Zuz::Core {

class kvArrayFieldKind {
public:
    virtual ~kvArrayFieldKind() = default;
    // Bytes one element takes in memory.
    virtual int getArrayElementSize() const = 0;
    virtual void setArrayElementCount(int count) = 0;
};

} // namespace Zuz::Core
