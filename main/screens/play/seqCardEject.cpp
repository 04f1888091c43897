// Screen 10-2, the card eject: the final card write is finished, the card is
// ejected and, where asked, a new card is issued. A device failure leaves the
// screen on its error until the operator's test switch ends it.
#include "main/card/device/clCardBackup.h"
#include "main/card/device/clCardDeviceGameAutoService.h"
#include "main/card/device/clCardDeviceGameService.h"
#include "main/frame/clNPThreadManager.h"
#include "main/link/clNet.h"
#include "main/screens/play/PlayScreenFrame.h"
#include "main/screens/play/PlayScreens.h"
#include "main/util/store/nsStoreFolders.h"
#include "main/util/system/nsDurableFile.h"
#include "main/util/system/nsSettings.h"
#include "main/util/text/clLog.h"
#include "main/workspace/clWorkSpace.h"

#include <iostream>
#include <sstream>

namespace {

// The settings of the screen that runs now.
bool settingCreate = false;
bool settingRepeat = true;
bool settingUsed = false;
const clK3V9Card* settingCard = nullptr;
int* settingSlot = nullptr;

clCardDeviceGameService* service() {
    return teSingleton<clCardDeviceGameService>::sm_instance;
}
clCardDeviceGameAutoService* autoService() {
    return teSingleton<clCardDeviceGameAutoService>::sm_instance;
}

bool waiting(int result) {
    return result == GCP_RESULT_NONE || result == GCP_RESULT_BUSY;
}

class clSeqCardEjectThread : public clNPThread {
public:
    void* run(void*) override {
        nsPlayScreen::fade(0.0f, 1.0f, nsPlayScreen::kFadeSeconds);
        nsPlayScreen::waitFrames(*this, nsPlayScreen::kFadeFrames);
        // The automatic service may still be writing the card of an earlier screen.
        if (clCardDeviceGameAutoService* a = autoService()) {
            for (;;) {
                const int r = a->getResult();
                if (r == GCP_RESULT_NONE || r == GCP_RESULT_COMPLETE)
                    break;
                if (r != GCP_RESULT_BUSY) {
                    if (clNet* net = nsPlayScreen::app().getNet())
                        net->stop();
                    failed(r);
                }
                yield();
            }
        }
        if (settingCreate)
            writeCardData();
        if (clCardDeviceGameService* s = service()) {
            s->requestEject(settingRepeat);
            waitService(*s);
            if (settingCreate) {
                s->requestCreate();
                waitService(*s);
            }
        }
        nsPlayScreen::fade(1.0f, 0.0f, nsPlayScreen::kFadeSeconds);
        nsPlayScreen::waitFrames(*this, nsPlayScreen::kFadeFrames);
        nsPlayScreen::exit(0);
        return nullptr;
    }

    // Queues the final write of the player's card and backs up the card given
    // for the new one.
    void writeCardData() {
        clMain& app = nsPlayScreen::app();
        clCardDeviceGameAutoService* a = autoService();
        if (a)
            a->request(app.getWorkSpace()->getPlayerWork().getCard(), -2, false);
        clK3V9Card copy = settingCard ? *settingCard : clK3V9Card();
        const int slot = clCardBackup::getInstance() ? clCardBackup::getInstance()->createData(copy) : -1;
        if (settingSlot)
            *settingSlot = slot;
        if (app.isDebug())
            dumpCard(copy);
        if (!a)
            return;
        for (;;) {
            const int r = a->getResult();
            if (r == GCP_RESULT_COMPLETE)
                return;
            if (!waiting(r))
                failed(r);
            yield();
        }
    }

    // In debug mode the new card's text goes to the store root's private folder.
    static void dumpCard(clK3V9Card& card) {
        std::ostringstream text;
        card << text;
        const std::string path = nsSettings::storePath("private/final_write_card_data1.txt");
        nsStoreFolders::make();
        if (!nsDurableFile::replace({path, path + ".tmp", std::string()}, text.str(), false))
            std::clog << "[seqCardEject] cannot write " << path << std::endl;
    }

private:
    void waitService(clCardDeviceGameService& s) {
        for (;;) {
            const int r = s.getResult();
            if (!waiting(r)) {
                if (r != GCP_RESULT_COMPLETE)
                    failed(r);
                return;
            }
            yield();
        }
    }

    // The device error stays on the screen until the test switch ends it.
    [[noreturn]] void failed(int result) {
        nsPlayScreen::app().log() << "[seqCardEject] card device error " << result << std::endl;
        for (;;)
            yield();
    }
};

int runEject(bool create, bool repeat, bool used, const clK3V9Card* card, int* slot, const char* line,
             const char* name) {
    // No card in the device: nothing to show.
    const clCardDeviceGameService* s = service();
    if (!s || s->getCardStatus() == 0)
        return 0;
    settingCreate = create;
    settingRepeat = repeat;
    settingUsed = used;
    settingCard = card;
    settingSlot = slot;
    tdSequence& seq = nsPlayScreen::seq();
    nsPlayScreen::title(line);
    seq.main().getThreadManager()->createThread<clSeqCardEjectThread>(nullptr, nullptr);
    const int code = seq.run(name);
    settingRepeat = true;
    settingCard = nullptr;
    settingSlot = nullptr;
    return code;
}

} // namespace

int seqCardEject() {
    return runEject(false, true, false, nullptr, nullptr, "１０－２．カード排出画面", "seqCardEject");
}

int seqCardEjectUsed() {
    return runEject(false, false, true, nullptr, nullptr, "１０－２．カード排出画面(non loop)",
                    "seqCardEjectUsed");
}

int seqCardEjectAndCreate(const clK3V9Card* card, int* slot) {
    return runEject(true, true, false, card, slot, "１０－２．カード排出画面", "seqCardEjectAndCreate");
}

int seqCardEjectAndCreateUsed(const clK3V9Card* card, int* slot) {
    return runEject(true, false, true, card, slot, "１０－２．カード排出画面(non loop)",
                    "seqCardEjectAndCreateUsed");
}
