#pragma once

// Numbered pool handles and the stacked pool contexts that map them to pools.

#include "engine/core/base/kvMemoryTypes.h"
#include "engine/core/object/kvClassMacros.h"

#include <atomic>
#include <cstdint>

namespace Zuz::Core {

enum kvMemoryPoolHandle : int {
    kKVMemoryPoolBootstrap = 0,
    kKVMemoryPoolSystem,
    kKVMemoryPoolStatic,
    kKVMemoryPoolMetaData,
    kKVMemoryPoolString,
    kKVMemoryPoolNonTracked,
    kKVMemoryPoolDefault,
    kKVMemoryPoolCurrent,
    kKVMemoryPoolFast,
    kKVMemoryPoolAGP,
    kKVMemoryPoolAuxiliary,
    kKVMemoryPoolLongTerm,
    kKVMemoryPoolMediumTerm,
    kKVMemoryPoolShortTerm,
    kKVMemoryPoolApplication,
    kKVMemoryPoolVisualContext,
    kKVMemoryPoolStatistics,
    kKVMemoryPoolLevel,
    kKVMemoryPoolWorld,
    kKVMemoryPoolActor,
    kKVMemoryPoolAnimationData,
    kKVMemoryPoolGeometry,
    kKVMemoryPoolVertex,
    kKVMemoryPoolImage,
    kKVMemoryPoolImageObject,
    kKVMemoryPoolAttribute,
    kKVMemoryPoolNode,
    kKVMemoryPoolPhysics,
    kKVMemoryPoolAI,
    kKVMemoryPoolAudio,
    kKVMemoryPoolVideo,
    kKVMemoryPoolTemporary,
    kKVMemoryPoolFrame,
    kKVMemoryPoolDMA,
    kKVMemoryPoolShader,
    kKVMemoryPoolRenderList,
    kKVMemoryPoolTexture,
    kKVMemoryPoolClut,
    kKVMemoryPoolDriverData,
    kKVMemoryPoolHandles,
    kKVMemoryPoolList,
    kKVMemoryPoolUser0,
    kKVMemoryPoolUser1,
    kKVMemoryPoolUser2,
    kKVMemoryPoolUser3,
    kKVMemoryPoolUser4,
    kKVMemoryPoolUser5,
    kKVMemoryPoolUser6,
    kKVMemoryPoolUser7,
    kKVMemoryPoolUser8,
    kKVMemoryPoolUser9,
    kKVMemoryPoolUser10,
    kKVMemoryPoolUser11,
    kKVMemoryPoolUser12,
    kKVMemoryPoolUser13,
    kKVMemoryPoolUser14,
    kKVMemoryPoolUser15,
    kKVMemoryPoolUser16,
    kKVMemoryPoolUser17,
    kKVMemoryPoolUser18,
    kKVMemoryPoolUser19,
    kKVMemoryPoolUser20,
    kKVMemoryPoolUser21,
    kKVMemoryPoolUser22,
    kKVMemoryPoolUser23,
    kKVMemoryPoolUser24,
    kKVMemoryPoolUser25,
    kKVMemoryPoolUser26,
    kKVMemoryPoolUser27,
    kKVMemoryPoolUser28,
    kKVMemoryPoolUser29,
    kKVMemoryPoolUser30,
    kKVMemoryPoolUser31,
};

constexpr int kKVMemoryPoolContextCurrent = -1;

// Standard handle names, in handle order.
extern const char* const kvKelvaneMemoryPoolNames[kKVMemoryPoolHandleCount];
int kvKelvaneMemoryPoolHandle(const char* name);

class kvMemoryPoolInfo;
class kvMemoryPoolContextInfo;
struct kvMemoryPoolInfoData;
struct kvMemoryPoolContextInfoData;
class kvMemoryPoolStatisticsInfo;
class kvEventTracker;
class kvRegistry;

// A context is an engine object. The main one (and any made while the engine core starts) is
// built directly in memory of the system allocator, before the class registry exists; contexts
// made afterwards come from the registry through create(). Either kind ends through unref().
class kvMemoryPoolContext : public kvObject {
    KV_DECLARE_CLASS(kvMemoryPoolContext)

public:
    enum ContextFlags : int {
        kGlobalEventTracker = 1,
        kSeparateEventTrackers = 2,
        kAliasPools = 4,
        kActive = 8,
        kSeparatePools = 16,
    };
    enum ScopeOptions : int {
        kScopeLevelMask = 0xFFFFFF,
        kScopeCreate = 1 << 24,
        kScopeReset = 1 << 25,
        kScopeOnDemand = 1 << 26,
    };

