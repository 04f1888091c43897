#include "main/render/clModelObjectClone.h"

#include "engine/core/io/kvOutput.h"
#include "engine/math/kvAABox.h"
#include "engine/sg/kvSceneInfo.h"
#include "engine/sg/kvSwitch.h"
#include "engine/sg/kvTransform.h"
#include "main/render/clModelNodes.h"
#include "main/render/clModelObject.h"

using namespace Zuz;
using namespace Zuz::Core;
using namespace Zuz::Math;
using namespace Zuz::Sg;
using namespace clModelNodes;

clModelObjectClone::clModelObjectClone(clModelObject* source) {
    if (!source)
        return;
    setup(source);
    if (m_root)
        m_root->setName("CloneModel");
}

clModelObjectClone::~clModelObjectClone() {
    kvSmartPointerAssign(m_switch, static_cast<kvSwitch*>(nullptr));
    kvSmartPointerAssign(m_root, static_cast<kvTransform*>(nullptr));
    kvSmartPointerAssign(m_scene_info, static_cast<kvSceneInfo*>(nullptr));
}

bool clModelObjectClone::setup(clModelObject* source) {
    kvSmartPointerAssignNoRef(m_root, static_cast<kvTransform*>(kvTransform::_instantiate()));
    kvSmartPointerAssignNoRef(m_switch, static_cast<kvSwitch*>(kvSwitch::_instantiate()));
    if (!m_root || !m_switch)
        return false;
    m_root->appendChild(m_switch);
    if (source) {
        m_switch->appendChild(source->getTransform(nullptr, nullptr));
        kvSmartPointerAssign(m_scene_info, source->getSceneInfo());
    }
    setAllWords(m_switch, true);
    return true;
}

kvNode* clModelObjectClone::sceneGraph() const {
    return m_scene_info ? m_scene_info->_sceneGraph : nullptr;
}

bool clModelObjectClone::setPostureMatrix(const kvMatrix44f& m) {
    if (m_root)
        m_root->setMatrix(&m);
    return true;
}

bool clModelObjectClone::changeVisible(bool on, const char* name) {
    kvSwitch* sw = name ? getSwitch(name) : m_switch;
    if (!sw)
        return false;
    setAllWords(sw, on);
    return true;
}

kvNode* clModelObjectClone::getNode(const char* name, kvMetaObject* meta) const {
    return findNamed(sceneGraph(), name, meta);
}

kvSwitch* clModelObjectClone::getSwitch(const char* name) const {
    return static_cast<kvSwitch*>(findNamed(sceneGraph(), name, kvSwitch::getClassMeta()));
}

kvNode* clModelObjectClone::getTransform(const char* name, kvMetaObject* meta) const {
    if (!name)
        return m_root;
    kvNode* node = findNamed(sceneGraph(), name, meta ? meta : kvTransform::getClassMeta());
    return node && node->isOfType(kvTransform::getClassMeta()) ? node : nullptr;
}

bool clModelObjectClone::insertTransform(const char* name, kvTransform* transform) {
    kvNode* found = findNamed(sceneGraph(), name, kvTransform::getClassMeta());
    if (!found)
        return false;
    static_cast<kvTransform*>(found)->appendChild(transform);
    return true;
}

bool clModelObjectClone::insertSwitch(const char* name, kvMetaObject* meta) {
    kvNode* found = findNamed(sceneGraph(), name, meta);
    if (!found || !found->isOfType(kvGroup::getClassMeta()))
        return false;
    auto* sw = static_cast<kvSwitch*>(kvSwitch::_instantiate());
    sw->setName(found->getName() ? found->getName() : "");
    const bool inserted = clModelObject::insertSwitch(found, sw);
    sw->release();
    return inserted;
}

bool clModelObjectClone::getBound(kvVec3f& min, kvVec3f& max, const char* name, kvMetaObject* meta) const {
    return boxBound(findNamed(sceneGraph(), name, meta), min, max);
}

bool clModelObjectClone::getBoundW(kvVec3f& min, kvVec3f& max, const char* name, kvMetaObject* meta) const {
    if (!getBound(min, max, name, meta))
        return false;
    kvNode* node = findNamed(sceneGraph(), name, meta);
    kvMatrix44f m = kvMatrix44f::identityMatrix;
    getTransformMatrix(node, m);
    transformCorners(min, max, m);
    return true;
}

int clModelObjectClone::getTransformMatrix(kvNode* node, kvMatrix44f& m) {
    for (kvNode* n = node; n; n = n->getParentCount() > 0 ? n->getParent(0) : nullptr) {
        if (n->getParentCount() > 1) {
            kvOutput::toStandardOut("clModelObject::getTransformMatrix()  Two or more parents exist.\n");
            kvOutput::flushStandardOut();
        }
        if (n->getMeta() == kvTransform::getClassMeta()) {
            kvMatrix44f product;
            product.multiply(m, static_cast<kvTransform*>(n)->_m);
            m = product;
        }
    }
    return 0;
}
