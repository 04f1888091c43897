#include "main/frame/clMain.h"

#include "engine/core/ark/kvArkCore.h"
#include "engine/core/io/kvResource.h"
#include "engine/core/object/kvMemoryPool.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/sg/kvSgLibrary.h"
#include "main/app/clCoinBookKeeping.h"
#include "main/audio/SND.h"
#include "main/audio/clAudio.h"
#include "main/audio/race/clRaceSoundOut.h"
#include "main/bookkeeping/clBookKeeping.h"
#include "main/car/nsCarParts.h"
#include "main/card/device/clCardBackup.h"
#include "main/card/device/clCardDeviceGameAutoService.h"
#include "main/card/device/clCardDeviceGameService.h"
#include "main/card/device/clCardPrinter.h"
#include "main/frame/JammaPCBErrorCheck.h"
#include "main/frame/clAppSystem.h"
#include "main/frame/clFileCache.h"
#include "main/frame/clInputScript.h"
#include "main/frame/clNPThread.h"
#include "main/frame/clNPThreadManager.h"
#include "main/frame/clPerformanceMonitor.h"
#include "main/frame/clWatchThreads.h"
#include "main/frame/ssDebug.h"
#include "main/io/clCoin.h"
#include "main/io/clInputDevice.h"
#include "main/io/clKickback.h"
#include "main/io/clMenuInput.h"
#include "main/io/clSystemZub.h"
#include "main/io/zubjvio.h"
#include "main/link/clNet.h"
#include "main/race/control/clCarDispManager.h"
#include "main/render/clGraphics.h"
#include "main/render/nsScreenDefault.h"
#include "main/sprite/clImageResourceManager.h"
#include "main/sprite/clSpriteManager.h"
#include "main/sprite/menu/clMsgBox.h"
#include "main/testmode/clTestMode.h"
#include "main/util/lua/clLuaObject.h"
#include "main/util/lua/lua40.h"
#include "main/util/store/nsStoreFolders.h"
#include "main/util/system/nsSettings.h"
#include "main/util/text/clLog.h"
#include "main/workspace/clWorkSpace.h"
#include "tables/sprite/ImageTables.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>

bool gDebug = false;

namespace {

constexpr int kEngineVersion = 3500;
constexpr int kDebugTextEntries = 1024;

// Input bits the frame loop reads.
constexpr std::uint32_t kTestSwitch = 0x20000000;
constexpr std::uint32_t kDebugSignal = 0x20000;
constexpr std::uint32_t kPadCoin = 0x40000000;
constexpr std::uint32_t kPadService = 0x80000000;
constexpr std::uint32_t kPadScreenShot = 0x100;

// "VariableGet(name)" of the configuration: the entry of its table VARIABLE
// (nil when there is none). The configuration is data, so the function that
// reads its switches is ours.
int variableGet(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    lua_getglobal(L, "VARIABLE");
    if (lua_type(L, -1) != LUA_TTABLE) {
        lua_pushnil(L);
        return 1;
    }
    lua_getfield(L, -1, name);
    return 1;
}

// A number other than 0 from "VariableGet(name)".
bool configSwitch(clLuaObject& lua, const char* name) {
    if (!lua.selectFunction("VariableGet"))
        return false;
    lua.pushString(name);
    if (!lua.call(1))
        return false;
    lua_State* L = lua.state();
    const bool on = lua_type(L, -1) == LUA_TNUMBER && lua_tonumber(L, -1) != 0;
    lua_pop(L, 1);
    return on;
}

double configNumber(const clLuaObject& lua, const char* name) {
    double v = 0.0;
    if (!lua.getNumber(name, v) || !std::isfinite(v))
        return 0.0;
    return v;
}

clInputDevice* firstPad() {
    return clInputDevice::getInstanceOfType(INPUT_DEVICE_PAD, 0);
}

clGraphics* graphics() {
    return clGraphics::getInstance();
}

nsAudio::clAudio* audio() {
    return teSingleton<nsAudio::clAudio>::sm_instance;
}

} // namespace

// ---- the configuration ---------------------------------------------------------------

