#pragma once
// A loaded model drawn a second time at another place without copying it: the clone owns a root
// transform and a switch whose only child is the source model's root transform, so the source's
// whole graph gets another parent. Everything under the source's root is shared.
#include "engine/core/object/kvMetaObject.h"
#include "engine/math/kvMatrix44f.h"
#include "engine/math/kvVec3f.h"

class clModelObject;
namespace Zuz::Sg {
class kvNode;
class kvSceneInfo;
class kvSwitch;
class kvTransform;
} // namespace Zuz::Sg

class clModelObjectClone {
public:
    explicit clModelObjectClone(clModelObject* source);
    ~clModelObjectClone();
    clModelObjectClone(const clModelObjectClone&) = delete;
    clModelObjectClone& operator=(const clModelObjectClone&) = delete;

    bool setup(clModelObject* source);
    Zuz::Sg::kvTransform* getModelObject() const { return m_root; }
    bool setPostureMatrix(const Zuz::Math::kvMatrix44f& m);
    // A null name: this instance's own switch; else the named switch of the shared graph (every
    // instance).
    bool changeVisible(bool on, const char* name);

    Zuz::Sg::kvNode* getNode(const char* name, Zuz::Core::kvMetaObject* meta) const;
    Zuz::Sg::kvSwitch* getSwitch(const char* name) const;
    Zuz::Sg::kvNode* getTransform(const char* name, Zuz::Core::kvMetaObject* meta) const;
    bool insertTransform(const char* name, Zuz::Sg::kvTransform* transform);
    bool insertSwitch(const char* name, Zuz::Core::kvMetaObject* meta);
    bool getBound(Zuz::Math::kvVec3f& min, Zuz::Math::kvVec3f& max, const char* name,
                  Zuz::Core::kvMetaObject* meta) const;
    bool getBoundW(Zuz::Math::kvVec3f& min, Zuz::Math::kvVec3f& max, const char* name,
                   Zuz::Core::kvMetaObject* meta) const;
    // As the model's, with a line for every node of the chain that has more than one parent.
    static int getTransformMatrix(Zuz::Sg::kvNode* node, Zuz::Math::kvMatrix44f& m);
    void clear() {}

private:
    Zuz::Sg::kvNode* sceneGraph() const;

    Zuz::Sg::kvSceneInfo* m_scene_info = nullptr;
    Zuz::Sg::kvTransform* m_root = nullptr;
    Zuz::Sg::kvSwitch* m_switch = nullptr;
};
