#include "main/util/system/clSystemActions.h"

#include "main/util/system/nsProcess.h"
#include "main/util/system/nsSettings.h"
#include "main/util/text/PrintFormat.h"
#include "main/util/text/clDateTime.h"

#include <fstream>
#include <mutex>
#include <unistd.h>

namespace {

std::mutex g_mutex;
std::unique_ptr<clSystemActions> g_current;

clSystemActions& ensure() {
    if (!g_current)
        g_current = std::make_unique<clRecordingSystemActions>(nsSettings::systemActionsLog());
    return *g_current;
}

stSystemCommand privileged(std::vector<std::string> argv) {
    stSystemCommand c;
    c.argv = std::move(argv);
    c.privileged = true;
    return c;
}

} // namespace

bool clSystemActions::setClock(const clDateTime& t) {
    const std::string stamp = PrintFormatString("%02d%02d%02d%02d%04d.%02d", t.getMonth(), t.getDay(),
                                                t.getHour(), t.getMinute(), t.getYear(), t.getSecond());
    return run(privileged({"date", stamp}));
}

bool clSystemActions::copyClockToHardware() {
    return run(privileged({"hwclock", "--systohc"}));
}

bool clSystemActions::setTerminal(const std::string& device, const std::vector<std::string>& settings) {
    stSystemCommand c;
    c.argv.push_back("stty");
    c.argv.insert(c.argv.end(), settings.begin(), settings.end());
    c.stdinPath = device;
    return run(c);
}

bool clSystemActions::setAddress(const std::string& iface, const std::string& address, int prefixLength) {
    const bool flushed = run(privileged({"ip", "addr", "flush", "dev", iface}));
    const bool added =
        run(privileged({"ip", "addr", "add", address + "/" + std::to_string(prefixLength), "dev", iface}));
    const bool up = run(privileged({"ip", "link", "set", iface, "up"}));
    return flushed && added && up;
}

bool clSystemActions::addRoute(const std::string& destination, const std::string& iface) {
    return run(privileged({"ip", "route", "replace", destination, "dev", iface}));
}

bool clSystemActions::mount(const std::string& device, const std::string& directory, const std::string& type,
                            const std::string& options) {
    std::vector<std::string> argv{"mount"};
    if (!type.empty()) {
        argv.push_back("-t");
        argv.push_back(type);
    }
    if (!options.empty()) {
        argv.push_back("-o");
        argv.push_back(options);
    }
    argv.push_back(device);
    argv.push_back(directory);
    return run(privileged(std::move(argv)));
}

bool clSystemActions::unmount(const std::string& directory) {
    return run(privileged({"umount", directory}));
}

clSystemActions& clSystemActions::current() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return ensure();
}

std::unique_ptr<clSystemActions> clSystemActions::install(std::unique_ptr<clSystemActions> actions) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!actions)
        actions = std::make_unique<clRecordingSystemActions>(nsSettings::systemActionsLog());
    std::swap(actions, g_current);
    return actions;
}

void clSystemActions::select(bool debugMode) {
    const std::string mode = nsSettings::systemActionsMode();
    bool real = !debugMode;
    if (mode == "real")
        real = true;
    else if (mode == "record")
        real = false;
    if (real)
        install(std::make_unique<clRealSystemActions>());
    else
        install(std::make_unique<clRecordingSystemActions>(nsSettings::systemActionsLog()));
}

bool clRealSystemActions::run(const stSystemCommand& command) {
    if (command.argv.empty())
        return false;
    std::vector<std::string> argv;
    if (command.privileged && geteuid() != 0) {
        argv.push_back(nsSettings::sudoProgram());
        argv.push_back("-n");
    }
    argv.insert(argv.end(), command.argv.begin(), command.argv.end());
    nsProcess::stOptions options;
    options.stdinPath = command.stdinPath;
    return nsProcess::run(argv, options).ok();
}

clRecordingSystemActions::clRecordingSystemActions(std::string logPath) : logPath_(std::move(logPath)) {}

bool clRecordingSystemActions::run(const stSystemCommand& command) {
    commands_.push_back(command);
    if (!logPath_.empty()) {
        std::ofstream log(logPath_, std::ios::app);
        log << (command.privileged ? "[root] " : "") << nsProcess::describe(command.argv);
        if (!command.stdinPath.empty())
            log << " < " << command.stdinPath;
        log << '\n';
    }
    return result_;
}
