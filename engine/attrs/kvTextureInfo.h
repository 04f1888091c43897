#pragma once

// Shared textures of scene files. A texture info holds textures that several
// files use; a file written with the info among its external infos refers
// to every texture (or image of one) the info holds by the texture's key,
// and reading it finds the shared object again through the info.

#include "engine/attrs/kvAttrLists.h"
#include "engine/core/io/kvDirectory.h"
#include "engine/core/object/kvSmartPointer.h"

namespace Zuz::Attrs {

class kvTextureInfo : public Core::kvInfo {
    KV_DECLARE_CLASS(kvTextureInfo)

public:
    bool attemptResolve(Core::kvDirectory* directory, void* object) override;
    void* resolve(const char* key, Core::kvDirectory* directory) override;
    // Keys name textures of the library.
    Core::kvDirEntry::ReferentKind getReferentKind(const char*) const override {
        return Core::kvDirEntry::kReferentObject;
    }
    // The held texture with tex's key, or tex itself, appended, when none.
    virtual Core::kvSmartPointer<kvTextureAttr> appendShared(Core::kvSmartPointer<kvTextureAttr> tex);

    kvTextureList* _textureList = nullptr;
    KV_FIELD_HANDLES(_textureList)

private:
    kvTextureAttr* findByKey(const char* key) const;
    bool holds(const kvTextureAttr* texture) const;
};

} // namespace Zuz::Attrs