stGameConfig clMain::readConfig(const std::string& path) {
    stGameConfig config;
    const bool present = access(path.c_str(), F_OK) == 0;
    std::unique_ptr<clLuaObject> lua = clLuaObject::fromDataFile(path);
    config.failed = lua->failed();
    if (config.failed) {
        std::cerr << "[clMain] " << path << (present ? " is not a readable configuration" : " is missing")
                  << ": the default screen size and switches are used" << std::endl;
    }
    const double x = configNumber(*lua, "SCREEN_XSIZE");
    const double y = configNumber(*lua, "SCREEN_YSIZE");
    config.xsize = x > 0.0 ? x : 640.0;
    config.ysize = y > 0.0 ? y : 480.0;
    const double invisible = std::trunc(configNumber(*lua, "INVISIBLE_CAR"));
    config.invisibleCar =
        invisible > -2147483648.0 && invisible < 2147483647.0 ? static_cast<int>(invisible) : 0;
    if (!config.failed && lua->state()) {
        lua_register(lua->state(), "VariableGet", variableGet);
        config.screenShot = configSwitch(*lua, "SCREEN-SHOT");
        config.vsync = configSwitch(*lua, "VSYNC");
        config.streamStop = configSwitch(*lua, "STREAM-STOP");
        config.jamma = configSwitch(*lua, "JAMMA");
        config.drawPrimitive = configSwitch(*lua, "DRAWPRIMITIVE");
    }
    return config;
}

// ---- construction -------------------------------------------------------------------

clMain::clMain() {
    m_log = new clLog;
    m_debug = gDebug;
    m_debug_text = nullptr;

    m_engine_token = std::make_unique<char>(0);
    Zuz::kvRefKelvane(kEngineVersion);

    m_net = new clNet;
    // The attract cycle's card line places itself by the link object's loop count.
    clMsgCardAtruct::setLoopSource([] {
        tdSequence* const seq = tdSequence::peekInstance();
        return seq && seq->hasMain() && seq->main().getNet() ? seq->main().getNet()->getDemoLoopCount() : 0;
    });
    // The store's folders, before any store reads or writes them.
    std::string storeFolders;
    if (!nsStoreFolders::make(&storeFolders))
        std::cerr << "[clMain] " << storeFolders << "\n[clMain] what the stores keep there will not be saved"
                  << std::endl;
    clTestMode::create();
    m_test_mode = clTestMode::getInstance();
    m_work_space = new clWorkSpace;
    m_work_space->setNet(m_net);
    ssDebug::beginCheckKelvaneObjects(nullptr);
    m_test_mode->load(nullptr);

    m_config = readConfig(nsSettings::dataPath("config.lua"));

    clBookKeeping::create();
    clCoinBookKeeping::install();
    clCardBackup::create();

    Zuz::Sg::kvArkRegisterForKVBFiles();
    if (Zuz::Core::kvResource* resources = Zuz::Core::kvResource::getGlobalResource()) {
        resources->_useMemoryPoolAssignmentsState = false;
        resources->_objectMemoryPool = Zuz::Core::kvGetMemoryPool(Zuz::Core::kKVMemoryPoolUser0);
        resources->_dataMemoryPool = Zuz::Core::kvGetMemoryPool(Zuz::Core::kKVMemoryPoolUser0);
    }

    nsScreenDefault::BACKBUFFER_XSIZE = static_cast<float>(m_config.xsize);
    nsScreenDefault::BACKBUFFER_YSIZE = static_cast<float>(m_config.ysize);
    m_screen_shot = m_config.screenShot;
    clCarDispManager::sm_invisible_index = m_config.invisibleCar;

    // A headless run has no display to keep pace with.
    clGraphics::create(static_cast<int>(nsScreenDefault::BACKBUFFER_XSIZE),
                       static_cast<int>(nsScreenDefault::BACKBUFFER_YSIZE),
                       m_config.vsync && !nsSettings::headless());
    clImageResourceManager::create(ImageFileList, nsImage::kImageFileCount);

    nsAudio::clAudio::create();
    nsAudio::SNDOneshotInitialize();
    clRaceSoundOut::install();
    nsAudio::SNDSetMasterVolumeType(m_test_mode->getMasterVolume());
    nsAudio::SNDSetAttractVolumeType(m_test_mode->getAttractVolume());
    if (m_config.streamStop && audio())
        audio()->setNoPlayStream(true);

    clInputDevicePad::sm_isDebug = [] { return gDebug; };
    createCabinetIo(!m_debug || (!m_config.failed && m_config.jamma));
    clKickback::create();

    if (m_config.drawPrimitive)
        clDrawPrimitive::create(graphics()->getRenderBuffer(), graphics()->getRenderScene());
    clPerformanceMonitor::initClass();
    m_debug_text = clDebugText::create(graphics()->getRenderBuffer()->getVisualContext(), kDebugTextEntries);

    createCardDevice(!m_test_mode->isWithOutCardDevice());
    m_thread_pool = new clNPThreadManager;
    // A model loaded by a sequence thread hands its load to the main thread.
    clModelObject::sm_is_main_thread = [] {
        const clAppSystem* app = teSingleton<clAppSystem>::sm_instance;
        return !app || app->isMainThread();
    };
    clModelObject::sm_call_on_main_thread = [](void (*fn)(void*), void* arg) {
        clNPThread* thread = tdSequence::getInstance()->main().getThreadManager()->current();
        if (thread)
            thread->callFunctionFromMainThread(fn, arg);
        else
            fn(arg);
    };
    setTestModeSetting();
    nsCarParts::CarParameterSetup();

    // A headless run: its log of screens entered and its scripted inputs.
    const std::string screenLog = nsSettings::screenLog();
    if (!screenLog.empty()) {
        m_screen_log = clScreenLog::open(screenLog);
        if (!m_screen_log)
            std::cerr << "[clMain] cannot write the screen log " << screenLog << std::endl;
    }
    m_shots_dir = nsSettings::shotsDir();
    if (!m_shots_dir.empty() && mkdir(m_shots_dir.c_str(), 0700) != 0 && errno != EEXIST)
        std::cerr << "[clMain] cannot make the shot folder " << m_shots_dir << std::endl;
    const std::string script = nsSettings::inputScript();
    if (!script.empty()) {
        std::string why;
        m_script = clInputScript::load(script, &why);
        if (!m_script) {
            std::cerr << "[clMain] input script refused: " << why << std::endl;
            std::exit(2);
        }
    }
}

