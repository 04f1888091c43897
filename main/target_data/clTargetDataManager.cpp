#include "main/target_data/clTargetDataManager.h"

#include "main/util/system/FileHelpers.h"

clTargetDataManager* clTargetDataManager::getInstance() {
    static clTargetDataManager manager;
    return &manager;
}

clTargetData& clTargetDataManager::operator[](const clEffIdType& id) {
    clMutexLock lock(m_mutex);
    return m_records[id];
}

void clTargetDataManager::update(clEffAreaType area, const clEffIdType& id) {
    clMutexLock lock(m_mutex);
    const auto index = static_cast<std::size_t>(area.get());
    for (auto& [key, record] : m_records)
        record.m_crown[index] = false;
    m_records[id].m_crown[index] = true;
}
