#pragma once

// Text forms of math values and volumes as pooled strings, the volume forms of the text conversions and
// registry values, names of codes and flags through meta enums, and fuzzy field comparison.

#include "engine/core/object/kvMetaEnum.h"
#include "engine/core/object/kvStringRef.h"
#include "engine/core/object/kvStringRefList.h"
#include "engine/math/kvAABox.h"
#include "engine/math/kvPlane.h"
#include "engine/math/kvRay.h"
#include "engine/math/kvSphere.h"
#include "engine/utils/kvConvertString.h"
#include "engine/utils/kvRegistryValues.h"

namespace Zuz::Utils {

Core::kvStringRef kvConvertToString(const Math::kvVec2f& value, const char* format);
Core::kvStringRef kvConvertToString(const Math::kvVec2d& value, const char* format);
Core::kvStringRef kvConvertToString(const Math::kvVec3f& value, const char* format);
Core::kvStringRef kvConvertToString(const Math::kvVec3d& value, const char* format);
Core::kvStringRef kvConvertToString(const Math::kvVec3uc& value, const char* format);
Core::kvStringRef kvConvertToString(const Math::kvVec4f& value, const char* format);
Core::kvStringRef kvConvertToString(const Math::kvVec4d& value, const char* format);
Core::kvStringRef kvConvertToString(const Math::kvVec4uc& value, const char* format);
Core::kvStringRef kvConvertToString(const Math::kvMatrix44f& value, const char* format);
Core::kvStringRef kvConvertToString(const Math::kvMatrix44d& value, const char* format);
// Boxes as the two corners, spheres as centre and radius, planes as the point offset x normal and the
// normal, rays as origin and end point.
Core::kvStringRef kvConvertToString(const Math::kvAABox* value, const char* format);
Core::kvStringRef kvConvertToString(const Math::kvSphere* value, const char* format);
Core::kvStringRef kvConvertToString(const Math::kvPlane* value, const char* format);
Core::kvStringRef kvConvertToString(const Math::kvRay* value, const char* format);

// Boxes and spheres need a format; planes and rays are made from the two points read.
bool kvConvertString(const char* text, Math::kvAABox* value, const char* format);
bool kvConvertString(const char* text, Math::kvSphere* value, const char* format);
bool kvConvertString(const char* text, Math::kvPlane* value, const char* format);
bool kvConvertString(const char* text, Math::kvRay* value, const char* format);

bool kvConvertStringToCode(const char* text, int& code, const Core::kvMetaEnum* metaEnum,
                           const char* pattern);
bool kvConvertStringToFlags(const char* text, unsigned int& flags, const Core::kvMetaEnum* metaEnum,
                            const char* pattern);
Core::kvStringRef kvConvertCodeToString(int code, const kvStringCodeTable* table, const char* format);
Core::kvStringRef kvConvertCodeToString(int code, const Core::kvMetaEnum* metaEnum, const char* format);
Core::kvStringRef kvConvertFlagsToString(unsigned int flags, const kvStringCodeTable* table,
                                         const char* format);
// Formats an empty list whatever the flags.
Core::kvStringRef kvConvertFlagsToString(unsigned int flags, const Core::kvMetaEnum* metaEnum,
                                         const char* format);

// The object passed must exist; it is filled from the key's text (absent key: false, object unchanged;
// writeBack stores the default's text, or the fixed default text when no default object is given).
bool kvGetRegistryValue(Core::kvRegistry* registry, int section, const char* key, Math::kvAABox* value,
                        const Math::kvAABox* defaultValue, bool writeBack);
bool kvGetRegistryValue(Core::kvRegistry* registry, int section, const char* key, Math::kvSphere* value,
                        const Math::kvSphere* defaultValue, bool writeBack);
bool kvGetRegistryValue(Core::kvRegistry* registry, int section, const char* key, Math::kvPlane* value,
                        const Math::kvPlane* defaultValue, bool writeBack);
bool kvGetRegistryValue(Core::kvRegistry* registry, int section, const char* key, Math::kvRay* value,
                        const Math::kvRay* defaultValue, bool writeBack);
bool kvSetRegistryValue(Core::kvRegistry* registry, int section, const char* key, const Math::kvAABox* value);
bool kvSetRegistryValue(Core::kvRegistry* registry, int section, const char* key,
                        const Math::kvSphere* value);
bool kvSetRegistryValue(Core::kvRegistry* registry, int section, const char* key, const Math::kvPlane* value);
bool kvSetRegistryValue(Core::kvRegistry* registry, int section, const char* key, const Math::kvRay* value);

// Pooled-string forms of the registry's text reads.
bool kvGetRegistryValue(Core::kvRegistry* registry, int section, const char* key, Core::kvStringRef& value,
                        const char* defaultValue, bool writeBack);
bool kvGetRegistryValue(Core::kvRegistry* registry, int section, const char* key, Core::kvStringRefList* list,
                        bool writeBack);

int kvCreateMatrix(Math::kvMatrix44f& matrix, const Math::kvAABox* box, const char* script);

// The context of kvFuzzyCompareFields.
struct kvFuzzyCompareContext {
    Core::kvObject* other = nullptr;
    uint32_t flags = 0; // bit 0: strings compare ignoring case
    float floatTolerance = 0;
    double doubleTolerance = 0;
    bool alike = true;
};

// A field visitor: compares the field of object with the same field of the context's other object
// within the tolerances and clears alike on a difference. Returns 1 without comparing when the object
// or the field is missing or a difference was already found, else 0.
int kvFuzzyCompareFields(Core::kvObject* object, Core::kvMetaField* field, void* context);

} // namespace Zuz::Utils
