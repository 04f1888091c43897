#include "engine/core/kvArkCore.h"
#include "engine/core/kvArrayFieldKind.h"
#include "engine/core/kvArrayMetaField.h"
#include "engine/core/kvBitMask.h"
#include "engine/core/kvCallStack.h"
#include "engine/core/kvCloneInfo.h"
#include "engine/core/kvCompoundMetaField.h"
#include "engine/core/kvContext.h"
#include "engine/core/kvDataLists.h"
#include "engine/core/kvDependencyList.h"
#include "engine/core/kvDirEntry.h"
#include "engine/core/kvDirectory.h"
#include "engine/core/kvDriverDatabase.h"
#include "engine/core/kvEventTracker.h"
#include "engine/core/kvFile.h"
#include "engine/core/kvFolder.h"
#include "engine/core/kvInternalObjectList.h"
#include "engine/core/kvKVBFile.h"
#include "engine/core/kvKVBMetaInfo.h"
#include "engine/core/kvLibrary.h"
#include "engine/core/kvLocationTable.h"
#include "engine/core/kvMedia.h"
#include "engine/core/kvMemoryFile.h"
#include "engine/core/kvMemoryRefMetaField.h"
#include "engine/core/kvMetaEnum.h"
#include "engine/core/kvMetaFieldInfo.h"
#include "engine/core/kvMetaObject.h"
#include "engine/core/kvNamedObject.h"
#include "engine/core/kvNamedObjectInfo.h"
#include "engine/core/kvObjectList.h"
#include "engine/core/kvObjectListList.h"
#include "engine/core/kvObjectPool.h"
#include "engine/core/kvObjectStringMap.h"
#include "engine/core/kvPluginHelper.h"
#include "engine/core/kvQueue.h"
#include "engine/core/kvRefMetaField.h"
#include "engine/core/kvRegistry.h"
#include "engine/core/kvReportHandler.h"
#include "engine/core/kvResource.h"
#include "engine/core/kvScalarMetaField.h"
#include "engine/core/kvSemaphore.h"
#include "engine/core/kvSpecialMetaFields.h"
#include "engine/core/kvStatisticContext.h"
#include "engine/core/kvStringMetaField.h"
#include "engine/core/kvStringObj.h"
#include "engine/core/kvStringPool.h"
#include "engine/core/kvStringRefList.h"
#include "engine/core/kvStringTable.h"
#include "engine/core/kvStructMetaField.h"
#include "engine/core/kvSymbolTable.h"
#include "engine/core/kvThread.h"
#include "engine/core/kvTimer.h"
#include "engine/core/memory/kvBlockMemoryPool.h"
#include "engine/core/memory/kvFixedSizeMemoryPool.h"
#include "engine/core/memory/kvMemoryDictionary.h"
#include "engine/core/memory/kvMemoryPoolContext.h"
#include "engine/core/memory/kvMemoryPoolInfo.h"
#include "engine/core/memory/kvMemoryPoolStatisticsInfo.h"
#include "engine/core/memory/kvStackMemoryPool.h"

