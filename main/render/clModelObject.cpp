#include "main/render/clModelObject.h"

#include "engine/attrs/kvAttrLists.h"
#include "engine/attrs/kvShaderAttrs.h"
#include "engine/attrs/kvTextureAttr.h"
#include "engine/core/io/kvDirectory.h"
#include "engine/core/io/kvResource.h"
#include "engine/gfx/kvImage.h"
#include "engine/math/kvAABox.h"
#include "engine/sg/kvAttrSet.h"
#include "engine/sg/kvSceneInfo.h"
#include "engine/sg/kvSwitch.h"
#include "engine/sg/kvTimeTransform.h"
#include "engine/sg/kvTransform.h"
#include "engine/sg/kvTransformSource.h"
#include "main/io/clSystemZub.h"
#include "main/render/clGraphics.h"
#include "main/render/clModelNodes.h"
#include "main/render/clRenderBuffer.h"

#include <cstdio>
#include <cstring>
#include <string>

using namespace Zuz;
using namespace Zuz::Attrs;
using namespace Zuz::Core;
using namespace Zuz::Math;
using namespace Zuz::Sg;
using namespace clModelNodes;

namespace {

// The pending request of a load handed to the main thread.
const char* gPendingPath = nullptr;
bool gPendingReuse = false;

template <class T> T* instantiate() {
    return static_cast<T*>(T::_instantiate());
}

bool exactly(const kvObject* o, kvMetaObject* meta) {
    return o && o->getMeta() == meta;
}

bool isGroup(const kvNode* node) {
    return node && node->isOfType(kvGroup::getClassMeta());
}

void ioBefore() {
    if (clModelObject::sm_exec_system_zub && !clSystemZub::execSystemZubStep1())
        clSystemZub::execSystemZubStep2(false);
}

void ioAfter() {
    if (clModelObject::sm_exec_system_zub && !clSystemZub::execSystemZubStep2(false))
        clSystemZub::execSystemZubStep1();
}

std::string trimmedFileName(const char* name) {
    std::string s = name ? name : "";
    const std::size_t slash = s.find_last_of("/\\");
    if (slash != std::string::npos)
        s.erase(0, slash + 1);
    const std::size_t first = s.find_first_not_of(" \t\r\n");
    const std::size_t last = s.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

// Depth-first walk from node, children in order.
template <class F> void walk(kvNode* node, F&& visit) {
    if (!node)
        return;
    visit(node);
    if (node->hasChildren() && isGroup(node)) {
        auto* group = static_cast<kvGroup*>(node);
        for (int i = 0; i < group->getChildCount(); ++i)
            walk(group->getChild(i), visit);
    }
}

kvNode* copyGraph(kvNode* source, kvMemoryPool* pool) {
    if (!source)
        return nullptr;
    if (source->isOfType(kvGeometry::getClassMeta())) {
        source->incrementRefCount();
        return source;
    }
    auto* copy = static_cast<kvNode*>(source->getMeta()->createInstance(pool));
    if (!copy)
        return nullptr;
    copy->setFlags(source->_flags);
    kvSmartPointerAssign(copy->_bound, source->_bound);
    if (isGroup(source)) {
        if (source->isOfType(kvAttrSet::getClassMeta())) {
            auto* from = static_cast<kvAttrSet*>(source);
            if (from->_attributes) {
                kvAttrList* list = kvAttrList::_instantiate(pool);
                for (int i = 0; i < from->_attributes->getCount(); ++i)
                    list->append(from->_attributes->get(i));
                static_cast<kvAttrSet*>(copy)->setAttrs(list);
                list->release();
            }
        }
        if (source->isOfType(kvTransform::getClassMeta())) {
            auto* from = static_cast<kvTransform*>(source);
            auto* to = static_cast<kvTransform*>(copy);
            to->setMatrix(&from->_m);
            to->setTarget(from->_target);
            kvSmartPointerAssign(to->_transformInput, from->_transformInput);
        }
        if (source->isOfType(kvSwitch::getClassMeta()))
            static_cast<kvSwitch*>(copy)->setChildMask(static_cast<kvSwitch*>(source)->_childMask);
        auto* from = static_cast<kvGroup*>(source);
        for (int i = 0; i < from->getChildCount(); ++i) {
            kvNode* child = copyGraph(from->getChild(i), pool);
            if (!child)
                continue;
            if (copy->isOfType(kvSwitch::getClassMeta())) {
                // A shared mask is already sized for the source's children.
                static_cast<kvGroup*>(copy)->kvGroup::appendChild(child);
            } else {
                static_cast<kvGroup*>(copy)->appendChild(child);
            }
            child->release();
        }
    }
    return copy;
}

} // namespace

clModelObject::clModelObject() : m_pimpl(new stModelObjectPimpl) {}

clModelObject::clModelObject(const char* path, bool reuse) : m_pimpl(new stModelObjectPimpl) {
    if (!path) {
        std::printf("clModelObject error\n");
        return;
    }
    loadSteps(path, reuse);
}

clModelObject::~clModelObject() {
    if (m_pimpl)
        sm_list.push_back(m_pimpl);
    m_pimpl = nullptr;
}

void clModelObject::freeList() {
    for (stModelObjectPimpl* p : sm_list) {
        kvSmartPointerAssign(p->m_switch, static_cast<kvSwitch*>(nullptr));
        kvSmartPointerAssign(p->m_time, static_cast<kvTimeTransform*>(nullptr));
        kvSmartPointerAssign(p->m_root, static_cast<kvTransform*>(nullptr));
        kvSmartPointerAssign(p->m_scene_info, static_cast<kvSceneInfo*>(nullptr));
        delete p;
    }
    sm_list.clear();
}

bool clModelObject::buildRoot(const char* name) {
    kvSmartPointerAssignNoRef(m_pimpl->m_root, instantiate<kvTransform>());
    kvSmartPointerAssignNoRef(m_pimpl->m_switch, instantiate<kvSwitch>());
    if (!m_pimpl->m_root || !m_pimpl->m_switch)
        return false;
    m_pimpl->m_root->appendChild(m_pimpl->m_switch);
    m_pimpl->m_root->setName(name);
    return true;
}

void clModelObject::init(const char* name) {
    buildRoot(name);
}

bool clModelObject::loadSteps(const char* path, bool reuse) {
    if (!buildRoot(path))
        return false;
    ioBefore();
    kvResource* const resources = kvResource::getGlobalResource();
    kvSceneInfo* info = nullptr;
    if (resources && std::strlen(path) < 128) {
        if (!reuse)
            resources->unload(path);
        kvDirectory* const directory = resources->load(path);
        if (directory && directory->_validState) {
            kvInfo* found = resources->getInfoByType(path, "kvSceneInfo", 0);
            if (found && found->isOfType(kvSceneInfo::getClassMeta()))
                info = static_cast<kvSceneInfo*>(found);
        }
        if (info)
            kvSmartPointerAssign(m_pimpl->m_scene_info, info);
        resources->unload(path);
    }
    if (!info) {
        std::printf("error can't load file %s or other error\n", path);
        return false;
    }
    m_pimpl->m_switch->appendChild(info->_sceneGraph);
    setAllWords(m_pimpl->m_switch, true);
    ioAfter();
    std::printf("clmodelboject::load finish\n");
    return true;
}

bool clModelObject::load_(const char* path, bool reuse) {
    if (!path || !m_pimpl)
        return false;
    return loadSteps(path, reuse);
}

void clModelObject::cbload(clModelObject* model) {
    if (model && gPendingPath)
        model->load_(gPendingPath, gPendingReuse);
}

void clModelObject::load(const char* path, bool reuse) {
    if (isMainThread() || !sm_call_on_main_thread) {
        load_(path, reuse);
        return;
    }
    gPendingPath = path;
    gPendingReuse = reuse;
    sm_call_on_main_thread([](void* model) { cbload(static_cast<clModelObject*>(model)); }, this);
    gPendingPath = nullptr;
}

void clModelObject::trans() {
    if (sm_exec_system_zub && !clSystemZub::execSystemZubStep1())
        clSystemZub::execSystemZubStep2(false);
    if (!isMainThread() || !m_pimpl)
        return;
    clGraphics* const g = clGraphics::getInstance();
    Gfx::kvVisualContext* const vc = g ? g->getRenderBuffer()->getVisualContext() : nullptr;
    if (vc) {
        walk(m_pimpl->m_root, [vc](kvNode* node) {
            if (exactly(node, kvAttrSet::getClassMeta())) {
                auto* set = static_cast<kvAttrSet*>(node);
                for (int i = 0; i < set->getAttrCount(); ++i) {
                    kvAttr* a = set->getAttr(i);
                    if (exactly(a, kvTextureBindAttr::getClassMeta())) {
                        if (kvTextureAttr* t = static_cast<kvTextureBindAttr*>(a)->_texture) {
                            t->apply(vc);
                            vc->setTexture(t->_texId, 0);
                        }
                    } else if (exactly(a, kvVertexShaderBindAttr::getClassMeta()) ||
                               exactly(a, kvPixelShaderBindAttr::getClassMeta())) {
                        a->apply(vc);
                    }
                }
            } else if (exactly(node, kvGeometry::getClassMeta())) {
                auto* geometry = static_cast<kvGeometry*>(node);
                for (int i = 0; i < geometry->getAttrCount(); ++i)
                    if (kvAttr* a = geometry->getAttr(i))
                        a->apply(vc);
            }
        });
    }
    if (sm_exec_system_zub && !clSystemZub::execSystemZubStep2(false))
        clSystemZub::execSystemZubStep1();
}

bool clModelObject::clone(clModelObject* source) {
    if (!source || !source->m_pimpl || !source->m_pimpl->m_root || !m_pimpl)
        return true;
    kvNode* copy = copyGraph(source->m_pimpl->m_root, source->m_pimpl->m_root->getMemoryPool());
    if (copy && copy->isOfType(kvTransform::getClassMeta())) {
        kvSmartPointerAssign(m_pimpl->m_root, static_cast<kvTransform*>(copy));
        kvSmartPointerAssign(m_pimpl->m_switch,
                             static_cast<kvSwitch*>(findNamed(copy, "", kvSwitch::getClassMeta())));
    }
    if (copy)
        copy->release();
    return true;
}

// ---- graph access ----------------------------------------------------------------------

kvTransform* clModelObject::getModelObject() const {
    return m_pimpl ? m_pimpl->m_root : nullptr;
}

kvSceneInfo* clModelObject::getSceneInfo() const {
    return m_pimpl ? m_pimpl->m_scene_info : nullptr;
}

kvNode* clModelObject::sceneGraph() const {
    return m_pimpl && m_pimpl->m_scene_info ? m_pimpl->m_scene_info->_sceneGraph : nullptr;
}

kvNode* clModelObject::getNode(const char* name, kvMetaObject* meta) const {
    return findNamed(sceneGraph(), name, meta);
}

kvSwitch* clModelObject::getSwitch(const char* name) const {
    return static_cast<kvSwitch*>(findNamed(sceneGraph(), name, kvSwitch::getClassMeta()));
}

kvNode* clModelObject::getTransform(const char* name, kvMetaObject* meta) const {
    if (!name)
        return getModelObject();
    kvNode* node = findNamed(sceneGraph(), name, meta ? meta : kvTransform::getClassMeta());
    return node && node->isOfType(kvTransform::getClassMeta()) ? node : nullptr;
}

kvTextureList* clModelObject::getTextureList() const {
    return m_pimpl && m_pimpl->m_scene_info ? m_pimpl->m_scene_info->_textures : nullptr;
}

bool clModelObject::setPostureMatrix(const kvMatrix44f& m) {
    if (kvTransform* root = getModelObject())
        root->setMatrix(&m);
    return true;
}

bool clModelObject::appendChild(kvTransform* parent, kvNode* node) {
    if (!parent)
        return false;
    parent->appendChild(node);
    return true;
}

bool clModelObject::appendChild(kvGroup* parent, kvNode* node) {
    if (!parent)
        return false;
    parent->appendChild(node);
    return true;
}

bool clModelObject::appendChild(kvSwitch* parent, kvNode* node) {
    kvSwitch* const sw = parent ? parent : (m_pimpl ? m_pimpl->m_switch : nullptr);
    if (sw)
        sw->appendChild(node);
    return true;
}

bool clModelObject::insertTransform(const char* name, kvTransform* transform) {
    kvNode* found = findNamed(sceneGraph(), name, kvTransform::getClassMeta());
    if (!found)
        return false;
    static_cast<kvTransform*>(found)->appendChild(transform);
    return true;
}

bool clModelObject::insertTransform(const char* name, kvMetaObject* meta) {
    kvNode* found = findNamed(sceneGraph(), name, meta);
    if (!isGroup(found))
        return false;
    kvTransform* transform = instantiate<kvTransform>();
    transform->setName(found->getName() ? found->getName() : "");
    static_cast<kvGroup*>(found)->appendChild(transform);
    transform->release();
    return true;
}

bool clModelObject::insertSwitch(const char* name, kvMetaObject* meta) {
    kvNode* found = findNamed(sceneGraph(), name, meta);
    if (!isGroup(found))
        return false;
    kvSwitch* sw = instantiate<kvSwitch>();
    sw->setName(found->getName() ? found->getName() : "");
    const bool inserted = insertSwitch(found, sw);
    sw->release();
    return inserted;
}

bool clModelObject::insertSwitch(kvNode* node, kvSwitch* sw) {
    if (!isGroup(node) || !sw)
        return false;
    auto* group = static_cast<kvGroup*>(node);
    while (group->getChildCount() > 0) {
        kvSmartPointer<kvNode> child = group->removeChild(0);
        sw->appendChild(child.get());
    }
    setAllWords(sw, true);
    group->appendChild(sw);
    return true;
}

bool clModelObject::changeVisible(bool on, const char* name) {
    kvSwitch* sw = name ? getSwitch(name) : (m_pimpl ? m_pimpl->m_switch : nullptr);
    if (!sw)
        return false;
    setAllWords(sw, on);
    return true;
}

void clModelObject::visibleOnlyNode(const char* name) {
    if (!m_pimpl || !name)
        return;
    std::vector<std::string> names;
    auto visit = [&](auto&& self, kvNode* node) -> void {
        if (!node)
            return;
        if (exactly(node, kvGeometry::getClassMeta())) {
            bool under = false;
            for (const std::string& n : names)
                under = under || n == name;
            if (!under)
                node->setFlags(0x20);
        }
        const bool pushes = exactly(node, kvGroup::getClassMeta());
        if (pushes)
            names.emplace_back(node->getName() ? node->getName() : "");
        if (node->hasChildren() && isGroup(node)) {
            auto* group = static_cast<kvGroup*>(node);
            for (int i = 0; i < group->getChildCount(); ++i)
                self(self, group->getChild(i));
        }
        if (pushes)
            names.pop_back();
    };
    visit(visit, m_pimpl->m_root);
}

void clModelObject::setAnimControl() {
    if (m_anim_control || !m_pimpl || !m_pimpl->m_root || !m_pimpl->m_switch)
        return;
    kvObject* made = kvTimeTransform::_instantiate();
    if (!made)
        return;
    kvSmartPointerAssignNoRef(m_pimpl->m_time, static_cast<kvTimeTransform*>(made));
    if (auto* t = dynamic_cast<kvTimeTransform1_5*>(m_pimpl->m_time))
        t->setScaleAsFloat(0.0f);
    kvSmartPointer<kvSwitch> sw(m_pimpl->m_switch);
    m_pimpl->m_root->removeChild(sw.get());
    m_pimpl->m_time->appendChild(sw.get());
    m_pimpl->m_root->appendChild(m_pimpl->m_time);
    m_anim_control = true;
}

bool clModelObject::setAnimFrame(long long t) {
    if (!m_anim_control || !m_pimpl || !m_pimpl->m_time)
        return false;
    if (auto* time = dynamic_cast<kvTimeTransform1_5*>(m_pimpl->m_time))
        time->setBiasAsLong(t);
    return true;
}

// ---- textures --------------------------------------------------------------------------

namespace {

template <class F> int replaceMatching(kvTextureList* textures, const char* name, F&& replace) {
    if (!textures)
        return 0;
    int count = 0;
    for (int i = 0; i < textures->getCount(); ++i) {
        kvTextureAttr* texture = textures->get(i);
        if (!texture)
            continue;
        const Gfx::kvImage* image = texture->getImage(0);
        const std::string file = trimmedFileName(image ? image->getName() : nullptr);
        std::printf("%s\n", file.c_str());
        if (file.find("noreplace") != std::string::npos)
            continue;
        if (name && file != name)
            continue;
        std::printf("replace texture\n");
        texture->reset();
        replace(texture);
        ++count;
    }
    return count;
}

} // namespace

int clModelObject::replaceTexture(const char* name, Gfx::kvImage* image) {
    return replaceMatching(getTextureList(), name, [image](kvTextureAttr* t) { t->setImage(image, 0); });
}

int clModelObject::replaceTexture(const char* name, const std::vector<Gfx::kvImage*>& images) {
    return replaceMatching(getTextureList(), name, [&images](kvTextureAttr* t) {
        t->_imageCount = static_cast<int32_t>(images.size());
        t->_mipmapMode = 0;
        t->setMagnificationFilter(Gfx::KV_GFX_TEXTURE_FILTER_LINEAR);
        t->setMinificationFilter(Gfx::KV_GFX_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR);
        for (std::size_t i = 0; i < images.size(); ++i)
            t->setImage(images[i], static_cast<int>(i));
    });
}

// ---- bounds ----------------------------------------------------------------------------

bool clModelObject::getBound(kvVec3f& min, kvVec3f& max, const char* name, kvMetaObject* meta) const {
    return boxBound(findNamed(sceneGraph(), name, meta), min, max);
}

bool clModelObject::getBoundW(kvVec3f& min, kvVec3f& max, const char* name, kvMetaObject* meta) const {
    if (!getBound(min, max, name, meta))
        return false;
    kvNode* node = findNamed(sceneGraph(), name, meta);
    kvMatrix44f m = kvMatrix44f::identityMatrix;
    if (exactly(node, kvTransform::getClassMeta()))
        m = static_cast<kvTransform*>(node)->_m;
    if (node->getParentCount() > 0)
        getTransformMatrix(node->getParent(0), m);
    transformCorners(min, max, m);
    return true;
}

int clModelObject::getTransformMatrix(kvNode* node, kvMatrix44f& m) {
    for (kvNode* n = node; n; n = n->getParentCount() > 0 ? n->getParent(0) : nullptr)
        if (exactly(n, kvTransform::getClassMeta())) {
            kvMatrix44f product;
            product.multiply(m, static_cast<kvTransform*>(n)->_m);
            m = product;
        }
    return 0;
}
