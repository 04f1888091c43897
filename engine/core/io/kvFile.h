#pragma once
#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvNamedObject.h"
#include "engine/core/object/kvStringRef.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace Zuz::Core {

extern long long gStatFileOpenCount;
extern long long gStatFileTotalCount;
extern long long gStatFileTime;

class kvMetaEnum;

// Creating a kvFile gives a kvStandardFile; scene files record the concrete
// kinds under this class's name.
class kvFile : public kvNamedObject {
    KV_DECLARE_CLASS(kvFile)

public:
    enum ReadMode { kDefaultReadMode = 0, kSequentialReadMode = 1, kChunkReadMode = 2 };
    enum OpenMode {
        kRead = 0,
        kWrite = 1,
        kAppend = 2,
        kReadWrite = 3,
        kReadBinary = 4,
        kWriteBinary = 5,
        kAppendBinary = 6,
        kReadWriteBinary = 7,
        kDefaultOpenMode = 8
    };
    using AsyncCallback = void (*)(int bytesRead, void* user);

    static kvMetaEnum* OpenMode_Meta;
    static kvMetaEnum* ReadMode_Meta;
    static kvMetaEnum* getOpenModeMetaEnum();
    static kvMetaEnum* getReadModeMetaEnum();
    static void userRegister();

    virtual int open(int mode) = 0;
    virtual void close() = 0;
    virtual kvFile* fopen(const char* name, const char* mode) = 0;
    virtual int fclose() = 0;
    virtual int fread(void* buffer, int size, int count) = 0;
    virtual int freadAsynchronous(void* buffer, int size, AsyncCallback callback, void* user);
    virtual int fwrite(const void* buffer, int size, int count) = 0;
    virtual int fscanf(const char* format, ...) = 0;
    virtual int fprintf(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
    virtual int fflush() = 0;
    virtual int fgetc() = 0;
    virtual int ungetc(int c) = 0;
    virtual int fputc(int c) = 0;
    virtual char* fgets(char* buffer, int length) = 0;
    virtual int fputs(const char* text) = 0;
    virtual int fseek(int offset, int whence) = 0;
    virtual int ftell() = 0;
    virtual int getSize();
    virtual bool readPastChar(int c);
    virtual const char* generateFilename(const char* name);

    void setFileName(const char* name) { _fileName.set(name); }
    const char* getFileName() const { return _fileName.c_str(); }
    const char* getCompleteFilename() const { return _completeFilename.c_str(); }
    void setOpenMode(int mode) { _openMode = mode; }
    int getOpenMode() const { return _openMode; }
    void setReadMode(int mode) { _readMode = mode; }
    int getReadMode() const { return _readMode; }
    int getOptimalReadChunkSize() const { return _optimalReadChunkSize; }
    int getOptimalWriteChunkSize() const { return _optimalWriteChunkSize; }
    int getPageSize() const { return _pageSize; }

    static bool isAbsolutePath(const char* path);
    static bool containsRelativePath(const char* path);
    static void setSearchPath(const char* text);
    static const char* getSearchPath();
    static void setSearchPathFromRegistry();
    // Moves cursor past the next comma-separated prefix; false when none is left.
    static bool getNextPath(const char*& cursor, char* destination, int length);

    kvStringRef _fileName;
    int32_t _readMode = kDefaultReadMode;
    int32_t _openMode = kRead;
    void* _fileHandle = nullptr;
    int32_t _optimalReadChunkSize = 1048576;
    int32_t _optimalWriteChunkSize = 1048576;
    int32_t _pageSize = 4096;
    kvStringRef _completeFilename;
    KV_FIELD_HANDLES(_fileName, _readMode, _openMode, _fileHandle, _optimalReadChunkSize,
                     _optimalWriteChunkSize, _pageSize, _completeFilename)
};

class kvStandardFile : public kvFile {
    KV_DECLARE_CLASS(kvStandardFile)

public:
    // Releasing a file that is still open closes its stream rather than leak it.
    void userDestruct() override;
    static void userRegister();
    int open(int mode) override;
    void close() override;
    kvFile* fopen(const char* name, const char* mode) override;
    int fclose() override;
    int fread(void* buffer, int size, int count) override;
    int fwrite(const void* buffer, int size, int count) override;
    int fscanf(const char* format, ...) override;
    int fprintf(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    int fflush() override;
    int fgetc() override;
    int ungetc(int c) override;
    int fputc(int c) override;
    char* fgets(char* buffer, int length) override;
    int fputs(const char* text) override;
    int fseek(int offset, int whence) override;
    int ftell() override;

    static const char* openModeText(int mode, int fileDefault);
    // The paths fopen tries for name, in its order: name itself when absolute (only it) or when
    // it names a folder, then name behind each folder of the search path.
    static std::vector<std::string> searchCandidates(const char* name);

private:
    std::FILE* stream() const { return static_cast<std::FILE*>(_fileHandle); }
    bool tryOpen(const char* candidate, const char* mode);
};

} // namespace Zuz::Core
