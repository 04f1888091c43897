#include "engine/core/io/kvReportHandler.h"

#include "engine/core/base/kvReportHook.h"
#include "engine/core/io/kvOutput.h"
#include "engine/core/io/kvRegistry.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvMetaEnum.h"
#include "engine/core/object/kvMetaObject.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Zuz::Core {

int kvReportHandler::_ReportLevel = kvReportHandler::kInfo;
kvReportHandler::Handler kvReportHandler::_Handler = &kvReportHandler::defaultReportHandler;
bool kvReportHandler::_AssertOnErrors = true;
bool kvReportHandler::_CoreInited = false;

namespace {

// The layers below the report service report and print through the report hook; this service and
// the engine's standard output take it over as soon as they are part of the program.
void hookOutput(const char* format, va_list args) {
    kvOutput::toStandardOutVaList(format, args);
}

[[maybe_unused]] const bool gReportHookInstalled = [] {
    kvReportHooks hooks;
    hooks.report = &kvReportHandler::reportVaList;
    hooks.output = &hookOutput;
    hooks.flush = &kvOutput::flushStandardOut;
    kvSetReportHooks(hooks);
    return true;
}();

} // namespace

int kvReportHandler::report(int type, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int result = reportVaList(type, format, args);
    va_end(args);
    return result;
}

int kvReportHandler::reportVaList(int type, const char* format, va_list args) {
    Handler handler = _Handler;
    if (!handler)
        return 0;
    char text[kvOutput::_BufferLength];
    if (std::vsnprintf(text, sizeof text, format, args) < 0)
        text[0] = '\0';
    return handler(type, text);
}

int kvReportHandler::toStandardStream(int type, const char* text) {
    if (shouldGoToStdErr(type)) {
        kvOutput::toStandardError("%s: %s\n", convertReportTypeToString(type), text);
        kvOutput::flushStandardError();
    } else {
        kvOutput::toStandardOut("%s: %s\n", convertReportTypeToString(type), text);
        kvOutput::flushStandardOut();
    }
    return 0;
}

int kvReportHandler::defaultReportHandler(int type, const char* text) {
    if (_ReportLevel < type)
        return 0;
    toStandardStream(type, text);
    if (type >= kInternalError && type <= kWarning)
        reportStackTrace();
    return (type >= kInternalError && type <= kError && _AssertOnErrors) ? 1 : 0;
}

const char* kvReportHandler::convertReportTypeToString(int type) {
    static const char* const names[] = {"INTERNAL ERROR", "ERROR",  "WARNING", "EXPERIMENTAL",
                                        "DEPRECATION",    "NOTICE", "INFO",    "DETAIL"};
    return (type >= 0 && type <= kDetail) ? names[type] : "UNKNOWN";
}

int kvReportHandler::convertEnumStringToReportType(const char* text) {
    if (!text)
        return kError;
    if (std::strcmp(text, "kDetail") == 0)
        return kDetail;
    if (std::strcmp(text, "kInfo") == 0)
        return kInfo;
    if (std::strcmp(text, "kNotice") == 0)
        return kNotice;
    if (std::strcmp(text, "kWarning") == 0)
        return kWarning;
    return kError;
}

void kvReportHandler::setDefaultReportHandlerFunctionLevel(int type) {
    _ReportLevel = type == kInternalError ? kError : type;
}

void kvReportHandler::checkIniFile() {
    checkIniFile(kvRegistry::getMainRegistry());
}

void kvReportHandler::checkIniFile(kvRegistry* registry) {
    _CoreInited = true;
    if (!registry)
        return;
    bool assertOnErrors = true;
    registry->getValue(kvRegistry::kCore, "assertOnErrors", assertOnErrors, true, false);
    _AssertOnErrors = assertOnErrors;

    std::string level;
    if (registry->getValue(kvRegistry::kCore, "defaultReportLevel", level, "", false)) {
        static const struct {
            const char* name;
            int level;
        } levels[] = {{"kDetail", kDetail},   {"kInfo", kInfo},
                      {"kNotice", kNotice},   {"kExperimental", kExperimental},
                      {"kWarning", kWarning}, {"kError", kError}};
        for (const auto& candidate : levels)
            if (level == candidate.name) {
                _ReportLevel = candidate.level;
                break;
            }
    }
    bool dialog = false;
    registry->getValue(kvRegistry::kCore, "enableDialogBoxForStdOut", dialog, false, false);
    kvOutput::_UseDialogBoxForStdOut = dialog;
    dialog = true;
    registry->getValue(kvRegistry::kCore, "enableDialogBoxForStdErr", dialog, true, false);
    kvOutput::_UseDialogBoxForStdErr = dialog;
}

void kvReportHandler::arkCoreExit() {
    _CoreInited = false;
    _Handler = &defaultReportHandler;
    _ReportLevel = kInfo;
}

void kvReportHandler::reportStackTrace() {
    kvOutput::toStandardError("No stack trace available in this build.\n");
    kvOutput::flushStandardError();
}

