#pragma once
// The sequence record in front of the application object: every screen
// ("sequence") sets and reads its exit code here. Made on first use with its
// own fields zero; the application object is built after the record exists,
// so that code run while it is built already finds the record.
//
// The record and the screens sit below the application: they build the
// application object and run its steps only through the table the application
// installs (the program's own does so as it is linked in), never by name.
#include <cstdio>
#include <cstdlib>
#include <optional>

template <class T> class teSequence {
public:
    // What the application supplies: building its object in the record, and
    // the steps of every screen.
    struct stApplication {
        void (*make)(std::optional<T>& slot);
        void (*entered)(T& main, const char* name); // a screen begins
        void (*before)(T& main);                    // before its first frame
        int (*frame)(T& main);                      // once per frame
        void (*after)(T& main);                     // after its last frame
    };
    static void install(const stApplication* application) { sm_application = application; }

    static teSequence* getInstance() {
        if (!sm_instance) {
            sm_instance = new teSequence;
            application().make(sm_instance->m_main);
        }
        return sm_instance;
    }
    // The record if it exists (null before the first use).
    static teSequence* peekInstance() { return sm_instance; }
    static void destroy() {
        teSequence* const record = sm_instance;
        sm_instance = nullptr;
        delete record;
    }

    T& main() { return *m_main; }
    bool hasMain() const { return m_main.has_value(); }

    // Sets the exit code and its delay only while no code is set: the first code wins.
    void exit(int code, int delay = 0) {
        if (m_exit_code != -1)
            return;
        m_exit_code = code;
        m_exit_delay = delay;
    }
    bool hasExitCode() const { return m_exit_code != -1; }

    // The sequence driver, the body of every screen function once its threads
    // are made: runs frames until the exit code's delay has run out and
    // returns the code. `name` is the screen's, for the log of screens entered.
    int run(const char* name = nullptr) {
        m_seq_frame_count = 0;
        m_exit_code = -1;
        for (unsigned char& b : m_reserved)
            b = 0;
        application().entered(main(), name);
        application().before(main());
        for (;;) {
            if (m_quit && m_exit_code == -1) {
                m_exit_code = 1;
                m_exit_delay = 0;
            }
            if (m_exit_code != -1) {
                if (m_exit_delay == 0)
                    break;
                --m_exit_delay;
            }
            if (!m_test_sw_block && m_test_sw_enable && m_test_sw_push)
                m_test_mode_request = 1;
            m_test_sw_push = 0;
            application().frame(main());
            ++m_frame_count;
            ++m_seq_frame_count;
        }
        application().after(main());
        return m_exit_code;
    }

    int m_exit_code = 0;
    int m_exit_delay = 0;
    int m_frame_count = 0;
    int m_seq_frame_count = 0;
    unsigned char m_reserved[7] = {};
    unsigned char m_test_sw_block = 0;
    unsigned char m_test_mode_request = 0;
    unsigned char m_test_sw_enable = 0;
    unsigned char m_test_sw_push = 0;
    unsigned char m_quit = 0;

private:
    teSequence() = default;
    ~teSequence() = default;

    static const stApplication& application() {
        if (!sm_application) {
            std::fputs("the sequence record was used before the application was installed\n", stderr);
            std::abort();
        }
        return *sm_application;
    }

    std::optional<T> m_main;
    static inline teSequence* sm_instance = nullptr;
    static inline const stApplication* sm_application = nullptr;
};
