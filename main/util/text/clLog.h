#pragma once
// The log stream: an output stream whose buffer hands every completed line to
// the system log (priority LOG_DEBUG) when the stream is flushed (std::endl or
// std::flush). The system log itself is opened at program start (ident
// "arcade").
//
// The buffer holds 1024 characters. Unlike the original, a line that does not
// fit never puts the stream into its failed state (which would silence the log
// for the rest of the run): when the buffer is full its complete lines are
// sent, and a single line longer than the buffer is sent in 1024-character
// pieces.
#include <ostream>
#include <streambuf>

class clLogBuf : public std::streambuf {
public:
    static constexpr int kSize = 1024;

    // Where lines go; the default sends them with syslog(level, "%s", text).
    using tdSink = void (*)(int level, const char* text);
    static void setSink(tdSink sink);
    static tdSink sink();

    clLogBuf();
    ~clLogBuf() override;

    clLogBuf(const clLogBuf&) = delete;
    clLogBuf& operator=(const clLogBuf&) = delete;

    // The priority of the next lines; back to LOG_DEBUG after every sync.
    void setLevel(int level) { level_ = level; }
    int level() const { return level_; }

protected:
    int sync() override;
    int_type overflow(int_type c) override;

private:
    // Sends every complete line of the pending text; with `all` also what
    // follows the last line end. Moves what is kept to the start.
    void emit(bool all);
    void reset();

    char* buffer_;
    int level_;
};

class clLog : public std::ostream {
public:
    clLog();
    ~clLog() override;
    clLogBuf* buf() const { return buf_; }

private:
    clLogBuf* buf_;
};
