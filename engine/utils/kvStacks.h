#pragma once

// Data lists used as stacks: push appends, top is the last element, pop lowers the count.
// Popping or reading the top of an empty stack is the caller's to avoid (check getDepth first).

#include "engine/core/object/kvTDataList.h"
#include "engine/math/kvMatrix44f.h"

namespace Zuz::Utils {

template <class T> class kvTDataStack : public Core::kvTDataNoOperatorList<T> {
public:
    void push(const T& value) {
        const T copy = value;
        if (this->_count >= this->_capacity)
            this->resizeAndSetCount(this->_count + 1, sizeof(T));
        else
            ++this->_count;
        this->data()[this->_count - 1] = copy;
    }
    T& top() const { return this->data()[this->_count - 1]; }
    void pop() {
        if (this->_count > 0)
            --this->_count;
    }
    int getDepth() const { return this->_count; }
};

#define KV_STACK_CLASS(Name, T)                                                                              \
    class Name : public kvTDataStack<T> {                                                                    \
        KV_DECLARE_CLASS(Name)                                                                               \
        KV_FIELD_HANDLES(_data)                                                                              \
    };
KV_STACK_CLASS(kvIntStack, int32_t)
KV_STACK_CLASS(kvUnsignedCharStack, unsigned char)
KV_STACK_CLASS(kvDoubleStack, double)
KV_STACK_CLASS(kvLongStack, int64_t)
KV_STACK_CLASS(kvUnsignedLongStack, uint64_t)
#undef KV_STACK_CLASS

// The transformation stack of the render context and the traversals.
class kvMatrixStack : public kvTDataStack<Math::kvMatrix44f> {
    KV_DECLARE_CLASS(kvMatrixStack)
    KV_FIELD_HANDLES(_data)

public:
    // On an empty stack these push m itself; otherwise a copy of the top combined with m.
    void pushPreMultiply(const Math::kvMatrix44f& m);
    void pushPostMultiply(const Math::kvMatrix44f& m);
    // top = m x top and top = top x m; the stack must not be empty.
    void preMultiply(const Math::kvMatrix44f& m);
    void postMultiply(const Math::kvMatrix44f& m);
};

// Object pointers. Elements are pushed with a reference taken for the stack; popping does not release
// it, destructing the stack releases the references of the elements it still holds.
class kvNonRefCountedObjectStack : public kvTDataStack<Core::kvObject*> {
    KV_DECLARE_CLASS(kvNonRefCountedObjectStack)
    KV_FIELD_HANDLES(_data)
};

class kvObjectStack : public kvTDataStack<Core::kvObject*> {
    KV_DECLARE_CLASS(kvObjectStack)
    KV_FIELD_HANDLES(_data)

public:
    void userDestruct() override;
};

class kvNonRefCountedMatrixObjectListStack : public kvNonRefCountedObjectStack {
    KV_DECLARE_CLASS(kvNonRefCountedMatrixObjectListStack)
};

} // namespace Zuz::Utils
