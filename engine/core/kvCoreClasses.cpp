#include "engine/core/kvArkCore.h"
#include "engine/core/kvArrayMetaField.h"
#include "engine/core/kvBitMask.h"
#include "engine/core/kvCloneInfo.h"
#include "engine/core/kvCompoundMetaField.h"
#include "engine/core/kvContext.h"
#include "engine/core/kvDataLists.h"
#include "engine/core/kvDependencyList.h"
#include "engine/core/kvFolder.h"
#include "engine/core/kvInternalObjectList.h"
#include "engine/core/kvKVBMetaInfo.h"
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
#include "engine/core/kvQueue.h"
#include "engine/core/kvRefMetaField.h"
#include "engine/core/kvRegistry.h"
#include "engine/core/kvReportHandler.h"
#include "engine/core/kvScalarMetaField.h"
#include "engine/core/kvSemaphore.h"
#include "engine/core/kvSpecialMetaFields.h"
#include "engine/core/kvStringMetaField.h"
#include "engine/core/kvStringObj.h"
#include "engine/core/kvStringPool.h"
#include "engine/core/kvStringRefList.h"
#include "engine/core/kvStringTable.h"
#include "engine/core/kvStructMetaField.h"
#include "engine/core/kvThread.h"
#include "engine/core/kvTimer.h"

