#include "main/util/system/clLocale.h"
#include "main/util/system/clSystemActions.h"
#include "main/util/system/nsProcess.h"
#include "main/util/text/clDateTime.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <unistd.h>

namespace {

using Strings = std::vector<std::string>;

clRecordingSystemActions* installRecorder() {
    auto rec = std::make_unique<clRecordingSystemActions>();
    clRecordingSystemActions* p = rec.get();
    clSystemActions::install(std::move(rec));
    return p;
}

// A file in the test program's own scratch folder, which goes when the program ends.
std::string tempPath(const std::string& leaf) {
    static const zz::test::TempFolder folder("util_sys");
    return folder.file(leaf);
}

} // namespace

TEST(clSystemActions, DefaultFormRecords) {
    // Nothing installed yet in this process: the recording form.
    EXPECT_NE(dynamic_cast<clRecordingSystemActions*>(&clSystemActions::current()), nullptr);
}

TEST(clLocale, SetDateTimeGoesThroughTheSystemActions) {
    clRecordingSystemActions* rec = installRecorder();
    clLocale::getInstance()->setDateTime(clDateTime(2008, 3, 4, 5, 6, 7, 0));
    ASSERT_EQ(rec->commands().size(), 2u);
    EXPECT_EQ(rec->commands()[0].argv, (Strings{"date", "030405062008.07"}));
    EXPECT_TRUE(rec->commands()[0].privileged);
    EXPECT_EQ(rec->commands()[1].argv, (Strings{"hwclock", "--systohc"}));
    EXPECT_TRUE(rec->commands()[1].privileged);
    EXPECT_EQ(clLocale::getInstance(), clLocale::getInstance());
}

TEST(clSystemActions, TerminalNetworkAndMountCommands) {
    clRecordingSystemActions* rec = installRecorder();
    clSystemActions& a = clSystemActions::current();
    EXPECT_TRUE(a.setTerminal("/dev/tty0", {"-isig", "-ixoff"}));
    EXPECT_TRUE(a.setAddress("eth0", "198.51.100.2", 24));
    EXPECT_TRUE(a.addRoute("224.0.0.0/4", "eth0"));
    EXPECT_TRUE(a.mount("/dev/sda1", "/tmp/data/usb", "vfat", "ro"));
    EXPECT_TRUE(a.unmount("/tmp/data/usb"));
    const auto& c = rec->commands();
    ASSERT_EQ(c.size(), 7u);
    EXPECT_EQ(c[0].argv, (Strings{"stty", "-isig", "-ixoff"}));
    EXPECT_EQ(c[0].stdinPath, "/dev/tty0");
    EXPECT_FALSE(c[0].privileged);
    EXPECT_EQ(c[1].argv, (Strings{"ip", "addr", "flush", "dev", "eth0"}));
    EXPECT_EQ(c[2].argv, (Strings{"ip", "addr", "add", "198.51.100.2/24", "dev", "eth0"}));
    EXPECT_EQ(c[3].argv, (Strings{"ip", "link", "set", "eth0", "up"}));
    EXPECT_EQ(c[4].argv, (Strings{"ip", "route", "replace", "224.0.0.0/4", "dev", "eth0"}));
    EXPECT_EQ(c[5].argv, (Strings{"mount", "-t", "vfat", "-o", "ro", "/dev/sda1", "/tmp/data/usb"}));
    EXPECT_EQ(c[6].argv, (Strings{"umount", "/tmp/data/usb"}));
    rec->setResult(false);
    EXPECT_FALSE(a.unmount("/x"));
}

TEST(clSystemActions, RecordingLogFile) {
    const std::string log = tempPath("actions.log");
    std::remove(log.c_str());
    clSystemActions::install(std::make_unique<clRecordingSystemActions>(log));
    clSystemActions::current().setTerminal("/dev/tty0", {"-isig", "-ixoff"});
    clSystemActions::current().mount("/dev/sdb 1", "/tmp/usb");
    std::ifstream in(log);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), "stty -isig -ixoff < /dev/tty0\n[root] mount '/dev/sdb 1' /tmp/usb\n");
    std::remove(log.c_str());
}

TEST(clSystemActions, SelectHonoursTheEnvironment) {
    setenv("ARCADE_SYSTEM_ACTIONS", "record", 1);
    clSystemActions::select(false);
    EXPECT_NE(dynamic_cast<clRecordingSystemActions*>(&clSystemActions::current()), nullptr);
    unsetenv("ARCADE_SYSTEM_ACTIONS");
    clSystemActions::select(true);
    EXPECT_NE(dynamic_cast<clRecordingSystemActions*>(&clSystemActions::current()), nullptr);
    clSystemActions::select(false);
    EXPECT_NE(dynamic_cast<clRealSystemActions*>(&clSystemActions::current()), nullptr);
    clSystemActions::install(nullptr);
    EXPECT_NE(dynamic_cast<clRecordingSystemActions*>(&clSystemActions::current()), nullptr);
}

TEST(clRealSystemActions, RunsAnArgumentVectorWithoutAShell) {
    // Only harmless programs: the real form with an unprivileged command.
    const std::string out = tempPath("stdin");
    {
        std::ofstream f(out);
        f << "hello\n";
    }
    clRealSystemActions real;
    stSystemCommand c;
    c.argv = {"grep", "-q", "hello"};
    c.stdinPath = out;
    EXPECT_TRUE(real.run(c));
    c.argv = {"grep", "-q", "absent; touch " + tempPath("pwned")};
    EXPECT_FALSE(real.run(c));
    EXPECT_NE(access(tempPath("pwned").c_str(), F_OK), 0);
    c.argv = {"/nonexistent/program"};
    EXPECT_FALSE(real.run(c));
    std::remove(out.c_str());
}

TEST(nsProcess, StatusSignalAndStart) {
    auto r = nsProcess::run({"sh", "-c", "exit 3"});
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 3);
    EXPECT_FALSE(r.ok());
    r = nsProcess::run({"sh", "-c", "kill -TERM $$"});
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.exited);
    EXPECT_EQ(r.signal, SIGTERM);
    EXPECT_FALSE(r.ok());
    r = nsProcess::run({"no-such-program-xyz"});
    EXPECT_FALSE(r.started);
    EXPECT_FALSE(nsProcess::run({}).started);
    EXPECT_TRUE(nsProcess::run({"true"}).ok());
    const std::string out = tempPath("out");
    nsProcess::stOptions o;
    o.stdoutPath = out;
    EXPECT_TRUE(nsProcess::run({"echo", "a b", "$HOME"}, o).ok());
    std::ifstream in(out);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "a b $HOME");
    std::remove(out.c_str());
}

TEST(nsProcess, Describe) {
    EXPECT_EQ(nsProcess::describe({"date", "030405062008.07"}), "date 030405062008.07");
    EXPECT_EQ(nsProcess::describe({"a", "b c", "it's", ""}), "a 'b c' 'it'\\''s' ''");
}
