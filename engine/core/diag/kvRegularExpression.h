#pragma once

#include "engine/core/diag/regexp.h"
#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvDataLists.h"
#include "engine/core/object/kvObject.h"
#include "engine/core/object/kvStringRef.h"

namespace Zuz::Core {

// One compiled pattern with the positions of its last matches.
class kvRegularExpression : public kvObject {
    KV_DECLARE_CLASS(kvRegularExpression)

public:
    static constexpr int kGroups = kRegexpSubexpressions - 1;

    void userDeallocateFields() override;

    virtual void setRegularExpression(const char* pattern);
    virtual const char* execute(const char* subject);
    virtual void replace(char* out, const char* subject, int outLength, const char* replacement);
    virtual bool test(const char* subject);
    virtual void fillBufferWithMatch(char* out, const char* subject, int outLength, int match);
    virtual void fillBufferWithSubmatch(char* out, const char* subject, int outLength, int match, int group);
    virtual int getMatchCount() const;
    virtual int getSubmatchStartIndex(int match, int group) const;
    virtual int getSubmatchLength(int match, int group) const;
    virtual void clearMatches();
    virtual const char* appendMatches(const char* subject);
    virtual void substitute(char* out, const char* subject, int outLength, const char* replacement);

    int getMatchStartIndex(int match) const;
    int getMatchLength(int match) const;
    bool isCompiled() const { return _internalRegularExpression != nullptr; }
    void setGlobal(bool on) { _global = on; }

    static void userRegister();

    bool _global = false;
    kvStringRef _regularExpression;
    regexp* _internalRegularExpression = nullptr;
    kvIntList* _matchStartIndexList = nullptr;
    kvIntList* _matchLengthList = nullptr;
    kvIntList* _submatchStartIndexList = nullptr;
    kvIntList* _submatchLengthList = nullptr;
    KV_FIELD_HANDLES(_global, _regularExpression, _internalRegularExpression, _matchStartIndexList,
                     _matchLengthList, _submatchStartIndexList, _submatchLengthList)
};

// The engine's error function for the compiler: errors are seen by callers
// only as null results.
void kvKelvaneRegErrorFunc(const char* text);

} // namespace Zuz::Core
