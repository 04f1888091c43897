// Record files to and from USB memory, for the operator's ghost data page.
// Mounting and unmounting go through the system actions; the files on the
// mounted memory are written by the program itself, each through a temporary
// file and a rename, so a pulled stick never holds a torn record file.
#include "main/target_data/TargetPaths.h"
#include "main/target_data/clTargetDataManager.h"
#include "main/target_data/stTargetDataManagerPimpl.h"
#include "main/util/system/FileHelpers.h"
#include "main/util/system/clSystemActions.h"
#include "main/util/system/nsDurableFile.h"
#include "main/util/text/PrintFormat.h"

#include <sys/stat.h>

#include <cstdio>
#include <iostream>

namespace {

// Record files are small; anything larger is not a record file.
constexpr std::size_t kMaxRecordFileBytes = std::size_t(32) << 20;

clTargetDataManager::tdUsbMergeJudge g_usbMergeJudge = nullptr;

void makeFolder(const std::string& path) {
    ::mkdir(path.c_str(), 0755);
}

std::vector<std::string> recordFiles(const std::string& folder) {
    std::vector<std::string> paths;
    for (const tdFilePath& p : GetFileLists(folder, nsTargetPaths::kFilePattern))
        paths.emplace_back(p.data());
    return paths;
}

bool copyFile(const std::string& from, const std::string& to) {
    std::string bytes;
    if (!nsDurableFile::read(from, bytes, kMaxRecordFileBytes))
        return false;
    nsDurableFile::stPaths paths;
    paths.file = to;
    paths.temp = nsDurableFile::folderOf(to) + "/target.tmp";
    return nsDurableFile::replace(paths, bytes, false);
}

// Until the link installs its merge judge: every record file of the memory
// goes through the merge queue; a damaged one is dropped with its error line
// and the others still merge.
void mergeUsbFiles() {
    clTargetDataManager& manager = *clTargetDataManager::getInstance();
    for (const std::string& path : recordFiles(nsTargetPaths::usbDataFolder())) {
        std::string bytes;
        if (nsDurableFile::read(path, bytes, kMaxRecordFileBytes))
            manager.addMerge(bytes.data(), static_cast<unsigned>(bytes.size()));
    }
    while (manager.getMergeCount() > 0)
        manager.merge(0);
    manager.rest();
}

} // namespace

void clTargetDataManager::setUsbMergeJudge(tdUsbMergeJudge judge) {
    g_usbMergeJudge = judge;
}

bool clTargetDataManager::mountSequence() {
    makeFolder(nsTargetPaths::usbMountPoint());
    if (!clSystemActions::current().mount(nsTargetPaths::usbDevice(), nsTargetPaths::usbMountPoint(), "vfat"))
        return false;
    makeFolder(nsTargetPaths::usbDataFolder());
    return true;
}

int clTargetDataManager::usbMemoryMount() {
    return mountSequence() ? 0 : 1;
}

int clTargetDataManager::usbMemoryUmount() {
    return clSystemActions::current().unmount(nsTargetPaths::usbMountPoint()) ? 0 : 1;
}

unsigned clTargetDataManager::usbMemoryDataCopyFileSize() {
    unsigned total = 0;
    for (const std::string& path : recordFiles(nsTargetPaths::targetFolder())) {
        clTargetData record;
        record.loadHeader(path);
        if (!record.hasOriginal() && courseIsValid(record, false))
            total += record.getFileSize();
    }
    total_file_size_ = total;
    return total;
}

int clTargetDataManager::usbMemoryDataCopy() {
    std::cout << "int clTargetDataManager::usbMemoryDataCopy ();" << std::endl;
    if (!mountSequence())
        return -1;
    if (copy_list_)
        return -1;
    const std::vector<std::string> files = recordFiles(nsTargetPaths::targetFolder());
    copy_list_ = std::make_unique<std::vector<stCopyEntry>>(files.size());
    copy_count_ = static_cast<int>(files.size());
    copy_total_ = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        stCopyEntry& entry = (*copy_list_)[i];
        entry.source = files[i];
        entry.record.loadHeader(entry.source);
        entry.copyable = !entry.record.hasOriginal() && courseIsValid(entry.record, false);
        entry.selected = entry.copyable;
        if (entry.selected)
            ++copy_total_;
    }
    for (const std::string& old : recordFiles(nsTargetPaths::usbDataFolder()))
        Remove(old);
    copy_done_ = 0;
    copy_next_ = 0;
    copy_failed_ = false;
    if (copy_total_ == 0) {
        clTargetData::clrUSB();
        copy_list_.reset();
        usbMemoryUmount();
    }
    return copy_total_;
}

int clTargetDataManager::usbMemoryDataCopyNext(int progress) {
    if (!copy_list_)
        return 0;
    clTargetData::setUSB();
    stCopyEntry* entry = nullptr;
    while (copy_next_ < copy_count_) {
        stCopyEntry& candidate = (*copy_list_)[copy_next_++];
        if (candidate.selected) {
            entry = &candidate;
            break;
        }
    }
    if (entry) {
        const std::string destination = entry->record.getFileName();
        if (copyFile(entry->source, destination))
            std::cout << PrintFormatString("No%3d : %03d%% : DATA %3d : %s\n", copy_done_, progress,
                                           copy_next_, entry->source + " " + destination)
                      << std::flush;
        else
            copy_failed_ = true;
        ++copy_done_;
    }
    if (copy_done_ < copy_total_ && !copy_failed_)
        return copy_total_ - copy_done_;
    const bool failed = copy_failed_;
    clTargetData::clrUSB();
    copy_list_.reset();
    usbMemoryUmount();
    return failed ? -1 : copy_total_ - copy_done_;
}

int clTargetDataManager::usbMemoryDataMerge() {
    if (!mountSequence())
        return -1;
    if (g_usbMergeJudge)
        g_usbMergeJudge();
    else
        mergeUsbFiles();
    clSystemActions::current().unmount(nsTargetPaths::usbMountPoint());
    return 0;
}
