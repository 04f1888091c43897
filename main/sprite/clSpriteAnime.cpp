#include "main/sprite/clSpriteAnime.h"

#include "main/sprite/clImageResourceManager.h"
#include "main/sprite/clSpriteManager.h"
#include "main/sprite/clSpriteTrace.h"

#include "tables/sprite/AnimeTable.h"
#include "tables/sprite/ImageTables.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

constexpr int kMaxFrames = 65535;

std::int32_t readInt(const unsigned char* p) {
    std::int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

int imageLimit() {
    const clImageResourceManager* images = clImageResourceManager::getInstance();
    return images ? images->getCount() : nsImage::kImageFileCount;
}

bool isSubImage(int id) {
    return id <= -2 && id >= -(kImageUVCount - 1);
}

bool isImage(int id) {
    return id >= 2 && id < imageLimit();
}

} // namespace

nsSpriteAnime::emCheck nsSpriteAnime::checkData(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (!bytes || size < 9)
        return kShort;
    const std::int32_t frames = readInt(bytes);
    if (frames < 1 || frames > kMaxFrames)
        return kFrameCount;
    const std::size_t table = 8 + 8 * static_cast<std::size_t>(frames);
    if (table > size)
        return kFrameTable;
    const std::size_t parts = (size - table) / sizeof(stAnmPart);
    for (std::int32_t f = 0; f < frames; ++f) {
        stAnmFrame fr;
        std::memcpy(&fr, bytes + 8 + 8 * static_cast<std::size_t>(f), sizeof fr);
        if (fr.first < 0 || fr.count < 0 || static_cast<std::size_t>(fr.first) > parts ||
            static_cast<std::size_t>(fr.count) > parts - static_cast<std::size_t>(fr.first))
            return kPartRange;
        for (std::int32_t p = 0; p < fr.count; ++p) {
            stAnmPart part;
            std::memcpy(&part, bytes + table + sizeof(stAnmPart) * static_cast<std::size_t>(fr.first + p),
                        sizeof part);
            for (float v : {part.a, part.b, part.c, part.d, part.tx, part.ty})
                if (!std::isfinite(v))
                    return kBadNumber;
        }
    }
    return kOk;
}

clSpriteAnime::clSpriteAnime(clSpriteManager* manager) : m_manager(manager) {}

clSpriteManager* clSpriteAnime::manager() const {
    return m_manager ? m_manager : clSpriteManager::getMain();
}

bool clSpriteAnime::loadFile(int id) {
    m_flags |= FLAG_NOT_LOADED;
    m_data = nullptr;
    m_id = id;
    if (id < 0 || id >= kAnimeFileCount) {
        std::printf("illigal anmid %d\n", id);
        return false;
    }
    const char* path = sprite_anime_data_file[id];
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!*path || !in) {
        std::printf("cant open %s\n", path);
        return false;
    }
    const std::streamoff size = in.tellg();
    if (size < 9) {
        std::printf("illigal file size %s\n", path);
        return false;
    }
    m_file.assign(static_cast<std::size_t>(size), 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(m_file.data()), size);
    if (in.gcount() != size) {
        std::printf("can't file read %s\n", path);
        return false;
    }
    const nsSpriteAnime::emCheck check = nsSpriteAnime::checkData(m_file.data(), m_file.size());
    if (check == nsSpriteAnime::kFrameCount)
        return false;
    if (check != nsSpriteAnime::kOk) {
        std::printf("illigal anm data %s\n", path);
        return false;
    }
    m_data = m_file.data();
    return true;
}

void clSpriteAnime::setAnime(int id, ANM mode, int startFrame, int length, int wait) {
    clrBound();
    if (loadFile(id))
        start(mode, startFrame, length, wait);
}

void clSpriteAnime::setAnime(ANM mode, int startFrame, int length, int wait) {
    if (!*this)
        return;
    start(mode, startFrame, length, wait);
}

void clSpriteAnime::setAnime(const void* data, int size, ANM mode, int startFrame, int length, int wait) {
    clrBound();
    m_flags |= FLAG_NOT_LOADED;
    m_data = nullptr;
    m_id = -1;
    if (!data)
        return;
    if (size > 0) {
        if (nsSpriteAnime::checkData(data, static_cast<std::size_t>(size)) != nsSpriteAnime::kOk)
            return;
    } else {
        const std::int32_t frames = readInt(static_cast<const unsigned char*>(data));
        if (frames < 1 || frames > kMaxFrames)
            return;
    }
    m_data = static_cast<const unsigned char*>(data);
    start(mode, startFrame, length, wait);
}

int clSpriteAnime::frameCount() const {
    return m_data ? readInt(m_data) : 0;
}

