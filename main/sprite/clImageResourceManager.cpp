#include "main/sprite/clImageResourceManager.h"

void clImageResourceManager::create(const stFileData* files, int count) {
    if (sm_instance)
        return;
    sm_instance = new clImageResourceManager;
    sm_instance->m_files = files;
    sm_instance->m_count = count < 0 ? 0 : count;
}

void clImageResourceManager::destroy() {
    delete sm_instance;
    sm_instance = nullptr;
}

void clImageResourceManager::update() {
    if (sm_instance)
        ++sm_instance->m_updates;
}

void clImageResourceManager::freeAll(bool, bool) {
    if (sm_instance)
        ++sm_instance->m_frees;
}
