#pragma once
// The cabinet's time-attack rankings: per course an ordered list of the best
// runs (one entry per player; at least 100 places once loaded) and, per
// course, the record of each record car kind. Every listed entry is one
// ranking file under "<store root>/ranking/", written durably; at start the
// store reads those files as data and tops every course up with the 100
// built-in entries.
//
// A ranking file that reads as no entry, or whose content names another file,
// is set aside under "<file>.damaged" and reported, never deleted.
#include "main/car/TimeAttackTenData.h"
#include "main/card/clK3V9Card.h"
#include "main/ranking/clRankingData.h"
#include "main/util/system/teSingleton.h"

#include <array>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// A time in milliseconds as a sort key: "no time" sorts as 1199999.
class clEffTimeAttackType {
public:
    explicit clEffTimeAttackType(int milliseconds) : ms_(milliseconds) {}
    int sortValue() const { return ms_ >= clRankingData::kNoTime ? clRankingData::kNoTimeRead : ms_; }
    bool operator<(const clEffTimeAttackType& o) const { return sortValue() < o.sortValue(); }

private:
    int ms_;
};

class clRankingDataManager : public teSingleton<clRankingDataManager> {
public:
    static constexpr int kCourses = 13;
    static constexpr int kRecCars = 37;
    static constexpr int kPlaces = 100;
    // insert() for a run that is not in the list.
    static constexpr int kNotListed = 100;

    // Makes the store (and loads it) on first use.
    static clRankingDataManager* getInstance();
    static void destroy();

    // Files a run; its 0-based place in its course list, or 100.
    int insert(const clRankingData& entry);
    // The first `count` entries of a course as card records, best first.
    std::vector<clK3V9Card> get(clEffTaCourseType course, int count) const;
    float getCourseRecord(clEffTaCourseType course) const;
    // Sections 0..5 of the course's first entry.
    std::vector<float> getCourseRecordSection(clEffTaCourseType course) const;
    float getCourseRecordByCar(clEffTaCourseType course, int recCarKind) const;
    float getCourseRecordByCar(clEffTaCourseType course, const clEffCarType& car) const;
    bool isCourseRecordByCar(clEffTaCourseType course, const clEffIdType& id) const;
    // A built-in entry still stands in the course's table.
    bool hasDefault(clEffTaCourseType course) const;
    // The listed entries of a course, best first.
    std::vector<clRankingData> list(clEffTaCourseType course) const;

    void clear();
    void load();
    bool save(const clRankingData& entry);
    bool remove(const clRankingData& entry);
    void test() {}

    // A trace of the store's work (none by default); the store owns it when told so.
    void setTraceStream(std::ostream* out, bool owns);

    // The folder of the ranking files and the path of an entry's file.
    static std::string folder();
    static std::string pathOf(const clRankingData& entry);
    // The record car kind of a car model.
    static int recCarKindOf(int carModel);

    friend std::ostream& operator<<(std::ostream& out, const clRankingDataManager& store);

    struct stRankingDataManagerPimpl;

private:
    friend class teSingleton<clRankingDataManager>;
    clRankingDataManager();
    ~clRankingDataManager();
    clRankingDataManager(const clRankingDataManager&) = delete;
    clRankingDataManager& operator=(const clRankingDataManager&) = delete;

    void trace(const std::string& line) const;
    // Moves a file that holds no good entry aside and says so.
    void setAside(const std::string& path, const std::string& why) const;

    std::unique_ptr<stRankingDataManagerPimpl> pimpl_;
};
