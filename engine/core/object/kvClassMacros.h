#pragma once

// The generated members of every engine class, written once.
//
// In the class body:            KV_DECLARE_CLASS(kvFoo)
//                               KV_FIELD_HANDLES(_a, _b)   (static k_a, k_b)
// In one source file:           KV_IMPLEMENT_CLASS(kvFoo, kvBar)
//                               KV_FIELDS(kvFoo)
//                                 KV_FIELD(_a, kvIntMetaField)->setDefault(3);
//                                 KV_OBJECT_FIELD(_b, kvBaz);
//                               KV_FIELDS_END
// or, for a class without fields of its own, KV_NO_FIELDS(kvFoo).
// Field kinds use KV_DECLARE_FIELD_KIND / KV_IMPLEMENT_FIELD_KIND.

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

#include "engine/core/object/kvBlindObject.h"
#include "engine/core/object/kvObject.h"

namespace Zuz::Core {

class __internalFunctionList;

// Everything the registry needs to know about one class.
struct kvClassRegistration {
    bool abstract;
    kvMetaObject** meta;
    __internalFunctionList* (*parentRegister)();
    kvMetaObject* (*parentGetter)();
    kvMetaObject* (*getMetaSafe)();
    const char* name;
    size_t size;
    void* (*retrieveVTable)();
    kvObject* (*placementConstruct)(void*);
    void (*initialize)();
    void (*userRegister)();
    void (*metaValidate)();
};

__internalFunctionList* kvArkRegister(const kvClassRegistration& registration);
void kvArkRegister(__internalFunctionList* (*registerInternal)());
// Runs before every registration: the engine core object sets it to start its own library's
// classes once (the class macros sit below the core object and cannot call it themselves).
using kvLibraryStartHook = void (*)();
void kvSetLibraryStartHook(kvLibraryStartHook hook);
kvMetaObject* kvLazyMeta(kvMetaObject** slot);
bool kvMetaIsComplete(const kvMetaObject* meta);
kvObject* kvCreateFromMeta(kvMetaObject* meta, kvMemoryPool* pool);

template <class X> void* kvRetrieveVTable() {
    if constexpr (std::is_abstract_v<X>) {
        return nullptr;
    } else {
        alignas(X) unsigned char buffer[sizeof(X)];
        new (buffer) X();
        void* table;
        std::memcpy(&table, buffer, sizeof table);
        return table;
    }
}

template <class X> kvObject* kvPlacementConstruct(void* at) {
    if constexpr (std::is_abstract_v<X>)
        return nullptr;
    else
        return new (at) X();
}

} // namespace Zuz::Core

// clang-format off
#define KV_DECLARE_CLASS(X)                                                                     \
 public:                                                                                        \
  static ::Zuz::Core::kvMetaObject* _Meta;                                                      \
  static X* _instantiateFromPool(::Zuz::Core::kvMemoryPool* pool);                              \
  static X* _instantiate(::Zuz::Core::kvMemoryPool* pool = nullptr) {                           \
    return _instantiateFromPool(pool);                                                          \
  }                                                                                             \
  static ::Zuz::Core::kvMetaObject* getClassTypeLazy() { return ::Zuz::Core::kvLazyMeta(&_Meta); } \
  static ::Zuz::Core::kvMetaObject* getClassMetaSafe();                                         \
  static ::Zuz::Core::kvMetaObject* getClassTypeSafe() { return getClassMetaSafe(); }           \
  static ::Zuz::Core::kvMetaObject* getClassMeta() { return _Meta; }                            \
  ::Zuz::Core::kvMetaObject* getMeta() const override {                                        \
    return getFlagBit() ? ::Zuz::Core::kvBlindClassOf(this, _Meta) : _Meta;                     \
  }                                                                                             \
  static void arkRegister() { ::Zuz::Core::kvArkRegister(&X::arkRegisterInternal); }            \
  static ::Zuz::Core::__internalFunctionList* arkRegisterInternal();                            \
  static void arkRegisterInitialize();                                                          \
  static void* retrieveVTablePointer() { return ::Zuz::Core::kvRetrieveVTable<X>(); }           \
  static ::Zuz::Core::kvObject* placementConstruct(void* at) {                                  \
    return ::Zuz::Core::kvPlacementConstruct<X>(at);                                            \
  }
// clang-format on

#define KV_IMPLEMENT_CLASS_EX(X, Parent, isAbstract, userRegisterFn, metaValidateFn)                         \
    X* X::_instantiateFromPool(::Zuz::Core::kvMemoryPool* pool) {                                            \
        arkRegister();                                                                                       \
        return static_cast<X*>(::Zuz::Core::kvCreateFromMeta(_Meta, pool));                                  \
    }                                                                                                        \
    KV_IMPLEMENT_CLASS_REGISTRATION_EX(X, Parent, isAbstract, userRegisterFn, metaValidateFn)