namespace Zuz::Core {

namespace {
bool gCoreLibraryStarted = false;
} // namespace

void kvResetCoreLibraryStart() {
    gCoreLibraryStarted = false;
}

// Every class of the core library, for readers of scene files. A class already registered is
// skipped, and a class's parents register before it whatever the order here.
void libKVCore_arkRegister() {
    using Register = void (*)();
    static const Register classes[] = {
        &kvBlockMemoryPool::arkRegister,
        &kvMemoryDescriptorList::arkRegister,
        &kvMemoryDescriptorMetaField::arkRegister,
        // &kvElfFile::arkRegister, (diagnostics library, above this one)
        &kvFastStackMemoryPool::arkRegister,
        &kvFixedSizeMemoryPool::arkRegister,
        // &kvProgramFile::arkRegister, (diagnostics library, above this one)
        &kvPthreadSemaphore::arkRegister,
        &kvPthreadThread::arkRegister,
        &kvPthreadThreadManager::arkRegister,
        &kvSoftwareAlarm::arkRegister,
        &kvStackMemoryPool::arkRegister,
        &kvStandardFile::arkRegister,
        &kvStandardFolder::arkRegister,
        &kvStandardQueue::arkRegister,
        &kvLinuxLibrary::arkRegister,
        &kvLinuxLibraryLoader::arkRegister,
        &kvLinuxLongTimer::arkRegister,
        &kvAlarm::arkRegister,
        &kvBitMaskList::arkRegister,
        &kvBitMask::arkRegister,
        &kvCallStackTable::arkRegister,
        &kvCallStackTracer::arkRegister,
        &kvCloneInfo::arkRegister,
        &kvCloneMetaDataList::arkRegister,
        &kvCloneMetaData::arkRegister,
        &kvContextList::arkRegister,
        &kvContext::arkRegister,
        &kvContextExtList::arkRegister,
        &kvContextExtInfoList::arkRegister,
        &kvContextExtInfo::arkRegister,
        &kvContextExt::arkRegister,
        &kvStringRefListList::arkRegister,
        &kvObjectListList::arkRegister,
        &kvUnsignedIntListList::arkRegister,
        &kvIntListList::arkRegister,
        &kvMetaFieldList::arkRegister,
        &kvMetaObjectListList::arkRegister,
        &kvMetaObjectList::arkRegister,
        &kvPointerListList::arkRegister,
        &kvPointerList::arkRegister,
        &kvDoubleList::arkRegister,
        &kvFloatListList::arkRegister,
        &kvFloatList::arkRegister,
        &kvUnsignedCharList::arkRegister,
        &kvShortListList::arkRegister,
        &kvShortList::arkRegister,
        &kvUnsignedShortListList::arkRegister,
        &kvUnsignedShortList::arkRegister,
        &kvUnsignedIntListNoClean::arkRegister,
        &kvUnsignedIntList::arkRegister,
        &kvLongList::arkRegister,
        &kvUnsignedLongList::arkRegister,
        &kvIntListNoClean::arkRegister,
        &kvIntList::arkRegister,
        &kvCharListNoClean::arkRegister,
        &kvCharList::arkRegister,
        &kvBoolListList::arkRegister,
        &kvBoolList::arkRegister,
        &kvDataList::arkRegister,
        &kvDependencyOrderedList::arkRegister,
        &kvDependencyList::arkRegister,
        &kvDependencyMetaField::arkRegister,
        &kvDirEntry::arkRegister,
        &kvDirectoryList::arkRegister,
        &kvDirectory::arkRegister,
        &kvDriverDatabase::arkRegister,
        &kvDriverVersion::arkRegister,
        &kvErrorHandler::arkRegister,
        &kvEventTracker::arkRegister,
        &kvExternalDirEntry::arkRegister,
        &kvExternalIndexedEntry::arkRegister,
        &kvExternalInfoEntry::arkRegister,
        &kvFile::arkRegister,
        &kvFolder::arkRegister,
        &kvInfoList::arkRegister,
        &kvInfo::arkRegister,
        &kvLibraryList::arkRegister,
        &kvLibrary::arkRegister,
        &kvLibraryLoader::arkRegister,
        &kvLocationTable::arkRegister,
        &kvLongTimer::arkRegister,
        &kvMediaList::arkRegister,
        &kvMedia::arkRegister,
        &kvMediaFile::arkRegister,
        &kvMemoryDictionary::arkRegister,
        &kvMemoryDirEntry::arkRegister,
        &kvMemoryFile::arkRegister,
        &kvMemoryFileEntryList::arkRegister,
        &kvMemoryFileEntry::arkRegister,
        &kvMemoryPoolContext::arkRegister,
        &kvMemoryPoolContextInfo::arkRegister,
        &kvMemoryPoolInfoList::arkRegister,
        &kvMemoryPoolInfo::arkRegister,
        &kvMemoryPoolStatisticsInfoList::arkRegister,
        &kvMemoryPoolStatisticsInfo::arkRegister,
        &kvMetaEnum::arkRegister,
        &kvNamedObjectList::arkRegister,
        &kvNamedObject::arkRegister,
        &kvNamedObjectInfo::arkRegister,
        &kvNonRefCountedObjectList::arkRegister,
        &kvObjectDirEntry::arkRegister,
        &kvObjectList::arkRegister,
        &kvObjectStringMap::arkRegister,
        &kvObjectStringMapInfo::arkRegister,
        &kvPluginHelper::arkRegister,
        &kvPluginRepositoryList::arkRegister,
        &kvPluginRepository::arkRegister,
        &kvQueue::arkRegister,
        &kvRegistry::arkRegister,
        &kvRegistryValueList::arkRegister,
        &kvRegistrySectionList::arkRegister,
        &kvRegistrySection::arkRegister,
        &kvRegistryValue::arkRegister,
        // &kvRegularExpression::arkRegister, (diagnostics library, above this one)
        &kvResource::arkRegister,
        // &kvRuntimeProfiler::arkRegister, (diagnostics library, above this one)
        &kvSemaphore::arkRegister,
        &kvStackTrace::arkRegister,
        &kvStatisticDataListList::arkRegister,
        &kvStatisticDataList::arkRegister,
        &kvStatisticDataMetaField::arkRegister,
        &kvStatisticContext::arkRegister,
        &kvStringObjList::arkRegister,
        &kvStringObj::arkRegister,
        &kvStringPool::arkRegister,
        &kvStringRefList::arkRegister,
        &kvStringTable::arkRegister,
        &kvSymbolTable::arkRegister,
        &kvObjectPool::arkRegister,
        &kvThread::arkRegister,
        &kvNonRefCountedThreadList::arkRegister,
        &kvThreadList::arkRegister,
        &kvThreadManager::arkRegister,
        &kvTimer::arkRegister,
        &kvKVBFile::arkRegister,
        &kvKVBMetaInfoList::arkRegister,
        &kvKVBMetaInfoStructMetaField::arkRegister,
        &kvVirtualCFuncMetaField::arkRegister,
        &kvUnsignedShortArrayMetaField::arkRegister,
        &kvUnsignedLongArrayMetaField::arkRegister,
        &kvUnsignedIntArrayMetaField::arkRegister,
        &kvUnsignedCharMetaField::arkRegister,
        &kvUnsignedCharArrayMetaField::arkRegister,
        &kvStructMetaField::arkRegister,
        &kvStringArrayMetaField::arkRegister,
        &kvShortArrayMetaField::arkRegister,
        &kvRawRefArrayMetaField::arkRegister,
        &kvObjectRefArrayMetaField::arkRegister,
        &kvMetaFieldInfo::arkRegister,
        &kvMemoryRefArrayMetaField::arkRegister,
        &kvLongMetaField::arkRegister,
        &kvLongArrayMetaField::arkRegister,
        &kvIntArrayMetaField::arkRegister,
        &kvFloatMetaField::arkRegister,
        &kvFloatArrayMetaField::arkRegister,
        &kvEnumArrayMetaField::arkRegister,
        &kvDoubleMetaField::arkRegister,
        &kvDoubleArrayMetaField::arkRegister,
        &kvCompoundMetaField::arkRegister,
        &kvCharArrayMetaField::arkRegister,
        &kvBoolArrayMetaField::arkRegister,
        // The scalar fields are registered at start already; listed so that this list alone
        // registers every field kind a scene file may name.
        &kvBoolMetaField::arkRegister,
        &kvCharMetaField::arkRegister,
        &kvShortMetaField::arkRegister,
        &kvUnsignedShortMetaField::arkRegister,
        &kvIntMetaField::arkRegister,
        &kvUnsignedIntMetaField::arkRegister,
        &kvUnsignedLongMetaField::arkRegister,
        &kvEnumMetaField::arkRegister,
        &kvRawRefMetaField::arkRegister,
        &kvObjectRefMetaField::arkRegister,
        &kvMemoryRefMetaField::arkRegister,
        &kvStringMetaField::arkRegister,
    };
    for (Register r : classes)
        r();
}

} // namespace Zuz::Core

namespace Zuz {

// The registry must be usable: before that only the bootstrap classes register.
void _libKVCore_Init() {
    using namespace Core;
    if (Core::gCoreLibraryStarted || !ArkCore || !ArkCore->_classes._initialized)
        return;
    Core::gCoreLibraryStarted = true;
    kvContextExt::arkRegister();
    kvErrorHandler::arkRegister();
    kvNamedObjectInfo::arkRegister();
    kvThread::arkRegister();
    kvThreadList::arkRegister();
    kvThreadManager::arkRegister();
}

} // namespace Zuz
