#include "main/sprite/clImageResourceManager.h"

#include "main/sprite/nsSpriteContext.h"

#include "engine/attrs/kvTextureAttr.h"
#include "engine/gfx/kvImage.h"
#include "engine/gfx/kvVisualContext.h"

#include <cstdio>

namespace {
nsSpriteContext::tdSource gSource = nullptr;
}

void nsSpriteContext::setSource(tdSource source) {
    gSource = source;
}

Zuz::Gfx::kvVisualContext* nsSpriteContext::main() {
    return gSource ? gSource() : nullptr;
}

clImageResourceManager* clImageResourceManager::create(const stFileData* table, int count) {
    if (!sm_instance)
        sm_instance = new clImageResourceManager(table, count);
    return sm_instance;
}

void clImageResourceManager::destroy() {
    delete sm_instance;
    sm_instance = nullptr;
}

clImageResourceManager::clImageResourceManager(const stFileData* table, int count)
    : m_table(table), m_count(table && count > 0 ? count : 0), m_slots(static_cast<std::size_t>(m_count)) {}

clImageResourceManager::~clImageResourceManager() {
    for (int id = 1; id < m_count; ++id)
        releaseNow(id, false);
}

bool clImageResourceManager::chkValidedFileID(int id) const {
    if (chkQuiet(id))
        return true;
    std::printf("[ clImageResourceManager ] ::chkValidedFileID %d invalid\n", id);
    return false;
}

bool clImageResourceManager::load(int id, bool now) {
    if (!chkValidedFileID(id))
        return false;
    if (!now) {
        m_load_queue.push_back(id);
        return true;
    }
    return takeNow(id);
}

void clImageResourceManager::free(int id, bool releaseOne, bool now) {
    if (!chkValidedFileID(id))
        return;
    if (now)
        releaseNow(id, releaseOne);
    else
        m_free_queue.emplace_back(id, releaseOne);
}

void clImageResourceManager::freeAll(bool releaseOne, bool now) {
    for (int id = m_count - 1; id >= 1; --id)
        free(id, releaseOne, now);
}

void clImageResourceManager::update() {
    while (!m_load_queue.empty()) {
        const int id = m_load_queue.front();
        m_load_queue.pop_front();
        if (chkValidedFileID(id))
            takeNow(id);
    }
    while (!m_free_queue.empty()) {
        const auto [id, one] = m_free_queue.front();
        m_free_queue.pop_front();
        if (chkValidedFileID(id))
            releaseNow(id, one);
    }
}

bool clImageResourceManager::takeNow(int id) {
    stImageSlot& slot = m_slots[static_cast<std::size_t>(id)];
    if (slot.count > 0) {
        ++slot.count;
        return true;
    }
    const char* path = getFileName(id);
    Zuz::Gfx::kvVisualContext* const vc = nsSpriteContext::main();
    if (!path || !*path || !vc)
        return false;
    Zuz::Gfx::kvImage* image = Zuz::Gfx::kvImage::_instantiateFromPool(nullptr);
    if (!image)
        return false; // made holding one reference, ours
    if (!image->load(path)) {
        image->release();
        return false;
    }
    Zuz::Attrs::kvTextureAttr* texture = Zuz::Attrs::kvTextureAttr::_instantiateFromPool(nullptr);
    if (!texture) {
        image->release();
        return false;
    }
    texture->setImage(image, 0);
    image->release();
    texture->apply(vc);
    const int handle = texture->_texId;
    if (handle < 0) {
        texture->release();
        return false;
    }
    vc->setTexture(handle, 0);
    vc->setTextureMinificationFilter(handle, Zuz::Gfx::KV_GFX_TEXTURE_FILTER_LINEAR);
    vc->setTextureMagnificationFilter(handle, Zuz::Gfx::KV_GFX_TEXTURE_FILTER_LINEAR);
    vc->setTextureAddressingMode(handle, Zuz::Gfx::KV_GFX_TEXTURE_WRAP_CLAMP,
                                 Zuz::Gfx::KV_GFX_TEXTURE_WRAP_CLAMP);
    slot.texture = texture;
    slot.state = 2;
    slot.count = 1;
    return true;
}

void clImageResourceManager::releaseNow(int id, bool releaseOne) {
    stImageSlot& slot = m_slots[static_cast<std::size_t>(id)];
    if (slot.count <= 0)
        return;
    if (releaseOne && --slot.count >= 1)
        return;
    if (slot.state == 2) {
        if (slot.texture)
            slot.texture->release(); // the last reference deletes the texture
        slot.texture = nullptr;
        slot.state = 0;
        slot.count = 0;
    }
}

bool clImageResourceManager::isLive(int id) const {
    return chkValidedFileID(id) && m_slots[static_cast<std::size_t>(id)].state == 2;
}

bool clImageResourceManager::isAlpha(int id) const {
    return chkValidedFileID(id) && m_table[id].alpha_ != 0;
}

const float* clImageResourceManager::getSize(int id) const {
    return chkValidedFileID(id) ? m_table[id].size_ : nullptr;
}

const float* clImageResourceManager::getNormalizeSize(int id) const {
    return chkValidedFileID(id) ? m_table[id].normalize_size_ : nullptr;
}

const float* clImageResourceManager::getRealSize(int id) const {
    return chkValidedFileID(id) ? m_table[id].real_size_ : nullptr;
}

int clImageResourceManager::getTextureHandle(int id) const {
    if (!chkValidedFileID(id))
        return -1;
    const stImageSlot& slot = m_slots[static_cast<std::size_t>(id)];
    return slot.state == 2 && slot.texture ? slot.texture->_texId : -1;
}

int clImageResourceManager::getPalleteMember(int id) const {
    return chkValidedFileID(id) ? m_table[id].pallete_member_ : -1;
}

const char* clImageResourceManager::getFileName(int id) const {
    if (!chkValidedFileID(id))
        return nullptr;
    const auto made = m_files.find(id);
    return made != m_files.end() ? made->second.c_str() : m_table[id].file_name_;
}

bool clImageResourceManager::setImageFile(int id, const std::string& path) {
    if (!chkValidedFileID(id))
        return false;
    releaseNow(id, false);
    if (path.empty())
        m_files.erase(id);
    else
        m_files[id] = path;
    return true;
}

bool clImageResourceManager::setPngImageData(int id, const unsigned char*) {
    if (!chkValidedFileID(id))
        return false;
    std::printf(
        "[ clImageResourceManager ] ::setPngImageData %d refused: pictures reach the table as files\n", id);
    return false;
}
