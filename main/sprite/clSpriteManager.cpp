#define GL_GLEXT_PROTOTYPES 1
#include "main/sprite/clSpriteManager.h"

#include "main/sprite/clImageResourceManager.h"
#include "main/sprite/clSpriteTrace.h"
#include "main/sprite/nsSpriteContext.h"

#include "engine/agle/kvAGLEVisualContext.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>

using namespace Zuz::Gfx;

namespace {

constexpr float kUnset = -100000000.0f;

bool sameColour(const float a[4], const float b[4]) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

kvAGLEVisualContext* agle(kvVisualContext* vc) {
    return vc && vc->isOfType(kvAGLEVisualContext::getClassMetaSafe()) ? static_cast<kvAGLEVisualContext*>(vc)
                                                                       : nullptr;
}

} // namespace

bool clPacket_::sameBatch(const clPacket_& o) const {
    return image == o.image && sameColour(mul, o.mul) && sameColour(add, o.add) &&
           depth_test == o.depth_test && depth_write == o.depth_write && blend == o.blend;
}

void nsSpriteManager::clSpriteEnvironmentManager::reset() {
    for (int i = 0; i < 4; ++i)
        mul[i] = add[i] = kUnset;
    color_sum = true;
    image = -1;
    blend = 7;
    depth_test = -1;
    depth_write = -1;
}

// ---- draw buffers ----------------------------------------------------------------------

clSpriteManager::clDrawBuffer::clDrawBuffer(int capacity)
    : m_capacity(capacity > 0 ? capacity : 16), m_positions(static_cast<std::size_t>(m_capacity) * 12),
      m_uvs(static_cast<std::size_t>(m_capacity) * 8) {}

clSpriteManager::clDrawBuffer::~clDrawBuffer() {
    if (m_buffer)
        glDeleteBuffers(1, &m_buffer);
}

int clSpriteManager::clDrawBuffer::add(const clPacket_& p) {
    if (m_count == m_capacity)
        return 0;
    if (m_count == 0)
        m_state = p;
    else if (!m_state.sameBatch(p))
        return 2;
    float* pos = &m_positions[static_cast<std::size_t>(m_count) * 12];
    for (int i = 0; i < 4; ++i) {
        pos[i * 3] = p.corner[i].x;
        pos[i * 3 + 1] = p.corner[i].y;
        pos[i * 3 + 2] = p.corner[i].z;
    }
    float* uv = &m_uvs[static_cast<std::size_t>(m_count) * 8];
    const float l = p.uv[0], t = 1.0f - p.uv[1], r = p.uv[2], b = 1.0f - p.uv[3];
    const float coords[8] = {l, t, r, t, r, b, l, b};
    std::memcpy(uv, coords, sizeof coords);
    ++m_count;
    return 1;
}

