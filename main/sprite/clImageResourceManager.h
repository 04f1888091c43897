#pragma once
// The image table: turns image ids (records of the compiled-in picture list)
// into textures on the main render context and back. One slot per id keeps
// the texture, a reference count and a state. The immediate forms touch the
// render context and belong on the main thread; screens use the deferred
// forms, which only queue and are carried out by update() once per frame.
#include "tables/sprite/ImageTables.h"

#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Zuz::Attrs {
class kvTextureAttr;
}

class clImageResourceManager {
public:
    using stFileData = nsImage::stFileData;

    struct stImageSlot {
        Zuz::Attrs::kvTextureAttr* texture = nullptr;
        int count = 0;
        int state = 0; // 0 not loaded, 2 live
    };

    // The one instance, made on the first call; later calls return it and ignore their arguments.
    static clImageResourceManager* create(const stFileData* table, int count);
    static clImageResourceManager* getInstance() { return sm_instance; }
    // Releases every texture and the instance (the end of the program, and tests).
    static void destroy();

    bool chkValidedFileID(int id) const;
    // Deferred (now false): queues and answers true. Immediate: takes one
    // reference and answers whether the image is live afterwards.
    bool load(int id, bool now);
    void free(int id, bool releaseOne, bool now);
    void freeAll(bool releaseOne, bool now);
    // Carries out the queued loads, then the queued frees.
    void update();

    bool isLive(int id) const;
    bool isAlpha(int id) const;
    const float* getSize(int id) const;
    const float* getNormalizeSize(int id) const;
    const float* getRealSize(int id) const;
    int getTextureHandle(int id) const;
    int getPalleteMember(int id) const;
    const char* getFileName(int id) const;
    // Pictures made while running are not taken in through memory: this
    // reports the refusal and stores nothing.
    bool setPngImageData(int id, const unsigned char* data);
    void disp() {}
    // Points a record at a file made while running (a screen grab kept under a
    // private unique name, in place of the fixed name its record gives); an
    // empty path goes back to the record's. A live image is released at once,
    // so that its next load reads the new file. Main thread only.
    bool setImageFile(int id, const std::string& path);

    int getCount() const { return m_count; }
    int getReferenceCount(int id) const { return chkQuiet(id) ? m_slots[id].count : 0; }
    const stFileData* getTable() const { return m_table; }

private:
    clImageResourceManager(const stFileData* table, int count);
    ~clImageResourceManager();
    bool chkQuiet(int id) const { return id > 0 && id < m_count; }
    bool takeNow(int id);
    void releaseNow(int id, bool releaseOne);

    const stFileData* m_table;
    int m_count;
    std::vector<stImageSlot> m_slots;
    std::map<int, std::string> m_files; // files made while running, by id
    std::deque<int> m_load_queue;
    std::deque<std::pair<int, bool>> m_free_queue;

    static inline clImageResourceManager* sm_instance = nullptr;
};
