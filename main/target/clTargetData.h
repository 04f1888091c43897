#pragma once
// Least form of one target record: the card holder it belongs to and the few
// marks the play chains read. Its file, its recorded drives and the crown
// judgement come with the target data model itself.
#include "main/car/clEffIdType.h"
#include "main/card/clK3V9Card.h"
#include "main/util/text/clDateTime.h"

#include <string>
#include <vector>

class clTargetData {
public:
    static constexpr int kAreas = 6;

    clTargetData() = default;
    explicit clTargetData(const clEffIdType& id) : m_id(id) {}

    // The record's file; an empty path is its own file under the store. The
    // least form keeps the record in memory only.
    bool save(const std::string& path);
    void setCard(const clK3V9Card& card);
    bool hasNewLose() const { return m_new_lose; }
    void setNewLose(bool on, const clDateTime& when);
    void clrTrail(int area);
    bool hasTrail(int area) const { return area >= 0 && area < kAreas && m_trail[area]; }
    bool hasCrown(int area) const { return area >= 0 && area < kAreas && m_crown[area]; }
    int getArea() const { return m_area; }
    const clEffIdType& getId() const { return m_id; }
    const std::vector<clTargetData>& getRevengeTargetList() const { return m_revenge; }
    bool hasSearchName() const { return !m_search_name.empty(); }
    const std::wstring& getSearchName() const { return m_search_name; }

    clEffIdType m_id;
    bool m_new_lose = false;
    clDateTime m_new_lose_time;
    bool m_trail[kAreas] = {};
    bool m_crown[kAreas] = {};
    int m_area = 0;
    std::vector<clTargetData> m_revenge;
    std::wstring m_search_name;
    std::wstring m_name;
    int m_saves = 0;
};
