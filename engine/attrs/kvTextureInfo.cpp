#include "engine/attrs/kvTextureInfo.h"

#include <cstring>
#include <string>

#include "engine/attrs/kvAttrFields.h"
#include "engine/core/io/kvDirEntry.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/gfx/kvImage.h"

namespace Zuz::Attrs {

using namespace Core;
using namespace Gfx;
using namespace Attrs::Fields;

KV_IMPLEMENT_CLASS(kvTextureInfo, kvInfo)
KV_FIELDS(kvTextureInfo)
constructed(KV_OBJECT_FIELD(_textureList, kvTextureList));
KV_FIELDS_END

namespace {

// A key built in the temporary pool, given back when it goes.
class TemporaryKey {
public:
    explicit TemporaryKey(kvTextureAttr* texture)
        : _text(texture->generateKey(false, kvCoreHeap::poolByHandle(kKVMemoryPoolTemporary))) {}
    ~TemporaryKey() {
        if (_text)
            kvCoreHeap::release(_text);
    }
    TemporaryKey(const TemporaryKey&) = delete;
    TemporaryKey& operator=(const TemporaryKey&) = delete;
    const char* get() const { return _text; }

private:
    char* _text;
};

// The list's entry i when it is a texture (a file can put anything there).
kvTextureAttr* textureAt(const kvTextureList* list, int i) {
    kvObject* entry = list->kvObjectList::get(i);
    return entry && entry->isOfType(kvTextureAttr::getClassMeta()) ? static_cast<kvTextureAttr*>(entry)
                                                                   : nullptr;
}

} // namespace

bool kvTextureInfo::holds(const kvTextureAttr* texture) const {
    for (int i = 0; _textureList && i < _textureList->getCount(); ++i)
        if (_textureList->kvObjectList::get(i) == texture)
            return true;
    return false;
}

kvTextureAttr* kvTextureInfo::findByKey(const char* key) const {
    for (int i = 0; key && _textureList && i < _textureList->getCount(); ++i)
        if (kvTextureAttr* texture = textureAt(_textureList, i); texture && texture->isKeyForAttr(key))
            return texture;
    return nullptr;
}

void* kvTextureInfo::resolve(const char* key, kvDirectory*) {
    if (!key)
        return nullptr;
    const size_t prefix = std::strlen(IMAGEKEY);
    if (std::strncmp(key, IMAGEKEY, prefix) == 0) {
        kvTextureAttr* texture = findByKey(key + prefix);
        return texture ? texture->getImage(0) : nullptr;
    }
    return findByKey(key);
}

bool kvTextureInfo::attemptResolve(kvDirectory* directory, void* object) {
    if (!directory || !object || !_textureList)
        return false;
    // The directory hands over the objects it walks.
    auto* candidate = static_cast<kvObject*>(object);
    if (candidate->isOfType(kvTextureAttr::getClassMeta())) {
        auto* texture = static_cast<kvTextureAttr*>(candidate);
        const TemporaryKey key(texture);
        if (!key.get())
            return false;
        if (!holds(texture) && !resolve(key.get(), directory))
            return false;
        return kvExternalInfoEntry::addToDirectory(directory, this, key.get(), object);
    }
    if (candidate->isOfType(kvImage::getClassMeta())) {
        for (int i = 0; i < _textureList->getCount(); ++i) {
            kvTextureAttr* texture = textureAt(_textureList, i);
            if (!texture || texture->_image != candidate)
                continue;
            const TemporaryKey key(texture);
            if (!key.get())
                return false;
            std::string imageKey = std::string(IMAGEKEY) + key.get();
            return kvExternalInfoEntry::addToDirectory(directory, this, imageKey.c_str(), object);
        }
    }
    return false;
}

kvSmartPointer<kvTextureAttr> kvTextureInfo::appendShared(kvSmartPointer<kvTextureAttr> tex) {
    if (!tex || !_textureList)
        return tex;
    const TemporaryKey key(tex.get());
    if (kvTextureAttr* held = findByKey(key.get()))
        return kvSmartPointer<kvTextureAttr>(held);
    _textureList->append(tex.get());
    return tex;
}

} // namespace Zuz::Attrs
