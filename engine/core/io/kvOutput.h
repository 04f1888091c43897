#pragma once
#include <cstdarg>

namespace Zuz::Core {

class kvFile;

// The engine's standard output and error: the process streams, plus an engine
// file that can receive a copy of each.
class kvOutput {
public:
    static kvFile* _StdOut;
    static kvFile* _StdErr;
    static bool _FileForStdOut;
    static bool _PrintfForStdOut;
    static bool _FileForStdErr;
    static bool _FprintfForStdErr;
    static bool _DebuggerForStdOut;
    static bool _DebuggerForStdErr;
    static bool _UseDialogBoxForStdOut;
    static bool _UseDialogBoxForStdErr;
    static constexpr int _BufferLength = 4096;

    static int toStandardOut(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static int toStandardOutVaList(const char* format, va_list args);
    static int toStandardError(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static int toStandardErrorVaList(const char* format, va_list args);
    static void flushStandardOut();
    static void flushStandardError();
    static void setStandardOutFile(kvFile* file);
    static void setStandardErrorFile(kvFile* file);
    static void initialize() {}
    static void uninitialize() {}
};

} // namespace Zuz::Core
