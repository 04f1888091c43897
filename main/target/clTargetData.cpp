#include "main/target/clTargetData.h"

#include "main/target/clTargetDataManager.h"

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

clTargetData& clTargetDataManager::operator[](const clEffIdType& id) {
    auto it = m_records.find(id);
    if (it == m_records.end())
        it = m_records.emplace(id, clTargetData(id)).first;
    return it->second;
}

std::vector<clTargetData> clTargetDataManager::get(const std::wstring& name) const {
    std::vector<clTargetData> found;
    for (const auto& [id, record] : m_records)
        if (record.m_name == name)
            found.push_back(record);
    return found;
}
