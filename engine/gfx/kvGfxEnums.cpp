#include "engine/gfx/kvGfxEnums.h"

namespace Zuz::Gfx {

#define KV_GFX_ENUM_NAME(name, value) #name,
#define KV_GFX_ENUM_VALUE(name, value) int(value),
#define KV_GFX_DEFINE_ENUM(Name, List)                                                                       \
    Core::kvMetaEnum* Name##_Meta = nullptr;                                                                 \
    Core::kvMetaEnum* get##Name##MetaEnum() {                                                                \
        static const char* const names[] = {List(KV_GFX_ENUM_NAME)};                                         \
        static const int values[] = {List(KV_GFX_ENUM_VALUE)};                                               \
        return Core::kvLazyMetaEnum(&Name##_Meta, #Name, names, values, int(sizeof(values) / sizeof(int)));  \
    }

KV_GFX_ENUMERATIONS(KV_GFX_DEFINE_ENUM)

} // namespace Zuz::Gfx
