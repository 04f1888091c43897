#pragma once
// Least form of the race simulation's facade: only what the cabinet I/O asks
// of it (the steering reaction force of the running race).
#include "main/race/control/SReactiveParam.h"

namespace Vorq {

class CSeq {
public:
    // When a race is set up, copies its reaction force and returns true;
    // otherwise false, leaving `out` as it was.
    static bool GetReactiveParam(SReactiveParam& out);

    // The reaction object of the race in place (null: no race); set by the
    // race set-up and by tests.
    static void SetReactiveSource(const SReactiveParam* source);
};

} // namespace Vorq
