// The screen driver: runs one screen of the game by name, headless, with
// scripted inputs, the simulated cabinet boards or none, and a frame cap; it
// writes the screen's exit code, a text dump per frame of what the screen
// drew (sprites, animations and their frames, texts) and PNG shots of chosen
// frames. See the README ("Screen driver").
#include "tools/screendriver/ScreenTable.h"

#include "main/frame/clAppSystem.h"
#include "main/frame/clMain.h"
#include "main/frame/clNPThreadManager.h"
#include "main/render/clGraphics.h"
#include "main/sprite/clFader.h"
#include "main/sprite/clSpriteTrace.h"
#include "main/util/system/nsSettings.h"
#include "tools/sim/clSimCardUnit.h"
#include "tools/sim/clSimJvsBoard.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

struct stOptions {
    std::string screen;
    screendriver::stArgs args;
    int cap = 600;
    std::string script;
    std::string dump;
    std::string shots = ".";
    std::set<int> shotFrames;
    std::string chdir;
    std::string store;
    bool sim = false;
    std::string card;
    bool list = false;
};

void usage() {
    std::fprintf(stderr, "usage: screendriver --screen NAME [--arg N]... [--frames CAP] [--script FILE]\n"
                         "                    [--dump FILE] [--shot FRAME]... [--shots DIR] [--chdir DIR]\n"
                         "                    [--store DIR] [--sim [--card IMAGE]] | --list\n");
}

bool parse(int argc, char** argv, stOptions& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        auto number = [&](double& out) {
            char* end = nullptr;
            out = std::strtod(argv[++i], &end);
            return end && *end == '\0';
        };
        double n = 0;
        if (a == "--list") {
            o.list = true;
        } else if (a == "--sim") {
            o.sim = true;
        } else if (!hasValue) {
            return false;
        } else if (a == "--screen") {
            o.screen = argv[++i];
        } else if (a == "--arg") {
            if (!number(n))
                return false;
            o.args.numbers.push_back(n);
        } else if (a == "--frames") {
            if (!number(n) || n < 1 || n > 1e7)
                return false;
            o.cap = static_cast<int>(n);
        } else if (a == "--shot") {
            if (!number(n) || n < 0 || n > 1e7)
                return false;
            o.shotFrames.insert(static_cast<int>(n));
        } else if (a == "--script") {
            o.script = argv[++i];
        } else if (a == "--dump") {
            o.dump = argv[++i];
        } else if (a == "--shots") {
            o.shots = argv[++i];
        } else if (a == "--chdir") {
            o.chdir = argv[++i];
        } else if (a == "--store") {
            o.store = argv[++i];
        } else if (a == "--card") {
            o.card = argv[++i];
        } else {
            return false;
        }
    }
    return o.list || !o.screen.empty();
}

// Collects what the 2D layer is given, one block per frame.
class clDump : public nsSpriteTrace::clSink {
public:
    explicit clDump(std::ostream* out) : m_out(out) {}
    void line(const std::string& text) override { m_lines.push_back(text); }
    void frame(int n) {
        if (m_out) {
            *m_out << "frame " << n << '\n';
            for (const std::string& l : m_lines)
                *m_out << "  " << l << '\n';
        }
        m_lines.clear();
    }
    void text(const std::string& t) {
        if (m_out)
            *m_out << t << '\n';
    }

private:
    std::ostream* m_out;
    std::vector<std::string> m_lines;
};

struct stDriver {
    stOptions* options = nullptr;
    clDump* dump = nullptr;
    bool capped = false;
    int lastFlushed = -1;
    int pendingShot = -1;
    std::string shotPath(int frame) const {
        return options->shots + "/" + options->screen + "-" + std::to_string(frame) + ".png";
    }
};
stDriver gDriver;

void takeShot(void*) {
    const int frame = gDriver.pendingShot;
    const std::string path = gDriver.shotPath(frame);
    if (clGraphics* g = clGraphics::getInstance(); !g || !g->saveImage2(path.c_str()))
        std::fprintf(stderr, "screendriver: cannot write the shot %s\n", path.c_str());
}