    // Plain new builds a context directly (system allocator); the registry's placement
    // construction uses the default constructor, which has no side effects.
    static void* operator new(size_t size);
    static void* operator new(size_t, void* at) noexcept { return at; }
    static void operator delete(void* p);
    static void operator delete(void*, void*) noexcept {}

    kvMemoryPoolContext() = default;
    explicit kvMemoryPoolContext(const char* name);
    explicit kvMemoryPoolContext(const char* name, int flags);
    kvMemoryPoolContext(const kvMemoryPoolContext&) = delete;
    kvMemoryPoolContext& operator=(const kvMemoryPoolContext&) = delete;

    // A context from the class registry (in pool, the Bootstrap pool when null) once the registry
    // can be used, else a direct one. Flags default to the main context's, or the process-wide
    // default before there is a main context.
    static kvMemoryPoolContext* create(const char* name, kvMemoryPool* pool = nullptr);
    static kvMemoryPoolContext* create(const char* name, int flags, kvMemoryPool* pool = nullptr);
    bool isMadeDirectly() const { return _madeDirectly; }

    // The last reference tears the context down and gives its memory back where it came from.
    void unref();
    void release() const { const_cast<kvMemoryPoolContext*>(this)->unref(); }
    void decrementRefCount() const { const_cast<kvMemoryPoolContext*>(this)->unref(); }
    int getRefCount() const { return int(kvObject::getRefCount()); }

    // Object life (engine object operations).
    void userConstruct() override;
    void userDestruct() override;
    void userResetFields(bool) override;

    // The context's description object, made in the Bootstrap pool on first need; null while
    // the class registry cannot be used.
    kvMemoryPoolContextInfo* getMemoryPoolContextInfo();

    const char* getName() const { return _name; }
    void setName(const char* name);
    int getFlags() const { return _memoryPoolContextFlags; }
    void setMemoryContextPoolFlags(int flags) { _memoryPoolContextFlags = flags; }
    int getNextUserHandle() const { return _nextUserHandle; }

    // Entries.
    kvMemoryPool* getMemoryPool(int handle);
    kvMemoryPool* getMemoryPool(const char* name);
    void setMemoryPool(int handle, kvMemoryPool* pool);
    void setCommonMemoryPool(const int* handles, kvMemoryPool* pool);
    bool isMemoryPoolSet(int handle) const;
    int getMemoryPoolAliasHandle(int handle) const;
    int getMemoryPoolAliasHandle(const char* name) const;
    void setMemoryPoolAliasHandle(int handle, int alias);
    void setCommonMemoryPoolAliasHandle(const int* handles, int alias);
    const char* getMemoryPoolName(int handle);
    const char* getMemoryPoolName(kvMemoryPool* pool);
    const char* getMemoryPoolNameWithContext(int handle);
    const char* getMemoryPoolNameWithContext(kvMemoryPool* pool);
    void setMemoryPoolName(int handle, const char* name);
    int getMemoryPoolHandle(const char* name);
    int getMemoryPoolHandle(kvMemoryPool* pool);
    int getMemoryPoolHandleFromHandleName(const char* handleName);
    int getMemoryPoolScopeOptions(int handle) const;
    void setMemoryPoolScopeOptions(int handle, int options);

    // Life.
    kvResult activate();
    kvResult deactivate();
    kvResult reset();
    // Destroys every pool and description of the context and empties its entries. Not the
    // object's clean hook: the engine cleans objects before it copies, prints or writes them, and
    // a context must keep its pools through that.
    void clear();

