#include "engine/math/kvMathLists.h"

#include "engine/core/object/kvDataLists.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMemoryRefMetaField.h"
#include "engine/math/kvMathLibrary.h"
#include "engine/math/kvMathMetaField.h"

namespace Zuz::Math {

#define KV_MATH_DATA_LIST_REGISTRATION(Name, ElementKind)                                                    \
    KV_IMPLEMENT_CLASS(Name, ::Zuz::Core::kvDataList)                                                        \
    KV_FIELDS(Name)                                                                                          \
    KV_MATH_LIBRARY_START;                                                                                   \
    ::Zuz::Core::kvSetUpListBlockField(KV_REDECLARE_FIELD(_data, ::Zuz::Core::kvMemoryRefMetaField),         \
                                       ElementKind::getMetaField());                                         \
    KV_FIELDS_END

KV_MATH_DATA_LIST_REGISTRATION(kvVec2fList, kvVec2fMetaField)
KV_MATH_DATA_LIST_REGISTRATION(kvVec3fList, kvVec3fMetaField)
KV_MATH_DATA_LIST_REGISTRATION(kvVec3ucList, kvVec3ucMetaField)
KV_MATH_DATA_LIST_REGISTRATION(kvVec4fList, kvVec4fMetaField)
KV_MATH_DATA_LIST_REGISTRATION(kvVec4ucList, kvVec4ucMetaField)
KV_MATH_DATA_LIST_REGISTRATION(kvQuaternionfList, kvVec4fMetaField)
KV_MATH_DATA_LIST_REGISTRATION(kvMatrix44fList, kvMatrix44fMetaField)

#define KV_MATH_LIST_LIST(Name, Element)                                                                     \
    KV_IMPLEMENT_CLASS(Name, ::Zuz::Core::kvObjectList)                                                      \
    KV_FIELDS(Name)                                                                                          \
    KV_MATH_LIBRARY_START;                                                                                   \
    KV_DEFER(Element);                                                                                       \
    KV_FIELDS_END

KV_MATH_LIST_LIST(kvVec2fListList, kvVec2fList)
KV_MATH_LIST_LIST(kvVec3fListList, kvVec3fList)
KV_MATH_LIST_LIST(kvVec4fListList, kvVec4fList)
KV_MATH_LIST_LIST(kvQuaternionfListList, kvQuaternionfList)
KV_MATH_LIST_LIST(kvMatrix44fListList, kvMatrix44fList)

} // namespace Zuz::Math
