// The operating-system service classes as engine objects: what creating the
// abstract classes gives, what scene files call them, their registered
// fields, and what the engine's start and stop do with them.
#include "engine/core/ark/kvArkCore.h"
#include "engine/core/io/kvFile.h"
#include "engine/core/io/kvFolder.h"
#include "engine/core/io/kvLibrary.h"
#include "engine/core/io/kvMemoryFile.h"
#include "engine/core/io/kvRegistry.h"
#include "engine/core/io/kvReportHandler.h"
#include "engine/core/object/kvMetaField.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvStringObj.h"
#include "engine/core/sys/kvQueue.h"
#include "engine/core/sys/kvSemaphore.h"
#include "engine/core/sys/kvThread.h"
#include "engine/core/sys/kvTimer.h"

#include <gtest/gtest.h>

#include "SysEngine.h"
#include "tests/support/TempFolder.h"

#include <cstring>
#include <string>

using namespace Zuz::Core;
using Zuz::kFailure;
using Zuz::kSuccess;

namespace {

using PlatformClassTest = SysEngineTest;

const char* writtenAs(const kvObject* object) {
    const kvMetaObject* meta = object->getMeta();
    const kvMetaObject* proxy = meta && meta->_writeProxy ? meta->_writeProxy() : nullptr;
    return proxy ? proxy->_name.c_str() : "";
}

bool persistent(const kvObject* object, const char* field) {
    const kvMetaField* f = object->getMeta()->getMetaField(field);
    return f && f->_persistent;
}

} // namespace

TEST_F(PlatformClassTest, AbstractClassesCreateTheirImplementationWrittenUnderTheirOwnName) {
    struct Case {
        kvObject* (*create)();
        const char* made;
        const char* written;
    } cases[] = {
        {[]() -> kvObject* { return kvFile::_instantiate(); }, "kvStandardFile", "kvFile"},
        {[]() -> kvObject* { return kvMemoryFile::_instantiate(); }, "kvMemoryFile", "kvFile"},
        {[]() -> kvObject* { return kvFolder::_instantiate(); }, "kvStandardFolder", "kvFolder"},
        {[]() -> kvObject* { return kvSemaphore::_instantiate(); }, "kvPthreadSemaphore", "kvSemaphore"},
        {[]() -> kvObject* { return kvThread::_instantiate(); }, "kvPthreadThread", "kvThread"},
        {[]() -> kvObject* { return kvQueue::_instantiate(); }, "kvStandardQueue", "kvQueue"},
        {[]() -> kvObject* { return kvTimer::_instantiate(); }, "kvLinuxLongTimer", "kvTimer"},
        {[]() -> kvObject* { return kvLongTimer::_instantiate(); }, "kvLinuxLongTimer", "kvTimer"},
        {[]() -> kvObject* { return kvAlarm::_instantiate(); }, "kvSoftwareAlarm", "kvAlarm"},
        {[]() -> kvObject* { return kvThreadManager::_instantiate(); }, "kvPthreadThreadManager",
         "kvThreadManager"},
        {[]() -> kvObject* { return kvLibrary::_instantiate(); }, "kvLinuxLibrary", ""},
        {[]() -> kvObject* { return kvLibraryLoader::_instantiate(); }, "kvLinuxLibraryLoader", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.made);
        kvObject* object = c.create();
        ASSERT_NE(object, nullptr);
        EXPECT_STREQ(object->getMetaName(), c.made);
        EXPECT_STREQ(writtenAs(object), c.written);
        EXPECT_EQ(object->getRefCount(), 1u);
        object->release();
    }
}

