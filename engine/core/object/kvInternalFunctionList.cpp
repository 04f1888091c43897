#include "engine/core/object/kvInternalFunctionList.h"

#include <new>

#include "engine/core/object/kvCoreHeap.h"

namespace Zuz::Core {

__internalFunctionList::~__internalFunctionList() {
    kvCoreHeap::release(_functions);
}

void __internalFunctionList::append(Function fn) {
    if (_count == _capacity) {
        // Grows by half its size; a product of the count with itself would make
        // the list quadratic in memory.
        const int grown = _capacity < 4 ? 4 : _capacity + _capacity / 2;
        void* block = kvCoreHeap::reallocate(nullptr, _functions, sizeof(Function) * grown);
        if (!block)
            return;
        _functions = static_cast<Function*>(block);
        _capacity = grown;
    }
    _functions[_count++] = fn;
}

void __internalFunctionList::runAll() const {
    // Functions may append to the list while it runs.
    for (int i = 0; i < _count; ++i)
        _functions[i]();
}

__internalFunctionList* __internalFunctionList::create() {
    void* at = kvCoreHeap::allocate(nullptr, sizeof(__internalFunctionList));
    return at ? new (at) __internalFunctionList() : nullptr;
}

void __internalFunctionList::destroy(__internalFunctionList* list) {
    if (!list)
        return;
    list->~__internalFunctionList();
    kvCoreHeap::release(list);
}

} // namespace Zuz::Core
