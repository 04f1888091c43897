#include "main/target_data/clTargetData.h"

#include "main/target_data/clTargetDataManager.h"
#include "main/util/system/FileHelpers.h"

bool clTargetData::save(const std::string&) {
    ++m_saves;
    return true;
}

void clTargetData::setCard(const clK3V9Card& card) {
    m_name = card.getName().getStrip();
}

void clTargetData::setNewLose(bool on, const clDateTime& when) {
    m_new_lose = on;
    m_new_lose_time = when;
}

void clTargetData::clrTrail(int area) {
    if (area >= 0 && area < kAreas)
        m_trail[area] = false;
}

clTargetDataManager* clTargetDataManager::getInstance() {
    if (!sm_instance) {
        sm_instance = new clTargetDataManager;
        sm_instance->load();
    }
    return sm_instance;
}

void clTargetDataManager::destroy() {
    delete sm_instance;
    sm_instance = nullptr;
}

void clTargetDataManager::update(int) {
    ++m_updates;
}

void clTargetDataManager::update(clEffAreaType areaType, const clEffIdType& holder) {
    const int area = areaType.get();
    if (area < 0 || area >= clTargetData::kAreas)
        return;
    for (auto& [id, record] : m_records)
        record.m_crown[area] = false;
    (*this)[holder].m_crown[area] = true;
}

clTargetData& clTargetDataManager::operator[](const clEffIdType& id) {
    clMutexLock lock(m_mutex);
    auto it = m_records.find(id);
    if (it == m_records.end())
        it = m_records.emplace(id, clTargetData(id)).first;
    return it->second;
}

void clTargetDataManager::update(clEffAreaType area, const clEffIdType& id) {
    clMutexLock lock(m_mutex);
    const int index = area.get();
    for (auto& [key, record] : m_records)
        record.m_crown[index] = false;
    auto it = m_records.find(id);
    if (it == m_records.end())
        it = m_records.emplace(id, clTargetData(id)).first;
    it->second.m_crown[index] = true;
}

std::vector<clTargetData> clTargetDataManager::get(const std::wstring& name) const {
    std::vector<clTargetData> found;
    for (const auto& [id, record] : m_records)
        if (record.m_name == name)
            found.push_back(record);
    return found;
}
