#include "engine/sg/kvSgLibrary.h"

#include "engine/core/kvArkCore.h"

#include "engine/sg/kvGroup.h"
#include "engine/sg/kvNode.h"
#include "engine/sg/kvSceneInfo.h"

namespace Zuz {

void libKVSg_arkRegister() {
    Sg::kvNode::arkRegister();
    Sg::kvGroup::arkRegister();
    Sg::kvSceneInfo::arkRegister();
}

void Sg::kvArkRegisterForKVBFiles() {
    Core::kvArkRegisterForKVBFiles();
    libKVSg_arkRegister();
}

} // namespace Zuz