TEST_F(PlatformClassTest, RegisteredFieldsCarryTheDefaults) {
    auto file = adopt(kvFile::_instantiate());
    EXPECT_STREQ(file->getFileName(), "DefaultFileName");
    EXPECT_EQ(file->getOpenMode(), kvFile::kRead);
    EXPECT_EQ(file->getReadMode(), kvFile::kDefaultReadMode);
    EXPECT_EQ(file->getOptimalReadChunkSize(), 1048576);
    EXPECT_EQ(file->getPageSize(), 4096);
    EXPECT_TRUE(persistent(file.get(), "_fileName"));
    EXPECT_TRUE(persistent(file.get(), "_pageSize"));
    EXPECT_FALSE(persistent(file.get(), "_fileHandle"));
    EXPECT_FALSE(persistent(file.get(), "_completeFilename"));

    auto sema = adopt(kvSemaphore::_instantiate());
    EXPECT_EQ(sema->getInitialResourceCount(), 1u);
    EXPECT_EQ(sema->getMaxResourceCount(), 1u);

    auto thread = adopt(kvThread::_instantiate());
    EXPECT_EQ(thread->getPriority(), kvThread::kNormal);
    EXPECT_EQ(thread->getStackSize(), 4096u);
    EXPECT_NE(thread->getStack(), nullptr);

    auto queue = adopt(kvQueue::_instantiate());
    EXPECT_EQ(queue->getCapacity(), 4u);
    EXPECT_EQ(queue->getMaxCapacity(), 8192u);
    EXPECT_EQ(queue->getServiceFunctionCount(), 0);
    EXPECT_NE(queue->getServiceFunctions(), nullptr);

    auto timer = adopt(kvTimer::_instantiate());
    EXPECT_TRUE(timer->isStopped());
    EXPECT_EQ(timer->getTimeAsLong(), 0);

    auto registry = adopt(kvRegistry::_instantiate());
    EXPECT_NE(registry->getRegistryFile(), nullptr);
    EXPECT_TRUE(registry->_valueNameCaseSensitive);
    EXPECT_EQ(registry->getSectionCount(), 0);
}

// A copy must not share what the original holds of the operating system:
// two objects destroying one semaphore or closing one stream would fail.
TEST_F(PlatformClassTest, CopiesKeepOperatingSystemResourcesOfTheirOwn) {
    auto sema = adopt(kvSemaphore::_instantiate());
    ASSERT_EQ(sema->activate(), kSuccess);
    auto copy = adopt(static_cast<kvSemaphore*>(sema->createCopy(kvObject::kDeepCopy)));
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->isActive());
    ASSERT_EQ(copy->activate(), kSuccess);
    EXPECT_EQ(copy->obtainResource(false), kSuccess);
    EXPECT_EQ(sema->obtainResource(false), kSuccess) << "the copy's count is its own";
    EXPECT_EQ(copy->deactivate(), kSuccess);
    EXPECT_TRUE(sema->isActive());

    const zz::test::TempFolder folder("kv_platform");
    const std::string path = folder.file("copied.txt");
    auto file = adopt(kvFile::_instantiate());
    ASSERT_NE(file->fopen(path.c_str(), "w"), nullptr);
    auto twin = adopt(static_cast<kvFile*>(file->createCopy(kvObject::kShallowCopy)));
    ASSERT_TRUE(twin);
    EXPECT_STREQ(twin->getFileName(), path.c_str());
    EXPECT_EQ(twin->fputc('x'), EOF) << "the copy holds no stream";
    EXPECT_EQ(file->fputc('x'), 'x');
    file->close();
}

TEST_F(PlatformClassTest, ReleasingAnOpenFileClosesItsStream) {
    const zz::test::TempFolder folder("kv_platform");
    const std::string path = folder.file("released.txt");
    const long long open = gStatFileOpenCount;
    kvFile* file = kvFile::_instantiate();
    ASSERT_NE(file->fopen(path.c_str(), "w"), nullptr);
    EXPECT_EQ(gStatFileOpenCount, open + 1);
    file->release();
    EXPECT_EQ(gStatFileOpenCount, open);
}

