#pragma once
// A card unit simulated on a pseudo-terminal, the driver and both services,
// a store root in a temporary folder, and the per-frame step of the game.
#include "main/bookkeeping/clBookKeeping.h"
#include "main/card/device/clCardBackup.h"
#include "main/card/device/clCardDeviceGameAutoService.h"
#include "main/card/device/clCardDeviceGameService.h"
#include "main/card/device/clCardPrinter.h"
#include "main/io/clSerialZub.h"
#include "main/testmode/clTestMode.h"
#include "tools/sim/clSimCardUnit.h"

#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"

#include <poll.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

class CardUnit : public ::testing::Test {
protected:
    void SetUp() override {
        root = scratch.path();
        std::filesystem::create_directories(root + "/card");
        setenv("ARCADE_STORE_ROOT", root.c_str(), 1);
        sim = std::make_unique<clSimCardUnit>();
        setenv("ARCADE_TTY_CARD", sim->path().c_str(), 1);
        unsetenv("ARCADE_TTY_EXAR");
        sim->start();
        clBookKeeping::create();
        clTestMode::create();
        clCardBackup::create();
        clCardPrinter::create(0);
        clCardDeviceGameService::create();
        clCardDeviceGameAutoService::create();
        clCardPrinter::get()->open();
        svc = teSingleton<clCardDeviceGameService>::sm_instance;
        autoSvc = teSingleton<clCardDeviceGameAutoService>::sm_instance;
        fd = static_cast<clSerialZub*>(clCardPrinter::get()->serial)->descriptor();
        ASSERT_GE(fd, 0);
    }
    void TearDown() override {
        delete autoSvc;
        delete svc;
        clCardPrinter::destroy();
        clCardBackup::destroy();
        clTestMode::destroy();
        clBookKeeping::destroy();
        sim->stop();
    }

    // One frame: the driver's step and both services'. While the driver waits
    // for the unit, the next frame waits (up to waitMs) for its bytes.
    void frame(int waitMs = 500) {
        clCardPrinter* p = clCardPrinter::get();
        p->exec();
        svc->update();
        autoSvc->update();
        ++frames;
        if (waitMs > 0 && (p->seq == 2 || p->seq == 4) && p->errorStatus >= 0) {
            pollfd q{fd, POLLIN, 0};
            poll(&q, 1, waitMs);
        }
    }
    emGCPResult finish(int maxFrames = 5000, int waitMs = 500) {
        for (int i = 0; i < maxFrames && svc->getResult() < 2; ++i)
            frame(waitMs);
        return svc->getResult();
    }
    emGCPResult finishAuto(int maxFrames = 5000) {
        frame();
        for (int i = 0; i < maxFrames && autoSvc->getResult() == GCP_RESULT_BUSY; ++i)
            frame();
        return autoSvc->getResult();
    }

    // A card image in a file the unit holds.
    std::string cardFile(clK3V9Card& card, const std::string& name = "card.bin") {
        const std::string path = root + "/" + name;
        std::ofstream(path, std::ios::binary).write(card.data(false), clK3V9Card::kImageSize);
        return path;
    }
    static std::vector<std::uint8_t> bytesOf(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
    }
    // Inserts the card and reads it in, as the screens do.
    void insertAndRead(const std::string& file) {
        sim->insertCard(file);
        for (int i = 0; i < 20 && svc->getCardStatus() == 0; ++i) {
            ASSERT_TRUE(svc->requestInsert());
            ASSERT_EQ(finish(), GCP_RESULT_COMPLETE);
        }
        ASSERT_EQ(svc->getCardStatus(), 1);
        ASSERT_TRUE(svc->requestRead());
        ASSERT_EQ(finish(), GCP_RESULT_COMPLETE);
    }

    zz::test::TempFolder scratch{"card-test"};
    std::string root;
    std::unique_ptr<clSimCardUnit> sim;
    clCardDeviceGameService* svc = nullptr;
    clCardDeviceGameAutoService* autoSvc = nullptr;
    int fd = -1;
    int frames = 0;
};
