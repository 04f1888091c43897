#include "engine/core/kvResource.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/kvArkCore.h"
#include "engine/core/kvFieldDeclarer.h"
#include "engine/core/kvKVBFile.h"
#include "engine/core/kvMetaObject.h"
#include "engine/core/kvRefMetaField.h"
#include "engine/core/kvScalarMetaField.h"
#include "engine/core/kvStringMetaField.h"
#include "engine/core/memory/kvMemoryPoolContext.h"

namespace Zuz::Core {

KV_IMPLEMENT_CLASS(kvResource, kvObject)
KV_FIELDS(kvResource)
KV_DEFER(kvKVBFile);
KV_DEFER(kvDirectoryList);
KV_FIELD(_relativeFilePath, kvStringMetaField);
KV_FIELD(_absoluteFilePath, kvStringMetaField);
KV_FIELD(_autoCompatibility, kvBoolMetaField)->setDefault(true);
KV_FIELD(_KVBSharingState, kvBoolMetaField)->setDefault(true);
KV_FIELD(_KVBChunkSize, kvIntMetaField)->setDefault(0x20000);
KV_FIELD(_useMemoryPoolAssignmentsState, kvBoolMetaField)->setDefault(true);
KV_FIELDS_END

struct kvResource::Alignments {
  std::vector<std::string> names;
  std::vector<int> values;
};

namespace {

kvResource* gGlobalResource = nullptr;
// Nothing may make a new manager once the engine has begun to stop.
bool gStopped = false;

void startGlobalResource() { gStopped = false; }

void stopGlobalResource() {
  kvResource::releaseGlobalResource();
  gStopped = true;
}

}  // namespace

kvResource* kvResource::getGlobalResource() {
  if (gGlobalResource || !ArkCore || gStopped)
    return gGlobalResource;
  static bool hooked = false;
  if (!hooked) {
    kvAddCoreService({&startGlobalResource, &stopGlobalResource});
    hooked = true;
  }
  gGlobalResource = _instantiate();
  if (!gGlobalResource)
    return nullptr;
  if (kvDirectory* system = kvDirectory::_instantiate()) {
    system->setDirectoryName(systemDirectoryName);
    system->_managingResource = gGlobalResource;
    system->loadRef();
    gGlobalResource->appendDirectory(system);
    system->decrementRefCount();
  }
  return gGlobalResource;
}

void kvResource::releaseGlobalResource() {
  kvResource* resource = gGlobalResource;
  if (!resource)
    return;
  resource->unloadAllKVBs();
  resource->unloadAll();
  gGlobalResource = nullptr;
  resource->decrementRefCount();
}

void kvResource::userConstruct() {
  _directoryList = kvDirectoryList::_instantiate();
  _alignments = new Alignments;
}

void kvResource::userDestruct() {
  unloadAll();
  if (_directoryList) {
    _directoryList->decrementRefCount();
    _directoryList = nullptr;
  }
  delete _alignments;
  _alignments = nullptr;
}

// The table.

kvDirectory* kvResource::getDirectory(const char* name) {
  if (!name || !_directoryList)
    return nullptr;
  if (std::strcmp(name, imageDirectoryName) == 0) {
    kvDirectory* image = getImageDirectory();
    if (image)
      image->incrementRefCount();
    return image;
  }
  for (int i = 0; i < _directoryList->getCount(); ++i)
    if (kvDirectory* d = _directoryList->get(i); d && d->getName() && std::strcmp(d->getName(), name) == 0) {
      d->incrementRefCount();
      return d;
    }
  return nullptr;
}

void kvResource::appendDirectory(kvDirectory* directory) {
  if (directory && _directoryList)
    _directoryList->append(directory);
}

kvDirectory* kvResource::getImageDirectory() {
  if (!_imageDirectory) {
    _imageDirectory = kvDirectory::_instantiate();
    if (!_imageDirectory)
      return nullptr;
    _imageDirectory->setDirectoryName(imageDirectoryName);
    _imageDirectory->_managingResource = this;
    appendDirectory(_imageDirectory);
  }
  return _imageDirectory;
}

int kvResource::getDirectoryCount() const { return _directoryList ? _directoryList->getCount() : 0; }

kvDirectory* kvResource::getDirectoryAt(int index) const {
  if (!_directoryList || index < 0 || index >= _directoryList->getCount())
    return nullptr;
  return _directoryList->get(index);
}

void kvResource::removeDirectory(kvDirectory* directory) {
  if (!_directoryList)
    return;
  const int position = _directoryList->find(directory);
  if (position < 0)
    return;
  ++_unloadedCount;
  if (directory == _imageDirectory) {
    _imageDirectory->decrementRefCount();
    _imageDirectory = nullptr;
  }
  _directoryList->remove(position);
}

// Loading.

kvKVBFile* kvResource::newFile(const char* name) {
  kvKVBFile* file = kvKVBFile::_instantiate(_temporaryMemoryPool ? _temporaryMemoryPool : getMemoryPool());
  if (!file)
    return nullptr;
  file->_sharingState = _KVBSharingState;
  file->_forceChunkSize = _KVBChunkSize;
  file->_useMemoryPoolAssignmentsState = _useMemoryPoolAssignmentsState;
  file->_temporaryMemoryPool = _temporaryMemoryPool;
  file->_dataMemoryPool = _dataMemoryPool;
  file->_objectMemoryPool = _objectMemoryPool;
  file->_validState = false;
  file->_loadPendingState = true;
  file->setDirectoryName(name);
  file->_managingResource = this;
  return file;
}

kvDirectory* kvResource::load(const char* name) { return loadSynchronous(name); }

kvDirectory* kvResource::loadSynchronous(const char* name) {
  if (!name || !name[0])
    return nullptr;
  if (kvDirectory* loaded = getDirectory(name)) {
    loaded->loadRef();
    loaded->decrementRefCount();
    return loaded;
  }
  const bool pushed = _memoryPoolContext && kvPushMemoryPoolContext(_memoryPoolContext) == kSuccess;
  kvKVBFile* file = newFile(name);
  if (!file) {
    if (pushed)
      kvPopMemoryPoolContext();
    return nullptr;
  }
  // In the table while it reads, so that files referring back to it find it.
  file->loadRef();
  appendDirectory(file);
  doLoad(file);
  if (pushed)
    kvPopMemoryPoolContext();
  file->_loadPendingState = false;
  if (!file->_validState) {
    file->_managingResource = nullptr;
    if (_directoryList) {
      const int position = _directoryList->find(file);
      if (position >= 0)
        _directoryList->remove(position);
    }
    file->decrementRefCount();
    return nullptr;
  }
  file->decrementRefCount();
  return file;
}

kvKVBFile* kvResource::doLoad(kvKVBFile* file) {
  ++_fileReadCount;
  const char* name = file->getName();
  auto tryIn = [&](const kvStringRef& folder) {
    if (!folder.get() || !folder.get()[0])
      return false;
    const std::string path = std::string(folder.get()) + "/" + name;
    if (path.size() > 2047)
      return false;
    return file->readFile(path.c_str()) > 0;
  };
  if (tryIn(_relativeFilePath) || tryIn(_absoluteFilePath))
    return file;
  file->readFile(name);
  return file;
}

void kvResource::unload(const char* name) {
  kvDirectory* directory = getDirectory(name);
  if (!directory)
    return;
  if (!directory->_managingResource)
    directory->_managingResource = this;
  const int left = directory->loadRelease();
  if (directory == _imageDirectory && left <= 0)
    removeDirectory(directory);
  directory->decrementRefCount();
}

void kvResource::unloadAll() {
  if (_directoryList) {
    while (_directoryList->getCount() > 0) {
      const int last = _directoryList->getCount() - 1;
      if (kvDirectory* d = _directoryList->get(last))
        d->_managingResource = nullptr;
      _directoryList->remove(last);
    }
  }
  if (_imageDirectory) {
    _imageDirectory->decrementRefCount();
    _imageDirectory = nullptr;
  }
}

void kvResource::unloadAllKVBs() {
  if (!_directoryList)
    return;
  kvMetaObject* kvb = kvKVBFile::getClassMetaSafe();
  for (int i = _directoryList->getCount() - 1; i >= 0; --i) {
    if (i >= _directoryList->getCount())
      continue;
    kvDirectory* d = _directoryList->get(i);
    if (d && d->isOfType(kvb)) {
      d->_managingResource = nullptr;
      _directoryList->remove(i);
    }
  }
}

// Lookups.

kvInfo* kvResource::getInfoByType(const char* directoryName, const char* className, int n) {
  kvMetaObject* meta = className ? kvMetaObject::findType(className) : nullptr;
  kvDirectory* directory = meta ? getDirectory(directoryName) : nullptr;
  if (!directory)
    return nullptr;
  kvInfo* found = nullptr;
  for (int i = 0, seen = 0; i < directory->getInfoCount() && !found; ++i)
    if (kvInfo* info = directory->getInfo(i); info && info->isOfType(meta) && seen++ == n)
      found = info;
  directory->decrementRefCount();
  return found;
}

kvObject* kvResource::get(kvDirectory* directory, kvInfo* info, kvObjectRefMetaField* field) {
  if (!directory || !info || !field || !directory->getInfoList() || directory->getInfoList()->find(info) < 0)
    return nullptr;
  if (!field->_parentMetaObject || !info->isOfType(field->_parentMetaObject))
    return nullptr;
  return field->get(info);
}

kvObject* kvResource::get(const char* directoryName, const char* infoName, const char* fieldName) {
  kvDirectory* directory = getDirectory(directoryName);
  if (!directory)
    return nullptr;
  kvInfo* info = directory->getInfo(infoName);
  kvObject* result = nullptr;
  if (info && fieldName)
    result = get(directory, info, dynamic_cast<kvObjectRefMetaField*>(info->getMeta()->getMetaField(fieldName)));
  directory->decrementRefCount();
  return result;
}

kvObject* kvResource::getByType(const char* directoryName, const char* className, const char* fieldName) {
  kvInfo* info = getInfoByType(directoryName, className, 0);
  if (!info || !fieldName)
    return nullptr;
  kvDirectory* directory = getDirectory(directoryName);
  if (!directory)
    return nullptr;
  kvObject* result =
      get(directory, info, dynamic_cast<kvObjectRefMetaField*>(info->getMeta()->getMetaField(fieldName)));
  directory->decrementRefCount();
  return result;
}

// Alignment types.

void kvResource::addAlignmentPair(const char* name, int alignment) {
  if (!_alignments || !name)
    return;
  if (findAlignment(name) >= 0)
    return;
  _alignments->names.emplace_back(name);
  _alignments->values.push_back(alignment);
}

int kvResource::findAlignment(const char* name) const {
  if (!_alignments || !name)
    return -1;
  for (size_t i = 0; i < _alignments->names.size(); ++i)
    if (strcasecmp(_alignments->names[i].c_str(), name) == 0)
      return int(i);
  return -1;
}

int kvResource::getAlignmentCount() const { return _alignments ? int(_alignments->names.size()) : 0; }

const char* kvResource::getAlignmentName(int index) const {
  if (index < 0 || index >= getAlignmentCount())
    return nullptr;
  return _alignments->names[size_t(index)].c_str();
}

int kvResource::getAlignmentValue(int index) const {
  if (index < 0 || index >= getAlignmentCount())
    return -1;
  return _alignments->values[size_t(index)];
}

// Old files.

void kvResource::makeCompatible(const char* name) {
  if (!_autoCompatibility)
    return;
  kvDirectory* directory = getDirectory(name);
  if (!directory)
    return;
  convertObjectInstance(directory, "kvSceneWrapper", "kvSceneInfo");
  convertRootEntryToSceneInfo(directory);
  directory->_compatibleState = true;
  directory->decrementRefCount();
}

void convertObjectInstance(kvDirectory* directory, const char* sourceClass, const char* targetClass) {
  kvMetaObject* source = sourceClass ? kvMetaObject::findType(sourceClass) : nullptr;
  if (!directory || !source)
    return;
  const int first = kvObject::getClassMetaSafe()->getMetaFieldCount();
  for (int i = 0; i < directory->getCount(); ++i) {
    auto* entry = dynamic_cast<kvObjectDirEntry*>(directory->getEntry(i));
    kvObject* old = entry ? entry->getObject() : nullptr;
    if (!old || !old->isOfType(source))
      continue;
    kvMetaObject* target = targetClass ? kvMetaObject::findType(targetClass) : nullptr;
    if (!target)
      return;
    kvObject* made = target->createInstance();
    if (!made)
      return;
    for (int f = first; f < source->getMetaFieldCount(); ++f) {
      kvMetaField* from = source->getIndexedMetaField(f);
      kvMetaField* to = target->getMetaField(from->getFieldName());
      if (to && to->getMeta() == from->getMeta())
        to->setFromField(made, from, old);
    }
    directory->replaceObjectInstance(old, made);
    if (made->isOfType(kvInfo::getClassMetaSafe()))
      directory->appendInfo(static_cast<kvInfo*>(made));
    made->decrementRefCount();
  }
}

void convertRootEntryToSceneInfo(kvDirectory* directory) {
  kvMetaObject* node = kvMetaObject::findType("kvNode");
  kvMetaObject* sceneInfo = kvMetaObject::findType("kvSceneInfo");
  if (!directory || !node || !sceneInfo)
    return;
  kvObject* root = directory->findObjectRefByEntryName("root");
  if (!root || !root->isOfType(node))
    return;
  kvObject* made = sceneInfo->createInstance();
  if (!made)
    return;
  if (!made->isOfType(kvInfo::getClassMetaSafe())) {
    made->decrementRefCount();
    return;
  }
  auto* info = static_cast<kvInfo*>(made);
  char name[128];
  std::snprintf(name, sizeof name, "Generated %s for out-of-date kvb with no kvSceneInfo", sceneInfo->getName());
  info->setName(name);
  if (auto* graph = dynamic_cast<kvObjectRefMetaField*>(sceneInfo->getMetaField("_sceneGraph")))
    graph->set(made, root);
  if (auto* list = dynamic_cast<kvObjectRefMetaField*>(sceneInfo->getMetaField("_sceneGraphList")))
    if (kvObject* l = list->get(made); l && l->isOfType(kvObjectList::getClassMetaSafe()))
      static_cast<kvObjectList*>(l)->appendUnique(root);
  if (auto* cameras = dynamic_cast<kvObjectRefMetaField*>(sceneInfo->getMetaField("_cameras")))
    cameras->set(made, nullptr);
  directory->appendInfo(info);
  made->decrementRefCount();
}

}  // namespace Zuz::Core
