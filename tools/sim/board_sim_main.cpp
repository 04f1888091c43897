// Runs simulated cabinet boards on pseudo-terminals for the program or a test
// to talk to.
//
//   board-sim [jvs] [ffb] [card] [--link-jvs PATH] [--link-ffb PATH]
//             [--link-card PATH] [--control FIFO]
//
// Prints "jvs PATH" / "ffb PATH" / "card PATH" with the devices to open (point
// ARCADE_TTY_JVS, ARCADE_TTY_FFB and ARCADE_TTY_CARD at them), optionally as
// symbolic links at fixed paths. Control lines come on standard input and,
// with --control, from a named pipe: "jvs coin 1 3", "jvs silent on",
// "ffb error E13", "card insert FILE", "card fault write", "quit".
// Each line is answered with "ok" or an error on standard output.
#include "tools/sim/clSimCardUnit.h"
#include "tools/sim/clSimJvsBoard.h"
#include "tools/sim/clSimKickbackBoard.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

namespace {

std::unique_ptr<clSimJvsBoard> g_jvs;
std::unique_ptr<clSimKickbackBoard> g_ffb;
std::unique_ptr<clSimCardUnit> g_card;

std::string handle(const std::string& line) {
    const auto space = line.find(' ');
    const std::string board = line.substr(0, space);
    const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
    if (board == "jvs" && g_jvs)
        return g_jvs->control(rest);
    if (board == "ffb" && g_ffb)
        return g_ffb->control(rest);
    if (board == "card" && g_card)
        return g_card->control(rest);
    return "unknown board: " + board;
}

void link(const std::string& target, const std::string& at) {
    if (at.empty())
        return;
    unlink(at.c_str());
    if (symlink(target.c_str(), at.c_str()) != 0)
        std::perror(at.c_str());
}

} // namespace

int main(int argc, char** argv) {
    bool jvs = false, ffb = false, card = false;
    std::string linkJvs, linkFfb, linkCard, control;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "jvs")
            jvs = true;
        else if (a == "ffb")
            ffb = true;
        else if (a == "card")
            card = true;
        else if (a == "--link-card" && i + 1 < argc)
            linkCard = argv[++i];
        else if (a == "--link-jvs" && i + 1 < argc)
            linkJvs = argv[++i];
        else if (a == "--link-ffb" && i + 1 < argc)
            linkFfb = argv[++i];
        else if (a == "--control" && i + 1 < argc)
            control = argv[++i];
        else {
            std::fprintf(stderr, "usage: board-sim [jvs] [ffb] [card] [--link-jvs PATH] [--link-ffb PATH] "
                                 "[--link-card PATH] [--control FIFO]\n");
            return 2;
        }
    }
    if (!jvs && !ffb && !card)
        jvs = true;
    if (jvs) {
        g_jvs = std::make_unique<clSimJvsBoard>();
        g_jvs->start();
        link(g_jvs->path(), linkJvs);
        std::printf("jvs %s\n", g_jvs->path().c_str());
    }
    if (ffb) {
        g_ffb = std::make_unique<clSimKickbackBoard>(g_jvs.get());
        g_ffb->start();
        link(g_ffb->path(), linkFfb);
        std::printf("ffb %s\n", g_ffb->path().c_str());
    }
    if (card) {
        g_card = std::make_unique<clSimCardUnit>();
        g_card->start();
        link(g_card->path(), linkCard);
        std::printf("card %s\n", g_card->path().c_str());
    }
    std::fflush(stdout);
    int fifo = -1;
    if (!control.empty()) {
        mkfifo(control.c_str(), 0600);
        fifo = open(control.c_str(), O_RDWR | O_NONBLOCK);
    }
    std::string in, fromFifo;
    bool running = true;
    bool stdinOpen = true;
    while (running) {
        pollfd p[2] = {{stdinOpen ? 0 : -1, POLLIN, 0}, {fifo, POLLIN, 0}};
        if (poll(p, fifo >= 0 ? 2 : 1, 1000) <= 0)
            continue;
        for (int k = 0; k < 2 && running; ++k) {
            if (!(p[k].revents & (POLLIN | POLLHUP)))
                continue;
            char buf[256];
            const ssize_t n = read(p[k].fd, buf, sizeof buf);
            if (n <= 0) {
                if (k == 0) {
                    stdinOpen = false;
                    running = fifo >= 0; // standard input closed: keep serving the pipe
                }
                continue;
            }
            std::string& acc = k == 0 ? in : fromFifo;
            acc.append(buf, static_cast<std::size_t>(n));
            std::size_t nl;
            while ((nl = acc.find('\n')) != std::string::npos) {
                const std::string line = acc.substr(0, nl);
                acc.erase(0, nl + 1);
                if (line == "quit") {
                    running = false;
                    break;
                }
                if (!line.empty())
                    std::printf("%s\n", handle(line).c_str());
                std::fflush(stdout);
            }
        }
    }
    if (g_card)
        g_card->stop();
    if (g_ffb)
        g_ffb->stop();
    if (g_jvs)
        g_jvs->stop();
    if (fifo >= 0)
        close(fifo);
    return 0;
}
