// The merge queue: record files from other cabinets arrive on the link
// threads and are only queued there; the main side parses and folds them in.
#include "main/target_data/clTargetDataManager.h"
#include "main/target_data/stTargetDataManagerPimpl.h"
#include "main/util/system/FileHelpers.h"

namespace {

constexpr std::size_t kSpareMax = 4;

} // namespace

void clTargetDataManager::addMerge(const char* bytes, unsigned size) {
    clMutexLock lock(pimpl_->mutex_);
    std::vector<char> buffer;
    if (!pimpl_->spare_.empty()) {
        buffer = std::move(pimpl_->spare_.front());
        pimpl_->spare_.pop_front();
    }
    buffer.assign(bytes, bytes + size);
    pimpl_->queue_.push_back(std::move(buffer));
    pimpl_->merge_pending_ = true;
}

int clTargetDataManager::getMergeCount() {
    clMutexLock lock(pimpl_->mutex_);
    return static_cast<int>(pimpl_->queue_.size());
}

void clTargetDataManager::merge(int count) {
    for (int pass = 0; count == 0 || pass < count; ++pass) {
        if (!pimpl_->merge_pending_)
            return;
        std::vector<char> buffer;
        {
            clMutexLock lock(pimpl_->mutex_);
            buffer = std::move(pimpl_->queue_.front());
            pimpl_->queue_.pop_front();
            if (pimpl_->queue_.empty())
                pimpl_->merge_pending_ = false;
        }
        clTargetData received(buffer.data(), static_cast<unsigned>(buffer.size()));
        {
            clMutexLock lock(pimpl_->mutex_);
            if (pimpl_->spare_.size() < kSpareMax)
                pimpl_->spare_.push_back(std::move(buffer));
        }
        const clEffIdType id = received.getId();
        if (!received) {
            logLine("[target manager] merge error id?:" + id.getFileName());
            return;
        }
        if (!has(id)) {
            logLine("[target manager] merge new data id:" + id.getFileName());
            clTargetData& record = (*this)[id];
            record = received;
            // Its drives came whole with the file: a file left under this
            // id's name (one the load refused) must not replace them.
            record.pimpl_->trails_loaded_ = true;
            update(record);
            record.save(std::string());
            record.rest();
            continue;
        }
        clTargetData& record = (*this)[id];
        const clTargetData backup(record);
        record.setId(id);
        record.merge(received);
        update(record);
        int step = 0;
        if (!received.hasTrail() && record.equalHeader(backup, &step))
            continue;
        logLine("[target manager] merge update id:" + id.getFileName() + " count:" + std::to_string(step));
        record.save(std::string());
        record.rest();
    }
}
