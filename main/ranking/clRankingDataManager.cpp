#include "main/ranking/clRankingDataManager.h"

#include "main/car/clTargetDefault.h"
#include "main/car/nsCarParts.h"
#include "main/util/store/clLuaRecordFile.h"
#include "main/util/system/FileHelpers.h"
#include "main/util/system/nsDurableFile.h"
#include "main/util/system/nsSettings.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace {

const char* const kLabel = "[ranking] ";
// Files set aside at one load that are named on the log one by one; the rest are counted.
constexpr int kReportedAside = 20;

using tdCourseList = std::multimap<clEffTimeAttackType, clRankingData>;

int courseIndex(clEffTaCourseType course) {
    return course.get();
}

std::string leafOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The text a ranking file holds: the entry's text and one closing empty line.
std::string fileText(const clRankingData& entry) {
    std::ostringstream out;
    out << entry << '\n';
    return out.str();
}

clRankingData builtIn(int course, int n) {
    const clRankingDefault row(n);
    clRankingData entry;
    entry.course_ = static_cast<signed char>(course);
    entry.id_ = row.getId();
    entry.name_ = clEffNameType(row.getName());
    entry.class_ = static_cast<signed char>(std::clamp(row.data()->zero, 0, 46));
    entry.title_ = clEffTitleType(row.data()->one);
    clCarStyle style;
    row.getCarStyle(style);
    entry.setCarStyle(style);
    if (course <= 10) {
        entry.time_ = 599999;
        for (int i = 0; i < 3; ++i)
            entry.section_[static_cast<std::size_t>(i)] = 149999;
        entry.section_[3] = 150002;
    } else {
        entry.time_ = clRankingData::kNoTime;
        for (int i = 0; i < 5; ++i)
            entry.section_[static_cast<std::size_t>(i)] = 199999;
        entry.section_[5] = 200004;
    }
    return entry;
}

} // namespace

struct clRankingDataManager::stRankingDataManagerPimpl {
    std::array<tdCourseList, kCourses> lists;
    std::array<std::array<clRankingData, kRecCars>, kCourses> byCar;
    std::ostream* trace = nullptr;
    bool ownsTrace = false;
    int setAsideCount = 0;
};

clRankingDataManager* clRankingDataManager::getInstance() {
    if (!sm_instance) {
        // The store registers itself before it loads, as its constructor runs.
        new clRankingDataManager;
        sm_instance->load();
    }
    return sm_instance;
}

void clRankingDataManager::destroy() {
    teSingleton<clRankingDataManager>::destroy();
}

clRankingDataManager::clRankingDataManager() : pimpl_(std::make_unique<stRankingDataManagerPimpl>()) {
    sm_instance = this;
}

clRankingDataManager::~clRankingDataManager() {
    if (pimpl_->ownsTrace)
        delete pimpl_->trace;
}

void clRankingDataManager::setTraceStream(std::ostream* out, bool owns) {
    if (pimpl_->ownsTrace && pimpl_->trace != out)
        delete pimpl_->trace;
    pimpl_->trace = out;
    pimpl_->ownsTrace = owns;
}

void clRankingDataManager::trace(const std::string& line) const {
    if (pimpl_->trace)
        *pimpl_->trace << line << '\n';
}

std::string clRankingDataManager::folder() {
    return nsSettings::storePath("ranking");
}

std::string clRankingDataManager::pathOf(const clRankingData& entry) {
    return folder() + "/" + entry.getFileName();
}

int clRankingDataManager::recCarKindOf(int carModel) {
    const int kind = nsCarParts::CarID2RecCarID(nsCarParts::CarIDGetFromModelID(carModel, true));
    return std::clamp(kind, 0, kRecCars - 1);
}

bool clRankingDataManager::isCourseRecordByCar(clEffTaCourseType course, const clEffIdType& id) const {
    for (const clRankingData& record : pimpl_->byCar[static_cast<std::size_t>(courseIndex(course))])
        if (record.id_ == id)
            return true;
    return false;
}