void clSpriteManager::clDrawBuffer::draw(kvVisualContext* vc) {
    if (m_count == 0)
        return;
    // The batch is given up whatever happens below: a buffer the ring reaches
    // again must be empty, and stale quads must never show in a later frame.
    const int count = m_count;
    m_count = 0;
    nsSpriteManager::clSpriteEnvironmentManager* const env = clSpriteManager::sm_environment;
    kvAGLEVisualContext* const gl = agle(vc);
    clImageResourceManager* const images = clImageResourceManager::getInstance();
    if (!env || !gl || !images)
        return;

    if (env->depth_test != int(m_state.depth_test)) {
        vc->setDepthTestState(m_state.depth_test);
        env->depth_test = m_state.depth_test;
    }
    if (env->depth_write != int(m_state.depth_write)) {
        vc->setDepthWriteState(m_state.depth_write);
        env->depth_write = m_state.depth_write;
    }
    if (env->blend != m_state.blend) {
        const int code = m_state.blend;
        if (code == 2 || code == 6) {
            vc->setBlendingState(false);
        } else {
            vc->setBlendingState(true);
            const bool additive = code == 1 || code == 3 || code == 5;
            vc->setBlendingDestination(additive ? KV_GFX_BLENDING_FUNCTION_ONE
                                                : KV_GFX_BLENDING_FUNCTION_ONE_MINUS_SOURCE_ALPHA);
            vc->setBlendingSource(additive ? KV_GFX_BLENDING_FUNCTION_ONE
                                           : KV_GFX_BLENDING_FUNCTION_SOURCE_ALPHA);
            gl->setBlendingEquation_AGLE(code == 3 ? KV_GFX_BLENDING_EQUATION_SUBTRACT
                                                   : KV_GFX_BLENDING_EQUATION_ADD);
        }
        env->blend = code;
    }
    if (env->image != m_state.image) {
        if (!images->isLive(m_state.image) && !images->load(m_state.image, true))
            return;
        const int handle = images->getTextureHandle(m_state.image);
        if (handle < 0)
            return;
        env->image = m_state.image;
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(gl->getTextureID_AGLE(handle)));
        for (int i = 0; i < 4; ++i)
            env->mul[i] = env->add[i] = kUnset;
    }
    if (!sameColour(env->mul, m_state.mul)) {
        std::copy(m_state.mul, m_state.mul + 4, env->mul);
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, m_state.mul);
    }
    if (!sameColour(env->add, m_state.add)) {
        std::copy(m_state.add, m_state.add + 4, env->add);
        if (m_state.add[0] == 0.0f && m_state.add[1] == 0.0f && m_state.add[2] == 0.0f &&
            m_state.add[3] == 0.0f) {
            if (env->color_sum) {
                glDisable(GL_COLOR_SUM);
                env->color_sum = false;
            }
        } else {
            if (!env->color_sum) {
                glEnable(GL_COLOR_SUM);
                env->color_sum = true;
            }
            glSecondaryColor3f(m_state.add[0], m_state.add[1], m_state.add[2]);
        }
    }
    if (!m_buffer) {
        glGenBuffers(1, &m_buffer);
        glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_capacity) * 80, nullptr, GL_DYNAMIC_DRAW);
    }
    glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    m_uv_offset = count * 48;
    m_vertices = count * 4;
    glBufferSubData(GL_ARRAY_BUFFER, 0, m_uv_offset, m_positions.data());
    glBufferSubData(GL_ARRAY_BUFFER, m_uv_offset, count * 32, m_uvs.data());
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glClientActiveTexture(GL_TEXTURE0);
    glTexCoordPointer(2, GL_FLOAT, 0,
                      reinterpret_cast<const void*>(static_cast<std::uintptr_t>(m_uv_offset)));
    glDrawArrays(GL_QUADS, 0, m_vertices);
}

clSpriteManager::clDrawBufferManager::clDrawBufferManager(int buffers, int capacity) {
    const int n = buffers < 2 ? 2 : buffers;
    for (int i = 0; i < n; ++i)
        m_buffers.push_back(new clDrawBuffer(capacity));
}

clSpriteManager::clDrawBufferManager::~clDrawBufferManager() {
    for (clDrawBuffer* b : m_buffers)
        delete b;
}

// ---- the layer ---------------------------------------------------------------------------

clSpriteManager::clSpriteManager(int capacity)
    : m_capacity(capacity < 8 ? 8 : capacity), m_nodes(static_cast<std::size_t>(m_capacity)),
      m_packets(static_cast<std::size_t>(m_capacity)) {
    for (int i = 0; i < m_capacity; ++i) {
        stNode* n = &m_nodes[static_cast<std::size_t>(i)];
        n->packet = &m_packets[static_cast<std::size_t>(i)];
        insertBefore(&m_free.tail, n);
    }
    m_buffer_manager = new clDrawBufferManager(8, m_capacity / 8);
    if (!sm_environment) {
        sm_environment = new nsSpriteManager::clSpriteEnvironmentManager;
        sm_environment->reset();
    }
    ++sm_remain;
    m_layer_no = sm_made++;
}

clSpriteManager::~clSpriteManager() {
    if (--sm_remain < 1) {
        if (kvVisualContext* vc = nsSpriteContext::main()) {
            vc->setTextureStageFunc(0, KV_GFX_TEXTURE_FUNCTION_MODULATE);
            vc->setTextureStageState(0, false);
            glDisable(GL_COLOR_SUM);
            glSecondaryColor3f(0.0f, 0.0f, 0.0f);
        }
        delete sm_environment;
        sm_environment = nullptr;
    }
    if (sm_main == this)
        sm_main = nullptr;
    delete m_buffer_manager;
}

void clSpriteManager::unlink(stNode* n) {
    n->prev->next = n->next;
    n->next->prev = n->prev;
    n->prev = n->next = nullptr;
}

void clSpriteManager::insertBefore(stNode* where, stNode* n) {
    n->prev = where->prev;
    n->next = where;
    where->prev->next = n;
    where->prev = n;
}