    // Start-up and shut-down, driven by the engine core.
    kvResult bootstrapMemoryPoolInitialization();
    kvResult bootstrapPostInitialization() { return kSuccess; }
    // A hook for pools of the application's own, run after the descriptions are in the entries.
    kvResult initializeCustomPools() { return kSuccess; }
    // Reads the CORE keys and the pool description sections of registry (the engine core's
    // registry when null; the defaults without any).
    kvResult globalMemoryPoolInitialize(kvRegistry* registry = nullptr);
    kvResult globalMemoryPoolPreReset();
    kvResult globalMemoryPoolReset();
    kvResult bootstrapMemoryPoolReset();
    kvResult initializePool(int handle, bool force);
    kvResult initializeOnDemandPool(int handle);
    kvResult destroyPool(int handle);
    kvResult handleStateTransition(int state, bool leaving, int);
    static kvResult handleAllContextStateTransition(int state, bool leaving, int n);

    // Descriptions: the defaults of a context, the ini file's pool sections, and setting one
    // entry's description.
    kvResult initializeMemoryPoolInfos(bool defaults);
    kvResult loadFromRegistry(kvRegistry* registry, const char* sectionName);
    static kvResult readMemoryPoolInfo(kvRegistry* registry, const char* sectionName, kvMemoryPoolInfo& info);
    kvResult writeMemoryPoolInfo(int handle, const kvMemoryPoolInfo& info, bool build);
    const kvMemoryPoolInfo* getMemoryPoolInfo(int handle) const;
    void resetMemoryPoolInfos();
    // Copies every description of info into the entries (building the pools with build); the
    // result fails when one fails, after all were tried.
    kvResult writeMemoryPoolContextInfo(const kvMemoryPoolContextInfo& info, bool build);
    // Empties info and fills it with a description of every entry that has one, sizes brought up
    // to date from the live pools.
    kvResult readMemoryPoolContextInfo(kvMemoryPoolContextInfo& info);
    kvResult readMemoryPoolInfo(int handle, kvMemoryPoolInfo& info);
    // Merges compiled-in records into the entries without building pools.
    kvResult loadFromData(const kvMemoryPoolInfoData* records);
    // The further contexts of the MEMORYPOOLCONTEXTS section or of the compiled-in contexts;
    // the first entry names (and describes) this context.
    kvResult initializeMemoryPoolContexts(kvRegistry* registry);
    // Builds the pools of every described entry and activates the context.
    kvResult initializePoolsFromInfos();

    // Statistics.
    void displayPoolStatistics(const char* title, kvMemoryPool* pool);
    void displayPoolStatistics(const char* title);
    void displayPoolStatisticsSummary(const char* title);
    kvResult getMemoryPoolStatisticsInfo(kvMemoryPoolStatisticsInfo* info);

    // Event tracking: set-up, exit output and reset, tags, class names and markers.
    kvResult globalEventTrackingInitialize();
    kvResult globalEventTrackingReset();
    kvResult globalEventTrackingOutput();
    kvResult eventTrackingInitialize();
    // Answers the number of outstanding allocations it found.
    int eventTrackingReset();
    kvResult eventTrackingOutput();
    kvResult attachOnDemandEventTracker(int handle);
    void setEventTag(const char* tag);
    void pushEventTag(const char* tag, const char** saved, int n);
    void popEventTag(const char** saved, int n);
    void setEventClassName(const char* className);
    void pushEventClassName(const char* className, const char** saved, int n);
    void popEventClassName(const char** saved, int n);
    void appendMarker(int type, int code, const char* text);

    // The process stack and the current context.
    static kvMemoryPoolContext* getCurrentMemoryPoolContext();
    static kvMemoryPoolContext* getPreviousMemoryPoolContext(kvMemoryPoolContext* context);
    static kvMemoryPoolContext* getNamedMemoryPoolContext(const char* name);
    static int getMemoryPoolContextCount();
    static kvResult pushMemoryPoolContext(kvMemoryPoolContext* context);
    static kvMemoryPoolContext* popMemoryPoolContext();
    // Element index - 1 of the calling engine thread's own stack (index from 1), while that stack
    // is in use; null otherwise.
    static kvMemoryPoolContext* getIndexedStackMemoryPoolContext(int index);

