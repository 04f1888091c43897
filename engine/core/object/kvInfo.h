#pragma once

// The named root objects of a scene file's directory (infos): subclasses hold the file's roots in
// reference fields, and references into them resolve through the info. An info is a plain engine
// object; the directory that lists it sits above it.

#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvNamedObject.h"
#include "engine/core/object/kvObjectList.h"
#include "engine/core/object/kvReferentKind.h"

namespace Zuz::Core {

class kvDirectory;

// Names a file's root objects; subclasses hold them in reference fields.
class kvInfo : public kvNamedObject {
    KV_DECLARE_CLASS(kvInfo)

public:
    virtual bool attemptResolve(kvDirectory* target, void* p);
    virtual void* resolve(const char* key, kvDirectory* directory);
    // What resolve answers for a key that is neither "__this_<name>" nor a field of the info: an
    // untyped address unless the info knows better (a texture library answers objects).
    virtual kvReferentKind getReferentKind(const char* key) const;
    virtual void releaseCachedResources() {}

    // How attemptResolve records a reference it resolves in the target directory (as an external
    // info entry under the key). The directory side installs it when the engine core starts;
    // without it nothing resolves through an info.
    using ExternalEntryMaker = bool (*)(kvDirectory* target, kvInfo* info, const char* key, void* p);
    static void setExternalEntryMaker(ExternalEntryMaker maker);

    kvDirectory* _directory = nullptr;
    bool _resolveState = true;
    KV_FIELD_HANDLES(_directory, _resolveState)
};

KV_OBJECT_LIST_CLASS(kvInfoList, kvInfo)

} // namespace Zuz::Core
