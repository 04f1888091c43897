#include "main/target_data/clTargetDataManager.h"

#include "main/car/clTargetDefault.h"
#include "main/card/clCarStyle.h"
#include "main/target_data/TargetPaths.h"
#include "main/target_data/stTargetDataManagerPimpl.h"
#include "main/util/system/FileHelpers.h"
#include "main/util/text/PrintFormat.h"
#include "main/util/text/clRandom.h"

#include <algorithm>
#include <random>

using namespace nsTargetData;

namespace {

const wchar_t* const kGuestName = L"ＧＵＥＳＴ";

bool isDigit(const std::wstring& text, std::size_t i) {
    return i < text.size() && text[i] >= 0xFF10 && text[i] <= 0xFF19;
}
int digitAt(const std::wstring& text, std::size_t i) {
    return static_cast<int>(text[i] - 0xFF10);
}

} // namespace

// ---- life cycle ----

clTargetDataManager* clTargetDataManager::getInstance() {
    if (!teSingleton<clTargetDataManager>::sm_instance)
        new clTargetDataManager();
    return teSingleton<clTargetDataManager>::sm_instance;
}

void clTargetDataManager::destroy() {
    delete teSingleton<clTargetDataManager>::sm_instance;
}

clTargetDataManager::clTargetDataManager() {
    // Set first, so that calls made while loading reach this object.
    teSingleton<clTargetDataManager>::sm_instance = this;
    pimpl_ = std::make_unique<stPimpl>();
    if (clTargetData::stPimpl::merge_judge_size_ == 0)
        clTargetData().getMergeJudgeSize();
    load();
}

clTargetDataManager::~clTargetDataManager() {
    if (teSingleton<clTargetDataManager>::sm_instance == this)
        teSingleton<clTargetDataManager>::sm_instance = nullptr;
}

void clTargetDataManager::logLine(const std::string& line) {
    pimpl_->log_ << line << std::endl;
}

// ---- sorting ----

bool clTargetDataManager::stSorter::operator()(const clTargetData* a, const clTargetData* b) const {
    return a->getLatestDateTime() > b->getLatestDateTime();
}

bool clTargetDataManager::stSorter::operator()(const clTargetMatch& a, const clTargetMatch& b) const {
    return a.getDateTime() > b.getDateTime();
}

bool clTargetDataManager::stSorterFriend::operator()(const clTargetFriend& a, const clTargetFriend& b) const {
    if (a.getPoint() != b.getPoint())
        return a.getPoint() > b.getPoint();
    return (*manager_)[a.getId()].getLatestDateTime() > (*manager_)[b.getId()].getLatestDateTime();
}

// ---- loading ----

void clTargetDataManager::load() {
    pimpl_->records_.clear();
    {
        clMutexLock lock(pimpl_->mutex_);
        pimpl_->holders_.fill(guestId());
    }
    total_file_size_ = 0;
    pimpl_->builtin_count_ = 0;
    loadBuiltIns();
    loadFiles();
}

void clTargetDataManager::loadBuiltIns() {
    std::mt19937 dates(0);
    for (int i = 0; i < clTargetDefault::size(); ++i) {
        const clTargetDefault entry(i);
        if (i != 0 && entry.getName() == kGuestName)
            continue;
        const std::uint32_t x = dates() >> 20;
        const clDateTime date(2007, 5, static_cast<int>(1 + x % 15), static_cast<int>(10 + x % 14), 0, 0, 0);

        clEffIdType id;
        id.id1_ = static_cast<unsigned long>(i);
        id.id2_ = static_cast<unsigned long>(std::clamp(entry.getCarNumber(), 0, 999999));
        id.id_devel_ = true;
        clTargetData& record = (*this)[id];
        record = clTargetData();
        record.setId(id);
        record.setName(entry.getName());
        record.setCarStyle(entry.getCarStyle());
        record.setOriginal(true);
        const clTargetDefault::stData& row = *entry.data();
        for (int a = 0; a < 6; ++a) {
            const clEffAreaType area(a);
            record.setPlayerWinCount(area, std::clamp(row.odoCount, 0, 999999));
            record.setDateTime(area, date);
            record.setClass(area, static_cast<signed char>(std::clamp(row.playerClass, 0, 46)));
            record.setTitle(area, clEffTitleType(row.title));
        }
        const bool crowned = row.crownArea != 6;
        const clEffAreaType crownArea(std::clamp(row.crownArea, 0, 5));
        if (crowned) {
            record.setCrown(crownArea, true);
            record.setCrownGetDateTime(crownArea, date);
            record.setCrownWinDateTime(crownArea, date);
        }
        record.save(std::string());
        if (crowned) {
            clMutexLock lock(pimpl_->mutex_);
            pimpl_->holders_[crownArea.get()] = id;
        }
        ++pimpl_->builtin_count_;
    }
}

