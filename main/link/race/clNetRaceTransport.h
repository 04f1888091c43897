#pragma once
// Carries the race link's packet over the cabinet link: each frame's packet
// goes out in the link's race message on the multicast channel, and the
// packets the other cabinets of the race sent are handed to the race link
// once per frame. Made by the race set-up before the race link is started
// (it gives the race link this cabinet's id) and dropped after the race.
#include "main/race/link/CLinx.h"

#include <array>
#include <cstddef>
#include <cstdint>

class clNet;

class clNetRaceTransport final : public Vorq::ILxTransport {
public:
    // Installs itself as the race link's transport and sets the race link's
    // own cabinet id from the link. Packets already waiting in the link (the
    // last ones of an earlier race) are not handed on.
    explicit clNetRaceTransport(clNet& net);
    // Removes itself from the race link when it is still installed.
    ~clNetRaceTransport() override;
    clNetRaceTransport(const clNetRaceTransport&) = delete;
    clNetRaceTransport& operator=(const clNetRaceTransport&) = delete;

    void Send(const std::uint8_t* bytes, std::size_t len) override;
    // Takes the link's latest packets and delivers each one that is new
    // since the last frame, for the cabinets of this race.
    void Receive() override;

    // Packets the link could not send (channel down, refused) since construction.
    std::uint32_t getLost() const { return m_lost; }

private:
    clNet& m_net;
    std::uint32_t m_lost = 0;
    // The last packet handed on (or already waiting at construction) per cabinet id.
    std::array<std::array<std::uint8_t, Vorq::SLxPacket::BYTES>, 4> m_seen{};
};
