#pragma once
// A message of the cabinet link: the header, a payload of type T, padding to a
// multiple of four and the trailer word, in one block of bytes it owns.
//
// T gives its message type (kType), its size on the wire (kWireSize) and
// writes and reads itself field by field (write(unsigned char*),
// read(const unsigned char*)).
#include "main/link/lan/clLanBuffer.h"

#include <array>
#include <cstring>

template <class T> class clProtocol : public clLanBuffer {
public:
    static constexpr std::size_t kPayloadSize = T::kWireSize;
    static constexpr std::size_t kSize = nsLanFrame::frameSize(kPayloadSize);
    static_assert(kSize <= nsLanFrame::kSendLimit, "a message must fit into one frame");

    // Length = kSize, sequence, sum, address, port and hop count 0, inverted
    // sum 0xFFFF, the type of T, T default-built, the trailer.
    clProtocol() : clLanBuffer(nullptr, kSize) {
        rebind(m_bytes.data(), kSize);
        m_bytes.fill(0);
        setLength(static_cast<std::uint16_t>(kSize));
        setInvertedSum(0xFFFF);
        setType(T::kType);
        T().write(payload());
        nsLanFrame::put32(m_bytes.data() + kSize - nsLanFrame::kTrailerSize, nsLanFrame::kTrailer);
    }
    clProtocol(const clProtocol& other) : clLanBuffer(nullptr, kSize), m_bytes(other.m_bytes) {
        rebind(m_bytes.data(), kSize);
    }
    clProtocol& operator=(const clProtocol& other) {
        m_bytes = other.m_bytes;
        return *this;
    }

    T get() const {
        T value;
        value.read(payload());
        return value;
    }
    void set(const T& value) { value.write(payload()); }

private:
    std::array<unsigned char, kSize> m_bytes;
};

// The beat (type 0): four bytes nobody reads; sent once a second by every
// client controller on its multicast session.
struct clProtocolBeatData {
    static constexpr std::uint32_t kType = 0;
    static constexpr std::size_t kWireSize = 4;
    void write(unsigned char* p) const { std::memset(p, 0, kWireSize); }
    void read(const unsigned char*) {}
};
