#pragma once

// The engine's operation results, shared with the core library (whichever header comes first defines them).
namespace Zuz {
#ifndef ZZ_KV_RESULT_VALUES
#define ZZ_KV_RESULT_VALUES
inline constexpr int kSuccess = 0;
inline constexpr int kFailure = 1;
#endif
} // namespace Zuz

namespace Zuz::Math {
using kvMathResult = int;
} // namespace Zuz::Math
