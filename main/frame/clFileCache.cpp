#include "main/frame/clFileCache.h"

#include "engine/core/io/kvFile.h"
#include "engine/core/io/kvMemoryFile.h"
#include "engine/core/io/kvResource.h"
#include "main/frame/clAioPosix.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ostream>

namespace {

using tdBlocks = std::vector<std::unique_ptr<clCacheControlBlock>>;

auto findIn(const tdBlocks& list, const char* path) {
    return std::find_if(list.begin(), list.end(), [path](const auto& b) { return b->name == path; });
}

// The size of a file, or -1 when it cannot be opened.
long fileSize(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f)
        return -1;
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0)
        size = std::ftell(f);
    std::fclose(f);
    return size;
}

} // namespace

struct clFileCache::clFileCachePimpl {
    tdBlocks loaded;
    tdBlocks loading;
};

clCacheControlBlock::~clCacheControlBlock() {
    // The reader first: it stops and waits for its worker before the bytes go.
    reader.reset();
    Zuz::Core::kvMemoryFile::removeMemoryFile(name.c_str());
    buffer.reset();
}

clFileCache::clFileCache() : m_pimpl(std::make_unique<clFileCachePimpl>()) {
    m_pimpl->loaded.reserve(kReserved);
    m_pimpl->loading.reserve(kReserved);
}

clFileCache::~clFileCache() {
    format();
}

clFileCache* clFileCache::getInstance() {
    create();
    return sm_instance;
}

void clFileCache::destroy() {
    if (sm_instance)
        sm_instance->format();
    teSingleton<clFileCache>::destroy();
}

bool clFileCache::aio(const char* path) {
    if (!path)
        return false;
    if (exist(path))
        return true;
    const long size = fileSize(path);
    if (size < 0 || size > 0x7FFFFFFF)
        return false;
    auto block = std::make_unique<clCacheControlBlock>();
    block->name = path;
    block->size = static_cast<int>(size);
    if (size > 0) {
        block->buffer.reset(new char[static_cast<std::size_t>(size)]);
        block->reader = std::make_unique<clAioPosix>();
        if (!block->reader->aioRead(path, block->buffer.get(), block->size))
            return false;
    }
    m_pimpl->loading.push_back(std::move(block));
    return true;
}

void clFileCache::update() {
    tdBlocks& loading = m_pimpl->loading;
    for (auto it = loading.begin(); it != loading.end();) {
        clCacheControlBlock& b = **it;
        if (b.reader && b.reader->isProgress()) {
            ++it;
            continue;
        }
        if (b.reader && b.reader->isShortRead()) {
            std::fprintf(stderr, "[clFileCache] %s: read %d of %d bytes; not cached\n", b.name.c_str(),
                         b.reader->inAvail(), b.size);
            it = loading.erase(it);
            continue;
        }
        if (Zuz::Core::kvResource* resources = Zuz::Core::kvResource::getGlobalResource()) {
            Zuz::Core::kvMemoryFile::setMemoryFile(b.name.c_str(), b.buffer.get(),
                                                   static_cast<unsigned>(b.size));
            resources->loadSynchronous(b.name.c_str());
            Zuz::Core::kvMemoryFile::removeMemoryFile(b.name.c_str());
        }
        b.reader.reset();
        b.buffer.reset();
        m_pimpl->loaded.push_back(std::move(*it));
        it = loading.erase(it);
    }
}

bool clFileCache::exist(const char* path) const {
    return path && (findIn(m_pimpl->loaded, path) != m_pimpl->loaded.end() ||
                    findIn(m_pimpl->loading, path) != m_pimpl->loading.end());
}

bool clFileCache::isLoading(const char* path) const {
    return path && findIn(m_pimpl->loading, path) != m_pimpl->loading.end();
}

int clFileCache::getLoading() const {
    return static_cast<int>(m_pimpl->loading.size());
}

int clFileCache::getLoaded() const {
    return static_cast<int>(m_pimpl->loaded.size());
}

bool clFileCache::rm(const char* path) {
    if (!path)
        return false;
    for (tdBlocks* list : {&m_pimpl->loaded, &m_pimpl->loading}) {
        const auto it = findIn(*list, path);
        if (it != list->end()) {
            list->erase(it);
            return true;
        }
    }
    return false;
}

void clFileCache::format() {
    m_pimpl->loaded.clear();
    m_pimpl->loading.clear();
}

void clFileCache::ls(std::ostream& out) const {
    for (const auto& b : m_pimpl->loaded) {
        out << b->name << " ... size " << b->size;
        Zuz::Core::kvFile* file = Zuz::Core::kvStandardFile::_instantiate();
        if (file && file->fopen(b->name.c_str(), "r")) {
            std::uint32_t sum = 0;
            char chunk[4096];
            int got = 0;
            while ((got = file->fread(chunk, 1, sizeof chunk)) > 0)
                for (int i = 0; i < got; ++i)
                    sum += static_cast<unsigned char>(chunk[i]);
            file->fclose();
            out << " sum " << sum;
        }
        if (file)
            file->decrementRefCount();
        out << "\n";
    }
}

std::ostream& operator<<(std::ostream& out, const clFileCache& cache) {
    cache.ls(out);
    return out;
}

void FileCache(const clK3V9Card&) {}
void FileCache(const clEffStageType&) {}
