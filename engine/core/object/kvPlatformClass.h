#pragma once

// Registration helpers of the abstract platform classes (files, threads,
// semaphores, queues, timers): creating the abstract class yields its
// implementation, and scene files record the implementation under the
// abstract class's name.

#include "engine/core/object/kvMetaField.h"
#include "engine/core/object/kvMetaObject.h"

namespace Zuz::Core {

inline void kvSetPlatformProxy(kvMetaObject* abstractMeta, kvMetaObject* (*implementation)()) {
    if (abstractMeta)
        abstractMeta->_abstractProxy = implementation;
}

inline void kvSetWriteProxy(kvMetaObject* implementationMeta, kvMetaObject* (*writtenAs)()) {
    if (implementationMeta)
        implementationMeta->_writeProxy = writtenAs;
}

// A field that holds an operating-system handle or a buffer of the running
// process: never written to a scene file, never copied or reset, so each
// object keeps the resource it made itself.
inline kvMetaField* kvOperatingSystemHandle(kvMetaField* field) {
    if (field) {
        field->_persistent = false;
        field->_resetMethod = kvMetaField::kResetByNoReset;
        field->_shallowCopyMethod = kvMetaField::kCopyByNoCopy;
        field->_deepCopyMethod = kvMetaField::kCopyByNoCopy;
        field->_isAlikeExactlyMethod = kvMetaField::kIsAlikeCompareNoCompare;
        field->_isAlikeDeepMethod = kvMetaField::kIsAlikeCompareNoCompare;
        field->_isAlikeShallowMethod = kvMetaField::kIsAlikeCompareNoCompare;
    }
    return field;
}

} // namespace Zuz::Core