namespace Zuz::Core {

namespace {
bool gCoreLibraryStarted = false;
} // namespace

void kvResetCoreLibraryStart() {
    gCoreLibraryStarted = false;
}

// Every class of the core library, for readers of scene files.
void libKVCore_arkRegister() {
    using Register = void (*)();
    static const Register classes[] = {
        &kvMetaEnum::arkRegister,
        &kvStringPool::arkRegister,
        &kvDataList::arkRegister,
        &kvBoolList::arkRegister,
        &kvCharList::arkRegister,
        &kvCharListNoClean::arkRegister,
        &kvUnsignedCharList::arkRegister,
        &kvShortList::arkRegister,
        &kvUnsignedShortList::arkRegister,
        &kvIntList::arkRegister,
        &kvIntListNoClean::arkRegister,
        &kvUnsignedIntList::arkRegister,
        &kvUnsignedIntListNoClean::arkRegister,
        &kvLongList::arkRegister,
        &kvUnsignedLongList::arkRegister,
        &kvFloatList::arkRegister,
        &kvDoubleList::arkRegister,
        &kvPointerList::arkRegister,
        &kvStringRefList::arkRegister,
        &kvBoolMetaField::arkRegister,
        &kvCharMetaField::arkRegister,
        &kvUnsignedCharMetaField::arkRegister,
        &kvShortMetaField::arkRegister,
        &kvUnsignedShortMetaField::arkRegister,
        &kvIntMetaField::arkRegister,
        &kvUnsignedIntMetaField::arkRegister,
        &kvLongMetaField::arkRegister,
        &kvUnsignedLongMetaField::arkRegister,
        &kvFloatMetaField::arkRegister,
        &kvDoubleMetaField::arkRegister,
        &kvEnumMetaField::arkRegister,
        &kvRawRefMetaField::arkRegister,
        &kvObjectRefMetaField::arkRegister,
        &kvRawRefArrayMetaField::arkRegister,
        &kvObjectRefArrayMetaField::arkRegister,
        &kvMemoryRefMetaField::arkRegister,
        &kvMemoryRefArrayMetaField::arkRegister,
        &kvStringMetaField::arkRegister,
        &kvStringArrayMetaField::arkRegister,
        &kvBoolArrayMetaField::arkRegister,
        &kvCharArrayMetaField::arkRegister,
        &kvUnsignedCharArrayMetaField::arkRegister,
        &kvShortArrayMetaField::arkRegister,
        &kvUnsignedShortArrayMetaField::arkRegister,
        &kvIntArrayMetaField::arkRegister,
        &kvUnsignedIntArrayMetaField::arkRegister,
        &kvLongArrayMetaField::arkRegister,
        &kvUnsignedLongArrayMetaField::arkRegister,
        &kvFloatArrayMetaField::arkRegister,
        &kvDoubleArrayMetaField::arkRegister,
        &kvEnumArrayMetaField::arkRegister,
        &kvStructMetaField::arkRegister,
        &kvCompoundMetaField::arkRegister,
        &kvDependencyMetaField::arkRegister,
        &kvStatisticDataMetaField::arkRegister,
        &kvMemoryDescriptorMetaField::arkRegister,
        &kvKVBMetaInfoStructMetaField::arkRegister,
        &kvVirtualCFuncMetaField::arkRegister,
        &kvMetaFieldList::arkRegister,
        &kvKVBMetaInfoList::arkRegister,
        &kvObjectList::arkRegister,
        &kvNonRefCountedObjectList::arkRegister,
        &kvNamedObject::arkRegister,
        &kvNamedObjectList::arkRegister,
        &kvNamedObjectInfo::arkRegister,
        &kvObjectPool::arkRegister,
        &kvContext::arkRegister,
        &kvContextExt::arkRegister,
        &kvContextList::arkRegister,
        &kvContextExtInfo::arkRegister,
        &kvContextExtInfoList::arkRegister,
        &kvContextExtList::arkRegister,
        &kvCloneMetaData::arkRegister,
        &kvCloneMetaDataList::arkRegister,
        &kvCloneInfo::arkRegister,
        &kvStringObj::arkRegister,
        &kvStringObjList::arkRegister,
        &kvBitMask::arkRegister,
        &kvBitMaskList::arkRegister,
        &kvObjectListList::arkRegister,
        &kvBoolListList::arkRegister,
        &kvShortListList::arkRegister,
        &kvUnsignedShortListList::arkRegister,
        &kvIntListList::arkRegister,
        &kvUnsignedIntListList::arkRegister,
        &kvFloatListList::arkRegister,
        &kvPointerListList::arkRegister,
        &kvStringRefListList::arkRegister,
        &kvMetaObjectList::arkRegister,
        &kvMetaObjectListList::arkRegister,
        &kvObjectStringMap::arkRegister,
        &kvObjectStringMapInfo::arkRegister,
        &kvMetaFieldInfo::arkRegister,
        &kvDependencyList::arkRegister,
        &kvDependencyOrderedList::arkRegister,
        &kvStringTable::arkRegister,
        &kvPthreadSemaphore::arkRegister,
        &kvPthreadThread::arkRegister,
        &kvPthreadThreadManager::arkRegister,
        &kvSoftwareAlarm::arkRegister,
        &kvStandardFile::arkRegister,
        &kvStandardFolder::arkRegister,
        &kvStandardQueue::arkRegister,
        &kvLinuxLongTimer::arkRegister,
        &kvAlarm::arkRegister,
        &kvErrorHandler::arkRegister,
        &kvFile::arkRegister,
        &kvFolder::arkRegister,
        &kvLongTimer::arkRegister,
        &kvMemoryFile::arkRegister,
        &kvMemoryFileEntryList::arkRegister,
        &kvMemoryFileEntry::arkRegister,
        &kvQueue::arkRegister,
        &kvRegistry::arkRegister,
        &kvRegistryValueList::arkRegister,
        &kvRegistrySectionList::arkRegister,
        &kvRegistrySection::arkRegister,
        &kvRegistryValue::arkRegister,
        &kvSemaphore::arkRegister,
        &kvThread::arkRegister,
        &kvNonRefCountedThreadList::arkRegister,
        &kvThreadList::arkRegister,
        &kvThreadManager::arkRegister,
        &kvTimer::arkRegister,
    };
    for (Register r : classes)
        r();
}

} // namespace Zuz::Core

namespace Zuz {

// The registry must be usable: before that only the bootstrap classes register.
void _libKVCore_Init() {
    using namespace Core;
    if (Core::gCoreLibraryStarted || !ArkCore || !ArkCore->_initialized)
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