bool kvPromptAsExperimental(const kvMetaObject* meta) {
    kvRegistry* registry = kvRegistry::getMainRegistry();
    if (!registry || !meta)
        return true;
    const int section = registry->findSection("EXPERIMENTAL", true);
    bool allowed = true;
    registry->getValue(section, meta->getName(), allowed, true, false);
    return allowed;
}

// ---------------------------------------------------------------------------

KV_IMPLEMENT_CLASS_EX(kvErrorHandler, kvObject, false, &kvErrorHandler::userRegister, nullptr)
KV_NO_FIELDS(kvErrorHandler)

kvErrorHandler* kvErrorHandler::_Handler = nullptr;
bool kvErrorHandler::_Unregistered = false;
kvMetaEnum* kvErrorHandler::ErrorType_Meta = nullptr;
kvMetaEnum* kvErrorHandler::ReturnType_Meta = nullptr;

kvMetaEnum* kvErrorHandler::getErrorTypeMetaEnum() {
    static const char* const names[] = {"kInternalError", "kError", "kWarning"};
    static const int values[] = {kInternalError, kError, kWarning};
    return kvLazyMetaEnum(&ErrorType_Meta, "ErrorType", names, values, 3);
}

kvMetaEnum* kvErrorHandler::getReturnTypeMetaEnum() {
    static const char* const names[] = {"kContinue", "kDebug", "kNotAgain", "kExit"};
    static const int values[] = {kContinue, kDebug, kNotAgain, kExit};
    return kvLazyMetaEnum(&ReturnType_Meta, "ReturnType", names, values, 4);
}

// A later engine start registers the class afresh, and with it the singleton.
void kvErrorHandler::userRegister() {
    _Unregistered = false;
    getErrorHandler();
    kvMetaObject::registerClassDestructor(&kvErrorHandler::userUnregister);
}

void kvErrorHandler::userUnregister() {
    kvErrorHandler* handler = _Handler;
    _Handler = nullptr;
    _Unregistered = true;
    if (handler)
        handler->release();
}

kvErrorHandler* kvErrorHandler::getErrorHandler() {
    if (!_Handler && !_Unregistered && kvMetaIsComplete(_Meta))
        _Handler = _instantiateFromPool(kvCoreHeap::poolByHandle(kKVMemoryPoolStatic));
    return _Handler;
}

int kvErrorHandler::internalErrorHandling(int type, const char* format, va_list args) {
    kvReportHandler::Handler handler = kvReportHandler::_Handler;
    if (!handler)
        return 0;
    constexpr size_t kAlignment = 16;
    void* block = std::malloc(kvOutput::_BufferLength + kAlignment - 1);
    if (!block) {
        kvOutput::toStandardError("OUT OF MEMORY: kvErrorHandler::internalErrorHandling().\n");
        kvOutput::flushStandardError();
        return 1;
    }
    const uintptr_t start =
        (reinterpret_cast<uintptr_t>(block) + kAlignment - 1) & ~uintptr_t(kAlignment - 1);
    char* text = reinterpret_cast<char*>(start);
    if (std::vsnprintf(text, kvOutput::_BufferLength, format, args) < 0)
        text[0] = '\0';
    const int result = handler(type, text);
    std::free(block);
    return result;
}

#define KV_ERROR_HANDLER_METHOD(name, type)                                                                  \
    int kvErrorHandler::name(const char* format, ...) {                                                      \
        va_list args;                                                                                        \
        va_start(args, format);                                                                              \
        const int result = internalErrorHandling(type, format, args);                                        \
        va_end(args);                                                                                        \
        return result;                                                                                       \
    }
KV_ERROR_HANDLER_METHOD(reportInternalError, kInternalError)
KV_ERROR_HANDLER_METHOD(reportError, kError)
KV_ERROR_HANDLER_METHOD(reportWarning, kWarning)
#undef KV_ERROR_HANDLER_METHOD

} // namespace Zuz::Core

#define KV_REPORT_FUNCTION(name, type)                                                                       \
    extern "C" int name(const char* format, ...) {                                                           \
        va_list args;                                                                                        \
        va_start(args, format);                                                                              \
        const int result = Zuz::Core::kvReportHandler::reportVaList(type, format, args);                     \
        va_end(args);                                                                                        \
        return result;                                                                                       \
    }
KV_REPORT_FUNCTION(kvReportInternalError, Zuz::Core::kvReportHandler::kInternalError)
KV_REPORT_FUNCTION(kvReportError, Zuz::Core::kvReportHandler::kError)
KV_REPORT_FUNCTION(kvReportWarning, Zuz::Core::kvReportHandler::kWarning)
KV_REPORT_FUNCTION(kvReportExperimental, Zuz::Core::kvReportHandler::kExperimental)
KV_REPORT_FUNCTION(kvReportDeprecated, Zuz::Core::kvReportHandler::kDeprecated)
KV_REPORT_FUNCTION(kvReportNotice, Zuz::Core::kvReportHandler::kNotice)
KV_REPORT_FUNCTION(kvReportInfo, Zuz::Core::kvReportHandler::kInfo)
KV_REPORT_FUNCTION(kvReportDetail, Zuz::Core::kvReportHandler::kDetail)
#undef KV_REPORT_FUNCTION
