#pragma once
// Privileged and machine-wide actions (system clock, hardware clock, terminal
// settings, network address and routes, mounting USB memory) go through this
// one interface. Each action is one program run with an argument vector,
// never a shell string.
//
// Two forms: clRealSystemActions runs the programs (on a cabinet);
// clRecordingSystemActions only records them (tests and debug mode), so
// nothing on this machine changes. select() picks the form at start-up; the
// form in force before any selection is the recording one.
#include <memory>
#include <string>
#include <vector>

class clDateTime;

struct stSystemCommand {
    std::vector<std::string> argv;
    bool privileged = false; // needs root: run through sudo when the program is not root
    std::string stdinPath;   // standard input from this file when not empty

    bool operator==(const stSystemCommand&) const = default;
};

class clSystemActions {
public:
    virtual ~clSystemActions() = default;

    // Runs one command; true when it ran and exited with status 0.
    virtual bool run(const stSystemCommand& command) = 0;

    // sudo date MMDDhhmmYYYY.ss (UTC components of t).
    bool setClock(const clDateTime& t);
    // sudo hwclock --systohc
    bool copyClockToHardware();
    // stty <settings...> with standard input from `device` ("-isig -ixoff" on /dev/tty0).
    bool setTerminal(const std::string& device, const std::vector<std::string>& settings);
    // sudo ip addr flush dev <iface>; sudo ip addr add <address>/<prefix> dev <iface>; sudo ip link set
    // <iface> up
    bool setAddress(const std::string& iface, const std::string& address, int prefixLength);
    // sudo ip route replace <destination> dev <iface> (for example the multicast route 224.0.0.0/4)
    bool addRoute(const std::string& destination, const std::string& iface);
    // sudo mount [-t <type>] [-o <options>] <device> <directory>
    bool mount(const std::string& device, const std::string& directory, const std::string& type = "",
               const std::string& options = "");
    // sudo umount <directory>
    bool unmount(const std::string& directory);

    // The form in force.
    static clSystemActions& current();
    // Installs a form (null installs a fresh recording form); returns the previous one.
    static std::unique_ptr<clSystemActions> install(std::unique_ptr<clSystemActions> actions);
    // The form for this run: ARCADE_SYSTEM_ACTIONS=real or =record decides;
    // otherwise recording in debug mode and real in cabinet use.
    static void select(bool debugMode);
};

class clRealSystemActions : public clSystemActions {
public:
    bool run(const stSystemCommand& command) override;
};

class clRecordingSystemActions : public clSystemActions {
public:
    // `logPath`: when not empty, each command is also appended to that file as one line.
    explicit clRecordingSystemActions(std::string logPath = "");
    bool run(const stSystemCommand& command) override;

    const std::vector<stSystemCommand>& commands() const { return commands_; }
    void clear() { commands_.clear(); }
    // What run() answers (true by default), to test the callers' failure paths.
    void setResult(bool ok) { result_ = ok; }

private:
    std::vector<stSystemCommand> commands_;
    std::string logPath_;
    bool result_ = true;
};
