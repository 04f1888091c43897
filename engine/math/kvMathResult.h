#pragma once

namespace Zuz::Math {

// The engine's operation result; the values match the object model's kSuccess and kFailure.
using kvMathResult = int;
inline constexpr kvMathResult kMathSuccess = 0;
inline constexpr kvMathResult kMathFailure = 1;

} // namespace Zuz::Math
