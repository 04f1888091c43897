#pragma once
// The process locale and the system clock.
class clDateTime;

class clLocale {
public:
    // Creates the one instance on first use: sets LC_MESSAGES to "ja_JP.UTF-8",
    // then every category from the environment.
    static clLocale* getInstance();

    // Sets the system clock to t (UTC) and copies it to the hardware clock,
    // through the system actions (clSystemActions::current()); the outcome is
    // not examined.
    void setDateTime(const clDateTime& t);

    clLocale(const clLocale&) = delete;
    clLocale& operator=(const clLocale&) = delete;

private:
    clLocale();
    static clLocale* sm_instance;
};
