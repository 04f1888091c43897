#include "engine/attrs/kvDisplayListCommands.h"

namespace Zuz::Attrs {

namespace {

#define KV_DL_CMD_NAME(name, size) "KV_DISPLAY_LIST_ATTR_CMD_" #name,
constexpr const char* kNames[] = {KV_DISPLAY_LIST_ATTR_CMD_LIST(KV_DL_CMD_NAME)};
#undef KV_DL_CMD_NAME

struct Values {
    int v[KV_DISPLAY_LIST_ATTR_CMD_MAX_COUNT + 1];
    constexpr Values() : v() {
        for (int i = 0; i <= KV_DISPLAY_LIST_ATTR_CMD_MAX_COUNT; ++i)
            v[i] = i;
    }
};
constexpr Values kValues;

constexpr bool padded(int c) {
    switch (c) {
    case 2:
    case 4:
    case 8:
    case 14:
    case 17:
    case 18:
    case 19:
    case 23:
    case 24:
    case 25:
    case 27:
    case 28:
    case 29:
    case 32:
    case 34:
    case 36:
    case 39:
    case 43:
        return true;
    default:
        return false;
    }
}

} // namespace

bool kvDisplayListCommandIsPadded(int command) {
    return padded(command);
}

const char* const* kvDisplayListCommandNames() {
    return kNames;
}
const int* kvDisplayListCommandValues() {
    return kValues.v;
}

} // namespace Zuz::Attrs
