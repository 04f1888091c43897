#pragma once
// The game's handle on one scene file loaded into the scene graph: a root transform (the node scenes
// link, whose matrix is the model's posture), an optional frozen time transform, and a switch that
// shows and hides the whole model above the file's graph. Destroying a model only hands its engine
// references to a deferred free list, released on the main thread between frames, so a sequence
// thread may drop a model while the frame still draws it.
#include "engine/core/object/kvMetaObject.h"
#include "engine/math/kvMatrix44f.h"
#include "engine/math/kvVec3f.h"

#include <vector>

namespace Zuz::Attrs {
class kvTextureList;
}
namespace Zuz::Gfx {
class kvImage;
} // namespace Zuz::Gfx
namespace Zuz::Sg {
class kvGroup;
class kvNode;
class kvSceneInfo;
class kvSwitch;
class kvTimeTransform;
class kvTransform;
} // namespace Zuz::Sg

// The model's engine references, each holding one count.
struct stModelObjectPimpl {
    Zuz::Sg::kvSceneInfo* m_scene_info = nullptr;
    Zuz::Sg::kvTransform* m_root = nullptr;
    Zuz::Sg::kvTimeTransform* m_time = nullptr;
    Zuz::Sg::kvSwitch* m_switch = nullptr;
};

class clModelObject {
public:
    clModelObject();
    // Loads `path` on the calling thread; `reuse` false drops a cached copy of the file first.
    clModelObject(const char* path, bool reuse);
    ~clModelObject();
    clModelObject(const clModelObject&) = delete;
    clModelObject& operator=(const clModelObject&) = delete;

    void init(const char* name);
    // Loads into this empty model: at once on the main thread, else through the main thread.
    void load(const char* path, bool reuse);
    bool load_(const char* path, bool reuse);
    static void cbload(clModelObject* model);
    // Prepares textures, programs and geometry on the main render context (main thread only).
    void trans();
    bool clone(clModelObject* source);

    static void setExecZub(bool on) { sm_exec_system_zub = on; }
    static void freeList();
    static int getFreeListSize() { return static_cast<int>(sm_list.size()); }
    void clear() {}
    static void initList() {}
    static void freeAllList() {}

    Zuz::Sg::kvTransform* getModelObject() const;
    Zuz::Sg::kvNode* getNode(const char* name, Zuz::Core::kvMetaObject* meta) const;
    Zuz::Sg::kvSwitch* getSwitch(const char* name) const;
    Zuz::Sg::kvNode* getTransform(const char* name, Zuz::Core::kvMetaObject* meta) const;
    Zuz::Attrs::kvTextureList* getTextureList() const;
    Zuz::Sg::kvSceneInfo* getSceneInfo() const;
    bool setPostureMatrix(const Zuz::Math::kvMatrix44f& m);

    bool appendChild(Zuz::Sg::kvTransform* parent, Zuz::Sg::kvNode* node);
    bool appendChild(Zuz::Sg::kvGroup* parent, Zuz::Sg::kvNode* node);
    bool appendChild(Zuz::Sg::kvSwitch* parent, Zuz::Sg::kvNode* node);
    bool insertTransform(const char* name, Zuz::Sg::kvTransform* transform);
    bool insertTransform(const char* name, Zuz::Core::kvMetaObject* meta);
    bool insertSwitch(const char* name, Zuz::Core::kvMetaObject* meta);
    static bool insertSwitch(Zuz::Sg::kvNode* node, Zuz::Sg::kvSwitch* sw);
    bool changeVisible(bool on, const char* name);
    void visibleOnlyNode(const char* name);
    void setAnimControl();
    bool setAnimFrame(long long t);

    int replaceTexture(const char* name, Zuz::Gfx::kvImage* image);
    int replaceTexture(const char* name, const std::vector<Zuz::Gfx::kvImage*>& images);

    bool getBound(Zuz::Math::kvVec3f& min, Zuz::Math::kvVec3f& max, const char* name,
                  Zuz::Core::kvMetaObject* meta) const;
    bool getBoundW(Zuz::Math::kvVec3f& min, Zuz::Math::kvVec3f& max, const char* name,
                   Zuz::Core::kvMetaObject* meta) const;
    static int getTransformMatrix(Zuz::Sg::kvNode* node, Zuz::Math::kvMatrix44f& m);

    // Whether the calling thread is the main thread, and a call run on the main thread on behalf of a
    // sequence thread that waits for it. The application installs both; without them every caller
    // counts as the main thread.
    static inline bool (*sm_is_main_thread)() = nullptr;
    static inline void (*sm_call_on_main_thread)(void (*fn)(void*), void* arg) = nullptr;

    static inline bool sm_exec_system_zub = true;
    static inline std::vector<stModelObjectPimpl*> sm_list;

    // Raised per layer by a scene's link, cleared by its unlink.
    int m_link_count = 0;

private:
    bool buildRoot(const char* name);
    bool loadSteps(const char* path, bool reuse);
    Zuz::Sg::kvNode* sceneGraph() const;
    static bool isMainThread() { return !sm_is_main_thread || sm_is_main_thread(); }

    stModelObjectPimpl* m_pimpl;
    bool m_anim_control = false;
};

// Nothing to do: models are made by their owners.
inline void AllocModelObjectDisp() {}
