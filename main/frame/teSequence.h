#pragma once
// The sequence record in front of the application object: every screen
// ("sequence") sets and reads its exit code here. Made on first use with its
// own fields zero; the application object is built after the record exists,
// so that code run while it is built already finds the record.
#include <optional>

template <class T> class teSequence {
public:
    static teSequence* getInstance() {
        if (!sm_instance) {
            sm_instance = new teSequence;
            sm_instance->m_main.emplace();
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
        main().screenEntered(name);
        main().runPre();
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
            main().runLoop();
            ++m_frame_count;
            ++m_seq_frame_count;
        }
        main().runPost();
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

    std::optional<T> m_main;
    static inline teSequence* sm_instance = nullptr;
};
