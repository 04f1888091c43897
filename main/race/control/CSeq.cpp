#include "main/race/control/CSeq.h"

namespace Vorq {

namespace {
const SReactiveParam* g_source = nullptr;
}

bool CSeq::GetReactiveParam(SReactiveParam& out) {
    if (!g_source)
        return false;
    out = *g_source;
    return true;
}

void CSeq::SetReactiveSource(const SReactiveParam* source) { g_source = source; }

} // namespace Vorq