void clMain::createCabinetIo(bool withBoard) {
    Zuz::Display::kvWindow* const window = graphics()->getWindow();
    if (withBoard && clSystemZub::init(true)) {
        clInputDevice::create(window, INPUT_DEVICE_BOTH);
        clInputDevice::create(window, INPUT_DEVICE_JAMMA);
        clInputDevice::create(window, INPUT_DEVICE_PAD);
    } else {
        clSystemZub::init(false);
        clInputDevice::create(window, INPUT_DEVICE_PAD);
    }
    if (!clInputDevice::getInstance(0))
        clInputDevice::create(window, INPUT_DEVICE_NULL);
}

void clMain::createCardDevice(bool openPort) {
    clCardPrinter::create(0);
    clCardDeviceGameService::create();
    clCardDeviceGameAutoService::create();
    if (openPort)
        clCardPrinter::get()->open();
}

clMain::~clMain() {
    clCardBackup::destroy();
    clCoinBookKeeping::uninstall();
    clBookKeeping::destroy();
    if (clMenuInput* menu = teSingleton<clMenuInput>::sm_instance)
        menu->waitMode();
    clKickback::destroy();
    if (graphics())
        graphics()->getRenderBuffer()->flush();
    delete m_debug_text;
    delete m_thread_pool;
    clInputDevice::destroy();
    clSystemZub::final();
    clDrawPrimitive::destroy();
    clPerformanceMonitor::lastClass();
    nsAudio::SNDOneshotRelease();
    if (nsAudio::clAudio* a = audio()) {
        a->quitSystem();
        delete a;
    }
    clFileCache::destroy();
    teSingleton<clCardDeviceGameService>::destroy();
    teSingleton<clCardDeviceGameAutoService>::destroy();
    clCardPrinter::destroy();
    delete m_work_space;
    clTestMode::destroy();
    delete m_net;
    clImageResourceManager::destroy();
    clGraphics::destroy();
    Zuz::kvReleaseKelvane();
    delete m_log;
}

