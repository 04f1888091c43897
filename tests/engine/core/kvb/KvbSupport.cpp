#include "KvbSupport.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "KvbTestClasses.h"
#include "engine/core/ark/kvArkCore.h"
#include "engine/core/io/kvDirectory.h"
#include "engine/core/io/kvKVBFile.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvMemoryRefMetaField.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvStringMetaField.h"

using namespace Zuz::Core;

void KvbTest::SetUp() {
    RunningEngine::SetUp();
    kvbtest::registerTestClasses();
}

namespace {

struct Comparer {
    std::map<const void*, const void*> seen;
    std::vector<std::pair<const void*, const void*>> raw;
    std::string error;

    bool fail(const std::string& what) {
        if (error.empty())
            error = what;
        return false;
    }

    bool pointers(const void* a, const void* b) {
        if (!a || !b)
            return a == b;
        auto found = seen.find(a);
        if (found != seen.end())
            return found->second == b;
        seen[a] = b;
        return true;
    }

    bool block(kvMemoryRefMetaField* f, const void* a, const void* b) {
        if (!a || !b)
            return a == b || fail(std::string("block ") + f->getFieldName() + " null on one side");
        if (seen.count(a))
            return seen[a] == b || fail("block shared differently");
        seen[a] = b;
        const size_t size = kvCoreHeap::sizeOf(a);
        if (size != kvCoreHeap::sizeOf(b))
            return fail(std::string("block size of ") + f->getFieldName());
        if (f->elementsAreObjects()) {
            for (size_t i = 0; i < size / sizeof(void*); ++i)
                if (!objects(static_cast<kvObject* const*>(a)[i], static_cast<kvObject* const*>(b)[i]))
                    return fail("object element");
            return true;
        }
        if (f->elementsAreStrings()) {
            for (size_t i = 0; i < size / sizeof(void*); ++i) {
                const char* x = static_cast<const char* const*>(a)[i];
                const char* y = static_cast<const char* const*>(b)[i];
                if ((x == nullptr) != (y == nullptr) || (x && std::strcmp(x, y) != 0))
                    return fail("string element");
            }
            return true;
        }
        return std::memcmp(a, b, size) == 0 || fail(std::string("block bytes of ") + f->getFieldName());
    }

    bool objects(kvObject* a, kvObject* b) {
        if (!a || !b)
            return a == b || fail("object null on one side");
        auto found = seen.find(a);
        if (found != seen.end())
            return found->second == b || fail("object shared differently");
        seen[a] = b;
        kvMetaObject* meta = a->getMeta();
        if (meta != b->getMeta())
            return fail(std::string("class ") + meta->getName() + " against " + b->getMeta()->getName());
        const int first = kvObject::getClassMetaSafe()->getMetaFieldCount();
        for (int i = first; i < meta->getMetaFieldCount(); ++i) {
            kvMetaField* f = meta->getIndexedMetaField(i);
            if (!f->_persistent || f->_isRunTime)
                continue;
            const std::string where = std::string(meta->getName()) + "." + f->getFieldName();
            if (auto* s = dynamic_cast<kvStringMetaField*>(f)) {
                for (int e = 0; e < s->elementCount(); ++e) {
                    const char* x = s->get(a, e);
                    const char* y = s->get(b, e);
                    if ((x == nullptr) != (y == nullptr) || (x && std::strcmp(x, y) != 0))
                        return fail(where);
                }
            } else if (auto* m = dynamic_cast<kvMemoryRefMetaField*>(f)) {
                if (!block(m, m->getBlock(a), m->getBlock(b)))
                    return fail(where);
            } else if (auto* o = dynamic_cast<kvObjectRefMetaField*>(f)) {
                for (int e = 0; e < o->elementCount(); ++e)
                    if (!objects(o->get(a, e), o->get(b, e)))
                        return fail(where);
            } else if (auto* r = dynamic_cast<kvRefMetaField*>(f)) {
                for (int e = 0; e < r->elementCount(); ++e)
                    raw.emplace_back(r->pointerAt(a, e), r->pointerAt(b, e));
            } else if (std::memcmp(f->valueOf(a), f->valueOf(b), f->_size) != 0) {
                return fail(where);
            }
        }
        return true;
    }
};

} // namespace

std::string compareGraphs(kvObject* a, kvObject* b) {
    Comparer c;
    if (!c.objects(a, b))
        return c.error.empty() ? "differ" : c.error;
    for (auto [x, y] : c.raw)
        if (!c.pointers(x, y))
            return "raw reference";
    return {};
}

void dropAllReferences(kvDirectory* directory) {
    for (int i = 0; i < directory->getCount(); ++i) {
        auto* entry = dynamic_cast<kvObjectDirEntry*>(directory->getEntry(i));
        kvObject* object = entry ? entry->getObject() : nullptr;
        if (!object)
            continue;
        kvMetaObject* meta = object->getMeta();
        for (int f = kvObject::getClassMetaSafe()->getMetaFieldCount(); f < meta->getMetaFieldCount(); ++f) {
            kvMetaField* field = meta->getIndexedMetaField(f);
            if (auto* ref = dynamic_cast<kvObjectRefMetaField*>(field))
                for (int e = 0; e < ref->elementCount(); ++e)
                    ref->set(object, nullptr, e);
            else if (auto* memory = dynamic_cast<kvMemoryRefMetaField*>(field))
                memory->releaseObjects(object);
        }
    }
}

std::string checkerPath() {
    return std::string(ZZ_SOURCE_DIR) + "/tests/engine/core/kvb/kvb_check.py";
}

std::vector<unsigned char> readBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& file, const std::vector<unsigned char>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