void clSpriteManager::spliceAll(stList& from, stList& to) {
    if (from.empty())
        return;
    stNode* first = from.head.next;
    stNode* last = from.tail.prev;
    from.head.next = &from.tail;
    from.tail.prev = &from.head;
    first->prev = to.tail.prev;
    to.tail.prev->next = first;
    last->next = &to.tail;
    to.tail.prev = last;
}

bool clSpriteManager::begin() {
    if (m_open)
        return false;
    m_open = true;
    spliceAll(m_draw, m_free);
    m_draw_count = 0;
    return true;
}

bool clSpriteManager::entry(clSpriteRootEntry& e) {
    return m_open && queue(e, false);
}

bool clSpriteManager::entryAfter(clSpriteRootEntry& e) {
    return queue(e, true);
}

bool clSpriteManager::queue(clSpriteRootEntry& e, bool front) {
    const clImageResourceManager* images = clImageResourceManager::getInstance();
    if (!images || m_free.empty())
        return false;
    stNode* n = m_free.tail.prev;
    unlink(n);
    if (!e.m_applied) {
        e.applyUser();
        e.m_applied = true;
    }
    clPacket_& p = *n->packet;
    p.image = e.m_image;
    const bool alpha = images->isAlpha(e.m_image);
    switch (e.m_blend) {
    case SPRITE_BLEND_AUTO:
        p.blend = alpha ? (sm_neg ? 4 : 0) : (sm_neg ? 6 : 2);
        break;
    case SPRITE_BLEND_ALPHA:
        p.blend = sm_neg ? 4 : 0;
        break;
    case SPRITE_BLEND_ADD:
        p.blend = sm_neg ? 5 : 1;
        break;
    case SPRITE_BLEND_OPAQUE:
        p.blend = sm_neg ? 6 : 2;
        break;
    default:
        p.blend = e.m_blend; // subtractive and unknown codes have no negative form
        break;
    }
    const float* norm = images->getNormalizeSize(e.m_image);
    const float nw = norm ? norm[0] : 0.0f, nh = norm ? norm[1] : 0.0f;
    p.uv[0] = e.m_uv[0] * nw;
    p.uv[1] = e.m_uv[1] * nh;
    p.uv[2] = e.m_uv[2] * nw;
    p.uv[3] = e.m_uv[3] * nh;
    std::copy(e.m_mul, e.m_mul + 4, p.mul);
    std::copy(e.m_add, e.m_add + 4, p.add);
    p.depth_test = e.m_depth_test;
    p.depth_write = e.m_depth_write;
    std::copy(e.m_corner, e.m_corner + 4, p.corner);
    p.sort = e.m_sort;
    insertBefore(front ? m_draw.head.next : &m_draw.tail, n);
    ++m_draw_count;
    if (nsSpriteTrace::active())
        nsSpriteTrace::record("sprite layer=%d image=%d at=%.2f,%.2f size=%.2f,%.2f depth=%.3f blend=%d",
                              m_layer_no, p.image, p.corner[0].x, p.corner[0].y,
                              p.corner[2].x - p.corner[0].x, p.corner[2].y - p.corner[0].y, p.sort, p.blend);
    return true;
}

bool clSpriteManager::end() {
    if (!m_open)
        return false;
    m_open = false;
    if (m_sort_on_close)
        sort();
    return true;
}

bool clSpriteManager::sort() {
    if (m_open)
        return false;
    // A list already in ascending order is what the selection below leaves
    // untouched (it only exchanges for a strictly smaller depth): one pass tells.
    bool ordered = true;
    for (stNode* n = m_draw.head.next; n != &m_draw.tail && n->next != &m_draw.tail; n = n->next)
        if (n->next->packet->sort < n->packet->sort) {
            ordered = false;
            break;
        }
    if (ordered)
        return true;
    for (stNode* pos = m_draw.head.next; pos != &m_draw.tail && pos->next != &m_draw.tail; pos = pos->next) {
        stNode* best = pos;
        for (stNode* scan = pos->next; scan != &m_draw.tail; scan = scan->next)
            if (scan->packet->sort < best->packet->sort)
                best = scan;
        if (best != pos)
            std::swap(best->packet, pos->packet);
    }
    return true;
}

void clSpriteManager::freeDrawEntry() {
    spliceAll(m_draw, m_free);
    m_draw_count = 0;
}

bool clSpriteManager::setNegate(bool on) {
    const bool was = sm_neg;
    sm_neg = on;
    return was;
}

