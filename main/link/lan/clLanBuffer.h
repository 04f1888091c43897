#pragma once
// One frame of the cabinet link as bytes: the 24-byte little-endian header
//
//   offset  0  u16 length (whole frame: header, payload, padding, trailer)
//           2  u16 sequence (stamped by the sending session)
//           4  u16 byte sum of the frame, 6 u16 its complement
//           8  u32 address, 12 u16 port (destination when sent, sender after receipt)
//          14  2 bytes padding, 16 u16 hop count, 18 2 bytes padding
//          20  u32 message type (0 is the beat)
//
// then the payload, padding to a multiple of four and the trailer 0xDEADBEEF.
//
// A clLanBuffer refers to the bytes of a frame held elsewhere (a message, a
// session's receive area or a queue slot) together with how many bytes that
// storage holds, so no length field can make a reader leave it.
#include <cstddef>
#include <cstdint>
#include <iosfwd>

namespace nsLanFrame {

inline constexpr std::size_t kHeaderSize = 24;
inline constexpr std::size_t kTrailerSize = 4;
inline constexpr std::uint32_t kTrailer = 0xDEADBEEFu;
// A frame queued for sending is cut to this many bytes.
inline constexpr std::size_t kSendLimit = 1380;
// Receive areas and queue slots hold this many bytes.
inline constexpr std::size_t kAreaSize = 1400;
// A stream accepts length fields in this range.
inline constexpr std::size_t kStreamMinLength = 20;
inline constexpr std::size_t kStreamMaxLength = 1400;

inline constexpr std::size_t kOffLength = 0;
inline constexpr std::size_t kOffSequence = 2;
inline constexpr std::size_t kOffSum = 4;
inline constexpr std::size_t kOffInvertedSum = 6;
inline constexpr std::size_t kOffAddress = 8;
inline constexpr std::size_t kOffPort = 12;
inline constexpr std::size_t kOffHopCount = 16;
inline constexpr std::size_t kOffType = 20;

// The payload size rounded up to a multiple of four.
constexpr std::size_t padded(std::size_t payload) {
    return (payload + 3) & ~std::size_t(3);
}
// The length of a frame over a payload of that size.
constexpr std::size_t frameSize(std::size_t payload) {
    return kHeaderSize + padded(payload) + kTrailerSize;
}

inline std::uint16_t get16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t get32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void put16(unsigned char* p, std::uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
inline void put32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}
double getF64(const unsigned char* p);
void putF64(unsigned char* p, double v);

// The sum of `n` bytes modulo 65536.
std::uint16_t sum(const unsigned char* bytes, std::size_t n);

// What a receiving session makes of what arrived.
enum emReceipt {
    RECEIPT_OK,
    RECEIPT_SHORTER_THAN_HEADER, // dropped: fewer than 24 bytes
    RECEIPT_SHORTER_THAN_LENGTH, // datagram: fewer bytes than its length field
    RECEIPT_LONGER_THAN_LENGTH,  // datagram: more bytes than its length field
    RECEIPT_BAD_SUM,             // the byte sum differs from the sum field
};

// A whole stream frame of `length` bytes (its length field, 20..1400).
emReceipt checkStream(const unsigned char* bytes, std::size_t length);
// A datagram of `n` bytes.
emReceipt checkDatagram(const unsigned char* bytes, std::size_t n);

} // namespace nsLanFrame

class clLanBuffer {
public:
    clLanBuffer(unsigned char* bytes, std::size_t capacity) : m_bytes(bytes), m_capacity(capacity) {}

    std::uint16_t getLength() const { return nsLanFrame::get16(m_bytes + nsLanFrame::kOffLength); }
    std::uint16_t getSequence() const { return nsLanFrame::get16(m_bytes + nsLanFrame::kOffSequence); }
    std::uint16_t getSum() const { return nsLanFrame::get16(m_bytes + nsLanFrame::kOffSum); }
    std::uint16_t getInvertedSum() const { return nsLanFrame::get16(m_bytes + nsLanFrame::kOffInvertedSum); }
    std::uint32_t getAddress() const { return nsLanFrame::get32(m_bytes + nsLanFrame::kOffAddress); }
    std::uint16_t getPort() const { return nsLanFrame::get16(m_bytes + nsLanFrame::kOffPort); }
    std::uint16_t getHopCount() const { return nsLanFrame::get16(m_bytes + nsLanFrame::kOffHopCount); }
    std::uint32_t getType() const { return nsLanFrame::get32(m_bytes + nsLanFrame::kOffType); }

    void setLength(std::uint16_t v) { nsLanFrame::put16(m_bytes + nsLanFrame::kOffLength, v); }
    void setSequence(std::uint16_t v) { nsLanFrame::put16(m_bytes + nsLanFrame::kOffSequence, v); }
    void setSum(std::uint16_t v) { nsLanFrame::put16(m_bytes + nsLanFrame::kOffSum, v); }
    void setInvertedSum(std::uint16_t v) { nsLanFrame::put16(m_bytes + nsLanFrame::kOffInvertedSum, v); }
    void setAddress(std::uint32_t v) { nsLanFrame::put32(m_bytes + nsLanFrame::kOffAddress, v); }
    void setPort(std::uint16_t v) { nsLanFrame::put16(m_bytes + nsLanFrame::kOffPort, v); }
    void setHopCount(std::uint16_t v) { nsLanFrame::put16(m_bytes + nsLanFrame::kOffHopCount, v); }
    void setType(std::uint32_t v) { nsLanFrame::put32(m_bytes + nsLanFrame::kOffType, v); }

    unsigned char* data() { return m_bytes; }
    const unsigned char* data() const { return m_bytes; }
    // How many bytes the storage behind this frame holds.
    std::size_t capacity() const { return m_capacity; }

    // The frame's payload bytes (after the header) and how many of them the
    // length field gives, not counting padding and trailer: 0 when the frame
    // is shorter than a header and a trailer.
    const unsigned char* payload() const { return m_bytes + nsLanFrame::kHeaderSize; }
    unsigned char* payload() { return m_bytes + nsLanFrame::kHeaderSize; }

    // True when the length field lies within the storage, covers a header and
    // a trailer, is a multiple of four and the trailer word closes the frame.
    bool isWhole() const;

    // Hex dump of the length field's bytes ("0x%02x, ", eight to a line, the
    // last line ended too); nothing when the length field is 0. Never reads
    // past the storage.
    std::ostream& operator<<(std::ostream& os) const;

protected:
    // For frames that own their bytes: points the view at new storage after a copy.
    void rebind(unsigned char* bytes, std::size_t capacity) {
        m_bytes = bytes;
        m_capacity = capacity;
    }

private:
    unsigned char* m_bytes;
    std::size_t m_capacity;
};

std::ostream& operator<<(std::ostream& os, const clLanBuffer& frame);