void clMain::init() {
    clCardBackup::destroy();
    clCardBackup::create();
    clInputDevice::destroy();
    clSystemZub::final();
    const stGameConfig again = readConfig(nsSettings::dataPath("config.lua"));
    createCabinetIo(!m_debug || (!again.failed && again.jamma));
    clKickback::destroy();
    clKickback::create();
    teSingleton<clCardDeviceGameService>::destroy();
    teSingleton<clCardDeviceGameAutoService>::destroy();
    clCardPrinter::destroy();
    createCardDevice(false);
}

clPlayerWork& clMain::getPlayerWork() {
    return m_work_space->getPlayerWork();
}

const clPlayerWork& clMain::getPlayerWork() const {
    return m_work_space->getPlayerWork();
}

void clMain::screenEntered(const char* name) {
    const int frame = tdSequence::getInstance()->m_frame_count;
    if (m_screen_log)
        m_screen_log->entered(frame, name);
    if (!m_shots_dir.empty()) {
        // Screen names are the program's own; anything else in a file name is replaced all the same.
        std::string file = std::to_string(frame) + "-";
        for (const char* c = name && *name ? name : "screen"; *c; ++c)
            file += std::isalnum(static_cast<unsigned char>(*c)) || *c == '_' ? *c : '_';
        m_pending_shot = m_shots_dir + "/" + file + ".png";
    }
}

// ---- the settings -------------------------------------------------------------------

void clMain::setTestModeSetting() {
    clInputDeviceJamma::m_center = m_test_mode->getCalibrationSteering();
    clInputDeviceJamma::m_right_pedal_std = m_test_mode->getCalibrationGas();
    clInputDeviceJamma::m_left_pedal_std = m_test_mode->getCalibrationBrake();
    clKickback::setDefaultCenter(static_cast<unsigned short>(m_test_mode->getCalibrationMotorCenter()));

    clCoin* coin = clCoin::getInstance();
    coin->setFreePlay(m_test_mode->isFreePlay());
    coin->setCost(clCoin::GAME_START, m_test_mode->getPlayCoin());
    coin->setCost(clCoin::CONTINUE, m_test_mode->getContinueCoin());
    coin->setCost(clCoin::FULL_COURSE, m_test_mode->getFullCourseCoin());
    coin->setCost(clCoin::BUY_CARD, m_test_mode->getBuyCardCoin());
    coin->setCost(clCoin::RENEW_CARD, m_test_mode->getRenewalCardCoin());
    coin->setCost(clCoin::TRANSFER_CARD, m_test_mode->getTransferCardCoin());

    m_work_space->setPrevCoin(0);

    nsAudio::SNDSetMasterVolumeType(m_test_mode->getMasterVolume());
    nsAudio::SNDSetAttractVolumeType(m_test_mode->getAttractVolume());

    m_net->setGroup(m_debug ? m_test_mode->getGroup() : 0);
    m_net->setPcbId(m_test_mode->getPcbId());
    m_net->setTotalMachine(m_test_mode->getTotalMachine());
}

// ---- the three steps of a screen --------------------------------------------------------

void clMain::runPre() {
    m_thread_pool->createThread<clJoinCheckThread>(nullptr, nullptr);
    clImageResourceManager::getInstance()->update();
}

