#pragma once
#include <cstdarg>

#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvObject.h"

namespace Zuz::Core {

class kvRegistry;
class kvMetaObject;

class kvReportHandler {
public:
    // The number is also the verbosity rank: larger means less important.
    enum ReportType {
        kInternalError = 0,
        kError = 1,
        kWarning = 2,
        kExperimental = 3,
        kDeprecated = 4,
        kNotice = 5,
        kInfo = 6,
        kDetail = 7
    };
    using Handler = int (*)(int type, const char* text);

    static int _ReportLevel;
    static Handler _Handler;
    static bool _AssertOnErrors;
    static bool _CoreInited;

    static int report(int type, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static int reportVaList(int type, const char* format, va_list args);
    static int defaultReportHandler(int type, const char* text);
    static int toStandardStream(int type, const char* text);
    static const char* convertReportTypeToString(int type);
    static int convertEnumStringToReportType(const char* text);
    static bool shouldGoToStdErr(int type) { return type <= kError; }
    static bool shouldBreakIntoDebugger(int type) { return _AssertOnErrors && type <= kError; }
    static void setDefaultReportHandlerFunctionLevel(int type);
    static void checkIniFile();
    // The body of checkIniFile for a given registry (null: only marks the core started).
    static void checkIniFile(kvRegistry* registry);
    static void arkCoreExit();
    static void reportStackTrace();
};

// Object-style front end to the same handler.
class kvMetaEnum;

class kvErrorHandler : public kvObject {
    KV_DECLARE_CLASS(kvErrorHandler)

public:
    enum ErrorType { kInternalError = 0, kError = 1, kWarning = 2 };
// The handler's answers keep their names although the field visitors' kContinue shares one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
    enum ReturnType { kContinue = 0, kDebug = 1, kNotAgain = 2, kExit = 3 };
#pragma GCC diagnostic pop

    static kvErrorHandler* _Handler;
    static bool _Unregistered;
    static kvMetaEnum* ErrorType_Meta;
    static kvMetaEnum* ReturnType_Meta;
    static kvMetaEnum* getErrorTypeMetaEnum();
    static kvMetaEnum* getReturnTypeMetaEnum();
    static void userRegister();
    static void userUnregister();

    // The singleton while the class is registered; null otherwise.
    static kvErrorHandler* getErrorHandler();

    int reportInternalError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int reportError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int reportWarning(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int internalErrorHandling(int type, const char* format, va_list args);
};

// Whether the ini file lets a class marked experimental run (section
// EXPERIMENTAL, one bool key per class name, default true).
bool kvPromptAsExperimental(const kvMetaObject* meta);

} // namespace Zuz::Core

extern "C" {
int kvReportInternalError(const char* format, ...) __attribute__((format(printf, 1, 2)));
int kvReportError(const char* format, ...) __attribute__((format(printf, 1, 2)));
int kvReportWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
int kvReportExperimental(const char* format, ...) __attribute__((format(printf, 1, 2)));
int kvReportDeprecated(const char* format, ...) __attribute__((format(printf, 1, 2)));
int kvReportNotice(const char* format, ...) __attribute__((format(printf, 1, 2)));
int kvReportInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
int kvReportDetail(const char* format, ...) __attribute__((format(printf, 1, 2)));
}