// Engine start and stop, outside the fixture.
TEST(EngineServices, StartBringsUpTheThreadManagerErrorHandlerAndSearchPathAndStopTakesThemDown) {
    static const char ini[] = "[CORE]\nsearchFilePath = data,more/\n";
    kvSetKelvaneIniContents(ini);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_EQ(kvRefKelvane(kKelvaneVersion), kSuccess);
        ASSERT_NE(kvThreadManager::_ThreadManager, nullptr);
        kvThread* master = kvThreadManager::_ThreadManager->getCallingThread();
        ASSERT_NE(master, nullptr);
        EXPECT_TRUE(master->isMaster());
        EXPECT_EQ(kvThreadManager::_ThreadManager->getThreadCount(), 1);
        EXPECT_NE(kvErrorHandler::getErrorHandler(), nullptr);
        EXPECT_STREQ(kvFile::getSearchPath(), "data,more/");
        ASSERT_NE(kvTimer::_GlobalTimer, nullptr);
        EXPECT_FALSE(kvTimer::_GlobalTimer->isStopped());
        EXPECT_STREQ(kvMetaObject::findType("kvThreadManager")->_name.c_str(), "kvThreadManager");
        kvReleaseKelvane();
        EXPECT_EQ(kvThreadManager::_ThreadManager, nullptr);
        EXPECT_EQ(kvErrorHandler::getErrorHandler(), nullptr);
        EXPECT_EQ(kvTimer::_GlobalTimer, nullptr);
        EXPECT_STREQ(kvFile::getSearchPath(), ".");
        EXPECT_EQ(gStatObjectCount, 0);
    }
    kvSetKelvaneIniContents(nullptr);
}

// Classes registered after the engine started are dropped when it stops, so
// the next start registers them afresh.
TEST(EngineServices, ClassesRegisteredLateAreGoneAfterStop) {
    ASSERT_EQ(kvRefKelvane(kKelvaneVersion), kSuccess);
    const int atStart = kvMetaObject::getTypeCount();
    EXPECT_EQ(kvMetaObject::findType("kvSoftwareAlarm"), nullptr);
    kvAlarm* alarm = kvAlarm::_instantiate();
    ASSERT_NE(alarm, nullptr);
    EXPECT_GT(kvMetaObject::getTypeCount(), atStart);
    alarm->release();
    kvReleaseKelvane();
    ASSERT_EQ(kvRefKelvane(kKelvaneVersion), kSuccess);
    EXPECT_EQ(kvMetaObject::getTypeCount(), atStart);
    EXPECT_EQ(kvMetaObject::findType("kvSoftwareAlarm"), nullptr);
    alarm = kvAlarm::_instantiate();
    ASSERT_NE(alarm, nullptr);
    EXPECT_STREQ(alarm->getMetaName(), "kvSoftwareAlarm");
    alarm->release();
    kvReleaseKelvane();
    EXPECT_EQ(gStatObjectCount, 0);
}

TEST_F(PlatformClassTest, MemoryFileEntriesAreEngineObjectsOfTheSystemPool) {
    static const char text[] = "abc";
    kvMemoryFile::setMemoryFile("a.txt", text, 3);
    kvMemoryFile::setMemoryFile("a.txt", text + 1, 2);
    ASSERT_NE(kvMemoryFile::_entryList, nullptr);
    EXPECT_EQ(kvMemoryFile::_entryList->getCount(), 2);
    EXPECT_STREQ(kvMemoryFile::_entryList->get(0)->getMetaName(), "kvMemoryFileEntry");
    EXPECT_STREQ(kvMemoryFile::_entryList->get(0)->getName(), "a.txt");
    unsigned size = 0;
    EXPECT_EQ(kvMemoryFile::getMemoryFile("a.txt", &size), text) << "the first entry of a name wins";
    EXPECT_EQ(size, 3u);
    kvMemoryFile::removeMemoryFile("a.txt");
    EXPECT_EQ(kvMemoryFile::getMemoryFile("a.txt", &size), text + 1);
    kvMemoryFile::removeAllMemoryFiles();
    EXPECT_EQ(kvMemoryFile::_entryList->getCount(), 0);
}