bool clTargetDataManager::courseIsValid(const clTargetData& record, bool log) {
    bool valid = true;
    for (int i = 0; i < 6; ++i) {
        const clEffAreaType area(i);
        if (!record.hasTrail(area))
            continue;
        const clEffRampType ramp = record.getRamp(area);
        const int route = std::clamp(record.getRoute(area), 0, 58);
        if (area.hasRamp(ramp) && route < ramp.data().routes &&
            clEffStageType(ramp, clEffRouteType(route)).isEnable())
            continue;
        valid = false;
        if (log)
            logLine(PrintFormatString("FATAL COURSE: AREA %d RAMP %d ROUTE %d %s", i, ramp.get(), route,
                                      record.getFileName()));
    }
    return valid;
}

void clTargetDataManager::loadFiles() {
    const auto files = GetFileLists(nsTargetPaths::targetFolder() + "/", nsTargetPaths::kFilePattern);
    clTargetData scratch;
    for (const tdFilePath& entry : files) {
        const std::string path(entry.data());
        scratch.loadHeader(path);
        const std::string defaultPath = scratch.getFileName();
        if (!scratch || SplitPath(path).second != SplitPath(defaultPath).second) {
            Remove(path);
            logLine("FATAL DATA CANT LOAD : ID " + defaultPath);
            continue;
        }
        const bool known = has(scratch.getId());
        if (scratch.getVersion() != clTargetData::kVersion) {
            Remove(path);
            logLine("INCOMPATIBLE VERSION : " + defaultPath);
            continue;
        }
        total_file_size_ += scratch.getFileSize();
        if (known) {
            if (!scratch.getId().id_devel_)
                logLine("FATAL DATA DUP : ID " + path + " ");
            continue;
        }
        if (!courseIsValid(scratch, true))
            continue;
        clTargetData& stored = pimpl_->records_.emplace(scratch.getId(), scratch).first->second;
        update(stored);
        stored.rest();
    }
}

void clTargetDataManager::clear() {
    while (!pimpl_->records_.empty())
        remove(pimpl_->records_.begin()->first);
    load();
}

void clTargetDataManager::rest() {
    for (auto& [id, record] : pimpl_->records_)
        record.rest();
}

// ---- lookup ----

clTargetData& clTargetDataManager::operator[](const clEffIdType& id) {
    const auto it = pimpl_->records_.find(id);
    if (it != pimpl_->records_.end())
        return it->second;
    clTargetData guest;
    guest.setId(id);
    guest.setName(kGuestName);
    return pimpl_->records_.emplace(id, guest).first->second;
}

bool clTargetDataManager::has(const clEffIdType& id) const {
    return pimpl_->records_.count(id) != 0;
}

void clTargetDataManager::remove(const clEffIdType& id) {
    const auto it = pimpl_->records_.find(id);
    if (it == pimpl_->records_.end())
        return;
    Remove(nsTargetPaths::targetFolder() + "/" + id.getFileName() + nsTargetPaths::kFileSuffix);
    pimpl_->records_.erase(it);
}

int clTargetDataManager::size() const {
    return static_cast<int>(pimpl_->records_.size());
}

