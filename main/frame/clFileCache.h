#pragma once
// The preload cache of scene files: each file is read whole in the background
// (clAioPosix); once per frame the frame loop lets the cache hand every
// finished read to the engine's resource manager, from memory, so that a
// later load of that name finds it there.
#include "main/util/system/teSingleton.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class clAioPosix;
class clK3V9Card;
class clEffStageType;

// One cached file: its name, size, bytes and reader (null once finished).
struct clCacheControlBlock {
    std::string name;
    int size = 0;
    std::unique_ptr<char[]> buffer;
    std::unique_ptr<clAioPosix> reader;
    ~clCacheControlBlock();
};

class clFileCache : public teSingleton<clFileCache> {
public:
    static constexpr int kReserved = 50;

    static clFileCache* getInstance();
    // Empties the cache, frees it and clears the singleton.
    static void destroy();

    clFileCache();
    ~clFileCache();
    clFileCache(const clFileCache&) = delete;
    clFileCache& operator=(const clFileCache&) = delete;

    // Starts reading a file; true when it is read, being read, or was
    // already in the cache. False for a null path, a file that cannot be
    // opened or a read that cannot start (the cache is then unchanged).
    bool aio(const char* path);
    // Once per frame: every finished read goes to the resource manager and to
    // the loaded list. A read that ended short is reported and dropped.
    void update();
    bool exist(const char* path) const;
    bool isLoading(const char* path) const;
    int getLoading() const;
    int getLoaded() const;
    // Drops one file (its read stopped first); false when it is not cached.
    bool rm(const char* path);
    // Drops every file.
    void format();
    // One line per loaded file: name, " ... size ", size and, when the file
    // can still be read, " sum " and the 32-bit sum of its bytes.
    void ls(std::ostream& out) const;

    struct clFileCachePimpl;

private:
    std::unique_ptr<clFileCachePimpl> m_pimpl;
};

std::ostream& operator<<(std::ostream& out, const clFileCache& cache);

// Preloading by a card's or a stage's files: nothing is preloaded.
void FileCache(const clK3V9Card& card);
void FileCache(const clEffStageType& stage);
