// The board simulator program: started on its own, reached through a named
// link, told to put coins in through its control pipe.
#include "main/io/zubjvio.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

extern char** environ;

namespace {

TEST(BoardSim, NamedLinkAndControlPipe) {
    const zz::test::TempFolder dir("board-sim");
    const std::string link = dir.file("ttyJVS");
    const std::string control = dir.file("control");
    const std::string program = std::string(ZZ_BINARY_DIR) + "/tools/sim/board-sim";
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    int in[2];
    ASSERT_EQ(pipe(in), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, in[1]);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    const char* argv[] = {program.c_str(), "jvs",           "--link-jvs", link.c_str(),
                          "--control",     control.c_str(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &fa, nullptr, const_cast<char**>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]);
    close(out[1]);
    FILE* lines = fdopen(out[0], "r");
    char line[256] = {};
    ASSERT_NE(fgets(line, sizeof line, lines), nullptr); // "jvs /dev/pts/N": the link exists now
    EXPECT_EQ(std::string(line).rfind("jvs /dev/pts/", 0), 0u);

    setenv("ARCADE_TTY_JVS", link.c_str(), 1);
    char log[1024];
    ASSERT_EQ(zubJvioInit("", log, sizeof log), 1);
    int r = 1;
    for (int i = 0; i < 200 && r != 0; ++i)
        r = zubJvioConnection(log, sizeof log);
    ASSERT_EQ(r, 0);
    zubJvioSetFuncIo(1, "C", 2);

    const int fifo = open(control.c_str(), O_WRONLY);
    ASSERT_GE(fifo, 0);
    const char cmd[] = "jvs coin 1 3\n";
    ASSERT_EQ(write(fifo, cmd, sizeof cmd - 1), static_cast<ssize_t>(sizeof cmd - 1));
    ASSERT_NE(fgets(line, sizeof line, lines), nullptr); // the simulator has taken the line
    EXPECT_STREQ(line, "ok\n");
    ASSERT_GT(zubJvioTxCoin(1), 0);
    ASSERT_EQ(zubJvioAckTxCoin(), 1);
    EXPECT_EQ(zubjvio_data[1].coin_ch[0].coin, 3);
    zubJvioEnd();

    const char quit[] = "quit\n";
    ASSERT_EQ(write(in[1], quit, sizeof quit - 1), static_cast<ssize_t>(sizeof quit - 1));
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(fifo);
    close(in[1]);
    fclose(lines);
}

} // namespace