int clTargetDataManager::getRealSize() const {
    return std::max(0, size() - pimpl_->builtin_count_);
}

void clTargetDataManager::setIgnore(const clEffIdType& id) {
    pimpl_->ignore_ = id;
}

// ---- queries ----

std::vector<clTargetData*> clTargetDataManager::get() {
    merge(0);
    std::vector<clTargetData*> list;
    list.reserve(pimpl_->records_.size());
    for (auto& [id, record] : pimpl_->records_)
        list.push_back(&record);
    std::sort(list.begin(), list.end(), stSorter());
    return list;
}

std::vector<clTargetData*> clTargetDataManager::get(int level, clEffAreaType area, bool mergeFirst) {
    if (mergeFirst)
        merge(0);
    std::vector<clTargetData*> list;
    if (level < 0)
        return list;
    if (level >= 10) {
        std::array<clEffIdType, 6> holders;
        {
            clMutexLock lock(pimpl_->mutex_);
            holders = pimpl_->holders_;
        }
        for (const clEffIdType& id : holders)
            list.push_back(&(*this)[id]);
        return list;
    }
    for (auto& [id, record] : pimpl_->records_) {
        if (id == guestId() || id == pimpl_->ignore_)
            continue;
        if (record.getTargetLevel(area) != level)
            continue;
        if (record.hasOriginal() || record.hasTrail(area))
            list.push_back(&record);
    }
    std::sort(list.begin(), list.end(), [area](const clTargetData* a, const clTargetData* b) {
        const clDateTime da = a->getDateTime(area);
        const clDateTime db = b->getDateTime(area);
        if (da != db)
            return da > db;
        return b->getId() < a->getId();
    });
    while (list.size() > 10)
        list.erase(list.begin() + clRandom(0, static_cast<int>(list.size()) - 1).draw());
    return list;
}

std::vector<clTargetData*> clTargetDataManager::get(const std::wstring& name) {
    merge(0);
    std::vector<clTargetData*> exact, prefix, contained;
    if (name.empty())
        return exact;
    exact.reserve(pimpl_->records_.size());
    prefix.reserve(pimpl_->records_.size());
    contained.reserve(pimpl_->records_.size());
    const std::wstring key = clEffNameType(name).getStrip();
    for (auto& [id, record] : pimpl_->records_) {
        if (id == guestId() || id == pimpl_->ignore_)
            continue;
        if (!record.hasOriginal() && !record.hasTrail())
            continue;
        const std::wstring recordName = record.getName();
        if (recordName == name) {
            exact.push_back(&record);
            continue;
        }
        const std::size_t at = recordName.find(key);
        if (at == 0)
            prefix.push_back(&record);
        else if (at != std::wstring::npos)
            contained.push_back(&record);
    }
    std::sort(exact.begin(), exact.end(), stSorter());
    std::sort(prefix.begin(), prefix.end(), stSorter());
    std::sort(contained.begin(), contained.end(), stSorter());
    exact.insert(exact.end(), prefix.begin(), prefix.end());
    exact.insert(exact.end(), contained.begin(), contained.end());
    return exact;
}

std::vector<clTargetData*> clTargetDataManager::getByNumber(const std::wstring& text) {
    merge(0);
    std::vector<clTargetData*> list;
    if (!isDigit(text, 0))
        return list;
    int value = digitAt(text, 0) * 1000;
    int divisor = 1000;
    if (isDigit(text, 1)) {
        value += digitAt(text, 1) * 100;
        divisor = 100;
        if (isDigit(text, 3)) {
            value += digitAt(text, 3) * 10;
            divisor = 10;
            if (isDigit(text, 4)) {
                value += digitAt(text, 4);
                divisor = 1;
            }
        }
    }
    list.reserve(pimpl_->records_.size());
    for (auto& [id, record] : pimpl_->records_) {
        if (id == guestId() || id == pimpl_->ignore_)
            continue;
        if (record.getCarNumber() / divisor == value / divisor)
            list.push_back(&record);
    }
    std::sort(list.begin(), list.end(), stSorter());
    return list;
}
