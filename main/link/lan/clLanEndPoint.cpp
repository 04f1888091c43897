#include "main/link/lan/clLanEndPoint.h"

#include "main/util/text/PrintFormat.h"

#include <ostream>

std::ostream& clLanEndPoint::operator<<(std::ostream& os) const {
    const int values[5] = {static_cast<int>(m_address >> 24), static_cast<int>((m_address >> 16) & 0xFF),
                           static_cast<int>((m_address >> 8) & 0xFF), static_cast<int>(m_address & 0xFF),
                           static_cast<int>(m_port)};
    const char* format = "%d.%d.%d.%d:%d";
    for (const int value : values) {
        format = PrintFormatApply(os, format);
        os << value;
    }
    os << format;
    return os;
}

std::ostream& operator<<(std::ostream& os, const clLanEndPoint& endPoint) {
    return endPoint.operator<<(os);
}
