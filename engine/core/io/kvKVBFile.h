#pragma once

// A directory that reads itself from and writes itself to a scene file
// (.kvb). Everything on disk is little-endian unless the file says
// otherwise through its magic word, and written field by field.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/io/kvDirectory.h"

namespace Zuz::Core {

class kvFile;
class kvMemoryPool;
class kvMemoryPoolContext;
class kvMetaField;
class kvKVBMetaInfoList;
class kvObjectDirEntry;
class kvMemoryDirEntry;

class kvKVBFile : public kvDirectory {
    KV_DECLARE_CLASS(kvKVBFile)

public:
    static constexpr int kMagicCookie = 0xFADA;
    static constexpr int kNewestVersion = 8;
    static constexpr uint32_t kHasInfoBit = 1u << 31;
    static constexpr uint32_t kHasExternalBit = 1u << 30;
    static constexpr uint32_t kSharedEntriesBit = 1u << 29;
    static constexpr uint32_t kHasMemoryPoolNamesBit = 1u << 28;
    static constexpr int kMemoryPoolHandleCount = 73;

    void userDestruct() override;

    // Slot count, or -1 when the file cannot be read. A file set with setFile
    // is taken as open; name may then be null.
    virtual int readFile(const char* name);
    // The same from bytes in memory; name names the directory and the folder
    // that external references are relative to.
    int readFromBuffer(const void* data, size_t size, const char* name);
    // Slot count, or 0 when the file cannot be written. The file is written
    // under a temporary name beside it and renamed over the old one at the end.
    virtual int writeFile(const char* name);

    virtual int readFilePostProcess();
    virtual int readFilePostProcessRecursive();

    // The steps of a read, in the order readFile runs them; each answers kSuccess or kFailure.
    int readOpen(const char* name);
    int readHeader();
    int readReadSharedStringTableSection();
    int readString(int index);
    int readMetaFieldList();
    int readAlignmentList();
    int readMetaObjectBuffer();
    int processMetaObjectList();
    int setupFilePaths();
    int readAndResolveExternalDirectories();
    int readMemoryPoolNames();
    int readReadSharedEntries();
    int readReadSharedIndexes();
    int readProcessSharedDirectory();
    int readProcessDirectory();
    // The next entry record of the entry section, as a new entry (counted); null when it is not
    // one or cannot be read.
    kvDirEntry* readNextDirEntry();
    int readInfoIndex();
    int readProcessObjectEntries();
    virtual int readMemoryRefBuffer();
    int readProcessAllOtherEntries();
    int readFinishConstruction();
    // Every slot's post-read hook (readPostRead of its entry).
    int postReadEntryProcessing();
    // The next record of the object section into the entry's object (through the cached field
    // lists when fast); the next block of the memory-block section into the entry's block.
    bool readObjectRecord(kvObjectDirEntry* entry, bool fast);
    bool readMemoryBlock(kvMemoryDirEntry* entry);
    // Scratch of a shared write: the unique entries so far (see kvDirEntry::share).
    std::vector<kvDirEntry*> _entryPool;
    // Frees every scratch buffer of a read.
    void releaseAllBuffers();
    // The cleanup of a failed read; answers -1.
    int readErrorCleanup();
    // Closes the file when the read opened it.
    void readClose();
    void freeFilePaths();
    // Checks that modules run over every file read, after the objects' own post-read hooks: one
    // that answers false refuses the file, and its error says why. Added once, at registration.
    using ReadCheck = bool (*)(kvKVBFile* file, std::string* error);
    static void addReadCheck(ReadCheck check);
    virtual void writeFilePostProcess();
    void setFile(kvFile* file);
    // Holds a reference on the context for as long as the file uses it.
    void setMemoryPoolContext(kvMemoryPoolContext* context);

    kvMetaField* getMetaFieldInFile(int index) const;
    const char* getMetaFieldNameByIndex(int index) const;
    kvMemoryPool* getTemporaryMemoryPoolInternal() const;