    // Every context of the process in creation order (the main one first once it exists).
    static kvMemoryPoolContext* getIndexedMemoryPoolContext(int index);
    static int getRegisteredMemoryPoolContextCount();

    // Presizes of the five bootstrap pools, set by the application before the engine starts.
    static size_t _bootstrapPoolPreSize;
    static size_t _systemPoolPreSize;
    static size_t _staticPoolPreSize;
    static size_t _metaPoolPreSize;
    static size_t _stringPoolPreSize;
    // The main context's default pool presize when the ini's "defaultPoolPreSize" names none, set
    // by the application before the engine starts (0: none).
    static size_t _defaultPoolPreSizeSetting;

    char _name[64] = {};
    int32_t _nextUserHandle = 41;
    int32_t _memoryPoolContextFlags = 0;
    kvMemoryPoolContextInfo* _memoryPoolContextInfo = nullptr;
    KV_FIELD_HANDLES(_name, _nextUserHandle, _memoryPoolContextFlags, _memoryPoolContextInfo)

private:
    ~kvMemoryPoolContext() = default;
    void initializeDirect(const char* name, int flags);
    void tearDown();
    void destroy();
    static void userRegister();
    static void releaseAllContextInfos();
    void applyCoreSettings(kvRegistry* registry);

    struct Entry {
        kvMemoryPool* pool = nullptr;
        int alias = -1;
        char name[128] = {};
        kvMemoryPoolInfo* info = nullptr;
        int arenaSourceFlags = 0;
        int scopeOptions = 0;
    };

    kvMemoryPoolContext* previous() { return getPreviousMemoryPoolContext(this); }
    kvResult describeFromSection(kvRegistry* registry, const char* section);
    void releaseFurtherContexts();
    kvMemoryPool* createPoolOfClass(const char* className);
    kvMemoryPool* bootstrapPool();
    // The pool this context lives in; null for a context made directly.
    kvMemoryPool* holdingPool() { return _madeDirectly ? nullptr : kvObject::getMemoryPool(); }
    kvMemoryPool* defaultPool();
    void nameUnnamedPool(int handle, kvMemoryPool* pool);
    void clearEntries();

    size_t _nonTrackedPoolPreSize = 0;
    size_t _defaultPoolPreSize = 0;
    size_t _systemPoolSize = 0;
    size_t _scratchPoolSize = 0;
    Entry _entries[kKVMemoryPoolHandleCount];
    bool _madeDirectly = false;
    bool _registered = false;
};

// A thread's own stack of pool contexts. The thread keeps the storage (its registered fields); the
// pools work on it through this view, which the thread layer hands out for the calling thread.
struct kvMemoryPoolContextStack {
    kvMemoryPoolContext** contexts = nullptr;
    int32_t* index = nullptr;
    int capacity = 0;

    // Takes a reference; fails on null or a full stack.
    kvResult push(kvMemoryPoolContext* context) const;
    // The top, its reference dropped; null when empty.
    kvMemoryPoolContext* pop() const;
    // The top; the main context when empty.
    kvMemoryPoolContext* top() const;
    // Element index from the bottom; the main context outside the stack.
    kvMemoryPoolContext* indexed(int at) const;
    // The nearest of that name from the top, then the main context; null when none is.
    kvMemoryPoolContext* named(const char* name) const;
    // The depth; 0 once the engine has begun to stop (nothing consults thread stacks then).
    int count() const;

