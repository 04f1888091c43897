#include "main/util/text/PrintFormat.h"

namespace {

template <class C> bool isDigit(C c) {
    return c >= C('0') && c <= C('9');
}

template <class C> int readNumber(const C*& p) {
    int n = 0;
    while (isDigit(*p)) {
        if (n < 100000)
            n = n * 10 + static_cast<int>(*p - C('0'));
        ++p;
    }
    return n;
}

} // namespace

template <class C> const C* PrintFormatApplyImpl(std::basic_ostream<C>& os, const C* p) {
    while (true) {
        if (*p == C(0))
            return p;
        if (*p != C('%')) {
            os.put(*p++);
            continue;
        }
        if (p[1] == C('%')) {
            os.put(C('%'));
            p += 2;
            continue;
        }
        break;
    }
    ++p; // the percent sign

    C fill = C(' ');
    bool left = false;
    for (;; ++p) {
        if (*p == C('-')) {
            os.setf(std::ios_base::left, std::ios_base::adjustfield);
            left = true;
        } else if (*p == C('+')) {
            os.setf(std::ios_base::showpos);
        } else if (*p == C('#')) {
            os.setf(std::ios_base::showbase);
        } else if (*p == C(' ')) {
            fill = C(' ');
        } else if (*p == C('0')) {
            fill = C('0');
        } else {
            break;
        }
    }
    if (!left) {
        os.setf(std::ios_base::internal, std::ios_base::adjustfield);
        os.fill(fill);
    }
    os.width(readNumber(p));
    if (*p == C('.')) {
        ++p;
        os.precision(readNumber(p));
    }
    if (*p == C('l') || *p == C('h'))
        ++p;

    switch (static_cast<int>(*p)) {
    case 'n':
    case 'N':
    case 'c':
    case 'C':
    case 's':
    case 'g':
    case 'p':
        break;
    case 'd':
    case 'i':
    case 'u':
        os.setf(std::ios_base::dec, std::ios_base::basefield);
        break;
    case 'o':
    case 'O':
        os.setf(std::ios_base::oct, std::ios_base::basefield);
        break;
    case 'x':
        os.setf(std::ios_base::hex, std::ios_base::basefield);
        break;
    case 'X':
        os.setf(std::ios_base::hex, std::ios_base::basefield);
        os.setf(std::ios_base::uppercase);
        break;
    case 'e':
        os.setf(std::ios_base::scientific, std::ios_base::floatfield);
        break;
    case 'E':
        os.setf(std::ios_base::scientific, std::ios_base::floatfield);
        os.setf(std::ios_base::uppercase);
        break;
    case 'f':
        os.setf(std::ios_base::fixed, std::ios_base::floatfield);
        break;
    case 'F':
        os.setf(std::ios_base::fixed, std::ios_base::floatfield);
        os.setf(std::ios_base::uppercase);
        break;
    case 'G':
        os.setf(std::ios_base::uppercase);
        break;
    default:
        return p; // not consumed: copied as text by the next call
    }
    return p + 1;
}

template const char* PrintFormatApplyImpl<char>(std::basic_ostream<char>&, const char*);
template const wchar_t* PrintFormatApplyImpl<wchar_t>(std::basic_ostream<wchar_t>&, const wchar_t*);