void clSpriteAnime::start(ANM mode, int startFrame, int length, int wait) {
    m_mode = mode;
    if (mode == ANM_STOP)
        m_flags |= FLAG_BOUND;
    const int frames = frameCount();
    if (length == 0)
        length = frames - startFrame;
    if (startFrame < 0 || length <= 0 || startFrame > frames - length) {
        m_flags |= FLAG_RANGE;
        return;
    }
    m_flags &= ~(FLAG_NOT_LOADED | FLAG_RANGE | FLAG_BOUND | FLAG_HIDDEN);
    m_length = length;
    m_start = (mode & ANM_BACK) ? startFrame + length - 1 : startFrame;
    m_current = m_next = m_start;
    m_wait = m_wait_count = wait;
    m_remaining = length;
    if (mode == ANM_ONCE_HIDE)
        m_flags |= FLAG_HIDDEN;
}

void clSpriteAnime::stop() {
    m_flags |= FLAG_BOUND;
    m_mode = ANM_STOP;
}

int clSpriteAnime::getFrames() const {
    return *this ? frameCount() : 0;
}

void clSpriteAnime::update() {
    step(true);
}

void clSpriteAnime::anime() {
    step(false);
}

void clSpriteAnime::step(bool moveCurrent) {
    if (!*this)
        return;
    if (moveCurrent)
        m_current = m_next;
    if (--m_wait_count > 0)
        return;
    m_wait_count = m_wait;
    const bool back = (m_mode & ANM_BACK) != 0;
    if (--m_remaining > 0) {
        m_next = m_current + (back ? -1 : 1);
        return;
    }
    const int first = m_start;
    switch (static_cast<int>(m_mode)) {
    case 2:
    case 5:
    case 133:
        m_flags |= FLAG_BOUND | FLAG_HIDDEN;
        break;
    case 3:
    case 131:
        m_flags |= FLAG_BOUND;
        m_next = first;
        m_mode = ANM_STOP;
        break;
    case 4:
    case 132:
        m_flags |= FLAG_BOUND;
        m_mode = ANM_STOP;
        break;
    case 6:
    case 134:
        m_flags |= FLAG_BOUND;
        m_remaining = m_length;
        m_next = first;
        break;
    case 7:
    case 135: {
        m_flags |= FLAG_BOUND;
        m_mode = static_cast<ANM>(static_cast<int>(m_mode) ^ ANM_BACK);
        m_remaining = m_length - 1;
        const bool nowBack = (m_mode & ANM_BACK) != 0;
        if (m_length > 1)
            m_next = m_current + (nowBack ? -1 : 1);
        break;
    }
    default:
        // Mode 1, and the modes without a defined end (129, 130, unknown
        // values): stand on the last frame shown.
        m_flags |= FLAG_BOUND;
        break;
    }
}

const stAnmFrame* clSpriteAnime::frameAt(int f) const {
    return reinterpret_cast<const stAnmFrame*>(m_data + 8 + 8 * static_cast<std::size_t>(f));
}

const stAnmPart* clSpriteAnime::partAt(int p) const {
    return reinterpret_cast<const stAnmPart*>(m_data + 8 + 8 * static_cast<std::size_t>(frameCount()) +
                                              sizeof(stAnmPart) * static_cast<std::size_t>(p));
}

void clSpriteAnime::draw() {
    if (!*this || isHidden())
        return;
    const int frames = frameCount();
    if (m_current < 0 || m_current >= frames)
        return;
    const float c = std::cos(m_rot), s = std::sin(m_rot);
    stMat3<float> M;
    M[0][0] = m_sx * c;
    M[0][1] = m_sx * s;
    M[1][0] = -m_sy * s;
    M[1][1] = m_sy * c;
    M[2][0] = m_x;
    M[2][1] = m_y;
    for (auto& [id, object] : m_replace)
        object->setScale(0.0f, 0.0f);
    if (nsSpriteTrace::active())
        nsSpriteTrace::record("anime id=%d frame=%d at=%.2f,%.2f z=%.3f", m_id, m_current, m_x, m_y, m_z);
    clSpriteManager* const layer = manager();
    stAnmFrame fr;
    std::memcpy(&fr, frameAt(m_current), sizeof fr);
    for (int i = 0; i < fr.count; ++i) {
        stAnmPart part;
        std::memcpy(&part, partAt(fr.first + i), sizeof part);
        int id = part.image;
        clSpriteAnimeReplace* object = nullptr;
        if (auto it = m_replaceId.find(id); it != m_replaceId.end() && it->second != id) {
            id = it->second;
        } else if (auto ot = m_replace.find(id); ot != m_replace.end()) {
            object = ot->second;
        }
        clSpriteRootEntry* queued = nullptr;
        clSpriteEntryUV uvEntry;
        clSpriteMatrixEntry matrixEntry;
        if (isSubImage(id)) {
            const stImageUVData& rec = ImageUVList[-id];
            uvEntry.m_image = rec.image_id_;
            uvEntry.m_uv[0] = rec.u0_;
            uvEntry.m_uv[1] = rec.v0_;
            uvEntry.m_uv[2] = rec.u1_;
            uvEntry.m_uv[3] = rec.v1_;
            uvEntry.m_x = m_x + part.tx;
            uvEntry.m_y = m_y + part.ty;
            uvEntry.m_z = uvEntry.m_sort = m_z;
            uvEntry.m_sx = rec.width_ * part.a;
            uvEntry.m_sy = rec.height_ * part.d;
            queued = &uvEntry;
        } else if (isImage(id)) {
            stMat3<float> P, T;
            P[0][0] = part.a;
            P[0][1] = part.b;
            P[1][0] = part.c;
            P[1][1] = part.d;
            P[2][0] = part.tx;
            P[2][1] = part.ty;
            dot(P, M, T);
            if (object) {
                if (object->isMatrixType()) {
                    const float six[6] = {T[0][0], T[1][0], T[2][0], T[0][1], T[1][1], T[2][1]};
                    object->setMatrix(six);
                } else {
                    object->setScale(T[0][0], T[1][1]);
                    object->setPosition(T[2][0], T[2][1]);
                }
                object->setZ(m_z);
                object->setColorTransform(part.mul[0], part.mul[1], part.mul[2], part.mul[3], part.add[0],
                                          part.add[1], part.add[2], part.add[3]);
                continue;
            }
            matrixEntry.m_image = id;
            matrixEntry.m_a = T[0][0];
            matrixEntry.m_b = T[1][0];
            matrixEntry.m_c = T[0][1];
            matrixEntry.m_d = T[1][1];
            matrixEntry.m_tx = T[2][0];
            matrixEntry.m_ty = T[2][1];
            matrixEntry.m_z = m_z;
            matrixEntry.m_sort = 0.0f;
            queued = &matrixEntry;
        }
        if (!queued || !layer)
            continue;
        for (int k = 0; k < 4; ++k) {
            queued->m_mul[k] = static_cast<float>(part.mul[k]) / 256.0f;
            queued->m_add[k] = static_cast<float>(part.add[k]) / 256.0f;
        }
        queued->m_blend = (part.flags & 8) ? SPRITE_BLEND_ADD : SPRITE_BLEND_AUTO;
        queued->m_depth_test = queued->m_depth_write = false;
        layer->entry(*queued);
    }
}

