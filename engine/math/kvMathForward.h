#pragma once

namespace Zuz::Math {

template <class Real> struct kvTVec3;
template <class Real> class kvTMatrix44;
struct kvVec2f;
struct kvVec2d;
struct kvVec4f;
struct kvVec4d;
struct kvVec3uc;
struct kvVec4uc;
struct kvQuaternionf;
struct kvQuaterniond;
class kvPlane;

using kvVec3f = kvTVec3<float>;
using kvVec3d = kvTVec3<double>;
using kvMatrix44f = kvTMatrix44<float>;
using kvMatrix44d = kvTMatrix44<double>;

} // namespace Zuz::Math
