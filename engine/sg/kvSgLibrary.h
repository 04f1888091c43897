#pragma once

namespace Zuz::Core {
class kvMetaEnum;
class kvMetaObject;
} // namespace Zuz::Core

namespace Zuz {

// Marks the module initialised; nothing more.
void _libKVSg_Init();
// Registers every scene-graph class; may be called any number of times.
void libKVSg_arkRegister();

namespace Sg {

class kvNode;

enum FIELD_MODE : int { PUSH = 0, PULL = 1 };

enum KV_SG_STATISTIC : int {
    KV_SG_STATISTIC_TRAVERSAL_COUNT = 0,
    KV_SG_STATISTIC_TRAVERSAL_TIME = 1,
    KV_SG_STATISTIC_NODE_CULL_COUNT = 2,
    KV_SG_STATISTIC_NODE_PASSED_CULL_COUNT = 3,
    KV_SG_STATISTIC_NODE_ALL_IN_CULL_COUNT = 4,
    KV_SG_STATISTIC_NODE_COUNT = 5,
    KV_SG_STATISTIC_NODE_GEOMETRY_COUNT = 6,
    KV_SG_STATISTIC_NODE_ACTOR_COUNT = 7,
    KV_SG_STATISTIC_NODE_TRANSFORM_COUNT = 8,
    KV_SG_STATISTIC_NODE_COMPILED_GRAPH_COUNT = 9,
    KV_SG_STATISTIC_ACTOR_SKIN_TIME = 10,
    KV_SG_STATISTIC_ACTOR_UPDATE_TIME = 11,
    KV_SG_STATISTIC_ACTOR_BONE_COUNT = 12,
    KV_SG_STATISTIC_ACTOR_BONE_TRANSLATION_COUNT = 13,
    KV_SG_STATISTIC_ANIMATION_COUNT = 14,
    KV_SG_STATISTIC_SORTER_TIME = 15,
    KV_SG_STATISTIC_JOINT_TIME = 16,
    KV_SG_STATISTIC_MAX_COUNT = 17,
};

Core::kvMetaEnum* getFIELD_MODEMetaEnum();
Core::kvMetaEnum* getKV_SG_STATISTICMetaEnum();

// Registers the engine classes that scene files need: the graphics
// library's (with the core's and math's), the attributes', the scene
// graph's and the utilities'.
void kvArkRegisterForKVBFiles();

// The light-state count, registry key "maxLightStateCount" of section SG
// (default 256), read once.
int getSgMaxLightStateCount();
bool getSgDisableBumpDotProduct();
// How many units (separate attribute stacks) an attribute class needs.
int kvGetNumUnits(Core::kvMetaObject* attrClass);

// The debug dump of the graph below root to the engine's standard output.
void kvSgPrint(kvNode* root, int depth);

} // namespace Sg
} // namespace Zuz
