#include "main/link/lan/clLanBuffer.h"

#include "main/util/text/PrintFormat.h"

#include <algorithm>
#include <cstring>
#include <ios>
#include <ostream>

namespace nsLanFrame {

double getF64(const unsigned char* p) {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | p[i];
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void putF64(unsigned char* p, double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<unsigned char>(bits >> (8 * i));
}

std::uint16_t sum(const unsigned char* bytes, std::size_t n) {
    std::uint32_t s = 0;
    for (std::size_t i = 0; i < n; ++i)
        s += bytes[i];
    return static_cast<std::uint16_t>(s);
}

emReceipt checkStream(const unsigned char* bytes, std::size_t length) {
    if (length < kHeaderSize)
        return RECEIPT_SHORTER_THAN_HEADER;
    if (sum(bytes, length) != get16(bytes + kOffSum))
        return RECEIPT_BAD_SUM;
    return RECEIPT_OK;
}

emReceipt checkDatagram(const unsigned char* bytes, std::size_t n) {
    if (n < kHeaderSize)
        return RECEIPT_SHORTER_THAN_HEADER;
    const std::size_t length = get16(bytes + kOffLength);
    if (n < length)
        return RECEIPT_SHORTER_THAN_LENGTH;
    if (sum(bytes, n) != get16(bytes + kOffSum))
        return RECEIPT_BAD_SUM;
    if (n > length)
        return RECEIPT_LONGER_THAN_LENGTH;
    return RECEIPT_OK;
}

} // namespace nsLanFrame

bool clLanBuffer::isWhole() const {
    if (m_capacity < nsLanFrame::kHeaderSize)
        return false;
    const std::size_t length = getLength();
    if (length > m_capacity || length < nsLanFrame::kHeaderSize + nsLanFrame::kTrailerSize || length % 4 != 0)
        return false;
    return nsLanFrame::get32(m_bytes + length - nsLanFrame::kTrailerSize) == nsLanFrame::kTrailer;
}

std::ostream& clLanBuffer::operator<<(std::ostream& os) const {
    const std::size_t length = m_capacity < 2 ? 0 : std::min<std::size_t>(getLength(), m_capacity);
    const std::ios_base::fmtflags flags = os.flags();
    const char fill = os.fill();
    for (std::size_t i = 0; i < length; ++i) {
        const char* rest = PrintFormatApply(os, "0x%02x, ");
        os << static_cast<unsigned>(m_bytes[i]) << rest;
        if (i % 8 == 7)
            os << '\n';
    }
    if (length % 8 != 0)
        os << '\n';
    os.flags(flags);
    os.fill(fill);
    return os;
}

std::ostream& operator<<(std::ostream& os, const clLanBuffer& frame) {
    return frame.operator<<(os);
}
