#pragma once

// Answers to capability questions for a live context, for no context, or
// from a fixed table, and their publication into the driver database.

#include "engine/core/object/kvObject.h"
#include "engine/gfx/kvGfxEnums.h"

namespace Zuz::Core {
class kvDriverDatabase;
}

namespace Zuz::Gfx {

class kvVisualContext;

// One row of a capability table: capability, its enumerator name, value.
struct CapabilityStringEnum {
    int32_t capability;
    const char* name;
    int32_t value;
};

// Row capability of the table when it has one, else 0.
int getCapabilityFromArray(KV_GFX_CAPABILITY capability, const CapabilityStringEnum* table, int count);
// Whether row i holds capability i for every row.
bool checkCapabilityArray(const CapabilityStringEnum* table, int count);

class kvCapabilityManager : public Core::kvObject {
    KV_DECLARE_CLASS(kvCapabilityManager)

public:
    virtual int getCapability(KV_GFX_CAPABILITY) const { return 0; }
    // Stores every answer but the current-texture-setup one as a text
    // sub-property of the GFX_CAPABILITY property.
    virtual bool detectDriverDatabaseProperties(Core::kvDriverDatabase* database);
};

class kvVisualContextCapabilityManager : public kvCapabilityManager {
    KV_DECLARE_CLASS(kvVisualContextCapabilityManager)

public:
    int getCapability(KV_GFX_CAPABILITY capability) const override;
    void setVisualContext(kvVisualContext* context);

    kvVisualContext* _visualContext = nullptr;
    KV_FIELD_HANDLES(_visualContext)
};

class kvGenericCapabilityManager : public kvCapabilityManager {
    KV_DECLARE_CLASS(kvGenericCapabilityManager)

public:
    int getCapability(KV_GFX_CAPABILITY) const override { return 1; }
};

class kvFileCapabilityManager : public kvCapabilityManager {
    KV_DECLARE_CLASS(kvFileCapabilityManager)

public:
    int getCapability(KV_GFX_CAPABILITY) const override { return 0; }
};

class kvPSPCapabilityManager : public kvCapabilityManager {
    KV_DECLARE_CLASS(kvPSPCapabilityManager)

public:
    int getCapability(KV_GFX_CAPABILITY capability) const override;
    static void userRegister();
};

class kvPsx2CapabilityManager : public kvCapabilityManager {
    KV_DECLARE_CLASS(kvPsx2CapabilityManager)

public:
    int getCapability(KV_GFX_CAPABILITY capability) const override;
    static void userRegister();
};

class kvXboxCapabilityManager : public Core::kvObject {
    KV_DECLARE_CLASS(kvXboxCapabilityManager)

public:
    virtual int getCapability(KV_GFX_CAPABILITY capability) const;
    static void userRegister();
};

class kvGamecubeCapabilityManager : public Core::kvObject {
    KV_DECLARE_CLASS(kvGamecubeCapabilityManager)

public:
    virtual int getCapability(KV_GFX_CAPABILITY capability) const;
    static void userRegister();
};

} // namespace Zuz::Gfx
