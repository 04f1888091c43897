// Runs the real program with start-up scripts that record what reached them.
#include "ArcadeProcess.h"

#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1; // exit code of the program, or -1 when it did not exit normally
    std::string out;
    std::string err;
};

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const fs::path& path, const std::string& text, bool executable = false) {
    std::ofstream(path, std::ios::binary) << text;
    if (executable)
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
}

std::vector<std::string> splitNul(const std::string& text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\0') {
            words.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return words;
}

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = m_scratch.path();
        // Writes every argument it gets, each ended by a NUL, then exits with $EXIT_WITH.
        writeFile(m_dir / "record.sh",
                  "#!/bin/sh\n"
                  "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$RECORD\"\n"
                  "echo script-ran\n"
                  "exit ${EXIT_WITH:-0}\n",
                  true);
    }

    fs::path record() const { return m_dir / "args"; }

    // Runs the program in m_dir with the given arguments and extra environment;
    // the chain of screens ends at once.
    Outcome runArcade(const std::vector<std::string>& args, const std::vector<std::string>& env,
                      bool withSetting = true) {
        writeFile(m_dir / "quit.script", "0 code 1\n");
        std::vector<std::string> all = env;
        all.push_back("RECORD=" + record().string());
        all.push_back("ARCADE_INPUT_SCRIPT=" + (m_dir / "quit.script").string());
        // Without a setting of the test's own, the program's default script.
        all.push_back(withSetting ? "ARCADE_STARTUP=/bin/sh " + (m_dir / "record.sh").string()
                                  : std::string("ARCADE_STARTUP=perl prepend-zub.pl"));
        const nsArcadeProcess::stOutcome o = nsArcadeProcess::run(m_dir, args, all);
        return {o.status, o.out, o.err};
    }

    zz::test::TempFolder m_scratch{"arcade-startup"};
    fs::path m_dir;
};

const std::string kGreeting = "\nHello,world! 1\n";

TEST_F(StartupTest, ArgumentsReachTheScriptAsOneWordEachUnchanged) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"plain"},
        {"two words", "  padded  "},
        {"$(touch injected)", "`touch injected`", "; touch injected", "a|b&c", "'\"quoted\"'"},
        {"", "*", "-x", "--", "line\nbreak", "tab\there", "\\back\\slash", "\xe3\x81\x82"},
    };
    for (const auto& args : cases) {
        fs::remove(record());
        const Outcome run = runArcade(args, {});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(splitNul(readFile(record())), args);
    }
    EXPECT_FALSE(fs::exists(m_dir / "injected"));
}

const std::string kProbe = std::string(ZZ_BINARY_DIR) + "/tests/main/frame/signal_probe";

TEST_F(StartupTest, GreetingComesFirstAndTheScriptRunsInUtcWithAlarmsUnblocked) {
    // The probe reads its own signal mask: no shell stands between, whose
    // forks could show another mask.
    const Outcome run = runArcade({"x"}, {"ARCADE_STARTUP=" + kProbe}, false);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind(kGreeting + "script-ran\n", 0), 0u) << run.out;
    EXPECT_EQ(readFile(record().string() + ".tz"), "UTC");
    // The program blocks SIGALRM for its own threads only.
    EXPECT_EQ(readFile(record().string() + ".mask"), "SIGALRM unblocked");
}

// The probe does see a blocked SIGALRM when it has one.
TEST_F(StartupTest, TheProbeSeesABlockedAlarm) {
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGALRM);
    posix_spawnattr_setsigmask(&attr, &blocked);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    const std::string recordEnv = "RECORD=" + record().string();
    char* argv[] = {const_cast<char*>(kProbe.c_str()), nullptr};
    char* envp[] = {const_cast<char*>(recordEnv.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, kProbe.c_str(), &actions, &attr, argv, envp), 0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(readFile(record().string() + ".mask"), "SIGALRM blocked");
}

TEST_F(StartupTest, LeadingWordsOfTheSettingComeBeforeTheArguments) {
    const Outcome run = runArcade(
        {"arg"}, {"ARCADE_STARTUP=  /bin/sh\t" + (m_dir / "record.sh").string() + "  first   second "},
        false);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(splitNul(readFile(record())), (std::vector<std::string>{"first", "second", "arg"}));
}

TEST_F(StartupTest, DefaultScriptIsPrependZubThroughPerl) {
    writeFile(
        m_dir / "prepend-zub.pl",
        "open(my $f, '>', $ENV{RECORD}) or die; print $f join(\"\\0\", @ARGV), \"\\0\"; close $f; exit 0;\n");
    const Outcome run = runArcade({"one arg", "2"}, {}, false);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(splitNul(readFile(record())), (std::vector<std::string>{"one arg", "2"}));
}

TEST_F(StartupTest, AFailingScriptEndsTheProgramWithItsCode) {
    for (int code : {1, 3, 100, 255}) {
        const Outcome run = runArcade({"a"}, {"EXIT_WITH=" + std::to_string(code)});
        EXPECT_EQ(run.status, code);
        EXPECT_EQ(run.out, kGreeting + "script-ran\n");
    }
}

TEST_F(StartupTest, AScriptKilledByASignalIsAFailure) {
    writeFile(m_dir / "die.sh", "#!/bin/sh\nkill -s \"$SIG\" $$\nexit 0\n", true);
    for (const auto& [name, number] :
         {std::pair{"KILL", SIGKILL}, std::pair{"TERM", SIGTERM}, std::pair{"SEGV", SIGSEGV}}) {
        const Outcome run = runArcade(
            {}, {"ARCADE_STARTUP=/bin/sh " + (m_dir / "die.sh").string(), std::string("SIG=") + name}, false);
        EXPECT_EQ(run.status, 128 + number) << name;
    }
}

TEST_F(StartupTest, AScriptThatCannotBeStartedIsAFailure) {
    const Outcome run = runArcade({}, {"ARCADE_STARTUP=" + (m_dir / "no-such-program").string()}, false);
    EXPECT_EQ(run.status, 127);
    EXPECT_NE(run.err.find("no-such-program"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, kGreeting);
}

} // namespace
