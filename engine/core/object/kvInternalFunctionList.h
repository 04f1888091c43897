#pragma once

namespace Zuz::Core {

// Growable array of plain functions: registration steps still to run, class
// destructors and registration callbacks.
class __internalFunctionList {
public:
    using Function = void (*)();

    __internalFunctionList() = default;
    ~__internalFunctionList();
    __internalFunctionList(const __internalFunctionList&) = delete;
    __internalFunctionList& operator=(const __internalFunctionList&) = delete;

    void append(Function fn);
    int getCount() const { return _count; }
    int getCapacity() const { return _capacity; }
    Function get(int i) const { return _functions[i]; }
    void runAll() const;

    static __internalFunctionList* create();
    static void destroy(__internalFunctionList* list);

private:
    Function* _functions = nullptr;
    int _count = 0;
    int _capacity = 0;
};

} // namespace Zuz::Core