void clSpriteAnime::setImageReplace(int id, int newId) {
    if (id == 0) {
        m_replaceId.clear();
        m_replace.clear();
        return;
    }
    if (newId != 0) {
        m_replaceId[id] = newId;
        m_replace.erase(id);
    } else {
        m_replaceId.erase(id);
        m_replace.erase(id);
    }
}

void clSpriteAnime::setImageReplaceUV(int id, int uvIndex) {
    setImageReplace(id, -uvIndex);
}

void clSpriteAnime::setImageReplace(int id, clSpriteAnimeReplace* object) {
    if (id == 0) {
        m_replaceId.clear();
        m_replace.clear();
        return;
    }
    m_replaceId.erase(id);
    if (object)
        m_replace[id] = object;
    else
        m_replace.erase(id);
}

template <class F> void clSpriteAnime::forEachPartImage(F&& f) const {
    if (!m_data)
        return;
    const int frames = frameCount();
    for (int fi = 0; fi < frames; ++fi) {
        stAnmFrame fr;
        std::memcpy(&fr, frameAt(fi), sizeof fr);
        for (int i = 0; i < fr.count; ++i) {
            stAnmPart part;
            std::memcpy(&part, partAt(fr.first + i), sizeof part);
            int id = part.image;
            if (auto it = m_replaceId.find(id); it != m_replaceId.end())
                id = it->second;
            if (isSubImage(id))
                id = ImageUVList[-id].image_id_;
            if (id >= 1 && id < imageLimit())
                f(i, fr.count, id);
        }
    }
}

void clSpriteAnime::loadSprite() {
    clImageResourceManager* images = clImageResourceManager::getInstance();
    if (!images || !*this)
        return;
    forEachPartImage([images](int, int, int id) { images->load(id, false); });
}

void clSpriteAnime::freeSprite() {
    clImageResourceManager* images = clImageResourceManager::getInstance();
    if (!images || !*this)
        return;
    forEachPartImage([images](int part, int count, int id) {
        std::printf("clSpriteAnime::freeSprite(%d/%d) 解放(%d)\n", part, count, id);
        images->free(id, true, false);
    });
}

void clSpriteAnimeDummyBox::setMatrix(const float* m) {
    std::memcpy(m_matrix, m, sizeof m_matrix);
    m_x = m[2];
    m_y = m[5];
    m_sx = m[0];
    m_sy = m[4];
}

void clSpriteAnimeDummyBox::setColorTransform(int mr, int mg, int mb, int ma, int ar, int ag, int ab,
                                              int aa) {
    const int c[8] = {mr, mg, mb, ma, ar, ag, ab, aa};
    std::memcpy(m_color, c, sizeof c);
}

clSpriteAnime* clSpriteAnimeCluster::operator[](int key) {
    return &m_animes.try_emplace(key, nullptr).first->second;
}

void clSpriteAnimeCluster::update() {
    for (auto& [key, a] : m_animes)
        a.update();
}

void clSpriteAnimeCluster::draw() {
    for (auto& [key, a] : m_animes)
        a.draw();
}

void clSpriteAnimeCluster::clear(int key) {
    m_animes.erase(key);
}

void clSpriteAnimeCluster::clear() {
    m_animes.clear();
}
