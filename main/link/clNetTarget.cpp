// The target exchange's place in the link object. The exchange of target
// records itself comes with the target data model; until then its messages
// (0x80C to 0x80E) pass the link's checks and are set aside unread.
#include "main/link/clNet.h"

#include "main/link/clNetPimpl.h"
#include "main/link/lan/clLanSession.h"

#include <sstream>

struct clNet::clPimplTarget {
    int ignored = 0; // target frames received and not handled
};

clNet::clPimplTarget* clNet::clPimplTargetNew() { return new clPimplTarget; }

void clNet::clPimplTargetDelete(clPimplTarget* target) { delete target; }

void clNet::connectTarget(clLanSession&) {}

void clNet::disconnectTarget(clLanSession&, int) {}

void clNet::receiveTarget(clLanSession&, clLanBuffer& frame, int sender) {
    if (m_pimplTarget->ignored++ == 0) {
        std::ostringstream os;
        os << "[net] TARGET 0x" << std::hex << frame.getType() << std::dec << " FROM " << sender << " NOT HANDLED";
        logLine(os.str());
    }
}

void clNet::sendTargetStop() {}

void clNet::updateTarget() {}

void clNet::sendTarget(clTargetData&, int, bool) {}
