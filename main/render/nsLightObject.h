#pragma once
// The lights of a course or a screen backdrop, made from its description: one directional light,
// switched on, per described light.
#include "engine/math/kvVec3f.h"

class clLightObject;
class clLuaObject;

namespace nsLightObject {

// A described direction of length zero points straight down.
inline const Zuz::Math::kvVec3f kZeroDirection(0, -1, 0);

// Makes `n` lights (all described when n < 1) in `lights`; the handle of light 0, or -1 when the
// description holds fewer lights than asked for, none at all, or light 0 could not be made.
int LightSetFromLua(clLuaObject& lua, clLightObject* lights, int n);

} // namespace nsLightObject
