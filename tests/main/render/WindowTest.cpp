// The graphics object's window on a real X server (Xvfb, started by the test on a display number it
// picks itself): it opens as an X11 window through EGL, draws, and its close button ends the
// program's loop (exec turns false).
#include "main/render/clGraphics.h"
// Before the X headers: its surface kinds name a Window too.
#include "platform/adm/adm.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "engine/gfx/kvGfxPlatform.h"
#include "engine/sg/kvSgLibrary.h"
#include "main/render/ext/kvGameStateAttrs.h"
#include "main/render/nsScreenDefault.h"
#include "tests/support/engine/RunningEngine.h"

extern char** environ;

namespace {

// A virtual X server for the test; the display it took, or empty when it could not start.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        const std::string fd = std::to_string(ready[1]);
        const char* argv[] = {ZZ_XVFB,      "-displayfd", fd.c_str(), "-screen", "0",
                              "320x240x24", "-nolisten",  "tcp",      nullptr};
        if (posix_spawn(&m_pid, ZZ_XVFB, nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            m_pid = -1;
        close(ready[1]);
        // The server writes its display number once it accepts connections.
        char text[16] = {};
        ssize_t got = 0;
        while (m_pid > 0 && got < ssize_t(sizeof text) - 1) {
            const ssize_t n = read(ready[0], text + got, sizeof text - 1 - size_t(got));
            if (n <= 0)
                break;
            got += n;
            if (text[got - 1] == '\n')
                break;
        }
        close(ready[0]);
        if (got > 1)
            m_name = ":" + std::string(text, size_t(got - 1));
    }
    ~VirtualDisplay() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    const std::string& name() const { return m_name; }

private:
    pid_t m_pid = -1;
    std::string m_name;
};

// The top-level window the layer made (its name is "display").
Window findWindow(Display* x) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i) {
            char* name = nullptr;
            if (XFetchName(x, children[i], &name) && name) {
                if (std::string(name) == "display")
                    found = children[i];
                XFree(name);
            }
        }
        XFree(children);
    }
    return found;
}

class WindowTest : public zz::test::RunningEngine {
protected:
    void TearDown() override {
        clGraphics::destroy();
        Zuz::kvGameStateAttrsRelease();
        admShutdown(1);
        admSetModeTable(nullptr, 0);
        admSetSurfaceKind(AdmSurfaceKind::Automatic);
        Zuz::Gfx::kvSetGfxPlatform(nullptr);
        unsetenv("DISPLAY");
        RunningEngine::TearDown();
    }
    VirtualDisplay display; // outlives TearDown: the layer closes its connection first
};

TEST_F(WindowTest, TheWindowOpensOnTheDisplayAndItsCloseButtonEndsTheLoop) {
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    setenv("DISPLAY", display.name().c_str(), 1);
    static const AdmModeEntry modes[] = {{64, 64, 60000}};
    admSetModeTable(modes, 1);
    admSetSurfaceKind(AdmSurfaceKind::Window);
    nsScreenDefault::BACKBUFFER_XSIZE = 64;
    nsScreenDefault::BACKBUFFER_YSIZE = 64;
    Zuz::Sg::kvArkRegisterForKVBFiles();
    clGraphics* g = clGraphics::create(64, 64, false);
    ASSERT_TRUE(g->isDrawable());
    EXPECT_FALSE(admIsOffscreen());
    g->traverse();
    g->beginDraw();
    g->drawFinal();
    g->endDraw();
    EXPECT_EQ(g->getFrameCount(), 1u);
    EXPECT_TRUE(g->exec());

    // The window manager's message for the close button, sent by another client.
    Display* other = XOpenDisplay(display.name().c_str());
    ASSERT_NE(other, nullptr);
    const Window window = findWindow(other);
    ASSERT_NE(window, 0u);
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(other, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = long(XInternAtom(other, "WM_DELETE_WINDOW", False));
    XSendEvent(other, window, False, NoEventMask, &close);
    XSync(other, False);
    XCloseDisplay(other);

    // The message arrives on the program's own connection; the limit only guards a lost one.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (g->exec() && std::chrono::steady_clock::now() < limit)
        usleep(1000);
    EXPECT_FALSE(g->exec());
}

} // namespace