    // Settings (reader and writer).
    int32_t _magicCookie = kMagicCookie;
    int32_t _magicVersion = kNewestVersion;
    int32_t _forceChunkSize = -1;
    bool _endianSwap = false;
    bool _autoReadFilePostProcessState = true;
    bool _autoWriteFilePostProcessState = true;
    bool _cacheMetaInfo = false;
    // The per-class field lists of the last read with _cacheMetaInfo set (counted; kept until the
    // next read or the file goes).
    kvKVBMetaInfoList* _metaObjectInfoList = nullptr;
    void setMetaObjectInfoList(kvKVBMetaInfoList* list);
    bool (*_userLoadFunction)(kvExternalDirEntry*) = nullptr;
    kvMemoryPool* _temporaryMemoryPool = nullptr;
    kvMemoryPool* _dataMemoryPool = nullptr;
    kvMemoryPool* _objectMemoryPool = nullptr;
    // The context whose Temporary pool serves a read when no temporary pool is set (counted; set it
    // with setMemoryPoolContext).
    kvMemoryPoolContext* _memoryPoolContext = nullptr;

    // Header of the last file read or written.
    int32_t _entryBufferSize = 0;
    int32_t _entryCount = 0;
    int32_t _metaObjectBufferSize = 0;
    int32_t _metaObjectCount = 0;
    int32_t _objectBufferSize = 0;
    int32_t _objectCount = 0;
    int32_t _memoryRefBufferSize = 0;
    int32_t _memoryRefCount = 0;
    int32_t _metaFieldBufferSize = 0;
    int32_t _metaFieldCount = 0;
    int32_t _indexBufferSize = 0;
    int32_t _stringBufferSize = 0;
    bool _hasInfo = false;
    bool _hasExternal = false;
    bool _sharedEntries = false;
    bool _hasMemoryPoolNames = false;
    bool _hasVersion1Cruft = false;
    int32_t _infoListPlace = -1;

    bool _hasCriticalFailure = false;
    bool _readFilePostProcessedState = false;

    // Class-wide switches from [CORE] of the engine's ini file.
    static bool gBlindObjectEnabled;
    static bool gCacheMetaInfoEnabled;
    static bool gOverrideCacheMetaInfo;

    // Statistics of the reads.
    static int64_t gStatKvbCount;
    static int64_t gStatKvbSize;
    static int64_t gStatKvbObjectCount;

    // Read buffer: every section of a file is read through one buffer of _chunkSize bytes (from
    // _forceChunkSize, else the file's optimal read size), never the whole file at once. The buffer
    // only ever holds bytes of the section being read. After a read _chunkSize tells the largest
    // size the buffer had.
    int32_t _chunkSize = -1;
    char* _chunk = nullptr;
    int32_t _chunkPlace = 0;
    // Bytes of the current section consumed, and not yet consumed.
    int32_t _bufferPlace = 0;
    int32_t _bufferSize = -1;
    int32_t _memoryBufferPlace = 0;
    int32_t _memoryBytesCopied = 0;
    int32_t _bytesRemainingInChunk = 0;
    // 1 when the reader opened _file itself (and closes it at the end).
    int32_t _autoOpened = 0;

    // Makes the buffer at least minimum bytes; unread bytes move into a new buffer.
    // The read and write buffers' default size, and their alignment: the file's page size when
    // it is a power of two of at least 16, else 16.
    static constexpr int kDefaultChunkSize = 0x100000;
    static unsigned short chunkBufferAlignment(const kvFile* file);
    bool allocateReadChunkBuffer(int minimum);
    // Starts a section of size bytes and fills the buffer from it.
    bool chunkReset(int size);
    // Makes the next size bytes of the section lie whole in the buffer; false when the section
    // ends before them or the file delivers fewer bytes.
    bool chunkValidate(int size);
    // The next size bytes of the section, consumed; null when chunkValidate fails.
    const char* chunk(int size);
    // Starts a section that is read record by record; nothing is read yet.
    bool chunkStartRecords(int size);
    // Moves the unread bytes to the buffer's start and fills the rest from the section.
    bool readNextObjectChunk();
    // The next unread byte of the buffer while reading; consuming up to p.
    char* getObjectBufferPlace() const;
    void setObjectBufferPlace(char* p);
    // Unread bytes in the buffer.
    int chunkAvailable() const { return _chunkEnd - _chunkPlace; }
    // Skips what is left of the current section.
    bool chunkFinishSection();
    // Reads size bytes of the file straight into destination, past the buffer.
    bool readDirect(void* destination, int size);
    void releaseReadChunkBuffer();
    // Whether the file still holds size bytes (always, when its size is not known).
    bool sourceHolds(long long size) const { return _sourceLeft < 0 || size <= _sourceLeft; }
    // Takes the rest of the file into rest and reads on from there.
    bool takeRestIntoMemory(std::vector<uint8_t>& rest);

