#pragma once
// printf-style formats on output streams.
//
// PrintFormatApply copies a format's text up to its next conversion, sets the
// stream's width, precision, fill, adjustment, base and notation from that
// conversion, and returns where the format continues; the caller then inserts
// the argument with the stream's own insertion operator. The settings stay on
// the stream (the width only for the next insertion). What is printed for an
// argument follows the argument's type, not the conversion letter.
//
// Expressions chain a format and its arguments so one insertion prints them:
//   log << tePrintFormat("%-12s%4d\n") % name % count;
// After the last argument the rest of the format is inserted as plain text.
#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>

template <class C> const C* PrintFormatApplyImpl(std::basic_ostream<C>& os, const C* format);

template <class C> inline const C* PrintFormatApply(std::basic_ostream<C>& os, const C* format) {
    return PrintFormatApplyImpl(os, format);
}

namespace nsPrintFormat {

// An int goes through the stream's long insertion; anything else as it is.
template <class C, class A> void insert(std::basic_ostream<C>& os, const A& arg) {
    if constexpr (std::is_same_v<A, int>)
        os << static_cast<long>(arg);
    else
        os << arg;
}

} // namespace nsPrintFormat

template <class C> class tePrintFormat {
public:
    using char_type = C;
    explicit tePrintFormat(const C* format) : format_(format) {}
    const C* apply(std::basic_ostream<C>&) const { return format_; }
    const C* format() const { return format_; }

private:
    const C* format_;
};

template <class A> class tePrintFormatArg {
public:
    explicit tePrintFormatArg(const A& arg) : arg_(&arg) {}
    template <class C> const C* apply(std::basic_ostream<C>& os, const C* format) const {
        const C* next = PrintFormatApply(os, format);
        nsPrintFormat::insert(os, *arg_);
        return next;
    }

private:
    const A* arg_;
};

// The arguments are held by address: use an expression within the statement that makes it.
template <class L, class A> class tePrintFormatExpr {
public:
    using char_type = typename L::char_type;
    tePrintFormatExpr(const L& left, const A& arg) : left_(left), arg_(arg) {}
    const char_type* apply(std::basic_ostream<char_type>& os) const {
        return arg_.apply(os, left_.apply(os));
    }

private:
    L left_;
    tePrintFormatArg<A> arg_;
};

template <class C, class A>
tePrintFormatExpr<tePrintFormat<C>, A> operator%(const tePrintFormat<C>& f, const A& arg) {
    return {f, arg};
}

template <class L, class B, class A>
tePrintFormatExpr<tePrintFormatExpr<L, B>, A> operator%(const tePrintFormatExpr<L, B>& e, const A& arg) {
    return {e, arg};
}

template <class L, class A>
std::basic_ostream<typename L::char_type>& operator<<(std::basic_ostream<typename L::char_type>& os,
                                                      const tePrintFormatExpr<L, A>& e) {
    const typename L::char_type* rest = e.apply(os);
    os << rest;
    return os;
}

template <class C> std::basic_ostream<C>& operator<<(std::basic_ostream<C>& os, const tePrintFormat<C>& f) {
    os << f.format();
    return os;
}

tePrintFormat(const char*)->tePrintFormat<char>;
tePrintFormat(const wchar_t*)->tePrintFormat<wchar_t>;

// The text a format and its arguments print on a fresh stream.
template <class... A> std::string PrintFormatString(const char* format, const A&... args) {
    std::ostringstream os;
    const char* p = format;
    ((p = tePrintFormatArg<A>(args).apply(os, p)), ...);
    os << p;
    return os.str();
}
