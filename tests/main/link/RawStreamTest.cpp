// The raw peer's stream reader: a frame that arrives in pieces, across calls whose time limit ends
// in the middle of it, still comes out whole, and the frame after it is read from its own start.
#include "LinkTestSupport.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

using namespace nsLinkTest;
using std::chrono::milliseconds;

namespace {

struct SocketPair {
    SocketPair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0); }
    ~SocketPair() {
        if (fds[1] >= 0)
            ::close(fds[1]);
    }
    void write(const tdBytes& bytes, std::size_t from, std::size_t to) {
        ASSERT_EQ(::write(fds[1], bytes.data() + from, to - from), static_cast<ssize_t>(to - from));
    }
    int fds[2] = {-1, -1};
};

TEST(RawStream, AFrameCutByTheTimeLimitIsKeptForTheNextRead) {
    SocketPair pair;
    clRawStream stream(pair.fds[0]);
    const tdBytes first = frame(0x80C, tdBytes(1000, 0x11));
    const tdBytes second = frame(0x807, tdBytes(40, 0x22));
    // Each cut: nothing yet, the length only, the head, all but the last byte.
    for (const std::size_t cut :
         {std::size_t(0), std::size_t(1), std::size_t(2), std::size_t(24), first.size() - 1}) {
        SCOPED_TRACE(cut);
        pair.write(first, 0, cut);
        EXPECT_TRUE(stream.readFrame(milliseconds(0)).empty());
        pair.write(first, cut, first.size());
        pair.write(second, 0, second.size());
        EXPECT_EQ(stream.readFrame(milliseconds(1000)), first);
        EXPECT_EQ(stream.readFrame(milliseconds(1000)), second);
    }
}

TEST(RawStream, FramesArrivingTogetherComeOutOneByOne) {
    SocketPair pair;
    clRawStream stream(pair.fds[0]);
    tdBytes both = frame(0x801, tdBytes(4));
    const tdBytes tail = frame(0x809, {3, 0, 0, 0});
    both.insert(both.end(), tail.begin(), tail.end());
    pair.write(both, 0, both.size());
    EXPECT_EQ(stream.readFrame(milliseconds(1000)).size(), both.size() - tail.size());
    EXPECT_EQ(stream.readFrame(milliseconds(1000)), tail);
    EXPECT_TRUE(stream.readFrame(milliseconds(0)).empty());
}

} // namespace
