// The JVS driver against the simulated board told to misbehave: each fault
// gives the driver's result code and its text.
#include "main/io/zubjvio.h"
#include "tools/sim/clSimJvsBoard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace {

class JvsSimFaults : public ::testing::Test {
protected:
    void SetUp() override {
        board.start();
        setenv("ARCADE_TTY_JVS", board.path().c_str(), 1);
        unsetenv("ARCADE_TTY_EXAR");
        char log[1024];
        ASSERT_EQ(zubJvioInit("", log, sizeof log), 1);
        int r = 1;
        for (int i = 0; i < 200 && r != 0; ++i)
            r = zubJvioConnection(log, sizeof log);
        ASSERT_EQ(r, 0);
        ASSERT_EQ(zubjvio_info.node_n, 1);
        zubJvioSetFuncIo(1, "P", 2);
        zubJvioSetFuncIo(1, "B", 24);
        zubJvioSetFuncIo(1, "A", 8);
    }
    void TearDown() override {
        zubJvioEnd();
        board.stop();
    }
    int tick() {
        zubJvioTxVsync(1);
        return zubJvioAckTxVsync();
    }
    clSimJvsBoard board;
};

TEST_F(JvsSimFaults, FaultTable) {
    struct stCase {
        const char* control;
        const char* undo;
        int code;
        const char* text;
    };
    const stCase cases[] = {
        {"badsum on", "badsum off", -25, " Sum err of received packet 1\n"},
        {"silent on", "silent off", -22, " Acknowledge time out 1\n"},
        {"status 2", "status 1", -27, " Acknowledge status is command unknown 1\n"},
        {"busy on", "busy off", -50, " Acknowledge parameter busy 1\n"},
        {"split on", "split off", 1, nullptr},
        {"noise 3", "noise 0", 1, nullptr},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(board.control(c.control), "ok");
        const int r = tick();
        EXPECT_EQ(r, c.code) << c.control;
        if (c.text) {
            char text[128] = {};
            zubJvioSetError(text, sizeof text, 0, r, 0, 0, 1, 0);
            EXPECT_STREQ(text, c.text) << c.control;
        }
        board.control(c.undo);
        EXPECT_EQ(tick(), 1) << "after " << c.control;
    }
    // A command the board does not have: status 2 for the whole frame.
    zubjvio_data[1].pck_rotary = 1;
    EXPECT_EQ(tick(), -27);
    zubjvio_data[1].pck_rotary = 0;
    EXPECT_EQ(tick(), 1);
    EXPECT_EQ(zubjvio_data[1].analogue_in[0], 31100);
}

} // namespace
