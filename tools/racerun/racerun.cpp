// racerun: a whole race without a screen. Reads the developer play text, drives, writes a
// per-frame trace and a summary.
#include "tools/racerun/RaceRunner.h"

#include "main/util/system/nsSettings.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

void Usage() {
    std::fprintf(stderr,
                 "usage: racerun [--config FILE] [--drive pilot|idle|script] [--script FILE] [--speed KMH]\n"
                 "               [--px MM] [--frames N] [--seed N] [--trace FILE] [--summary FILE]\n"
                 "The play text defaults to debug/pelmora/VorqCar3Config.txt in the data folder.\n");
}

bool Number(const char* s, long lo, long hi, long* out) {
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(s, &end, 0);
    if (errno != 0 || end == s || *end != '\0' || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

bool Real(const char* s, float* out) {
    char* end = nullptr;
    const float v = std::strtof(s, &end);
    if (end == s || *end != '\0' || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::string config = nsSettings::dataPath("debug/pelmora/VorqCar3Config.txt");
    std::string script, trace, summary;
    racerun::SOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        long n = 0;
        if (a == "--help" || a == "-h") {
            Usage();
            return 0;
        }
        if (v == nullptr) {
            Usage();
            return 2;
        }
        ++i;
        if (a == "--config") {
            config = v;
        } else if (a == "--drive") {
            const std::string d = v;
            if (d == "pilot")
                o.eDrive = racerun::EDrive::Pilot;
            else if (d == "idle")
                o.eDrive = racerun::EDrive::Idle;
            else if (d == "script")
                o.eDrive = racerun::EDrive::Script;
            else {
                std::fprintf(stderr, "racerun: unknown drive \"%s\"\n", v);
                return 2;
            }
        } else if (a == "--script") {
            script = v;
        } else if (a == "--speed") {
            if (!Real(v, &o.fPilotKmh) || o.fPilotKmh < 0.0f || o.fPilotKmh > 500.0f) {
                std::fprintf(stderr, "racerun: bad speed \"%s\"\n", v);
                return 2;
            }
        } else if (a == "--px") {
            if (!Real(v, &o.fPilotPX) || std::fabs(o.fPilotPX) > 20000.0f) {
                std::fprintf(stderr, "racerun: bad lateral offset \"%s\"\n", v);
                return 2;
            }
        } else if (a == "--frames") {
            if (!Number(v, 1, 60L * 60 * 60 * 4, &n)) {
                std::fprintf(stderr, "racerun: bad frame count \"%s\"\n", v);
                return 2;
            }
            o.nMaxFrames = int32_t(n);
        } else if (a == "--seed") {
            if (!Number(v, 1, 0xFFFFFFFFL, &n)) {
                std::fprintf(stderr, "racerun: bad seed \"%s\"\n", v);
                return 2;
            }
            o.nSeed = uint32_t(n);
        } else if (a == "--trace") {
            trace = v;
        } else if (a == "--summary") {
            summary = v;
        } else {
            Usage();
            return 2;
        }
    }
    std::string error;
    SConfigPlay play;
    if (!racerun::LoadConfig(config, &play, &error)) {
        std::fprintf(stderr, "racerun: %s\n", error.c_str());
        return 1;
    }
    if (o.eDrive == racerun::EDrive::Script) {
        std::ifstream in(script);
        if (script.empty() || !in) {
            std::fprintf(stderr, "racerun: cannot open script \"%s\"\n", script.c_str());
            return 1;
        }
        std::stringstream text;
        text << in.rdbuf();
        if (!racerun::ParseScript(text.str(), &o.Script, &error)) {
            std::fprintf(stderr, "racerun: %s: %s\n", script.c_str(), error.c_str());
            return 1;
        }
    }
    std::ofstream traceOut;
    if (!trace.empty()) {
        traceOut.open(trace);
        if (!traceOut) {
            std::fprintf(stderr, "racerun: cannot write \"%s\"\n", trace.c_str());
            return 1;
        }
    }
    const racerun::SSummary s = racerun::Run(play, o, [&](const racerun::SFrame& f) {
        if (traceOut)
            traceOut << racerun::FormatFrame(f) << '\n';
    });
    if (!s.sError.empty()) {
        std::fprintf(stderr, "racerun: %s\n", s.sError.c_str());
        return 1;
    }
    if (traceOut) {
        traceOut.flush();
        if (!traceOut) {
            std::fprintf(stderr, "racerun: writing \"%s\" failed\n", trace.c_str());
            return 1;
        }
    }
    const std::string text = racerun::FormatSummary(s);
    if (summary.empty()) {
        std::cout << text;
    } else {
        std::ofstream out(summary);
        out << text;
        if (!out.flush()) {
            std::fprintf(stderr, "racerun: writing \"%s\" failed\n", summary.c_str());
            return 1;
        }
    }
    return 0;
}
