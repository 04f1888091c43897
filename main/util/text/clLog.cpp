#include "main/util/text/clLog.h"

#include <atomic>
#include <cstring>
#include <syslog.h>

namespace {

void syslogSink(int level, const char* text) {
    syslog(level, "%s", text);
}

std::atomic<clLogBuf::tdSink> g_sink{syslogSink};

} // namespace

void clLogBuf::setSink(tdSink s) {
    g_sink.store(s ? s : syslogSink);
}
clLogBuf::tdSink clLogBuf::sink() {
    return g_sink.load();
}

clLogBuf::clLogBuf() : buffer_(new char[kSize + 1]), level_(LOG_DEBUG) {
    reset();
}

clLogBuf::~clLogBuf() {
    delete[] buffer_;
}

void clLogBuf::reset() {
    setp(buffer_, buffer_ + kSize);
}

void clLogBuf::emit(bool all) {
    const tdSink out = sink();
    char* p = pbase();
    char* const end = pptr();
    while (p < end) {
        char* nl = static_cast<char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        if (!nl)
            break;
        *nl = '\0';
        out(level_, p);
        p = nl + 1;
    }
    if (p < end && all) {
        *end = '\0'; // the spare character
        out(level_, p);
        p = end;
    }
    const std::size_t keep = static_cast<std::size_t>(end - p);
    if (keep)
        std::memmove(buffer_, p, keep);
    reset();
    pbump(static_cast<int>(keep));
}

int clLogBuf::sync() {
    emit(true);
    level_ = LOG_DEBUG;
    return 0;
}

clLogBuf::int_type clLogBuf::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    // Send the complete lines; a buffer that holds one unfinished line is sent as it is.
    emit(false);
    if (pptr() == epptr())
        emit(true);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

clLog::clLog() : std::ostream(nullptr), buf_(new clLogBuf) {
    rdbuf(buf_);
}

clLog::~clLog() {
    rdbuf(nullptr);
    delete buf_;
}
