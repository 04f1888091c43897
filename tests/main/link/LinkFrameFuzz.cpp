// Random bytes as frames: through the transport's receive checks, then (when
// they pass, or with the sum and trailer made right so the handlers are
// reached) into the link object's receive path, with its per-frame step and
// its queries in between.
#include "NetProbe.h"

#include "main/link/clProtocolData.h"
#include "main/util/text/clLog.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <sstream>

namespace {

constexpr int kGroup = 3;

void quiet(int, const char*) {}

clNet& link() {
    static clNet* net = [] {
        clLogBuf::setSink(&quiet);
        static std::stringstream sink;
        std::clog.rdbuf(sink.rdbuf());
        auto* n = new clNet;
        n->setGroup(kGroup);
        n->setPcbId(1);
        n->setTotalMachine(3);
        return n;
    }();
    return *net;
}

void place(clNet& net) {
    clNet::clPimpl& p = clNetProbe::pimpl(net);
    p.address = clNet::cabinetAddress(kGroup, 1);
    p.mask = 0xFFFFFF00u;
    p.ownStatus.allow = 0x0F;
    for (int i = 0; i < clNet::kCabinets; ++i)
        p.peers[i].address = clNet::cabinetAddress(kGroup, i);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return 0;
    clNet& net = link();
    place(net);
    const std::uint8_t mode = data[0];
    const std::uint8_t octet = data[1];
    std::array<unsigned char, nsLanFrame::kAreaSize> area{};
    const std::size_t n = std::min(size - 2, area.size());
    std::memcpy(area.data(), data + 2, n);
    const bool udp = mode & 1;
    const bool server = mode & 2;
    clLanBuffer frame(area.data(), area.size());

    if (mode & 4) {
        // Made whole: length = what arrived, trailer in place, sum right.
        if (n < nsLanFrame::kHeaderSize + 4)
            return 0;
        const std::size_t length = n & ~std::size_t(3);
        frame.setLength(static_cast<std::uint16_t>(length));
        nsLanFrame::put32(area.data() + length - 4, nsLanFrame::kTrailer);
        frame.setSum(0);
        frame.setInvertedSum(0xFFFF);
        const std::uint16_t sum = nsLanFrame::sum(area.data(), length);
        frame.setSum(sum);
        frame.setInvertedSum(static_cast<std::uint16_t>(~sum));
        if (nsLanFrame::checkDatagram(area.data(), length) != nsLanFrame::RECEIPT_OK)
            return 0;
    } else if (udp) {
        if (nsLanFrame::checkDatagram(area.data(), n) != nsLanFrame::RECEIPT_OK)
            return 0;
    } else {
        const std::size_t length = frame.getLength();
        if (length < nsLanFrame::kStreamMinLength || length > nsLanFrame::kStreamMaxLength || length > n ||
            nsLanFrame::checkStream(area.data(), length) != nsLanFrame::RECEIPT_OK)
            return 0;
    }
    frame.setAddress((clNet::cabinetAddress(kGroup, 0) & 0xFFFFFF00u) | octet);
    frame.setPort(50765);
    clNetProbe::receive(net, frame, udp, server);

    if (mode & 8) {
        net.update();
        net.getJoinArea();
        net.getJoinRamp();
        net.getJoinDist();
        net.getPlayableFlag();
        net.getJoinSelectJoinFlag();
        net.isJoinRequest();
        net.getJoinCard(octet & 3);
        net.isCrownLock(octet, octet & 7);
    }
    return 0;
}
