#pragma once
// The one store of the cabinet's target records, by card id. Creating it
// loads the built-in records and then every record file of the target folder.
// It judges crowns, folds in record files received from other cabinets (a
// queue the link threads fill), answers the record queries of the screens and
// copies record files to and from USB memory.
//
// Threads: the link threads only queue files (addMerge) and set crown holders
// (update(area, id)); both take the manager's mutex. Everything else runs on
// the main thread or one sequence thread at a time.
#include "main/target_data/clTargetData.h"
#include "main/util/system/teSingleton.h"
#include "main/util/text/clLog.h"

#include <boost/thread/mutex.hpp>

#include <array>
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

class clTargetDataManager {
public:
    // The first call creates the manager and loads the store.
    static clTargetDataManager* getInstance();
    // Ends the manager (tests; the program keeps it to the end).
    static void destroy();

    // Later latest date first (records), later date first (matches).
    struct stSorter {
        bool operator()(const clTargetData* a, const clTargetData* b) const;
        bool operator()(const clTargetMatch& a, const clTargetMatch& b) const;
    };
    // More points first; equal points: the friend whose record has the later latest date.
    struct stSorterFriend {
        explicit stSorterFriend(clTargetDataManager* manager) : manager_(manager) {}
        bool operator()(const clTargetFriend& a, const clTargetFriend& b) const;
        clTargetDataManager* manager_;
    };

    ~clTargetDataManager();
    clTargetDataManager(const clTargetDataManager&) = delete;
    clTargetDataManager& operator=(const clTargetDataManager&) = delete;

    // ---- the store ----
    // Empties the store and loads it again: built-in records, then the files.
    void load();
    // Removes every record with its file, then loads.
    void clear();
    // Releases the drive bytes of every record.
    void rest();
    // The record of the id; an id without one gets a guest record (not saved).
    clTargetData& operator[](const clEffIdType& id);
    bool has(const clEffIdType& id) const;
    // Deletes the record's file in the target folder and drops the record.
    void remove(const clEffIdType& id);
    int size() const;
    // Records other than built-in ones.
    int getRealSize() const;
    void setIgnore(const clEffIdType& id);
    // Sum of the file sizes the last load read (or the last copy size).
    unsigned getTotalFileSize() const { return total_file_size_; }

    // ---- queries ----
    std::vector<clTargetData*> get();
    // Levels 0..9: up to 10 opponents of that level in the area; 10 and above:
    // the six crown holders in area order; below 0: none.
    std::vector<clTargetData*> get(int level, clEffAreaType area, bool merge);
    // Card-name search: exact names, then names starting with it, then names containing it.
    std::vector<clTargetData*> get(const std::wstring& name);
    // Car-number search on the leading full-width digits of "１２－３４".
    std::vector<clTargetData*> getByNumber(const std::wstring& text);

    // ---- crowns ----
    // Reconciles the record's crown claims with the registered holders;
    // true when it changed (and saved) any record.
    bool update(clTargetData& claimant);
    // Registers the crown holder of an area (link threads).
    void update(clEffAreaType area, const clEffIdType& id);

    // ---- the merge queue ----
    // Queues a copy of a whole record file (link threads).
    void addMerge(const char* bytes, unsigned size);
    // Merges up to `count` queued files (0: all); stops at a damaged one.
    void merge(int count);
    void update(int count) { merge(count); }
    int getMergeCount();

    // ---- USB memory ----
    int usbMemoryMount();
    int usbMemoryUmount();
    unsigned usbMemoryDataCopyFileSize();
    int usbMemoryDataCopy();
    int usbMemoryDataCopyNext(int progress);
    static int usbMemoryDataMerge();
    // The link's merge of the record files on a mounted USB memory; the link
    // installs it (the default queues and merges every file itself).
    using tdUsbMergeJudge = void (*)();
    static void setUsbMergeJudge(tdUsbMergeJudge judge);

private:
    clTargetDataManager();

    struct stPimpl;
    struct stCopyEntry;

    void loadBuiltIns();
    void loadFiles();
    bool courseIsValid(const clTargetData& record, bool log);
    void logLine(const std::string& line);
    static bool mountSequence();

    std::unique_ptr<stPimpl> pimpl_;
    unsigned total_file_size_ = 0;
    // The prepared USB copy.
    std::unique_ptr<std::vector<stCopyEntry>> copy_list_;
    int copy_count_ = 0;
    int copy_done_ = 0;
    int copy_next_ = 0;
    int copy_total_ = 0;
    bool copy_failed_ = false;
};
