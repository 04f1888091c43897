#pragma once
// Least form of the target records: what the link needs of them so far, the
// crown holder of each course area. The records with their drives, files and
// merge queue come with the target data model.
#include "main/car/clEffCourseTypes.h"
#include "main/car/clEffIdType.h"

#include <boost/thread/mutex.hpp>

#include <array>
#include <map>

class clTargetData {
public:
    // True when the record holds the crown of the area.
    bool hasCrown(clEffAreaType area) const { return m_crown[static_cast<std::size_t>(area.get())]; }

private:
    friend class clTargetDataManager;
    std::array<bool, clEffAreaType::kCount> m_crown{};
};

class clTargetDataManager {
public:
    static clTargetDataManager* getInstance();

    // The record of the id, made empty when there is none.
    clTargetData& operator[](const clEffIdType& id);
    // Records the id as the holder of the area's crown (and no other record).
    void update(clEffAreaType area, const clEffIdType& id);

private:
    boost::mutex m_mutex;
    std::map<clEffIdType, clTargetData> m_records;
};