    // How many threads hold at least one context: while none does, every context goes to the
    // process stack without asking which thread calls.
    static std::atomic<int> _threadsWithContextsCount;
};

// The calling engine thread's stack, answered by the thread layer (false when the caller is no
// engine thread). Without it every context goes to the process stack.
using kvCallingThreadContextStackHook = bool (*)(kvMemoryPoolContextStack* stack);
void kvSetCallingThreadContextStackHook(kvCallingThreadContextStackHook hook);

// Scoped push and pop of a context.
class kvMemoryPoolContextScope {
public:
    explicit kvMemoryPoolContextScope(kvMemoryPoolContext* context);
    ~kvMemoryPoolContextScope();
    kvMemoryPoolContextScope(const kvMemoryPoolContextScope&) = delete;
    kvMemoryPoolContextScope& operator=(const kvMemoryPoolContextScope&) = delete;

private:
    kvMemoryPoolContext* _context;
    bool _pushed;
};

// Pushes and pops the context at one index of the list of every context.
class kvMemoryPoolContextAdaptor {
public:
    explicit kvMemoryPoolContextAdaptor(int index = -1) : _index(index) {}
    int getIndex() const { return _index; }
    void setIndex(int index) { _index = index; }
    // The context at the index, pushed when it exists.
    kvResult push();
    kvMemoryPoolContext* pop();

private:
    int _index;
};

// One pool kept for other subsystems (not counted: a pool that goes away is forgotten).
kvMemoryPool* kvGetP2Pool();
void kvSetP2Pool(kvMemoryPool* pool);
void kvForgetP2Pool(kvMemoryPool* pool);

kvMemoryPool* kvGetMemoryPool(int handle);
kvMemoryPool* kvGetMemoryPool(const char* name);
void kvSetMemoryPool(int handle, kvMemoryPool* pool);
const char* kvGetMemoryPoolName(int handle);
const char* kvGetMemoryPoolName(kvMemoryPool* pool);
const char* kvGetMemoryPoolNameWithContext(int handle);
void kvSetMemoryPoolName(int handle, const char* name);
int kvGetMemoryPoolHandle(const char* name);
int kvGetMemoryPoolHandleFromHandleName(const char* handleName);

kvMemoryPoolContext* kvGetCurrentMemoryPoolContext();
kvResult kvPushMemoryPoolContext(kvMemoryPoolContext* context);
kvMemoryPoolContext* kvPopMemoryPoolContext();
int kvGetStackMemoryPoolContextCount();
kvMemoryPoolContext* kvGetIndexedStackMemoryPoolContext(int index);

void kvSetDefaultMemoryPoolContextFlags(int flags);
int kvGetDefaultMemoryPoolContextFlags();
void kvSetDefaultMemoryPoolClassName(const char* name);
const char* kvGetDefaultMemoryPoolClassName();

// Compiled-in descriptions of the main context, and compiled-in contexts; the tables must live
// as long as the engine.
void kvSetDefaultMemoryPoolData(const kvMemoryPoolInfoData* records);
void kvSetDefaultMemoryPoolContextData(const kvMemoryPoolContextInfoData* contexts);
const kvMemoryPoolInfoData* kvGetDefaultMemoryPoolData();
const kvMemoryPoolContextInfoData* kvGetDefaultMemoryPoolContextData();

// The list of every context of the process.
kvMemoryPoolContext* kvGetIndexedMemoryPoolContext(int index);
kvMemoryPoolContext* kvGetNamedMemoryPoolContext(const char* name);
int kvGetMemoryPoolContextIndex(kvMemoryPoolContext* context);
int kvGetMemoryPoolContextIndex(const char* name);
int kvGetMemoryPoolContextCount();

// The main context "Main", made by the engine core at its bootstrap.
extern kvMemoryPoolContext* kvKelvaneMemoryPoolContext;

// Bring the pools up and down without the engine core: makes the main context, runs the
// bootstrap and the global initialisation (and the reverse). The engine core calls the same
// context operations in the same order.
// The bootstrap pools alone; the engine core configures the rest once its
// ini registry is loaded (globalMemoryPoolInitialize).
kvResult kvMemoryPoolsBootstrap();
kvResult kvMemoryPoolsStartUp();
void kvMemoryPoolsShutDown();

} // namespace Zuz::Core
