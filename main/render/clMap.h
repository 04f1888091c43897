#pragma once
// Course scenery cut into blocks: every plain group whose name begins with "BLOCK" in the loaded
// scene files is one block, and once per frame only the blocks that can matter for the camera are
// shown (near enough, inside the current clip region, not clearly outside a fixed view frustum).
#include "engine/math/kvMatrix44f.h"
#include "engine/math/kvVec3f.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

class clClipPlaneManager;
class clLuaObject;
class clModelObject;
class clRenderScene;
namespace Zuz::Sg {
class kvNode;
class kvSwitch;
} // namespace Zuz::Sg

namespace nsMap {

struct stModelName {
    char m_name[1024];
};

enum emElementsID {
    GROUND = 0,
    SHORT_RANGE_BUILD = 1,
    LONG_RANGE_BUILD = 2,
    FLARE = 3,
    BACKMIRROR = 4,
};

// The count of list `id`; -1 for an id outside 0..4.
int MapModelListMemberGet(clLuaObject& lua, int id);
// Fills `list` with the file names of `id` (growing it to the count, never shortening it); the count,
// or -1 for an id outside 0..4 (the list is then left as it was).
int MapModelListCreate(clLuaObject& lua, int id, std::vector<stModelName>& list);

} // namespace nsMap

class clMap {
public:
    class clModel {
    public:
        struct stBlock {
            Zuz::Sg::kvSwitch* m_switch = nullptr;
            Zuz::Math::kvVec3f m_center;
            float m_radius = -1;
            Zuz::Math::kvVec3f m_min;
            Zuz::Math::kvVec3f m_max;
            char m_name[128] = {};
            bool m_shown = false;
        };

        clModel(clRenderScene* scene, int layer, const char* path, bool reuse);
        ~clModel();
        clModel(const clModel&) = delete;
        clModel& operator=(const clModel&) = delete;

        void setupBlock(Zuz::Sg::kvNode* node);

        clModelObject* m_model = nullptr;
        clRenderScene* m_scene = nullptr;
        std::vector<stBlock*> m_blocks;
    };

    struct stRow {
        const char* const* m_paths;
        std::uint16_t m_count;
    };
    static const stRow sm_rows[3];

    clMap(clRenderScene* scene, int layer, const std::vector<nsMap::stModelName>& list, bool reuse);
    clMap(clRenderScene* scene, int layer, int row, bool reuse);
    ~clMap();
    clMap(const clMap&) = delete;
    clMap& operator=(const clMap&) = delete;

    // Shows and hides the blocks for one camera; the number of blocks newly shown.
    int exec(const Zuz::Math::kvVec3f& position, const Zuz::Math::kvMatrix44f& view,
             const Zuz::Math::kvMatrix44f& projection);

    void setRange(float range) { m_range = range; }
    float getRange() const { return m_range; }
    const std::vector<clModel*>& getModels() const { return m_models; }

    void dispBlockName(const Zuz::Math::kvVec3f&, std::FILE*) {}

    // The clip regions of the race being drawn; without one every point counts as inside.
    static void setClipPlaneManager(clClipPlaneManager* clip) { sm_clip = clip; }
    static clClipPlaneManager* getClipPlaneManager() { return sm_clip; }

private:
    void show(clModel::stBlock& block, bool on, int& newlyShown);

    float m_range = 8000;
    std::vector<clModel*> m_models;
    static inline clClipPlaneManager* sm_clip = nullptr;
};
