#pragma once

// Pluggable storage media and the file class over them. A medium serves
// the names that carry its prefix before a colon; one medium may be the
// default for names without one.

#include <cstdarg>

#include "engine/core/io/kvFile.h"
#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvObject.h"
#include "engine/core/object/kvObjectList.h"

namespace Zuz::Core {

class kvMedia : public kvObject {
    KV_DECLARE_CLASS(kvMedia)

public:
    // Called with the bytes read (-1 for none) and the caller's value.
    using Completion = kvFile::AsyncCallback;

    virtual int obtainHandle() = 0;
    virtual void releaseHandle(int handle) = 0;
    virtual int openFile(int handle, const char* path, int mode) = 0;
    virtual void closeFile(int handle) = 0;
    virtual int write(int handle, const void* buffer, int bytes) = 0;
    virtual int read(int handle, void* buffer, int bytes) = 0;
    virtual void readAsynchronous(int handle, void* buffer, int bytes, Completion completion, void* user) = 0;
    virtual bool seek(int handle, int offset, int whence) = 0;
    virtual int tell(int handle) = 0;
    virtual bool servesPrefix(const char* path, int prefixLength) = 0;

    static void registerMedia(kvMedia* medium);
    static void unregisterMedia(kvMedia* medium);
    static void setDefaultMedia(kvMedia* medium);
    static kvMedia* getDefaultMedia();
    static kvMedia* findMedia(const char* path);
    static int getRegisteredCount();
};

KV_OBJECT_LIST_CLASS(kvMediaList, kvMedia)

class kvMediaFile : public kvFile {
    KV_DECLARE_CLASS(kvMediaFile)

public:
    static constexpr int kPrintBufferSize = 16384;

    static void userRegister();
    void userDestruct() override;

    int open(int mode) override;
    void close() override;
    kvFile* fopen(const char* name, const char* mode) override;
    int fclose() override;
    int fread(void* buffer, int size, int count) override;
    int freadAsynchronous(void* buffer, int size, AsyncCallback callback, void* user) override;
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

    bool isOpen() const { return _isOpen; }
    bool isBinary() const { return _isBinary; }
    kvMedia* getMedia() const { return _media; }
    int getContentSize() const { return _fileSize; }
    int getBufferSize() const { return _bufSize; }

    KV_FIELD_HANDLES(_isBinary, _isOpen, _write, _read, _bufSize, _fileSize, _bufPos, _fBuf, _media)

private:
    void setModeFlags(int mode);
    bool fit(long long length);
    int handle() const { return int(reinterpret_cast<intptr_t>(_fileHandle)); }
    void setHandle(int h) { _fileHandle = reinterpret_cast<void*>(intptr_t(h)); }
    void dropMedia();
    int writeText(const char* bytes, int length);

public:
    bool _isBinary = false;
    bool _isOpen = false;
    bool _write = false;
    bool _read = false;
    int _bufSize = 0;
    int _fileSize = 0;
    int _bufPos = 0;
    char* _fBuf = nullptr;
    kvMedia* _media = nullptr;
};

} // namespace Zuz::Core
