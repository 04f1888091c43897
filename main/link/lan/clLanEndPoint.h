#pragma once
// An IPv4 endpoint of the cabinet link: the address as a 32-bit number whose
// most significant byte is the first octet of the dotted form, and a port.
#include <cstdint>
#include <iosfwd>

class clLanEndPoint {
public:
    clLanEndPoint() = default;
    clLanEndPoint(std::uint32_t address, std::uint16_t port) : m_address(address), m_port(port) {}

    std::uint32_t getAddress() const { return m_address; }
    std::uint16_t getPort() const { return m_port; }

    bool operator==(const clLanEndPoint&) const = default;

    // "%d.%d.%d.%d:%d": 192.168.10.3 port 50765 prints as 192.168.10.3:50765.
    std::ostream& operator<<(std::ostream& os) const;

private:
    std::uint32_t m_address = 0;
    std::uint16_t m_port = 0;
};

std::ostream& operator<<(std::ostream& os, const clLanEndPoint& endPoint);
