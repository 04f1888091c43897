#pragma once
// The application object: builds every service of the game in a fixed order,
// reads "data/config.lua", hands the operator's settings to the services, and
// runs the three steps of every screen: runPre before its first frame, runLoop
// once per frame, runPost after its last.
#include "main/frame/teSequence.h"

#include <memory>
#include <string>

class clLog;
class clNPThreadManager;
class clNet;
class clTestMode;
class clWorkSpace;
class clPlayerWork;
class clDebugText;
class clScreenLog;
class clInputScript;

// True when the program was started without arguments (developer menus,
// keyboard coins, no terminal set-up); set by seqMain before the record is made.
extern bool gDebug;

// What "data/config.lua" gives: the back-buffer size and the start-up switches.
struct stGameConfig {
    bool failed = true;      // the file was missing, refused or broken
    double xsize = 640.0;    // "SCREEN_XSIZE", 640 when missing or not positive
    double ysize = 480.0;    // "SCREEN_YSIZE", 480 likewise
    int invisibleCar = 0;    // "INVISIBLE_CAR", truncated towards zero
    bool screenShot = false; // the switches through "VariableGet"; off when the file failed
    bool vsync = false;
    bool streamStop = false;
    bool jamma = false;
    bool drawPrimitive = false;
};

class clMain {
public:
    clMain();
    ~clMain();
    clMain(const clMain&) = delete;
    clMain& operator=(const clMain&) = delete;

    // Reads a configuration file as data (no code in it runs): its globals
    // SCREEN_XSIZE, SCREEN_YSIZE and INVISIBLE_CAR, and the switches that
    // "VariableGet" gives from its table VARIABLE. A missing or refused file
    // gives the defaults, with a warning on standard error.
    static stGameConfig readConfig(const std::string& path);

    // Hands the operator's settings to the services (at start and after every test mode).
    void setTestModeSetting();
    void runPre();
    int runLoop();
    void runPost();
    // Releases and re-creates the card backup, the cabinet I/O, the input
    // devices, the force-feedback board, the printer driver and the card services.
    void init();

    bool isDebug() const { return m_debug; }
    void setDebug(bool on) { m_debug = on; }
    clPlayerWork& getPlayerWork();
    const clPlayerWork& getPlayerWork() const;
    void debugStreamControl() {}
    void debugStreamDisp() {}

    clLog& log() { return *m_log; }
    clNPThreadManager* getThreadManager() const { return m_thread_pool; }
    clNet* getNet() const { return m_net; }
    clTestMode* getTestMode() const { return m_test_mode; }
    clWorkSpace* getWorkSpace() const { return m_work_space; }
    bool isScreenShot() const { return m_screen_shot; }
    const stGameConfig& config() const { return m_config; }

    // A screen begins (its name goes to the log of screens entered of a headless run).
    void screenEntered(const char* name);
    // The scripted inputs of a headless run (null without a script).
    clInputScript* inputScript() const { return m_script.get(); }

private:
    void createCabinetIo(bool withBoard);
    void createCardDevice(bool openPort);

    clLog* m_log = nullptr;
    bool m_debug = false;
    clDebugText* m_debug_text = nullptr;
    std::unique_ptr<char> m_engine_token;
    clNPThreadManager* m_thread_pool = nullptr;
    clNet* m_net = nullptr;
    clTestMode* m_test_mode = nullptr;
    clWorkSpace* m_work_space = nullptr;
    bool m_screen_shot = false;

    stGameConfig m_config;
    std::unique_ptr<clScreenLog> m_screen_log;
    // ARCADE_SHOTS: the folder, and the file of the screen just entered until its first frame is drawn.
    std::string m_shots_dir;
    std::string m_pending_shot;
    std::unique_ptr<clInputScript> m_script;
};

using tdSequence = teSequence<clMain>;

// Deletes the record and with it the application object (nothing in the
// running game calls it).
void destroy();
