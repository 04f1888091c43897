#pragma once

// The engine as our content tools use it (started once, with the scene-graph and
// back-end classes registered, no render context), and scene files written the way the
// game's model loader reads them: the graph under the entry "root" and a scene
// information record naming it.

#include <string>

namespace Zuz::Sg {
class kvNode;
}

namespace nsContent {

class clContentEngine {
public:
    clContentEngine();
    ~clContentEngine();
    clContentEngine(const clContentEngine&) = delete;
    clContentEngine& operator=(const clContentEngine&) = delete;
};

// Writes `root` to `path` (through a temporary file in the same folder, then renamed, so a
// reader never sees half a file); makes the folders on the way. False when the write fails.
bool writeSceneFile(const std::string& path, Zuz::Sg::kvNode* root);

// Writes a file (text or bytes) the same way, unless it already holds exactly `text`. False
// on failure.
bool writeTextFile(const std::string& path, const std::string& text);

// Makes the folders of a file's path.
bool makeParentFolders(const std::string& path);

} // namespace nsContent
