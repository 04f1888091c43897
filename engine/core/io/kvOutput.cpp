#include "engine/core/io/kvOutput.h"

#include "engine/core/io/kvFile.h"

#include <cstdio>

namespace Zuz::Core {

kvFile* kvOutput::_StdOut = nullptr;
kvFile* kvOutput::_StdErr = nullptr;
bool kvOutput::_FileForStdOut = true;
bool kvOutput::_PrintfForStdOut = true;
bool kvOutput::_FileForStdErr = true;
bool kvOutput::_FprintfForStdErr = true;
bool kvOutput::_DebuggerForStdOut = true;
bool kvOutput::_DebuggerForStdErr = true;
bool kvOutput::_UseDialogBoxForStdOut = false;
bool kvOutput::_UseDialogBoxForStdErr = true;

namespace {

void write(kvFile* file, bool toFile, bool toProcess, std::FILE* process, const char* format, va_list args) {
    if (file && toFile) {
        char buffer[kvOutput::_BufferLength];
        int length = std::vsnprintf(buffer, sizeof buffer, format, args);
        if (length < 0)
            return;
        if (length >= kvOutput::_BufferLength)
            length = kvOutput::_BufferLength - 1;
        if (length > 0)
            file->fwrite(buffer, length, 1);
        if (toProcess)
            std::fwrite(buffer, 1, size_t(length), process);
        return;
    }
    if (toProcess)
        std::vfprintf(process, format, args);
}

void replace(kvFile*& slot, kvFile* file) {
    if (file)
        file->incrementRefCount();
    kvFile* old = slot;
    slot = file;
    if (old)
        old->decrementRefCount();
}

} // namespace

int kvOutput::toStandardOutVaList(const char* format, va_list args) {
    write(_StdOut, _FileForStdOut, _PrintfForStdOut, stdout, format, args);
    return 0;
}

int kvOutput::toStandardErrorVaList(const char* format, va_list args) {
    write(_StdErr, _FileForStdErr, _FprintfForStdErr, stderr, format, args);
    return 0;
}

int kvOutput::toStandardOut(const char* format, ...) {
    va_list args;
    va_start(args, format);
    toStandardOutVaList(format, args);
    va_end(args);
    return 0;
}

int kvOutput::toStandardError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    toStandardErrorVaList(format, args);
    va_end(args);
    return 0;
}

void kvOutput::flushStandardOut() {
    if (_StdOut)
        _StdOut->fflush();
    std::fflush(stdout);
}

void kvOutput::flushStandardError() {
    if (_StdErr)
        _StdErr->fflush();
    std::fflush(stderr);
}

void kvOutput::setStandardOutFile(kvFile* file) {
    replace(_StdOut, file);
}
void kvOutput::setStandardErrorFile(kvFile* file) {
    replace(_StdErr, file);
}

} // namespace Zuz::Core
