#include "engine/gfx/kvCapabilityManager.h"

#include <cstdio>

#include "engine/core/io/kvDriverDatabase.h"
#include "engine/core/io/kvReportHandler.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvGfxFields.h"
#include "engine/gfx/kvGfxLibrary.h"
#include "engine/gfx/kvVisualContext.h"

namespace Zuz::Gfx {

using namespace Core;
using namespace Fields;

namespace {

constexpr int kCapabilityCount = KV_GFX_CAPABILITY_COUNT;

#define KV_CAP(name, value)                                                                                  \
    { name, #name, value }

// clang-format off
const CapabilityStringEnum kPsp[kCapabilityCount] = {
    KV_CAP(KV_GFX_CAPABILITY_MAX_SIZE_X, 480), KV_CAP(KV_GFX_CAPABILITY_MAX_SIZE_Y, 272),
    KV_CAP(KV_GFX_CAPABILITY_MAX_COLOR_BITS, 24), KV_CAP(KV_GFX_CAPABILITY_MAX_ALPHA_BITS, 8),
    KV_CAP(KV_GFX_CAPABILITY_MAX_DEPTH_BITS, 16), KV_CAP(KV_GFX_CAPABILITY_MAX_STENCIL_BITS, 1),
    KV_CAP(KV_GFX_CAPABILITY_MAX_OFFSCREEN_RENDER_BUFFERS, 0), KV_CAP(KV_GFX_CAPABILITY_MAX_TEXTURE_SIZE, 512),
    KV_CAP(KV_GFX_CAPABILITY_MAX_TEXTURE_STAGES, 1), KV_CAP(KV_GFX_CAPABILITY_MAX_LIGHTS, 4),
    KV_CAP(KV_GFX_CAPABILITY_MAX_VISIBLE_BUFFERS, 1), KV_CAP(KV_GFX_CAPABILITY_MAX_OFFSCREEN_BUFFERS, 0),
    KV_CAP(KV_GFX_CAPABILITY_CURRENT_TEXTURE_SETUP_SUPPORTED, 1), KV_CAP(KV_GFX_CAPABILITY_MAX_VERTEX_BLEND_MATRICES, 8),
    KV_CAP(KV_GFX_CAPABILITY_MAX_NUM_VERTEX_SHADER_CONSTANTS, 0), KV_CAP(KV_GFX_CAPABILITY_HARDWARE_VERTEX_SHADER_SUPPORT, 0),
    KV_CAP(KV_GFX_CAPABILITY_HARDWARE_PIXEL_SHADER_SUPPORT, 0), KV_CAP(KV_GFX_CAPABILITY_DOT_PRODUCT_3_TEXTURE_FUNCTION_SUPPORTED, 0),
    KV_CAP(KV_GFX_CAPABILITY_HARDWARE_S3TC_DXT1_SUPPORT, 0), KV_CAP(KV_GFX_CAPABILITY_HARDWARE_S3TC_DXT3_SUPPORT, 0),
    KV_CAP(KV_GFX_CAPABILITY_HARDWARE_S3TC_DXT5_SUPPORT, 0), KV_CAP(KV_GFX_CAPABILITY_CUBE_MAP_SUPPORT, 0),
    KV_CAP(KV_GFX_CAPABILITY_MAX_TEXTURE_STAGES_PSX2, 0), KV_CAP(KV_GFX_CAPABILITY_MAX_VERTEX_STREAM, 1),
    KV_CAP(KV_GFX_CAPABILITY_HARDWARE_VERTEX_SHADER_SUPPORT_MAX_MAJOR_VERSION, 0),
    KV_CAP(KV_GFX_CAPABILITY_HARDWARE_VERTEX_SHADER_SUPPORT_MAX_MINOR_VERSION, 0),
    KV_CAP(KV_GFX_CAPABILITY_HARDWARE_PIXEL_SHADER_SUPPORT_MAX_MAJOR_VERSION, 0),
    KV_CAP(KV_GFX_CAPABILITY_HARDWARE_PIXEL_SHADER_SUPPORT_MAX_MINOR_VERSION, 0),
};

// Columns of the other three tables, in capability order.
const int kPsx2Values[kCapabilityCount] = {640, 448, 24, 8, 32, 0, 0, 1024, 1, 8, 1, 0, 1, 4, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 0, 0, 0, 0};
const int kXboxValues[kCapabilityCount] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 0, 0};
const int kGamecubeValues[kCapabilityCount] = {640, 480, 8, 8, 8, 0, 0, 1024, 16, 8, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0};
// clang-format on

#undef KV_CAP

struct Table {
    CapabilityStringEnum rows[kCapabilityCount];
    explicit Table(const int* values) {
        for (int i = 0; i < kCapabilityCount; ++i)
            rows[i] = {kPsp[i].capability, kPsp[i].name, values[i]};
    }
};

const Table& psx2() {
    static const Table table(kPsx2Values);
    return table;
}
const Table& xbox() {
    static const Table table(kXboxValues);
    return table;
}
const Table& gamecube() {
    static const Table table(kGamecubeValues);
    return table;
}

void checkTable(const CapabilityStringEnum* table, const char* name) {
    if (!checkCapabilityArray(table, kCapabilityCount))
        kvReportError("capability table of %s is out of order", name);
}

} // namespace

int getCapabilityFromArray(KV_GFX_CAPABILITY capability, const CapabilityStringEnum* table, int count) {
    if (!table || capability < 0 || capability >= count)
        return 0;
    return table[capability].value;
}

bool checkCapabilityArray(const CapabilityStringEnum* table, int count) {
    for (int i = 0; table && i < count; ++i)
        if (table[i].capability != i)
            return false;
    return table != nullptr;
}

KV_IMPLEMENT_ABSTRACT_CLASS(kvCapabilityManager, kvObject)
KV_FIELDS(kvCapabilityManager)
KV_GFX_LIBRARY_START;
KV_FIELDS_END

bool kvCapabilityManager::detectDriverDatabaseProperties(kvDriverDatabase* database) {
    if (!database)
        return false;
    for (int c = 0; c < kCapabilityCount; ++c) {
        if (c == KV_GFX_CAPABILITY_CURRENT_TEXTURE_SETUP_SUPPORTED)
            continue;
        char text[32];
        std::snprintf(text, sizeof text, "%d", getCapability(KV_GFX_CAPABILITY(c)));
        database->setSubProperty(kvDriverDatabase::GFX_CAPABILITY, kPsp[c].name, text);
    }
    return true;
}

KV_IMPLEMENT_CLASS(kvVisualContextCapabilityManager, kvCapabilityManager)
KV_FIELDS(kvVisualContextCapabilityManager)
KV_GFX_LIBRARY_START;
notSaved(KV_OBJECT_FIELD(_visualContext, kvVisualContext));
KV_FIELDS_END

int kvVisualContextCapabilityManager::getCapability(KV_GFX_CAPABILITY capability) const {
    return _visualContext ? _visualContext->getCapability(capability) : 0;
}

void kvVisualContextCapabilityManager::setVisualContext(kvVisualContext* context) {
    kvSmartPointerAssign(_visualContext, context);
}

KV_IMPLEMENT_CLASS(kvGenericCapabilityManager, kvCapabilityManager)
KV_FIELDS(kvGenericCapabilityManager)
KV_GFX_LIBRARY_START;
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvFileCapabilityManager, kvCapabilityManager)
KV_FIELDS(kvFileCapabilityManager)
KV_GFX_LIBRARY_START;
KV_FIELDS_END

