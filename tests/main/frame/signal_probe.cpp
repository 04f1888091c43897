// Stands in for the start-up script: records, from inside the started
// process itself, whether SIGALRM is blocked there and which time zone it got,
// then prints a line and exits with $EXIT_WITH.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main() {
    const char* record = std::getenv("RECORD");
    if (!record)
        return 125;
    sigset_t mask;
    if (sigprocmask(SIG_BLOCK, nullptr, &mask) != 0)
        return 126;
    const std::string base(record);
    if (FILE* f = std::fopen((base + ".mask").c_str(), "w")) {
        std::fputs(sigismember(&mask, SIGALRM) ? "SIGALRM blocked" : "SIGALRM unblocked", f);
        std::fclose(f);
    }
    if (FILE* f = std::fopen((base + ".tz").c_str(), "w")) {
        const char* tz = std::getenv("TZ");
        std::fputs(tz ? tz : "", f);
        std::fclose(f);
    }
    std::puts("script-ran");
    const char* code = std::getenv("EXIT_WITH");
    return code ? std::atoi(code) : 0;
}
