#include "engine/core/io/kvMedia.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/io/kvReportHandler.h"
#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvPlatformClass.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"

namespace Zuz::Core {

KV_IMPLEMENT_ABSTRACT_CLASS(kvMedia, kvObject)
KV_IMPLEMENT_OBJECT_LIST(kvMediaList, kvObjectList, kvMedia)
KV_NO_FIELDS(kvMedia)

namespace {

std::vector<kvMedia*> gRegisteredMedia; // each holds a reference
kvMedia* gDefaultMedia = nullptr;
bool gStopHookAdded = false;
bool gOpenReportSilenced = false;

void dropAllMedia() {
    std::vector<kvMedia*> media;
    media.swap(gRegisteredMedia);
    for (kvMedia* m : media)
        m->release();
    gDefaultMedia = nullptr;
}

} // namespace

void kvMedia::registerMedia(kvMedia* medium) {
    if (!medium)
        return;
    if (!gStopHookAdded) {
        gStopHookAdded = true;
        kvAddCoreService({nullptr, &dropAllMedia});
    }
    medium->incrementRefCount();
    gRegisteredMedia.push_back(medium);
}

void kvMedia::unregisterMedia(kvMedia* medium) {
    for (size_t i = 0; i < gRegisteredMedia.size(); ++i) {
        if (gRegisteredMedia[i] == medium) {
            gRegisteredMedia.erase(gRegisteredMedia.begin() + long(i));
            medium->release();
            return;
        }
    }
}

void kvMedia::setDefaultMedia(kvMedia* medium) {
    gDefaultMedia = medium;
}
kvMedia* kvMedia::getDefaultMedia() {
    return gDefaultMedia;
}
int kvMedia::getRegisteredCount() {
    return int(gRegisteredMedia.size());
}

kvMedia* kvMedia::findMedia(const char* path) {
    if (!path)
        return gDefaultMedia;
    const char* colon = std::strchr(path, ':');
    if (!colon)
        return gDefaultMedia;
    const int prefix = int(colon - path);
    for (size_t i = gRegisteredMedia.size(); i-- > 0;)
        if (gRegisteredMedia[i]->servesPrefix(path, prefix))
            return gRegisteredMedia[i];
    return gDefaultMedia;
}

// Media file.

KV_IMPLEMENT_CLASS_EX(kvMediaFile, kvFile, false, &kvMediaFile::userRegister, nullptr)
KV_FIELDS(kvMediaFile)
// Every field is state of the open file: each object keeps its own.
kvOperatingSystemHandle(KV_FIELD(_isBinary, kvBoolMetaField));
kvOperatingSystemHandle(KV_FIELD(_isOpen, kvBoolMetaField));
kvOperatingSystemHandle(KV_FIELD(_write, kvBoolMetaField));
kvOperatingSystemHandle(KV_FIELD(_read, kvBoolMetaField));
kvOperatingSystemHandle(KV_FIELD(_bufSize, kvIntMetaField));
kvOperatingSystemHandle(KV_FIELD(_fileSize, kvIntMetaField));
kvOperatingSystemHandle(KV_FIELD(_bufPos, kvIntMetaField));
kvOperatingSystemHandle(KV_FIELD(_fBuf, kvRawRefMetaField));
kvOperatingSystemHandle(KV_FIELD(_media, kvRawRefMetaField));
KV_FIELDS_END

void kvMediaFile::userRegister() {
    kvSetWriteProxy(_Meta, &kvFile::getClassTypeSafe);
}

void kvMediaFile::userDestruct() {
    close();
    kvFile::userDestruct();
}

void kvMediaFile::dropMedia() {
    if (_media) {
        _media->releaseHandle(handle());
        _media->release();
    }
    _media = nullptr;
    setHandle(-1);
}

void kvMediaFile::setModeFlags(int mode) {
    if (mode > kDefaultOpenMode)
        return;
    _isBinary = mode >= kReadBinary && mode <= kReadWriteBinary;
    switch (mode) {
    case kRead:
    case kReadBinary:
    case kDefaultOpenMode:
        _read = true;
        _write = false;
        break;
    case kReadWrite:
    case kReadWriteBinary:
        _read = _write = true;
        break;
    default:
        _read = false;
        _write = true;
        break;
    }
}

bool kvMediaFile::fit(long long length) {
    if (length < 0 || length > 0x7FFFFFFF - 0x100000)
        return false;
    if (_bufSize < length) {
        const long long capacity = length <= 1048576 ? 2 * length : length + 1048576;
        char* grown = static_cast<char*>(std::realloc(_fBuf, size_t(capacity ? capacity : 1)));
        if (!grown)
            return false;
        _fBuf = grown;
        _bufSize = int(capacity);
    }
    _fileSize = int(length);
    return true;
}

int kvMediaFile::open(int mode) {
    if (_isOpen)
        return kFailure;
    _openMode = mode;
    setModeFlags(mode);
    _bufSize = 0;
    _bufPos = 0;
    std::vector<std::string> candidates;
    if (isAbsolutePath(_fileName.c_str())) {
        candidates.push_back(_fileName.c_str());
    } else {
        const std::string path = getSearchPath() ? getSearchPath() : "";
        const char* cursor = path.c_str();
        char prefix[1024];
        while (getNextPath(cursor, prefix, sizeof prefix))
            candidates.push_back(std::string(prefix) + _fileName.c_str());
        // Without a search path the name itself is the one candidate.
        if (candidates.empty())
            candidates.push_back(_fileName.c_str());
    }
    bool opened = false;
    for (const std::string& candidate : candidates) {
        kvMedia* medium = kvMedia::findMedia(candidate.c_str());
        if (!medium)
            break;
        if (medium != _media) {
            dropMedia();
            medium->incrementRefCount();
            _media = medium;
            setHandle(_media->obtainHandle());
        }
        if (_media->openFile(handle(), candidate.c_str(), _openMode) == kSuccess) {
            _completeFilename.set(candidate.c_str());
            opened = true;
            break;
        }
    }
    if (!opened) {
        if (!gOpenReportSilenced && kvReportDetail("Could not open file \"%s\".", _fileName.c_str()) == 2)
            gOpenReportSilenced = true;
        dropMedia();
        return kFailure;
    }
    _media->seek(handle(), 0, SEEK_END);
    long long size = _media->tell(handle());
    _media->seek(handle(), 0, SEEK_SET);
    if (size < 0)
        size = 0;
    _fileSize = 0;
    if (!_isBinary) {
        if (!fit(size)) {
            _media->closeFile(handle());
            dropMedia();
            return kFailure;
        }
        if (size > 0) {
            const int got = _media->read(handle(), _fBuf, int(size));
            _fileSize = got < 0 ? 0 : (got < size ? got : int(size));
        }
        _bufPos = _openMode == kAppend ? _fileSize : 0;
    } else {
        _fileSize = int(size);
    }
    _isOpen = true;
    return kSuccess;
}

void kvMediaFile::close() {
    if (!_isOpen)
        return;
    fflush();
    if (_media)
        _media->closeFile(handle());
    dropMedia();
    std::free(_fBuf);
    _fBuf = nullptr;
    _bufSize = 0;
    _bufPos = 0;
    _fileSize = 0;
    _isOpen = false;
}

int kvMediaFile::fclose() {
    close();
    return 0;
}

kvFile* kvMediaFile::fopen(const char* name, const char* mode) {
    if (!name || !mode)
        return nullptr;
    static const struct {
        const char* text;
        int mode;
    } kModes[] = {{"r", kRead},
                  {"rb", kReadBinary},
                  {"w", kWrite},
                  {"wb", kWriteBinary},
                  {"r+", kReadWrite},
                  {"w+", kReadWrite},
                  {"r+b", kReadWriteBinary},
                  {"w+b", kReadWriteBinary},
                  {"a", kAppend},
                  {"a+", kAppend},
                  {"ab", kAppendBinary},
                  {"a+b", kAppendBinary}};
    for (const auto& m : kModes) {
        if (std::strcmp(m.text, mode) == 0) {
            setFileName(name);
            return open(m.mode) == kSuccess ? this : nullptr;
        }
    }
    return nullptr;
}

int kvMediaFile::fflush() {
    if (!_isOpen)
        return -1;
    if (_isBinary || !_write || !_media)
        return 0;
    _media->seek(handle(), 0, SEEK_SET);
    if (_fileSize > 0)
        _media->write(handle(), _fBuf, _fileSize);
    return 0;
}

int kvMediaFile::fread(void* buffer, int size, int count) {
    if (!_isOpen || !buffer || size <= 0 || count <= 0)
        return _isOpen ? 0 : -1;
    const long long wanted = (long long)size * count;
    if (_isBinary) {
        if (wanted > 0x7FFFFFFF)
            return 0;
        const int got = _media->read(handle(), buffer, int(wanted));
        if (got <= 0)
            return 0;
        const int partial = got % size;
        if (partial)
            _media->seek(handle(), -partial, SEEK_CUR);
        return got / size;
    }
    const int remaining = _fileSize - _bufPos;
    if (remaining < wanted)
        count = remaining / size;
    std::memcpy(buffer, _fBuf + _bufPos, size_t(count) * size_t(size));
    _bufPos += count * size;
    return count;
}

int kvMediaFile::freadAsynchronous(void* buffer, int size, AsyncCallback callback, void* user) {
    if (!_isOpen) {
        if (callback)
            callback(-1, user);
        return -1;
    }
    if (_isBinary) {
        _media->readAsynchronous(handle(), buffer, size, callback, user);
        return 0;
    }
    const int got = fread(buffer, 1, size);
    if (callback)
        callback(got, user);
    return got;
}

int kvMediaFile::writeText(const char* bytes, int length) {
    if (_bufPos + (long long)length >= _fileSize &&
        !fit((long long)_bufPos + length > _fileSize ? (long long)_bufPos + length : _fileSize))
        return -1;
    std::memcpy(_fBuf + _bufPos, bytes, size_t(length));
    _bufPos += length;
    return length;
}

int kvMediaFile::fwrite(const void* buffer, int size, int count) {
    if (!_isOpen)
        return -1;
    if (size <= 0 || count <= 0 || !buffer)
        return 0;
    const long long bytes = (long long)size * count;
    if (bytes > 0x7FFFFFFF)
        return 0;
    if (_isBinary) {
        if (_openMode == kAppendBinary)
            _media->seek(handle(), 0, SEEK_END);
        const int written = _media->write(handle(), buffer, int(bytes));
        return written < 0 ? 0 : written / size;
    }
    if (_openMode == kAppend)
        _bufPos = _fileSize;
    return writeText(static_cast<const char*>(buffer), int(bytes)) < 0 ? 0 : count;
}

int kvMediaFile::fgetc() {
    if (!_isOpen)
        return -1;
    if (_isBinary) {
        unsigned char c;
        return _media->read(handle(), &c, 1) == 1 ? c : -1;
    }
    if (_bufPos >= _fileSize)
        return -1;
    return static_cast<unsigned char>(_fBuf[_bufPos++]);
}

int kvMediaFile::ungetc(int c) {
    if (!_isOpen || _isBinary || _bufPos <= 0)
        return -1;
    --_bufPos;
    return static_cast<unsigned char>(_fBuf[_bufPos]) == static_cast<unsigned char>(c)
               ? static_cast<unsigned char>(c)
               : -1;
}

int kvMediaFile::fputc(int c) {
    if (!_isOpen || _isBinary)
        return -1;
    const char byte = char(c);
    return writeText(&byte, 1) < 0 ? -1 : static_cast<unsigned char>(byte);
}

char* kvMediaFile::fgets(char* buffer, int length) {
    if (!_isOpen || _isBinary || !buffer || length <= 0 || _bufPos >= _fileSize)
        return nullptr;
    int n = 0;
    while (n < length - 1 && _bufPos < _fileSize) {
        const char c = _fBuf[_bufPos++];
        buffer[n++] = c;
        if (c == '\n')
            break;
    }
    buffer[n] = '\0';
    return buffer;
}

int kvMediaFile::fputs(const char* text) {
    if (!_isOpen || _isBinary || !text)
        return -1;
    const int length = int(std::strlen(text));
    return writeText(text, length) < 0 ? -1 : length;
}

int kvMediaFile::fprintf(const char* format, ...) {
    if (!_isOpen || _isBinary || !format)
        return -1;
    char buffer[kPrintBufferSize];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0)
        return -1;
    if (n > kPrintBufferSize - 1)
        n = kPrintBufferSize - 1;
    return writeText(buffer, n) < 0 ? -1 : n;
}