// The driver's thread: first in the pool, it runs at the start of every frame
// of the screen; what was drawn since its last turn belongs to the frame before.
class clDriverThread : public clNPThread {
public:
    void* run(void*) override {
        tdSequence* const seq = tdSequence::getInstance();
        for (;;) {
            const int count = seq->m_seq_frame_count;
            if (count > 0) {
                gDriver.dump->frame(count - 1);
                gDriver.lastFlushed = count - 1;
                if (gDriver.options->shotFrames.count(count - 1)) {
                    gDriver.pendingShot = count - 1;
                    callFunctionFromMainThread(takeShot, nullptr);
                }
            }
            if (count >= gDriver.options->cap && !seq->hasExitCode()) {
                gDriver.capped = true;
                seq->exit(-2, 0);
            }
            yield();
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    stOptions o;
    if (!parse(argc, argv, o)) {
        usage();
        return 2;
    }
    if (o.list) {
        for (const auto& s : screendriver::screens())
            std::printf("%s\n", s.name);
        return 0;
    }
    const auto& table = screendriver::screens();
    const auto found =
        std::find_if(table.begin(), table.end(), [&](const auto& s) { return o.screen == s.name; });
    if (found == table.end()) {
        std::fprintf(stderr, "screendriver: no screen named %s (--list shows them)\n", o.screen.c_str());
        return 2;
    }
    // Files named on the command line are where the caller is, whatever --chdir says.
    for (std::string* path : {&o.script, &o.dump, &o.shots, &o.store, &o.card})
        if (!path->empty())
            *path = std::filesystem::absolute(*path).string();
    if (!o.chdir.empty() && ::chdir(o.chdir.c_str()) != 0) {
        std::fprintf(stderr, "screendriver: cannot enter %s\n", o.chdir.c_str());
        return 2;
    }

    // A private scratch folder: the store (unless given) and the names of absent devices.
    char scratchTemplate[] = "/tmp/screendriver.XXXXXX";
    const char* scratch = mkdtemp(scratchTemplate);
    if (!scratch) {
        std::perror("screendriver: mkdtemp");
        return 2;
    }
    const std::filesystem::path dir(scratch);
    const std::string store = o.store.empty() ? (dir / "store").string() : o.store;
    std::filesystem::create_directories(store);
    setenv("ARCADE_STORE_ROOT", store.c_str(), 1);
    setenv("ARCADE_HEADLESS", "1", 1);
    setenv("ARCADE_SYSTEM_ACTIONS", "record", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    unsetenv("ARCADE_SCREEN_LOG");
    if (o.script.empty())
        unsetenv("ARCADE_INPUT_SCRIPT");
    else
        setenv("ARCADE_INPUT_SCRIPT", o.script.c_str(), 1);

    std::unique_ptr<clSimJvsBoard> jvs;
    std::unique_ptr<clSimCardUnit> cardUnit;
    setenv("ARCADE_TTY_FFB", (dir / "no-ffb").c_str(), 1);
    if (o.sim) {
        jvs = std::make_unique<clSimJvsBoard>();
        jvs->start();
        cardUnit = std::make_unique<clSimCardUnit>();
        cardUnit->start();
        if (!o.card.empty())
            cardUnit->insertCard(o.card);
        setenv("ARCADE_TTY_JVS", jvs->path().c_str(), 1);
        setenv("ARCADE_TTY_CARD", cardUnit->path().c_str(), 1);
    } else {
        setenv("ARCADE_TTY_JVS", (dir / "no-jvs").c_str(), 1);
        setenv("ARCADE_TTY_CARD", (dir / "no-card").c_str(), 1);
    }

    std::ofstream dumpFile;
    if (!o.dump.empty()) {
        dumpFile.open(o.dump, std::ios::trunc);
        if (!dumpFile) {
            std::fprintf(stderr, "screendriver: cannot write %s\n", o.dump.c_str());
            return 2;
        }
    }
    if (!o.shotFrames.empty())
        std::filesystem::create_directories(o.shots);
    clDump dump(dumpFile.is_open() ? &dumpFile : nullptr);
    gDriver.options = &o;
    gDriver.dump = &dump;

    clAppSystem::create();
    // Debug start (no cabinet board: the keyboard pad) unless the boards are simulated.
    gDebug = !o.sim;
    tdSequence* const seq = tdSequence::getInstance();
    seq->m_test_sw_enable = 1;
    clFader::screen()->setFade(1, 1, 0, true);
    dump.text("screen " + o.screen);
    nsSpriteTrace::install(&dump);
    seq->main().getThreadManager()->createThread<clDriverThread>(nullptr, nullptr);
    const int code = found->run(o.args);
    nsSpriteTrace::install(nullptr);
    const int frames = seq->m_seq_frame_count;
    if (frames - 1 > gDriver.lastFlushed)
        dump.frame(frames - 1);
    if (gDriver.capped) {
        const std::string line = "cap " + std::to_string(o.cap) + ": " + o.screen + " did not end by itself";
        dump.text(line);
        std::printf("%s\n", line.c_str());
    } else {
        dump.text("exit " + std::to_string(code));
        std::printf("exit %d after %d frames\n", code, frames);
    }
    dumpFile.close();
    std::fflush(stdout);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored); // the given store, if any, lies elsewhere
    // The application object is left to the end of the process, as the program does.
    std::_Exit(gDriver.capped ? 3 : 0);
}
