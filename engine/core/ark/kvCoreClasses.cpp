#include "engine/core/ark/kvArkCore.h"
#include "engine/core/diag/kvCallStack.h"
#include "engine/core/diag/kvElfFile.h"
#include "engine/core/diag/kvEventTracker.h"
#include "engine/core/diag/kvLocationTable.h"
#include "engine/core/diag/kvProgramFile.h"
#include "engine/core/diag/kvRegularExpression.h"
#include "engine/core/diag/kvRuntimeProfiler.h"
#include "engine/core/diag/kvStatisticContext.h"
#include "engine/core/diag/kvSymbolTable.h"
#include "engine/core/io/kvDirEntry.h"
#include "engine/core/io/kvDirectory.h"
#include "engine/core/io/kvDriverDatabase.h"
#include "engine/core/io/kvFile.h"
#include "engine/core/io/kvFolder.h"
#include "engine/core/io/kvKVBFile.h"
#include "engine/core/io/kvKVBMetaInfo.h"
#include "engine/core/io/kvLibrary.h"
#include "engine/core/io/kvMedia.h"
#include "engine/core/io/kvMemoryFile.h"
#include "engine/core/io/kvMetaFieldInfo.h"
#include "engine/core/io/kvNamedObjectInfo.h"
#include "engine/core/io/kvPluginHelper.h"
#include "engine/core/io/kvRegistry.h"
#include "engine/core/io/kvReportHandler.h"
#include "engine/core/io/kvResource.h"
#include "engine/core/object/kvArrayFieldKind.h"
#include "engine/core/object/kvArrayMetaField.h"
#include "engine/core/object/kvBitMask.h"
#include "engine/core/object/kvBlockMemoryPool.h"
#include "engine/core/object/kvCloneInfo.h"
#include "engine/core/object/kvCompoundMetaField.h"
#include "engine/core/object/kvContext.h"
#include "engine/core/object/kvDataLists.h"
#include "engine/core/object/kvDependencyList.h"
#include "engine/core/object/kvFixedSizeMemoryPool.h"
#include "engine/core/object/kvInternalObjectList.h"
#include "engine/core/object/kvMemoryDictionary.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvMemoryPoolInfo.h"
#include "engine/core/object/kvMemoryPoolStatisticsInfo.h"
#include "engine/core/object/kvMemoryRefMetaField.h"
#include "engine/core/object/kvMetaEnum.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvNamedObject.h"
#include "engine/core/object/kvObjectList.h"
#include "engine/core/object/kvObjectListList.h"
#include "engine/core/object/kvObjectPool.h"
#include "engine/core/object/kvObjectStringMap.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvSpecialMetaFields.h"
#include "engine/core/object/kvStackMemoryPool.h"
#include "engine/core/object/kvStringMetaField.h"
#include "engine/core/object/kvStringObj.h"
#include "engine/core/object/kvStringPool.h"
#include "engine/core/object/kvStringRefList.h"
#include "engine/core/object/kvStringTable.h"
#include "engine/core/object/kvStructMetaField.h"
#include "engine/core/sys/kvQueue.h"
#include "engine/core/sys/kvSemaphore.h"
#include "engine/core/sys/kvThread.h"
#include "engine/core/sys/kvTimer.h"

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
        &kvElfFile::arkRegister,
        &kvFastStackMemoryPool::arkRegister,
        &kvFixedSizeMemoryPool::arkRegister,
        &kvProgramFile::arkRegister,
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
        &kvRegularExpression::arkRegister,
        &kvResource::arkRegister,
        &kvRuntimeProfiler::arkRegister,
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
