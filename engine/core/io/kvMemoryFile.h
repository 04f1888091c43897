#pragma once
#include "engine/core/io/kvFile.h"
#include "engine/core/object/kvObjectList.h"

#include <cstddef>

namespace Zuz::Core {

// A name under which a caller-owned buffer is served as a read-only file.
class kvMemoryFileEntry : public kvNamedObject {
    KV_DECLARE_CLASS(kvMemoryFileEntry)

public:
    const void* _buffer = nullptr;
    uint32_t _size = 0;
    KV_FIELD_HANDLES(_buffer, _size)
};

KV_OBJECT_LIST_CLASS(kvMemoryFileEntryList, kvMemoryFileEntry)

// Serves registered buffers as read-only files; scene files record it as kvFile.
class kvMemoryFile : public kvFile {
    KV_DECLARE_CLASS(kvMemoryFile)

public:
    static kvMemoryFileEntryList* _entryList;
    static void userRegister();
    static void userUnregister();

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

    bool isOpen() const { return _bIsOpen; }

    static void setMemoryFile(const char* name, const void* buffer, unsigned int size);
    static const void* getMemoryFile(const char* name, unsigned int* size);
    static const char* getMemoryFilename(const void* buffer);
    static void removeMemoryFile(const char* name);
    static void removeMemoryFile(const void* buffer);
    static void removeAllMemoryFiles();

    bool _bIsOpen = false;
    const unsigned char* _buffer = nullptr;
    int32_t _iBufferSize = 0;
    int32_t _iSeekPosition = 0;
    KV_FIELD_HANDLES(_bIsOpen, _buffer, _iBufferSize, _iSeekPosition)
};

} // namespace Zuz::Core