KV_IMPLEMENT_CLASS_EX(kvPSPCapabilityManager, kvCapabilityManager, false,
                      &kvPSPCapabilityManager::userRegister, nullptr)
KV_FIELDS(kvPSPCapabilityManager)
KV_GFX_LIBRARY_START;
KV_FIELDS_END
void kvPSPCapabilityManager::userRegister() {
    checkTable(kPsp, "PSP");
}
int kvPSPCapabilityManager::getCapability(KV_GFX_CAPABILITY capability) const {
    return getCapabilityFromArray(capability, kPsp, kCapabilityCount);
}

KV_IMPLEMENT_CLASS_EX(kvPsx2CapabilityManager, kvCapabilityManager, false,
                      &kvPsx2CapabilityManager::userRegister, nullptr)
KV_FIELDS(kvPsx2CapabilityManager)
KV_GFX_LIBRARY_START;
KV_FIELDS_END
void kvPsx2CapabilityManager::userRegister() {
    checkTable(psx2().rows, "Psx2");
}
int kvPsx2CapabilityManager::getCapability(KV_GFX_CAPABILITY capability) const {
    return getCapabilityFromArray(capability, psx2().rows, kCapabilityCount);
}

KV_IMPLEMENT_CLASS_EX(kvXboxCapabilityManager, kvObject, false, &kvXboxCapabilityManager::userRegister,
                      nullptr)
KV_FIELDS(kvXboxCapabilityManager)
KV_GFX_LIBRARY_START;
KV_FIELDS_END
void kvXboxCapabilityManager::userRegister() {
    checkTable(xbox().rows, "Xbox");
}
int kvXboxCapabilityManager::getCapability(KV_GFX_CAPABILITY capability) const {
    return getCapabilityFromArray(capability, xbox().rows, kCapabilityCount);
}

KV_IMPLEMENT_CLASS_EX(kvGamecubeCapabilityManager, kvObject, false,
                      &kvGamecubeCapabilityManager::userRegister, nullptr)
KV_FIELDS(kvGamecubeCapabilityManager)
KV_GFX_LIBRARY_START;
KV_FIELDS_END
void kvGamecubeCapabilityManager::userRegister() {
    checkTable(gamecube().rows, "Gamecube");
}
int kvGamecubeCapabilityManager::getCapability(KV_GFX_CAPABILITY capability) const {
    return getCapabilityFromArray(capability, gamecube().rows, kCapabilityCount);
}

} // namespace Zuz::Gfx
