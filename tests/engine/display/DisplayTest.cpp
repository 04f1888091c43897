// The display library: the interface managers, the window over a recording
// visual context, the terminal keyboard on a pseudo-terminal and the
// joystick controllers on FIFOs that stand in for the joystick devices.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/object/kvSmartPointer.h"
#include "engine/display/kvAGLEWindow.h"
#include "engine/display/kvDisplayLibrary.h"
#include "engine/display/kvInterfaceManager.h"
#include "tests/engine/gfx/support/GfxFixture.h"
#include "tests/support/TempFolder.h"

using namespace Zuz::Display;
using Zuz::Core::kvMetaEnum;
using Zuz::Core::kvSmartPointer;

namespace {

// What the default manager's functions received, as text.
std::vector<std::string> gEvents;
bool gCloseAnswer = true;

void onKey(kvWindow*, kvKey::KEY_VALUES key) {
    gEvents.push_back("key " + std::to_string(int(key)));
}
void onButtonDown(kvWindow*, kvController* c, kvController::BUTTONS b) {
    gEvents.push_back("down " + std::to_string(c->getId()) + " " + std::to_string(int(b)));
}
void onButtonUp(kvWindow*, kvController* c, kvController::BUTTONS b) {
    gEvents.push_back("up " + std::to_string(c->getId()) + " " + std::to_string(int(b)));
}
void onStick(kvWindow*, kvController* c, uint16_t stick, float x, float y) {
    gEvents.push_back("stick " + std::to_string(c->getId()) + " " + std::to_string(stick) + " " +
                      std::to_string(x) + " " + std::to_string(y));
}
bool onClose(kvWindow*) {
    gEvents.push_back("close");
    return gCloseAnswer;
}

class Display : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        Zuz::libKVDisplay_arkRegister();
        gEvents.clear();
        gCloseAnswer = true;
        manager.adopt(
            static_cast<kvDefaultInterfaceManager*>(kvInterfaceManager::_instantiateFromPool(nullptr)));
        ASSERT_NE(manager.get(), nullptr);
        ASSERT_TRUE(manager->isOfType(kvDefaultInterfaceManager::getClassMetaSafe()));
        manager->_keyDownFunction = &onKey;
        manager->_controllerButtonDownFunction = &onButtonDown;
        manager->_controllerButtonUpFunction = &onButtonUp;
        manager->_controllerJoystickMotionFunction = &onStick;
        manager->_windowCloseFunction = &onClose;
    }
    void TearDown() override {
        manager = nullptr;
        GfxTest::TearDown();
    }
    kvSmartPointer<kvDefaultInterfaceManager> manager;
};

} // namespace

TEST_F(Display, EnumerationsAndManagersWithoutProducersOrFunctions) {
    EXPECT_EQ(kvKey::getKEY_VALUESMetaEnum()->getEnumCount(), 105);
    EXPECT_EQ(kvController::getBUTTONSMetaEnum()->getEnumCount(), 49);
    EXPECT_EQ(kvController::buttonMask(31), int32_t(0x80000000u));
    EXPECT_LT(kvController::buttonMask(31), 0);
    kvMetaEnum* statistics = getKV_DISPLAY_STATISTICMetaEnum();
    EXPECT_EQ(statistics->getEnumCount(), 27);
    const std::pair<const char*, int> statisticValues[] = {{"KV_DISPLAY_STATISTIC_HANDLE_EVENTS_COUNT", 0},
                                                           {"KV_DISPLAY_STATISTIC_CONTROLLER_TIME", 9},
                                                           {"KV_DISPLAY_STATISTIC_CONTROLLER0_COUNT", 10},
                                                           {"KV_DISPLAY_STATISTIC_CONTROLLER7_TIME", 25},
                                                           {"KV_DISPLAY_STATISTIC_MAX_COUNT", 26}};
    for (const auto& [name, expected] : statisticValues) {
        int value = -1;
        statistics->getEnumValue(name, value);
        EXPECT_EQ(value, expected) << name;
    }

    manager->handleEvents(); // no producers: nothing happens
    EXPECT_TRUE(gEvents.empty());
    manager->_keyDownFunction = nullptr;
    manager->keyDown(nullptr, kvKey::A); // dropped
    EXPECT_TRUE(gEvents.empty());

    kvSmartPointer<kvControllerManager> controllers;
    controllers.adopt(kvControllerManager::_instantiateFromPool(nullptr));
    ASSERT_TRUE(controllers->isOfType(kvAGLEControllerManager::getClassMetaSafe()));
    for (int expected : {0, 1, 2}) {
        kvSmartPointer<kvController> controller;
        controller.adopt(kvController::_instantiateFromPool(nullptr));
        EXPECT_EQ(controllers->appendController(controller), expected);
    }
    EXPECT_EQ(controllers->getMaxSupportedControllerCount(nullptr), 4u);
}

TEST_F(Display, WindowOpensItsContextOnAScreenDestinationAndClosesOnRequest) {
    kvSmartPointer<kvWindow> window;
    window.adopt(kvWindow::_instantiateFromPool(nullptr));
    ASSERT_TRUE(window->isOfType(kvAGLEWindow::getClassMetaSafe()));
    ASSERT_TRUE(window->open(nullptr, 800, 600));
    EXPECT_TRUE(window->isOpen());
    EXPECT_STREQ(window->getTitle(), "Kelvane");
    auto* context = dynamic_cast<Zuz::Gfx::kvRecordingVisualContext*>(window->getVisualContext());
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->calls(), (std::vector<std::string>{"createRenderDestination(ptr)", "open()"}));
    int w = 0, h = 0;
    window->getSize(&w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 448);
    bool full = false;
    int bits = 0;
    window->getVideoMode(&full, &w, &h, &bits);
    EXPECT_TRUE(full);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(bits, 24);

    gCloseAnswer = false;
    manager->windowClose(window);
    EXPECT_TRUE(window->isOpen());
    gCloseAnswer = true;
    manager->windowClose(window);
    EXPECT_FALSE(window->isOpen());
    EXPECT_EQ(window->getVisualContext(), nullptr);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"close", "close"}));
}

