#pragma once

#include "engine/core/object/kvStringRef.h"
#include "engine/core/object/kvTDataList.h"

namespace Zuz::Core {

// Data list of pooled strings; every non-null element holds one reference.
class kvStringRefList : public kvTDataList<kvStringRef> {
    KV_DECLARE_CLASS(kvStringRefList)

public:
    using StringComparator = int (*)(const kvStringRef* element, const kvStringRef* key);

    void userDestruct() override;
    void preWrite() override { clean(); }

    void clearAll();
    void concatenate(const kvStringRefList* other);
    void setCount(int n);
    void remove(int index, int n);
    void remove(int index) { remove(index, 1); }
    int removeByValue(const kvStringRef& ref, int start = 0);
    int removeByValue(const kvStringRef& ref, StringComparator comparator, int start);
    int removeAllByValue(const kvStringRef& ref, int start = 0);
    int removeAllByValue(const kvStringRef& ref, StringComparator comparator, int start);
    int appendUnique(const kvStringRef& ref);
    int appendUnique(const kvStringRef& ref, StringComparator comparator);
    int prependUnique(const kvStringRef& ref);
    int prependUnique(const kvStringRef& ref, StringComparator comparator);
    int sortedRemoveAllByValue(const kvStringRef& ref);
    void append(const kvStringRef& ref) { kvTDataList<kvStringRef>::append(ref); }
    void append(const char* text) { append(kvStringRef(text)); }

    KV_FIELD_HANDLES(_data)

private:
    int findWith(const kvStringRef& ref, StringComparator comparator, int start) const;
    void insertAt(int index, const kvStringRef& ref);
};

} // namespace Zuz::Core