int clRankingDataManager::insert(const clRankingData& entry) {
    const int c = courseIndex(clEffTaCourseType(entry.course_.get()));
    tdCourseList& list = pimpl_->lists[static_cast<std::size_t>(c)];
    const int kind = recCarKindOf(entry.car_style_.car_.get());
    clRankingData& record = pimpl_->byCar[static_cast<std::size_t>(c)][static_cast<std::size_t>(kind)];

    bool changed = false;
    if (entry.getTime() < record.getTime() || record.time_.get() == 0) {
        record = entry;
        changed = true;
        trace("車別レコードの更新 " + std::to_string(kind) + " ");
    }

    auto own = list.end();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->second.isSameOwner(entry)) {
            own = it;
            break;
        }

    const clEffTimeAttackType key(entry.time_.get());
    auto placed = list.end();
    if (own == list.end()) {
        const auto before = list.lower_bound(key);
        if (before == list.end() && static_cast<int>(list.size()) >= kPlaces) {
            trace("自己記録追加ならず");
            return kNotListed;
        }
        placed = list.insert(before, {key, entry});
        changed = true;
        trace("自己記録新規追加");
    } else if (!(key < clEffTimeAttackType(own->second.time_.get()))) {
        trace("自己記録更新ならず");
    } else {
        list.erase(own);
        placed = list.insert(list.lower_bound(key), {key, entry});
        changed = true;
        trace("自己記録更新");
    }

    int position = placed == list.end() ? static_cast<int>(list.size())
                                        : static_cast<int>(std::distance(list.begin(), placed));
    if (changed) {
        if (position < kPlaces || record.isSameOwner(entry)) {
            save(entry);
            if (!entry.id_.id_devel_ && position < kPlaces)
                trace("ランキング " + std::to_string(position + 1) + " " + entry.getFileName());
        }
        // Beyond the ranking only the holders of a per-car record stay listed.
        int at = 0;
        for (auto& item : list) {
            if (at++ >= kPlaces && !isCourseRecordByCar(clEffTaCourseType(c), item.second.id_))
                item.second.time_ = 0;
        }
        for (auto it = list.begin(); it != list.end();) {
            if (it->second.time_.get() != 0) {
                ++it;
                continue;
            }
            const std::string path = pathOf(it->second);
            trace("DELETE " + path);
            Remove(path);
            if (it == placed)
                placed = list.end();
            it = list.erase(it);
        }
        if (placed == list.end())
            position = static_cast<int>(list.size());
        else
            position = static_cast<int>(std::distance(list.begin(), placed));
    }
    return position < static_cast<int>(list.size()) ? position : kNotListed;
}

std::vector<clK3V9Card> clRankingDataManager::get(clEffTaCourseType course, int count) const {
    std::vector<clK3V9Card> cards;
    const tdCourseList& list = pimpl_->lists[static_cast<std::size_t>(courseIndex(course))];
    for (auto it = list.begin(); it != list.end() && static_cast<int>(cards.size()) < count; ++it) {
        const clRankingData& e = it->second;
        clK3V9Card card(e.getCarStyle());
        card.id_ = e.id_;
        card.setName(e.name_);
        card.title_ = e.title_;
        card.setClass(e.class_.get());
        const std::size_t c = static_cast<std::size_t>(e.course_.get());
        card.ta_time_[c] = e.time_.get();
        card.ta_car_[c] = static_cast<signed char>(e.isOfficial() ? 1 : 0);
        cards.push_back(card);
        if (pimpl_->trace)
            *pimpl_->trace << e << '\n';
    }
    return cards;
}

std::vector<clRankingData> clRankingDataManager::list(clEffTaCourseType course) const {
    std::vector<clRankingData> out;
    for (const auto& item : pimpl_->lists[static_cast<std::size_t>(courseIndex(course))])
        out.push_back(item.second);
    return out;
}

float clRankingDataManager::getCourseRecord(clEffTaCourseType course) const {
    const tdCourseList& list = pimpl_->lists[static_cast<std::size_t>(courseIndex(course))];
    return list.empty() ? 0.0f : list.begin()->second.getTime();
}

std::vector<float> clRankingDataManager::getCourseRecordSection(clEffTaCourseType course) const {
    const tdCourseList& list = pimpl_->lists[static_cast<std::size_t>(courseIndex(course))];
    std::vector<float> out;
    // After a load no list is empty; an empty one reads as six zeros.
    for (int i = 0; i < 6; ++i)
        out.push_back(list.empty() ? 0.0f : list.begin()->second.getSection(i));
    return out;
}

float clRankingDataManager::getCourseRecordByCar(clEffTaCourseType course, int recCarKind) const {
    const int kind = std::clamp(recCarKind, 0, kRecCars - 1);
    const clRankingData& record =
        pimpl_->byCar[static_cast<std::size_t>(courseIndex(course))][static_cast<std::size_t>(kind)];
    return record.time_.get() == 0 ? 0.0f : record.getTime();
}

