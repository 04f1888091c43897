#pragma once
// Least form of the target data model's manager: the records by card id, in
// memory; an id without a record reads as a guest record.
#include "main/target/clTargetData.h"

#include <map>
#include <string>
#include <vector>

class clTargetDataManager {
public:
    // Made (and loaded) on first use.
    static clTargetDataManager* getInstance();
    static void destroy();

    // Merges queued records (n of them, 0 all); the least form has no queue.
    void update(int n);
    void rest() {}
    void load() { ++m_loads; }
    // The record of an id; an unknown id gets a guest record of that id.
    clTargetData& operator[](const clEffIdType& id);
    // The records of a card holder's name, newest first.
    std::vector<clTargetData> get(const std::wstring& name) const;
    void setIgnore(const clEffIdType& id) { m_ignore = id; }

    std::map<clEffIdType, clTargetData> m_records;
    clEffIdType m_ignore;
    int m_updates = 0;
    int m_loads = 0;

private:
    static inline clTargetDataManager* sm_instance = nullptr;
};