    // State of one read, used by the entries.
    struct ReadState;
    ReadState* _read = nullptr;
    const char* basePath() const;
    kvMetaObject* getMetaObjectInFile(int index) const;
    // Takes stored bytes of a memory block from what the file's memory-block
    // section can hold; false when the file asks for more.
    bool reserveMemoryBlock(size_t stored);
    int alignmentInFile(int index) const;

    // Writing. The steps of a write, in the order writeFile runs them; each answers kSuccess or
    // kFailure. The steps before the header only size the sections (and make the small tables);
    // the header and every section then stream through one write buffer of _chunkSize bytes
    // (_forceChunkSize, else the file's optimal write size), so a write holds the buffer and the
    // tables, never the file.
    int writeOpen(const char* name);
    int writeProcessInfoList();
    int writeCreateMetaObjectList();
    int writeMakeProxies();
    // Enters the strings of the entries, their objects and string blocks in the string table,
    // which must be complete before the table is written.
    int writeUseEntryStrings();
    int writeCreateMemoryPoolReferences();
    int writeComputeBufferSizes();
    int writeCreateMetaObjectBuffer();
    int writeCreateMetaFieldBuffer();
    int writeCreateMemoryAlignmentBuffer();
    int writeCreateExternalDirectoryBuffer();
    int writeShareEntries();
    // Sizes of the entry section and (shared) of the index section, for the header.
    int writeComputeEntryBufferSizes();
    int writeCreateAndWriteHeader();
    int writeWriteAllBuffers();
    int writeWriteSharedStringTableSection();
    // The entry, index and object sections, each streamed into the write buffer.
    int writeCreateAndFillSharedEntryBuffer();
    int writeCreateAndFillEntryIndexBuffer();
    int writeCreateAndFillEntryBuffer();
    int writeCreateAndFillObjectBuffer();
    virtual int writeMemoryRefBuffer();
    int writeClose();
    void writeReleaseAllBuffers();

    // What the entries use while writing: the classes of the file (a class entered with its
    // ancestors answers its position), room for size bytes in the write buffer (zeroed; the
    // buffer grows for a record longer than itself), and the next block of the memory-block
    // section.
    int writeClassInFile(kvMetaObject* meta);
    __internalObjectList* getMetaObjectListInFile() const;
    char* writeChunkReserve(int size);
    bool writeChunkPut(const void* bytes, size_t size);
    bool writeMemoryBlock(kvMemoryDirEntry* entry);
    bool allocateWriteChunkBuffer(long long fileSize);
    bool writeChunkFlush();
    void releaseWriteChunkBuffer();
    // Bytes of the file handed to the buffer so far.
    long long writePosition() const;
    // State of one write.
    struct WriteState;
    WriteState* _write = nullptr;

private:
    friend struct ReadState;
    void releaseExternals();
    int readSections();
    // Where a read takes its bytes from: the open file, or bytes in memory.
    bool fetch(void* destination, size_t size);
    int readRun(const char* name);
    int32_t _chunkEnd = 0;
    const uint8_t* _sourceBytes = nullptr;
    size_t _sourceSize = 0;
    size_t _sourceAt = 0;
    // Bytes of the source not yet read; -1 when its size is not known.
    long long _sourceLeft = -1;
    kvFile* _file = nullptr;
    kvResource* _externalsLoader = nullptr;
};

// Whether a file name taken from a scene file stays below the folder it is
// looked up in: not empty, not absolute, no ".." part.
bool kvIsContainedFileName(const char* name);

} // namespace Zuz::Core
