#pragma once

namespace Zuz::Core {

class kvCloneInfo;
class kvMetaField;

// What field descriptors need of a scene file's directory while writing and
// reading raw field memory. The scene file's directory implements it.
class kvFieldDirectory {
public:
    // Index of the entry for pointer, -1 when it has none.
    virtual int fastFindRefEntry(const void* pointer) const = 0;
    // The referent of entry index, null when there is none.
    virtual void* getRef(int index) const = 0;
    virtual int getEntryCount() const = 0;
    // Index of pooled text in the file's string table, entering it when new.
    virtual int useString(const char* pooled) = 0;
    // Pooled text at index of the string table (no reference taken), or null.
    virtual const char* getString(int index) const = 0;
    virtual int addRawRef(void* pointer, const char* name, int resolveMethod) = 0;
    virtual int addMemoryRef(kvMetaField* field, void* block, kvMetaField* elementType, int alignmentType,
                             const char* name, int resolveMethod, bool counted) = 0;
    // Element type recorded with the memory block of entry index.
    virtual kvMetaField* getEntryElementType(int) const { return nullptr; }
    // 1 for older files that keep strings inline.
    virtual int getStringRefCompatibilityMode() const { return 0; }
    // Hands a clone info the references its entries hold inside the info's graph; false when this
    // directory keeps no entries of its own (the clone info then reads the objects' fields).
    virtual bool appendEntriesToCloneInfo(kvCloneInfo*) { return false; }

protected:
    ~kvFieldDirectory() = default;
};

} // namespace Zuz::Core