float clRankingDataManager::getCourseRecordByCar(clEffTaCourseType course, const clEffCarType& car) const {
    return getCourseRecordByCar(course, recCarKindOf(car.get()));
}

bool clRankingDataManager::hasDefault(clEffTaCourseType course) const {
    const tdCourseList& list = pimpl_->lists[static_cast<std::size_t>(courseIndex(course))];
    return static_cast<int>(list.size()) >= kPlaces && std::prev(list.end())->second.id_.id_devel_;
}

void clRankingDataManager::clear() {
    for (int c = 0; c < kCourses; ++c) {
        tdCourseList& list = pimpl_->lists[static_cast<std::size_t>(c)];
        for (const auto& item : list) {
            const std::string path = pathOf(item.second);
            trace("DELETE " + path);
            Remove(path);
        }
        list.clear();
        pimpl_->byCar[static_cast<std::size_t>(c)].fill(clRankingData());
    }
    load();
}

void clRankingDataManager::setAside(const std::string& path, const std::string& why) const {
    ++pimpl_->setAsideCount;
    if (pimpl_->setAsideCount <= kReportedAside)
        std::clog << kLabel << path << " holds no good entry (" << why << ")" << std::endl;
    clLuaRecordFile file({path, std::string(), std::string()}, kLabel);
    if (pimpl_->setAsideCount <= kReportedAside)
        file.setAside();
    else if (std::rename(path.c_str(), file.damagedPath().c_str()) == 0)
        nsDurableFile::syncFolderOf(path);
}

void clRankingDataManager::load() {
    const auto start = std::chrono::steady_clock::now();
    trace("LOAD ");
    pimpl_->setAsideCount = 0;
    const auto paths = GetFileLists(folder(), "*.rank");
    for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
        const std::string path = it->data();
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            trace("OPEN ERROR " + path);
            continue;
        }
        clRankingData entry;
        in >> entry;
        if (entry.hasReadFailure() || leafOf(path) != entry.getFileName()) {
            trace("LOAD ERROR " + path);
            setAside(path, entry.hasReadFailure() ? "it does not read as a ranking entry"
                                                  : "its content names " + entry.getFileName());
            continue;
        }
        trace("LOAD COMPLATE " + path);
        insert(entry);
    }
    if (pimpl_->setAsideCount > kReportedAside)
        std::clog << kLabel << pimpl_->setAsideCount << " ranking files in all were set aside" << std::endl;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    trace("LOAD DONE, TIME " + std::to_string(seconds));
    trace("");
    trace("デフォルトデータ追加");
    for (int c = 0; c < kCourses; ++c)
        for (int n = clRankingDefault::size() - 1; n >= 0; --n)
            insert(builtIn(c, n));
}

bool clRankingDataManager::save(const clRankingData& entry) {
    const std::string path = pathOf(entry);
    const std::string text = fileText(entry);
    // A file that already holds this text is left as it is.
    std::string current;
    if (nsDurableFile::read(path, current, text.size() + 1) && current == text)
        return true;
    clLuaRecordFile file({path, nsDurableFile::folderOf(path) + "/ranking.tmp", std::string()}, kLabel);
    return file.save(text, false);
}

bool clRankingDataManager::remove(const clRankingData& entry) {
    const std::string path = pathOf(entry);
    trace("DELETE " + path);
    return Remove(path);
}

std::ostream& operator<<(std::ostream& out, const clRankingDataManager& store) {
    out << "\nランキングテーブル\n";
    char line[128];
    for (int c = 0; c < clRankingDataManager::kCourses; ++c) {
        out << "コース:" << c << '\n';
        const auto cards = store.get(clEffTaCourseType(c), clRankingDataManager::kPlaces);
        for (std::size_t i = 0; i < cards.size(); ++i) {
            const auto& card = cards[i];
            std::snprintf(
                line, sizeof line, "順位:%d 時間:%f オフィシャル:%d", static_cast<int>(i + 1),
                static_cast<double>(clRankingData::toSeconds(card.ta_time_[static_cast<std::size_t>(c)])),
                static_cast<int>(card.ta_car_[static_cast<std::size_t>(c)].get()));
            out << line << '\n';
        }
        for (int k = 0; k < clRankingDataManager::kRecCars; ++k) {
            std::snprintf(line, sizeof line, "車別コースレコード 車:%d 時間:%f", k,
                          static_cast<double>(store.getCourseRecordByCar(clEffTaCourseType(c), k)));
            out << line << '\n';
        }
    }
    return out;
}
