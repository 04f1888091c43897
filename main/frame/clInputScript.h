#pragma once
// Scripted inputs of a headless run, one per line:
//
//   <frame> switch <name>[+<name>...]   the switches pressed in that frame
//   <frame> code <code> [<delay>]       the running screen's exit code
//
// The frame is the total frame count of the run (the first frame is 0). A
// switch is held for that one frame on input device 0 (and on the first pad,
// whose coin, service and screen-shot bits the frame loop reads). Switch
// names: test, service, coin, start, brake, view, intrude, left, right, up,
// down, signal, shot, or a number (0x20000000). Empty lines and lines
// starting with '#' are skipped.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class clInputScript {
public:
    struct stEvent {
        enum emKind { kSwitch, kCode };
        int frame = 0;
        emKind kind = kSwitch;
        std::uint32_t bits = 0;
        int code = 0;
        int delay = 0;
    };

    // Reads a script; null with the reason (and the line) in `why` when the
    // file cannot be read or a line is not understood.
    static std::unique_ptr<clInputScript> load(const std::string& path, std::string* why);
    static std::unique_ptr<clInputScript> parse(std::string_view text, std::string* why);
    // The bits of a switch name or number; false when unknown.
    static bool switchBits(std::string_view name, std::uint32_t& bits);

    // At the start of a frame: sets the exit codes of this frame on the
    // sequence record and presses its switches.
    void beginFrame(int frame);
    // At the end of the frame: releases the switches pressed at its start.
    void endFrame();

    const std::vector<stEvent>& events() const { return m_events; }

private:
    std::vector<stEvent> m_events;
    std::size_t m_next = 0;
    std::uint32_t m_pressed = 0;
};

// The log of screens entered of a headless run: one line "<frame> <name>" per
// screen, flushed at once.
class clScreenLog {
public:
    // "-" writes to standard output; null when the file cannot be made.
    static std::unique_ptr<clScreenLog> open(const std::string& path);
    ~clScreenLog();
    void entered(int frame, const char* name);

private:
    std::FILE* m_file = nullptr;
    bool m_owned = false;
};