TEST_F(Display, KeyboardReadsARawTerminalOneCharacterPerFrameAndRestoresIt) {
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const int keptStdin = dup(STDIN_FILENO);
    ASSERT_GE(dup2(slave, STDIN_FILENO), 0);
    termios before{};
    ASSERT_EQ(tcgetattr(STDIN_FILENO, &before), 0);
    const int flagsBefore = fcntl(STDIN_FILENO, F_GETFL);

    kvSmartPointer<kvWindow> window;
    window.adopt(kvWindow::_instantiateFromPool(nullptr));
    termios raw{};
    ASSERT_EQ(tcgetattr(STDIN_FILENO, &raw), 0);
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(fcntl(STDIN_FILENO, F_GETFL) & O_NONBLOCK, O_NONBLOCK);
    manager->addEventProducer(window);

    const std::string typed = "a\n\x7f"
                              "\x1b[15~"
                              "\x1b[A"
                              "\x1bx"
                              "\x1b[99~"
                              "z";
    ASSERT_EQ(write(master, typed.data(), typed.size()), ssize_t(typed.size()));
    for (size_t i = 0; i < typed.size(); ++i) {
        pollfd waiting{STDIN_FILENO, POLLIN, 0};
        ASSERT_EQ(poll(&waiting, 1, 5000), 1) << "character " << i;
        manager->handleEvents();
    }
    const std::vector<std::string> expected = {
        "key 65", "key 13", "key 8", "key 176", "key 129", "key 90",
    };
    EXPECT_EQ(gEvents, expected);
    manager->handleEvents(); // nothing waiting: no event, no wait
    EXPECT_EQ(gEvents.size(), expected.size());

    manager->removeAllEventProducers();
    window = nullptr;
    termios after{};
    ASSERT_EQ(tcgetattr(STDIN_FILENO, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(fcntl(STDIN_FILENO, F_GETFL), flagsBefore);
    dup2(keptStdin, STDIN_FILENO);
    close(keptStdin);
    close(slave);
    close(master);
}

namespace {

void joystickRecord(std::vector<unsigned char>& out, int16_t value, uint8_t type, uint8_t number) {
    const unsigned char record[8] = {
        0, 0, 0, 0, uint8_t(uint16_t(value) & 0xFF), uint8_t(uint16_t(value) >> 8), type, number};
    out.insert(out.end(), record, record + 8);
}

} // namespace

TEST_F(Display, JoysticksReportButtonsAndSticksWithDeviceNumbersMappedAndIdsCompacted) {
    const zz::test::TempFolder folder("joystick");
    const std::string prefix = folder.file("js");
    // Devices 0 and 2; the test holds each FIFO's other end.
    int ends[3] = {-1, -1, -1};
    for (int n : {0, 2}) {
        const std::string path = prefix + std::to_string(n);
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        ends[n] = open(path.c_str(), O_RDWR | O_NONBLOCK);
        ASSERT_GE(ends[n], 0);
    }
    kvAGLEController::setDevicePrefix(prefix.c_str());

    kvSmartPointer<kvControllerManager> controllers;
    controllers.adopt(kvControllerManager::_instantiateFromPool(nullptr));
    controllers->initializeControllers(nullptr);
    ASSERT_EQ(controllers->_controllers->getCount(), 2);
    auto* second = static_cast<kvAGLEController*>(controllers->_controllers->get(1));
    EXPECT_EQ(second->getId(), 1);
    EXPECT_EQ(second->getButtonCount(), 2u); // no count query on a FIFO
    EXPECT_TRUE(second->getConnectionState());
    manager->addEventProducer(controllers);

    std::vector<unsigned char> records;
    joystickRecord(records, 1, 0x81, 0); // initial state: device button 0 pressed
    joystickRecord(records, 0, 1, 0);    // ...and released in the same frame
    joystickRecord(records, -32768, 2, 1);
    joystickRecord(records, 1, 1, 9); // start, held
    records.push_back(0xAA);          // a trailing part of a record is ignored
    ASSERT_EQ(write(ends[2], records.data(), records.size()), ssize_t(records.size()));
    manager->handleEvents();
    const std::vector<std::string> expected = {"down 1 12", "up 1 12", "down 1 3",
                                               "stick 1 0 0.000000 1.000000"};
    EXPECT_EQ(gEvents, expected);
    EXPECT_TRUE(second->getButtonState(kvController::START_BUTTON));
    EXPECT_EQ(second->getButtonsState(), 1u << 3);
    EXPECT_FLOAT_EQ(second->getButtonPressure(kvController::START_BUTTON), 1.0f);
    float x = -5, y = -5;
    second->getJoystick(0, &x, &y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 1.0f);

    gEvents.clear();
    manager->handleEvents(); // nothing new: no report
    EXPECT_TRUE(gEvents.empty());

    manager->removeAllEventProducers();
    controllers = nullptr;
    kvAGLEController::setDevicePrefix(nullptr);
    for (int fd : ends)
        if (fd >= 0)
            close(fd);
}
