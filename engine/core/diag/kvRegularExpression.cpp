#include "engine/core/diag/kvRegularExpression.h"

#include <cstring>

#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvStringMetaField.h"

namespace Zuz::Core {

void kvKelvaneRegErrorFunc(const char*) {}

KV_IMPLEMENT_CLASS_EX(kvRegularExpression, kvObject, false, &kvRegularExpression::userRegister, nullptr)
KV_FIELDS(kvRegularExpression)
KV_FIELD(_global, kvBoolMetaField)->setDefault(false);
KV_FIELD(_regularExpression, kvStringMetaField);
{
    // The compiled program belongs to one object: never shared, copied or saved.
    kvRawRefMetaField* compiled = KV_FIELD(_internalRegularExpression, kvRawRefMetaField);
    compiled->_persistent = false;
    compiled->_shallowCopyMethod = kvMetaField::kCopyByReset;
    compiled->_deepCopyMethod = kvMetaField::kCopyByReset;
    compiled->_isAlikeExactlyMethod = kvMetaField::kIsAlikeCompareNoCompare;
    compiled->_isAlikeDeepMethod = kvMetaField::kIsAlikeCompareNoCompare;
    compiled->_isAlikeShallowMethod = kvMetaField::kIsAlikeCompareNoCompare;
}
KV_OBJECT_FIELD(_matchStartIndexList, kvIntList)->_construct = true;
KV_OBJECT_FIELD(_matchLengthList, kvIntList)->_construct = true;
KV_OBJECT_FIELD(_submatchStartIndexList, kvIntList)->_construct = true;
KV_OBJECT_FIELD(_submatchLengthList, kvIntList)->_construct = true;
KV_FIELDS_END

void kvRegularExpression::userRegister() {
    set_regerror_func(&kvKelvaneRegErrorFunc);
}

namespace {

void freeProgram(regexp*& program) {
    if (program)
        kvCoreHeap::release(program);
    program = nullptr;
}

// Appends text to out without passing its limit; false once full.
struct Writer {
    char* out;
    int limit; // characters that may be written, terminator excluded
    int used = 0;