int kvMediaFile::fscanf(const char* format, ...) {
    if (!_isOpen || _isBinary || !format)
        return -1;
    // The content ends at its size, whatever follows in the buffer.
    std::string content(_fBuf ? _fBuf + _bufPos : "", size_t(_fileSize - _bufPos));
    va_list args;
    va_start(args, format);
    int total = 0;
    size_t consumed = 0;
    const char* p = format;
    while (*p) {
        // One piece: text up to and including one conversion.
        std::string piece;
        bool converts = false, suppressed = false;
        while (*p) {
            if (*p == '%' && p[1] == '%') {
                piece += "%%";
                p += 2;
                continue;
            }
            if (*p != '%') {
                piece += *p++;
                continue;
            }
            piece += *p++;
            if (*p == '*') {
                suppressed = true;
                piece += *p++;
            }
            while (*p && !std::strchr("cCdefginopsSux[ ", *p))
                piece += *p++;
            if (*p == '[') {
                piece += *p++;
                if (*p == '^')
                    piece += *p++;
                if (*p == ']')
                    piece += *p++;
                while (*p && *p != ']')
                    piece += *p++;
            }
            if (*p && *p != ' ')
                piece += *p++;
            converts = true;
            break;
        }
        if (consumed >= content.size() && converts)
            break;
        int used = -1;
        const std::string withCount = piece + "%n";
        int converted = 0;
        if (converts && !suppressed && withCount.find("%n%n") == std::string::npos) {
            void* target = va_arg(args, void*);
            converted = std::sscanf(content.c_str() + consumed, withCount.c_str(), target, &used);
        } else {
            converted = std::sscanf(content.c_str() + consumed, withCount.c_str(), &used);
        }
        if (used < 0)
            break;
        if (converted > 0 && converts && !suppressed)
            ++total;
        consumed += size_t(used);
        if (!converts)
            break;
    }
    va_end(args);
    _bufPos += int(consumed);
    return total;
}

int kvMediaFile::fseek(int offset, int whence) {
    if (!_isOpen)
        return -1;
    if (_isBinary) {
        const int before = _media->tell(handle());
        if (_media->seek(handle(), offset, whence))
            return 0;
        const int after = _media->tell(handle());
        if ((whence == SEEK_SET && after == offset) || (whence == SEEK_CUR && after - before == offset) ||
            whence == SEEK_END)
            return 0;
        return -1;
    }
    long long position;
    if (whence == SEEK_SET)
        position = offset;
    else if (whence == SEEK_CUR)
        position = (long long)_bufPos + offset;
    else if (whence == SEEK_END)
        position = (long long)_fileSize + offset;
    else
        return -1;
    _bufPos = int(position < 0 ? 0 : position > _fileSize ? _fileSize : position);
    return 0;
}

int kvMediaFile::ftell() {
    if (!_isOpen)
        return -1;
    return _isBinary ? _media->tell(handle()) : _bufPos;
}

} // namespace Zuz::Core