int clMain::runLoop() {
    tdSequence* const seq = tdSequence::getInstance();
    if (m_script)
        m_script->beginFrame(seq->m_frame_count);

    if (!graphics()->exec())
        seq->m_quit = 1;
    if (seq->m_test_mode_request) {
        if (audio())
            audio()->stopStream();
        seq->exit(24, 0);
    }
    clSystemZub::execSystemZubStep1();
    if (clDrawPrimitive* batch = clDrawPrimitive::getInstance())
        batch->begin();

    if (clInputDevice* d0 = clInputDevice::getInstance(0)) {
        if (d0->m_trg & kTestSwitch)
            seq->m_test_sw_push = 1;
        else if (m_debug && (d0->m_trg & kDebugSignal))
            std::raise(SIGUSR1); // a debugger stops here; the program has a handler and goes on
    }
    if (m_debug) {
        if (clInputDevice* pad = firstPad()) {
            clCoin* coin = clCoin::getInstance();
            if ((pad->m_trg & kPadCoin) && !coin->getTestMode()) {
                if (clBookKeeping* books = clBookKeeping::getInstance())
                    books->addTotalCoin(1);
                coin->addCoin(0, 1);
            }
            if ((pad->m_trg & kPadService) && !coin->getTestMode()) {
                if (clBookKeeping* books = clBookKeeping::getInstance())
                    books->addTotalService(1);
                coin->addService(0, 1);
            }
        }
    }

    m_thread_pool->run();

    if (clDrawPrimitive* batch = clDrawPrimitive::getInstance())
        batch->end();
    clImageResourceManager::getInstance()->update();
    clModelObject::freeList();
    const std::uint32_t drawn = graphics()->getFrameCount();
    graphics()->traverse();
    graphics()->beginDraw();
    graphics()->drawFinal();
    graphics()->endDraw();
    if (!m_pending_shot.empty() && graphics()->getFrameCount() != drawn && graphics()->isDrawable()) {
        if (!graphics()->saveImage2(m_pending_shot.c_str()))
            std::cerr << "[clMain] cannot write the shot " << m_pending_shot << std::endl;
        m_pending_shot.clear();
    }
    if (m_screen_shot) {
        if (clInputDevice* pad = firstPad(); pad && (pad->m_trg & kPadScreenShot))
            graphics()->saveImage(nullptr);
    }
    clSystemZub::execSystemZubStep2(true);
    zubJvioClearTestSwitch();
    clInputDevice::update();
    if (clMenuInput* menu = teSingleton<clMenuInput>::sm_instance)
        menu->exec();
    clFileCache::getInstance()->update();
    clCoin::getInstance()->update();
    m_net->update();
    if (!m_test_mode->isWithOutCardDevice()) {
        if (clCardPrinter* printer = clCardPrinter::get())
            printer->exec();
        if (clCardDeviceGameService* service = teSingleton<clCardDeviceGameService>::sm_instance) {
            service->update();
            if (clCardDeviceGameAutoService* autoService =
                    teSingleton<clCardDeviceGameAutoService>::sm_instance)
                autoService->update();
        }
    }
    if (audio())
        audio()->update();
    clPerformanceMonitor::initMeasurementResultAll();

    if (m_script)
        m_script->endFrame();
    return JammaPCBErrorCheck();
}

void clMain::runPost() {
    clInputDevice::update();
    if (clMenuInput* menu = teSingleton<clMenuInput>::sm_instance)
        menu->exec();
    if (clKickback* ffb = clKickback::getInstance()) {
        ffb->setLampIntrude(0);
        ffb->setLampView(0);
    }
    graphics()->getRenderBuffer()->flush();
    m_thread_pool->cancel();
    clModelObject::freeList();
    if (clSpriteManager* layer = clSpriteManager::getMain())
        layer->freeDrawEntry();
    clImageResourceManager::getInstance()->freeAll(false, true);
    clImageResourceManager::getInstance()->update();
    graphics()->getRenderBuffer()->flush();
    graphics()->traverse();
    graphics()->beginDraw();
    graphics()->drawFinal();
    graphics()->endDraw();
    graphics()->sync();
    Zuz::Core::kvMemoryPool::trimAll(false);

    static const char kStars[] = "******************************************************\n";
    std::printf("%s", kStars);
    std::printf("vrfam is %lu /%lu\n", static_cast<unsigned long>(graphics()->getFreeVideoMemory()),
                static_cast<unsigned long>(graphics()->getVideoMemory()));
    std::printf("%s", kStars);
    std::printf("diff meta\n");
    ssDebug::endCheckKelvaneObjects();
    std::printf("%s", kStars);
    std::fflush(stdout);
    ssDebug::beginCheckKelvaneObjects(nullptr);

    graphics()->setBufferClear(true, true);
}

void destroy() {
    tdSequence::destroy();
}

namespace {

// The application installs itself in the sequence record as the program is linked: every program
// that builds it links this file (it sets gDebug or calls destroy()).
const tdSequence::stApplication kApplication = {
    [](std::optional<clMain>& slot) { slot.emplace(); },
    [](clMain& main, const char* name) { main.screenEntered(name); },
    [](clMain& main) { main.runPre(); },
    [](clMain& main) { return main.runLoop(); },
    [](clMain& main) { main.runPost(); },
};

[[maybe_unused]] const bool kApplicationInstalled = (tdSequence::install(&kApplication), true);

} // namespace