bool clSpriteManager::loadScene(nsImage::emSceneID scene) {
    clImageResourceManager* images = clImageResourceManager::getInstance();
    if (!images)
        return false;
    for (int id = images->getCount() - 1; id >= 1; --id)
        if (images->getTable()[id].scene_id_ == scene)
            images->load(id, false);
    return true;
}

bool clSpriteManager::freeScene(nsImage::emSceneID scene) {
    clImageResourceManager* images = clImageResourceManager::getInstance();
    if (!images)
        return false;
    for (int id = images->getCount() - 1; id >= 1; --id)
        if (images->getTable()[id].scene_id_ == scene)
            images->free(id, true, false);
    return true;
}

std::vector<const clPacket_*> clSpriteManager::getDrawList() const {
    std::vector<const clPacket_*> list;
    for (const stNode* n = m_draw.head.next; n != &m_draw.tail; n = n->next)
        list.push_back(n->packet);
    return list;
}

bool clSpriteManager::draw(kvVisualContext* context) {
    m_batches = 0;
    if (m_draw.empty())
        return true;
    kvVisualContext* const vc = context ? context : nsSpriteContext::main();
    kvAGLEVisualContext* const gl = agle(vc);
    if (!gl || !sm_environment)
        return false;
    // The render state this draw changes through the context, put back at the end.
    const bool depthTest = vc->getDepthTestState(), depthWrite = vc->getDepthWriteState();
    const bool blending = vc->getBlendingState();

    sm_environment->reset();
    glActiveTexture(GL_TEXTURE1);
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE0);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_CONSTANT);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_TEXTURE0);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_CONSTANT);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, white);
    glEnable(GL_COLOR_SUM);
    glSecondaryColor3f(0.0f, 0.0f, 0.0f);

    Zuz::Math::kvMatrix44f projection;
    if (m_own_projection)
        projection = m_projection;
    else
        projection.makeOrthographicProjection(0.0f, 640.0f, 480.0f, 0.0f, -1.0f, 1.0f);
    vc->setMatrix(KV_GFX_MATRIX_STACK_PROJECTION, projection);
    vc->setMatrix(KV_GFX_MATRIX_STACK_MODELVIEW, Zuz::Math::kvMatrix44f::identityMatrix);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (m_own_projection)
        glLoadMatrixf(&m_projection[0]);
    else
        glOrtho(0.0, 640.0, 480.0, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    vc->setVertexPipelineMode(KV_GFX_VERTEX_PIPELINE_MODE_DEFAULT);
    vc->setPixelPipelineMode(KV_GFX_PIXEL_PIPELINE_MODE_DEFAULT);
    vc->setVertexArray(static_cast<kvVertexArray*>(nullptr));
    gl->updateVertexShader(true);
    gl->updatePixelShader(true);
    // The context keeps the arrays and buffers of its last draw; the layer sets its own directly.
    gl->resetVertexArrayState();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glClientActiveTexture(GL_TEXTURE0);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_INDEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

    clDrawBufferManager& ring = *m_buffer_manager;
    const unsigned buffers = static_cast<unsigned>(ring.m_buffers.size());
    for (stNode* n = m_draw.head.next; n != &m_draw.tail; n = n->next) {
        clDrawBuffer* current = ring.m_buffers[ring.m_current % buffers];
        const int added = current->add(*n->packet);
        if (added == 1)
            continue;
        if (added == 0)
            ++ring.m_full;
        current->draw(vc);
        ++m_batches;
        ring.m_current = (ring.m_current + 1) % buffers;
        ring.m_buffers[ring.m_current]->add(*n->packet);
    }
    ring.m_buffers[ring.m_current % buffers]->draw(vc);
    ++m_batches;
    ring.m_current = (ring.m_current + 1) % buffers;
    ring.m_full = 0;

    vc->setTextureStageFunc(0, KV_GFX_TEXTURE_FUNCTION_MODULATE);
    vc->setTextureStageState(0, false);
    glDisable(GL_COLOR_SUM);
    glSecondaryColor3f(0.0f, 0.0f, 0.0f);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    gl->updateVertexShader(false);
    gl->updatePixelShader(false);
    glActiveTexture(GL_TEXTURE0);
    gl->resetVertexArrayState(); // what the layer bound is gone: the context's next draw sets all again
    vc->setDepthTestState(depthTest);
    vc->setDepthWriteState(depthWrite);
    vc->setBlendingState(blending);
    return false;
}
