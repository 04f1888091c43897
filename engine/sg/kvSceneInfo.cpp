#include "engine/sg/kvSceneInfo.h"

#include <cstring>

#include "engine/attrs/kvTextureAttr.h"
#include "engine/core/io/kvDirEntry.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/math/kvMathMetaField.h"
#include "engine/sg/kvCamera.h"
#include "engine/sg/kvGroup.h"
#include "engine/sg/kvShaderFields.h"
#include "engine/sg/kvTransformSource.h"

namespace Zuz::Sg {

using namespace Core;
using Fields::copiedByValue;

namespace {

// Calls visit with every object entry of the directory, in directory order.
template <class F> void forEachObject(kvDirectory* directory, F&& visit) {
    for (int i = 0; i < directory->getEntryCount(); ++i) {
        kvDirEntry* entry = directory->getEntry(i);
        if (entry && entry->_refType == kvDirEntry::kObjectRef && entry->getRef())
            visit(static_cast<kvObject*>(entry->getRef()));
    }
}

// A graph a program builds can hold a loop; a real scene is never this deep.
constexpr int kMaxCameraDepth = 4096;

// Walks below the working path's top node, depth first, and appends a copy of the path for every
// camera reached (one per route).
void collectCameras(kvGraphPath* path, kvGraphPathList* cameras, kvMemoryPool* pool, int depth) {
    kvNode* node = path->getTop();
    if (!node || depth > kMaxCameraDepth)
        return;
    if (node->isOfType(kvGroup::getClassTypeLazy())) {
        auto* group = static_cast<kvGroup*>(node);
        for (int i = 0; i < group->getChildCount(); ++i) {
            if (!group->getChild(i))
                continue;
            path->pushNode(i);
            collectCameras(path, cameras, pool, depth + 1);
            path->popNode();
        }
    }
    if (node->isOfType(kvCamera::getClassTypeLazy())) {
        if (kvGraphPath* copy = kvGraphPath::_instantiate(pool)) {
            copy->configure(path);
            cameras->append(copy);
            copy->release();
        }
    }
}

} // namespace

KV_IMPLEMENT_CLASS(kvSceneInfo, kvInfo)
KV_FIELDS(kvSceneInfo)
KV_OBJECT_FIELD(_sceneGraph, kvNode);
copiedByValue(KV_OBJECT_FIELD(_textures, Attrs::kvTextureList));
copiedByValue(KV_OBJECT_FIELD(_cameras, kvGraphPathList));
KV_FIELD(_animationBegin, kvLongMetaField);
KV_FIELD(_animationEnd, kvLongMetaField);
KV_FIELD(_upVector, Math::kvVec3fMetaField)->setDefault(Math::kvVec3f(0, 1, 0));
KV_OBJECT_FIELD(_sceneGraphList, kvNodeList)->_construct = true;
KV_FIELDS_END

void* kvSceneInfo::resolve(const char* name, kvDirectory* directory) {
    if (name && _name.get() && std::strcmp(name, _name.get()) == 0)
        return _sceneGraph;
    return kvInfo::resolve(name, directory);
}

void kvSceneInfo::setSceneGraph(kvNode* root) {
    kvSmartPointerAssign(_sceneGraph, root);
}

kvDirectory* kvSceneInfo::reachableFromRoot() const {
    if (!_sceneGraph)
        return nullptr;
    kvDirectory* directory = kvDirectory::_instantiate(getMemoryPool());
    if (directory)
        directory->addObject(_sceneGraph);
    return directory;
}

void kvSceneInfo::updateAnimationTime() {
    kvDirectory* directory = reachableFromRoot();
    updateAnimationTime(directory);
    if (directory)
        directory->release();
}

void kvSceneInfo::updateAnimationTime(kvDirectory* directory) {
    _animationBegin = 0;
    _animationEnd = 0;
    if (!directory)
        return;
    forEachObject(directory, [this](kvObject* object) {
        if (!object->isOfType(kvTransformSource::getClassMeta()))
            return;
        auto* source = static_cast<kvTransformSource*>(object);
        const long long first = source->getFirstFrameTime();
        long long last = source->getLastFrameTime();
        if (object->isOfType(kvTransformSequence1_5::getClassMeta()))
            last = std::max(last, first + static_cast<kvTransformSequence1_5*>(object)->getDuration());
        _animationBegin = std::min<int64_t>(_animationBegin, first);
        _animationEnd = std::max<int64_t>(_animationEnd, last);
    });
}

void kvSceneInfo::updateCameraList() {
    kvGraphPathList* cameras = kvGraphPathList::_instantiate(getMemoryPool());
    kvSmartPointerAssign(_cameras, cameras);
    if (cameras)
        cameras->release();
    if (!_cameras || !_sceneGraph)
        return;
    kvGraphPath* path = kvGraphPath::_instantiate(getMemoryPool());
    if (!path)
        return;
    path->configure(_sceneGraph);
    collectCameras(path, _cameras, getMemoryPool(), 0);
    path->release();
}

void kvSceneInfo::updateTextureList() {
    Attrs::kvTextureList* textures = Attrs::kvTextureList::_instantiate(getMemoryPool());
    kvSmartPointerAssign(_textures, textures);
    if (textures)
        textures->release();
    kvDirectory* directory = reachableFromRoot();
    if (!directory || !_textures)
        return;
    forEachObject(directory, [this](kvObject* object) {
        if (object->isOfType(Attrs::kvTextureAttr::getClassMeta()))
            _textures->append(object);
    });
    directory->release();
}

} // namespace Zuz::Sg
