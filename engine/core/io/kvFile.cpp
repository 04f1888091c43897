#include "engine/core/io/kvFile.h"

#include "engine/core/io/kvRegistry.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaEnum.h"
#include "engine/core/object/kvPlatformClass.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvStringMetaField.h"
#include "engine/core/sys/kvTimer.h"

#include <sys/stat.h>

#include <cstring>

namespace Zuz::Core {

long long gStatFileOpenCount = 0;
long long gStatFileTotalCount = 0;
long long gStatFileTime = 0;

namespace {

std::string* gSearchPath = nullptr;

std::string& searchPath() {
    if (!gSearchPath)
        gSearchPath = new std::string(".");
    return *gSearchPath;
}

long long statClock() {
    kvTimer* timer = kvTimer::_GlobalTimer;
    return timer ? timer->getTimeAsLong() : 0;
}

// Adds the time spent inside one stdio call to the file statistics.
template <class F> auto timed(F&& call) {
    const long long before = statClock();
    auto result = call();
    gStatFileTime += statClock() - before;
    return result;
}

constexpr int kMaxOpenAttempts = 256;
constexpr int kPathBufferSize = 512;

} // namespace

KV_IMPLEMENT_CLASS_EX(kvFile, kvNamedObject, true, &kvFile::userRegister, nullptr)
KV_FIELDS(kvFile)
KV_FIELD(_fileName, kvStringMetaField)->setDefault("DefaultFileName");
KV_FIELD(_readMode, kvEnumMetaField)->_getMetaEnumFunction = &kvFile::getReadModeMetaEnum;
{
    kvEnumMetaField* mode = KV_FIELD(_openMode, kvEnumMetaField);
    mode->_getMetaEnumFunction = &kvFile::getOpenModeMetaEnum;
    mode->setDefault(kRead);
}
kvOperatingSystemHandle(KV_FIELD(_fileHandle, kvRawRefMetaField));
KV_FIELD(_optimalReadChunkSize, kvIntMetaField)->setDefault(1048576);
KV_FIELD(_optimalWriteChunkSize, kvIntMetaField)->setDefault(1048576);
KV_FIELD(_pageSize, kvIntMetaField)->setDefault(4096);
KV_FIELD(_completeFilename, kvStringMetaField)->_persistent = false;
KV_FIELDS_END

kvMetaEnum* kvFile::OpenMode_Meta = nullptr;
kvMetaEnum* kvFile::ReadMode_Meta = nullptr;

kvMetaEnum* kvFile::getOpenModeMetaEnum() {
    static const char* const names[] = {"kRead",         "kWrite",           "kAppend",
                                        "kReadWrite",    "kReadBinary",      "kWriteBinary",
                                        "kAppendBinary", "kReadWriteBinary", "kDefaultOpenMode"};
    static const int values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    return kvLazyMetaEnum(&OpenMode_Meta, "OpenMode", names, values, 9);
}

kvMetaEnum* kvFile::getReadModeMetaEnum() {
    static const char* const names[] = {"kDefaultReadMode", "kSequentialReadMode", "kChunkReadMode"};
    static const int values[] = {0, 1, 2};
    return kvLazyMetaEnum(&ReadMode_Meta, "ReadMode", names, values, 3);
}

void kvFile::userRegister() {
    kvSetPlatformProxy(_Meta, &kvStandardFile::getClassTypeSafe);
}

KV_IMPLEMENT_CLASS_EX(kvStandardFile, kvFile, false, &kvStandardFile::userRegister, nullptr)
KV_NO_FIELDS(kvStandardFile)

void kvStandardFile::userRegister() {
    kvSetWriteProxy(_Meta, &kvFile::getClassTypeSafe);
}

int kvFile::freadAsynchronous(void* buffer, int size, AsyncCallback callback, void* user) {
    const int read = fread(buffer, 1, size);
    if (callback)
        callback(read, user);
    return read;
}

int kvFile::getSize() {
    const int position = ftell();
    if (position == -1)
        return -1;
    int size = -1;
    if (fseek(0, SEEK_END) == 0)
        size = ftell();
    if (fseek(position, SEEK_SET) != 0)
        return -1;
    return size;
}

bool kvFile::readPastChar(int c) {
    for (;;) {
        const int read = fgetc();
        if (read == -1)
            return false;
        if (read == c)
            return true;
    }
}

const char* kvFile::generateFilename(const char* name) {
    _completeFilename.set(name);
    return name;
}

bool kvFile::isAbsolutePath(const char* path) {
    if (!path)
        return false;
    return path[0] == '/' || path[0] == '\\' || std::strchr(path, ':') != nullptr;
}

bool kvFile::containsRelativePath(const char* path) {
    return path && (std::strchr(path, '/') || std::strchr(path, '\\'));
}

void kvFile::setSearchPath(const char* text) {
    if (!text) {
        delete gSearchPath;
        gSearchPath = nullptr;
        return;
    }
    searchPath() = text;
}

const char* kvFile::getSearchPath() {
    return searchPath().c_str();
}

void kvFile::setSearchPathFromRegistry() {
    kvRegistry* registry = kvRegistry::getMainRegistry();
    if (!registry)
        return;
    std::string value;
    registry->getValue(kvRegistry::kCore, "searchFilePath", value, ".", false);
    setSearchPath(value.c_str());
}

bool kvFile::getNextPath(const char*& cursor, char* destination, int length) {
    if (length > 0)
        destination[0] = '\0';
    if (!cursor || !*cursor)
        return false;
    const char* comma = std::strchr(cursor, ',');
    const size_t elementLength = comma ? size_t(comma - cursor) : std::strlen(cursor);
    if (length < 3 || elementLength >= size_t(length - 2))
        return false;
    std::memcpy(destination, cursor, elementLength);
    destination[elementLength] = '\0';
    cursor = comma ? comma + 1 : nullptr;
    // An empty element stands for the current folder like "."; appending a
    // separator to it would send the lookup to the file-system root.
    if (elementLength == 0 || std::strcmp(destination, ".") == 0) {
        destination[0] = '\0';
        return true;
    }
    const char last = destination[elementLength - 1];
    if (last != '/' && last != '\\') {
        destination[elementLength] = '/';
        destination[elementLength + 1] = '\0';
    }
    return true;
}

// ---------------------------------------------------------------------------

void kvStandardFile::userDestruct() {
    close();
    kvFile::userDestruct();
}

const char* kvStandardFile::openModeText(int mode, int fileDefault) {
    static const char* const texts[] = {"r", "w", "a+", "w+", "rb", "wb", "a+b", "w+b"};
    if (mode == kDefaultOpenMode)
        mode = fileDefault;
    return (mode >= 0 && mode < kDefaultOpenMode) ? texts[mode] : "r";
}

int kvStandardFile::open(int mode) {
    const kvStringRef name = _fileName;
    return fopen(name.c_str(), openModeText(mode, _openMode)) ? kSuccess : kFailure;
}

void kvStandardFile::close() {
    if (!_fileHandle)
        return;
    --gStatFileOpenCount;
    std::fclose(stream());
    _fileHandle = nullptr;
}

int kvStandardFile::fclose() {
    close();
    return 0;
}

bool kvStandardFile::tryOpen(const char* candidate, const char* mode) {
    generateFilename(candidate);
    // Engine files are plain files: a device or pipe named by a data file could block the open
    // or never end a read.
    struct stat info;
    if (std::strchr(mode, 'r') && !std::strchr(mode, '+') && ::stat(candidate, &info) == 0 &&
        !S_ISREG(info.st_mode))
        return false;
    std::FILE* f = std::fopen(candidate, mode);
    if (!f)
        return false;
    _fileHandle = f;
    ++gStatFileOpenCount;
    ++gStatFileTotalCount;
    return true;
}

std::vector<std::string> kvStandardFile::searchCandidates(const char* name) {
    std::vector<std::string> candidates;
    if (!name)
        return candidates;
    if (isAbsolutePath(name)) {
        candidates.emplace_back(name);
        return candidates;
    }
    if (containsRelativePath(name))
        candidates.emplace_back(name);
    const std::string path = searchPath();
    const char* cursor = path.c_str();
    char prefix[kPathBufferSize];
    char candidate[kPathBufferSize];
    while (int(candidates.size()) < kMaxOpenAttempts && getNextPath(cursor, prefix, kPathBufferSize)) {
        const int written = std::snprintf(candidate, sizeof candidate, "%s%s", prefix, name);
        if (written < 0 || written >= kPathBufferSize)
            continue;
        candidates.emplace_back(candidate);
    }
    return candidates;
}

kvFile* kvStandardFile::fopen(const char* name, const char* mode) {
    // An open stream would be lost: callers close a file before reusing it.
    if (!name || !mode || _fileHandle)
        return nullptr;
    const std::string requested = name;
    setFileName(requested.c_str());
    for (const std::string& candidate : searchCandidates(requested.c_str()))
        if (tryOpen(candidate.c_str(), mode))
            return this;
    return nullptr;
}

int kvStandardFile::fread(void* buffer, int size, int count) {
    if (!_fileHandle || size < 0 || count < 0)
        return 0;
    return int(timed([&] { return std::fread(buffer, size_t(size), size_t(count), stream()); }));
}

int kvStandardFile::fwrite(const void* buffer, int size, int count) {
    if (!_fileHandle || size < 0 || count < 0)
        return 0;
    return int(timed([&] { return std::fwrite(buffer, size_t(size), size_t(count), stream()); }));
}

int kvStandardFile::fscanf(const char* format, ...) {
    if (!_fileHandle)
        return EOF;
    va_list args;
    va_start(args, format);
    const int result = timed([&] { return std::vfscanf(stream(), format, args); });
    va_end(args);
    return result;
}

int kvStandardFile::fprintf(const char* format, ...) {
    if (!_fileHandle)
        return -1;
    va_list args;
    va_start(args, format);
    const int result = timed([&] { return std::vfprintf(stream(), format, args); });
    va_end(args);
    return result;
}

int kvStandardFile::fflush() {
    return _fileHandle ? timed([&] { return std::fflush(stream()); }) : EOF;
}

int kvStandardFile::fgetc() {
    return _fileHandle ? timed([&] { return std::fgetc(stream()); }) : EOF;
}

int kvStandardFile::ungetc(int c) {
    return _fileHandle ? timed([&] { return std::ungetc(c, stream()); }) : EOF;
}

int kvStandardFile::fputc(int c) {
    return _fileHandle ? timed([&] { return std::fputc(c, stream()); }) : EOF;
}

char* kvStandardFile::fgets(char* buffer, int length) {
    if (!_fileHandle)
        return nullptr;
    return timed([&] { return std::fgets(buffer, length, stream()); });
}

int kvStandardFile::fputs(const char* text) {
    return _fileHandle ? timed([&] { return std::fputs(text, stream()); }) : EOF;
}

int kvStandardFile::fseek(int offset, int whence) {
    return _fileHandle ? timed([&] { return std::fseek(stream(), offset, whence); }) : -1;
}

int kvStandardFile::ftell() {
    if (!_fileHandle)
        return -1;
    const long position = timed([&] { return std::ftell(stream()); });
    // Positions are 32-bit in this interface; a larger file cannot be addressed.
    return position > 0x7fffffffL ? -1 : int(position);
}

} // namespace Zuz::Core
