#pragma once

namespace Zuz::Core {
class kvMetaEnum;
}

namespace Zuz {

enum KV_ATTRS_STATISTIC : int {
    KV_ATTRS_STATISTIC_OUTPUT_COUNT = 0,
    KV_ATTRS_STATISTIC_DISPLAYLIST_COUNT = 1,
    KV_ATTRS_STATISTIC_GEOMETRY_COUNT = 2,
    KV_ATTRS_STATISTIC_LIGHT_COUNT = 3,
    KV_ATTRS_STATISTIC_MATERIAL_COUNT = 4,
    KV_ATTRS_STATISTIC_MODELVIEW_COUNT = 5,
    KV_ATTRS_STATISTIC_TEXTURE_COUNT = 6,
    KV_ATTRS_STATISTIC_GEOMETRY_SKINNED_COUNT = 7,
    KV_ATTRS_STATISTIC_OUTPUT_TIME = 8,
    KV_ATTRS_STATISTIC_GEOMETRY_TIME = 9,
    KV_ATTRS_STATISTIC_TEXTURE_TIME = 10,
    KV_ATTRS_STATISTIC_GEOMETRY_SKINNED_TIME = 11,
    KV_ATTRS_STATISTIC_LIGHT_ENABLED_COUNT = 12,
    KV_ATTRS_STATISTIC_COMPILED_COUNT = 13,
    KV_ATTRS_STATISTIC_MAX_COUNT = 14,
};

Core::kvMetaEnum* getKV_ATTRS_STATISTICMetaEnum();

// Marks the module initialised; nothing more.
void _libKVAttrs_Init();
// Registers every class of the attribute module; may be called any number of
// times.
void libKVAttrs_arkRegister();

} // namespace Zuz