// The same without _instantiateFromPool, for classes whose instances may also
// be made before the registry exists; they define it themselves.
#define KV_IMPLEMENT_CLASS_REGISTRATION_EX(X, Parent, isAbstract, userRegisterFn, metaValidateFn)            \
    ::Zuz::Core::kvMetaObject* X::_Meta = nullptr;                                                           \
    ::Zuz::Core::kvMetaObject* X::getClassMetaSafe() {                                                       \
        if (!::Zuz::Core::kvMetaIsComplete(_Meta))                                                           \
            arkRegister();                                                                                   \
        return _Meta;                                                                                        \
    }                                                                                                        \
    ::Zuz::Core::__internalFunctionList* X::arkRegisterInternal() {                                          \
        static const ::Zuz::Core::kvClassRegistration registration{isAbstract,                               \
                                                                   &X::_Meta,                                \
                                                                   &Parent::arkRegisterInternal,             \
                                                                   &Parent::getClassMeta,                    \
                                                                   &X::getClassMetaSafe,                     \
                                                                   #X,                                       \
                                                                   sizeof(X),                                \
                                                                   &X::retrieveVTablePointer,                \
                                                                   &X::placementConstruct,                   \
                                                                   &X::arkRegisterInitialize,                \
                                                                   userRegisterFn,                           \
                                                                   metaValidateFn};                          \
        return ::Zuz::Core::kvArkRegister(registration);                                                     \
    }

// clang-format off
#define KV_NO_FIELDS(X) \
  void X::arkRegisterInitialize() {}
// clang-format on

#define KV_IMPLEMENT_CLASS(X, Parent) KV_IMPLEMENT_CLASS_EX(X, Parent, false, nullptr, nullptr)
#define KV_IMPLEMENT_ABSTRACT_CLASS(X, Parent) KV_IMPLEMENT_CLASS_EX(X, Parent, true, nullptr, nullptr)

// Field handles: static kvMetaField* k<name> for each field name given.
#define KV_PARENS ()
#define KV_EXPAND(...) KV_EXPAND3(KV_EXPAND3(KV_EXPAND3(KV_EXPAND3(__VA_ARGS__))))
#define KV_EXPAND3(...) KV_EXPAND2(KV_EXPAND2(KV_EXPAND2(KV_EXPAND2(__VA_ARGS__))))
#define KV_EXPAND2(...) KV_EXPAND1(KV_EXPAND1(KV_EXPAND1(KV_EXPAND1(__VA_ARGS__))))
#define KV_EXPAND1(...) __VA_ARGS__
#define KV_FOR_EACH(macro, ...) __VA_OPT__(KV_EXPAND(KV_FOR_EACH_HELPER(macro, __VA_ARGS__)))
#define KV_FOR_EACH_HELPER(macro, a1, ...)                                                                   \
    macro(a1) __VA_OPT__(KV_FOR_EACH_AGAIN KV_PARENS(macro, __VA_ARGS__))
#define KV_FOR_EACH_AGAIN() KV_FOR_EACH_HELPER
#define KV_FIELD_HANDLE(name) static inline ::Zuz::Core::kvMetaField* k##name = nullptr;
#define KV_FIELD_HANDLES(...) KV_FOR_EACH(KV_FIELD_HANDLE, __VA_ARGS__)

// Field kinds: a class with one generic descriptor of its own kind.
// clang-format off
#define KV_DECLARE_FIELD_KIND(X)                                                                \
  KV_DECLARE_CLASS(X)                                                                           \
  static ::Zuz::Core::kvMetaField* _MetaField;                                                  \
  static ::Zuz::Core::kvMetaField* getMetaField();                                              \
  ::Zuz::Core::kvMetaField* getGenericMetaField() const override { return getMetaField(); }     \
  static void arkRegisterMetaValidate();
// clang-format on

#define KV_IMPLEMENT_FIELD_KIND_EX(X, Parent, isAbstract)                                                    \
    KV_IMPLEMENT_CLASS_EX(X, Parent, isAbstract, nullptr, &X::arkRegisterMetaValidate)                       \
    ::Zuz::Core::kvMetaField* X::_MetaField = nullptr;                                                       \
    ::Zuz::Core::kvMetaField* X::getMetaField() {                                                            \
        if (!_MetaField)                                                                                     \
            arkRegister();                                                                                   \
        return _MetaField;                                                                                   \
    }                                                                                                        \
    void X::arkRegisterMetaValidate() {                                                                      \
        ::Zuz::Core::kvMakeGenericMetaField<X>(&_MetaField, isAbstract);                                     \
    }

#define KV_IMPLEMENT_FIELD_KIND(X, Parent) KV_IMPLEMENT_FIELD_KIND_EX(X, Parent, false)
#define KV_IMPLEMENT_ABSTRACT_FIELD_KIND(X, Parent) KV_IMPLEMENT_FIELD_KIND_EX(X, Parent, true)