    bool put(const char* text, int length) {
        for (int i = 0; i < length; ++i) {
            if (used >= limit)
                return false;
            out[used++] = text[i];
        }
        return true;
    }
    void finish() {
        if (out && limit >= 0)
            out[used] = '\0';
    }
};

void copyOut(char* out, int outLength, const char* subject, int start, int length) {
    if (!out || outLength <= 0)
        return;
    out[0] = '\0';
    if (!subject || start < 0 || length <= 0)
        return;
    const int n = length < outLength - 1 ? length : outLength - 1;
    std::memcpy(out, subject + start, size_t(n));
    out[n] = '\0';
}

} // namespace

void kvRegularExpression::userDeallocateFields() {
    freeProgram(_internalRegularExpression);
}

void kvRegularExpression::setRegularExpression(const char* pattern) {
    clearMatches();
    freeProgram(_internalRegularExpression);
    if (pattern)
        _internalRegularExpression = regcomp(pattern, getMemoryPool());
}

void kvRegularExpression::clearMatches() {
    _matchStartIndexList->setCount(0);
    _matchLengthList->setCount(0);
    _submatchStartIndexList->setCount(0);
    _submatchLengthList->setCount(0);
}

const char* kvRegularExpression::appendMatches(const char* subject) {
    regexp* r = _internalRegularExpression;
    auto record = [&](kvIntList* starts, kvIntList* lengths, int n) {
        const char* s = r->startp[n];
        const char* e = r->endp[n];
        if (!s || !e || s < subject || e <= s) {
            starts->append(-1);
            lengths->append(-1);
        } else {
            starts->append(int(s - subject));
            lengths->append(int(e - s));
        }
    };
    record(_matchStartIndexList, _matchLengthList, 0);
    for (int n = 1; n <= kGroups; ++n)
        record(_submatchStartIndexList, _submatchLengthList, n);
    return r->endp[0];
}

const char* kvRegularExpression::execute(const char* subject) {
    clearMatches();
    if (!_internalRegularExpression || !subject)
        return nullptr;
    const char* from = subject;
    const char* end = nullptr;
    while (regexecFrom(_internalRegularExpression, subject, from)) {
        const char* matchStart = _internalRegularExpression->startp[0];
        end = appendMatches(subject);
        if (!_global)
            return end;
        // An empty match would be found again at the same place: step past it.
        if (end == matchStart) {
            if (*end == '\0')
                break;
            from = end + 1;
        } else {
            from = end;
        }
    }
    return _global ? nullptr : end;
}

bool kvRegularExpression::test(const char* subject) {
    return regexec(_internalRegularExpression, subject) == 1;
}

int kvRegularExpression::getMatchCount() const {
    return _matchStartIndexList->getCount();
}

int kvRegularExpression::getMatchStartIndex(int match) const {
    return match >= 0 && match < _matchStartIndexList->getCount() ? _matchStartIndexList->get(match) : -1;
}

int kvRegularExpression::getMatchLength(int match) const {
    return match >= 0 && match < _matchLengthList->getCount() ? _matchLengthList->get(match) : -1;
}

int kvRegularExpression::getSubmatchStartIndex(int match, int group) const {
    const int i = match * kGroups + group;
    if (match < 0 || group < 0 || group >= kGroups || i >= _submatchStartIndexList->getCount())
        return -1;
    return _submatchStartIndexList->get(i);
}

int kvRegularExpression::getSubmatchLength(int match, int group) const {
    const int i = match * kGroups + group;
    if (match < 0 || group < 0 || group >= kGroups || i >= _submatchLengthList->getCount())
        return -1;
    return _submatchLengthList->get(i);
}

void kvRegularExpression::fillBufferWithMatch(char* out, const char* subject, int outLength, int match) {
    copyOut(out, outLength, subject, getMatchStartIndex(match), getMatchLength(match));
}

void kvRegularExpression::fillBufferWithSubmatch(char* out, const char* subject, int outLength, int match,
                                                 int group) {
    copyOut(out, outLength, subject, getSubmatchStartIndex(match, group), getSubmatchLength(match, group));
}

void kvRegularExpression::substitute(char* out, const char* subject, int outLength, const char* replacement) {
    if (!out || outLength <= 0)
        return;
    Writer w{out, outLength - 1};
    if (!subject) {
        w.finish();
        return;
    }
    const int subjectLength = int(std::strlen(subject));
    int cursor = 0;
    const int matches = getMatchCount();
    for (int m = 0; m < matches; ++m) {
        const int start = getMatchStartIndex(m);
        const int length = getMatchLength(m);
        // Empty matches keep no position, so they replace nothing.
        if (start < cursor || length <= 0 || start + length > subjectLength)
            continue;
        w.put(subject + cursor, start - cursor);
        for (const char* r = replacement; r && *r; ++r) {
            if (*r != '\\') {
                w.put(r, 1);
                continue;
            }
            const char c = r[1];
            if (c == '\0')
                break;
            ++r;
            if (c >= '0' && c <= '9') {
                const int group = c - '0';
                const int s = group == 0 ? start : getSubmatchStartIndex(m, group - 1);
                const int l = group == 0 ? length : getSubmatchLength(m, group - 1);
                if (s >= 0 && l > 0 && s + l <= subjectLength)
                    w.put(subject + s, l);
            } else {
                w.put(&c, 1);
            }
        }
        cursor = start + length;
    }
    w.put(subject + cursor, subjectLength - cursor);
    w.finish();
}

void kvRegularExpression::replace(char* out, const char* subject, int outLength, const char* replacement) {
    execute(subject);
    substitute(out, subject, outLength, replacement);
}

} // namespace Zuz::Core
