// The card driver and services against the simulated card unit.
#include "CardFixture.h"

#include "main/card/device/clCardServiceProcesses.h"

#include "main/util/text/TextConvert.h"

#include "tests/support/ReadOnlyFolder.h"

#include <sys/wait.h>
#include <unistd.h>

#include <iconv.h>

#include <cstring>

namespace {

// Command frames the unit saw with this command byte.
std::vector<std::vector<std::uint8_t>> framesOf(const clSimCardUnit::stSeen& s, std::uint8_t cmd) {
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& f : s.frames)
        if (f[2] == cmd)
            out.push_back(f);
    return out;
}

TEST_F(CardUnit, InsertAndReadGiveTheImageOfTheCard) {
    clK3V9Card card;
    card.odo_count_ = 12345;
    const std::string file = cardFile(card);
    insertAndRead(file);
    char read[207];
    svc->getReadData(read, sizeof read);
    const auto expected = bytesOf(file);
    ASSERT_EQ(expected.size(), 207u);
    EXPECT_EQ(std::memcmp(read, expected.data(), 207), 0);
    clK3V9Card back;
    back.assign(read);
    EXPECT_TRUE(static_cast<bool>(back));
    EXPECT_EQ(back.getOdoCount().get(), 12344);
    const auto reads = framesOf(sim->seen(), 0x33);
    ASSERT_GE(reads.size(), 2u);
    EXPECT_EQ(reads.front()[6], '2'); // insertion read
    EXPECT_EQ(reads.back()[6], '0');  // read of all three tracks
    EXPECT_EQ(reads.back()[8], '6');
}

TEST_F(CardUnit, WritesSendTheTracksThatChanged) {
    clK3V9Card card;
    const std::string file = cardFile(card);
    insertAndRead(file);
    // First write: nothing written yet, the whole image with its length byte.
    ASSERT_TRUE(svc->requestWrite(card, true));
    ASSERT_EQ(finish(), GCP_RESULT_COMPLETE);
    auto writes = framesOf(sim->seen(), 0x53);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].size(), 218u);
    EXPECT_EQ(writes[0][1], 216);
    EXPECT_EQ(writes[0][6], '0');
    EXPECT_EQ(writes[0][7], '1');
    EXPECT_EQ(writes[0][8], '6');
    EXPECT_EQ(bytesOf(file), std::vector<std::uint8_t>(writes[0].begin() + 9, writes[0].begin() + 216));

    // One field of tracks 2 and 3 changed: track id 5, 138 bytes.
    clK3V9Card changed = card;
    changed.odo_count_ = 777;
    ASSERT_TRUE(svc->requestWrite(changed, true));
    ASSERT_EQ(finish(), GCP_RESULT_COMPLETE);
    writes = framesOf(sim->seen(), 0x53);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[1][1], 6 + 3 + 138);
    EXPECT_EQ(writes[1][8], '5');
    EXPECT_EQ(svc->lastWriteTrack(), 1);
    clK3V9Card onCard;
    onCard.assign(reinterpret_cast<const char*>(bytesOf(file).data()));
    EXPECT_TRUE(static_cast<bool>(onCard));
    EXPECT_EQ(onCard.odo_count_.get(), 777);

    // Without comparing, the whole image again.
    ASSERT_TRUE(svc->requestWrite(changed, false));
    ASSERT_EQ(finish(), GCP_RESULT_COMPLETE);
    EXPECT_EQ(framesOf(sim->seen(), 0x53).back()[8], '6');
}

TEST_F(CardUnit, SilenceSendsTheFrameSixTimesThenTimesOut) {
    sim->setSilent(true);
    ASSERT_TRUE(svc->requestGetStatus());
    EXPECT_EQ(svc->getResult(), GCP_RESULT_BUSY);
    EXPECT_EQ(finish(2000, 0), GCP_RESULT_TIMEOUT);
    // The unit's thread may still be reading what was sent: wait for it.
    EXPECT_TRUE(sim->waitFor([&] { return framesOf(sim->seenLocked(), 0x20).size() >= 6; }, 2000));
    EXPECT_EQ(framesOf(sim->seen(), 0x20).size(), 6u);
    EXPECT_TRUE(clCardPrinter::get()->chkConnectError());
    EXPECT_EQ(clCardPrinter::get()->getSeq(), 1); // frozen where it stopped
    // While stopped, requests end at once with the time-out again.
    ASSERT_TRUE(svc->requestGetStatus());
    EXPECT_EQ(finish(5, 0), GCP_RESULT_TIMEOUT);
    // The unit answers again: an init resumes the exchange.
    sim->setSilent(false);
    ASSERT_TRUE(svc->requestInit(false));
    EXPECT_EQ(finish(), GCP_RESULT_COMPLETE);
}

TEST_F(CardUnit, UnitStatusBecomesTheResult) {
    struct stCase {
        clSimCardUnit::emFault fault;
        emGCPResult result;
    };
    const stCase cases[] = {
        {clSimCardUnit::FAULT_CANT, GCP_RESULT_CANT_EXECUTE},
        {clSimCardUnit::FAULT_PULLED, GCP_RESULT_ILLEGAL_ERR},
        {clSimCardUnit::FAULT_NONE, GCP_RESULT_COMPLETE},
    };
    for (const auto& c : cases) {
        sim->setFault(c.fault);
        ASSERT_TRUE(svc->requestGetStatus());
        EXPECT_EQ(finish(), c.result);
    }
    // A stuck card on eject.
    clK3V9Card card;
    sim->insertCard(cardFile(card));
    sim->setFault(clSimCardUnit::FAULT_STUCK);
    ASSERT_TRUE(svc->requestEject(false));
    EXPECT_EQ(finish(), GCP_RESULT_BLOCK_ERR);
    // Write error.
    sim->setFault(clSimCardUnit::FAULT_WRITE);
    ASSERT_TRUE(svc->requestWrite(card, false));
    EXPECT_EQ(finish(), GCP_RESULT_WRITE_ERR);
}

TEST_F(CardUnit, BusyUnitIsAskedAgainAfterTwelveIdleFrames) {
    sim->setBusyReplies(3);
    ASSERT_TRUE(svc->requestGetStatus());
    std::vector<int> enqFrames;
    int previousSeq = clCardPrinter::get()->getSeq();
    while (svc->getResult() < 2 && frames < 500) {
        frame();
        const int seq = clCardPrinter::get()->getSeq();
        if (previousSeq == 3 && seq == 4)
            enqFrames.push_back(frames);
        previousSeq = seq;
    }
    EXPECT_EQ(svc->getResult(), GCP_RESULT_COMPLETE);
    ASSERT_EQ(enqFrames.size(), 4u);
    for (std::size_t i = 1; i < enqFrames.size(); ++i)
        EXPECT_EQ(enqFrames[i] - enqFrames[i - 1], 14); // the reply frame, 12 idle frames, then ENQ
    EXPECT_EQ(clCardPrinter::get()->errorStatus, 5);
}

TEST_F(CardUnit, GarbageRepliesUseUpTheRetries) {
    sim->setFault(clSimCardUnit::FAULT_GARBAGE);
    ASSERT_TRUE(svc->requestGetStatus());
    EXPECT_EQ(finish(5000, 1), GCP_RESULT_TIMEOUT);
    EXPECT_TRUE(sim->waitFor([&] { return sim->seenLocked().enqs == 6; }, 2000));
    EXPECT_EQ(clCardPrinter::get()->getSeq(), 3);
}

TEST_F(CardUnit, SplitRepliesAndNoiseAreAssembled) {
    sim->setSplit(true);
    clK3V9Card card;
    const std::string file = cardFile(card);
    insertAndRead(file);
    char read[207];
    svc->getReadData(read, sizeof read);
    EXPECT_EQ(std::memcmp(read, bytesOf(file).data(), 207), 0);
}

TEST_F(CardUnit, DispenserAndEject) {
    sim->setDispenser(1);
    ASSERT_TRUE(svc->requestCreate());
    EXPECT_EQ(finish(), GCP_RESULT_COMPLETE);
    EXPECT_EQ(svc->getCardStatus(), 1);
    EXPECT_TRUE(svc->isEmptyDispenser()); // that was the last card
    sim->takeCard();
    ASSERT_TRUE(svc->requestCreate());
    EXPECT_EQ(finish(), GCP_RESULT_EMPTY);

    clK3V9Card card;
    sim->insertCard(cardFile(card));
    ASSERT_TRUE(svc->requestEject(false));
    for (int i = 0; i < 30; ++i)
        frame();
    EXPECT_EQ(svc->getResult(), GCP_RESULT_BUSY); // polling until the card is taken
    sim->takeCard();
    EXPECT_EQ(finish(), GCP_RESULT_COMPLETE);
    EXPECT_EQ(svc->getCardStatus(), 0);
}

// Shift-JIS to UTF-8 by the C library's converter.
std::string fromSjis(const std::string& sjis) {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return "?";
    std::string in = sjis, out(sjis.size() * 4 + 16, '\0');
    char* ip = in.data();
    char* op = out.data();
    std::size_t il = in.size(), ol = out.size();
    iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    out.resize(out.size() - ol);
    return out;
}

// The printed text without the unit's control bytes (0x11, 0x14, ESC "s12", CR).
std::string stripControls(const std::string& t) {
    std::string out;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(t[i]);
        if (c == 0x1B) {
            i += 3;
            continue;
        }
        if (c == 0x11 || c == 0x14 || c == 0x0D)
            continue;
        out += t[i];
    }
    return out;
}

TEST_F(CardUnit, AutomaticWriteBacksUpPrintsWritesAndReleases) {
    clK3V9Card card;
    const wchar_t name[4] = {GetCardNameChar(10), GetCardNameChar(20), GetCardNameChar(30), 0};
    card.setName(clEffNameType(name)); // three characters
    card.odo_count_ = 4321;
    card.print_pass_type_ = 1; // the odometer pass
    ASSERT_NE(card.getPrintPass().find_first_not_of(' '), std::string::npos);
    const std::string file = cardFile(card);
    insertAndRead(file);
    ASSERT_TRUE(autoSvc->request(card, -1, false));
    EXPECT_EQ(clCardBackup::getInstance()->getPriority(autoSvc->slot), 1);
    const int slot = autoSvc->slot;
    EXPECT_EQ(finishAuto(), GCP_RESULT_COMPLETE);
    EXPECT_EQ(clCardBackup::getInstance()->getPriority(slot), 0); // released after the write
    const auto seen = sim->seen();
    ASSERT_EQ(seen.prints.size(), 2u);
    const auto writes = framesOf(seen, 0x53);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0][8], '6');

    const std::string upper = fromSjis(stripControls(seen.prints[0]));
    const std::string lower = fromSjis(stripControls(seen.prints[1]));
    const std::string expectedName = Unicode2Utf8(std::wstring(name) + L"\u3000\u3000");
    EXPECT_EQ(upper.rfind(expectedName, 0), 0u) << upper;
    EXPECT_NE(upper.find(std::string(card.getClassStr()) + "\u7D1A"), std::string::npos) << upper;
    EXPECT_NE(lower.find("\u99AC\u529B\uFF0F"), std::string::npos) << lower;
    EXPECT_NE(lower.find("  4320km"), std::string::npos) << lower;
    EXPECT_NE(lower.find(card.getPrintPass()), std::string::npos) << lower;
    EXPECT_EQ(clBookKeeping::getInstance()->getCardCleaning(), 1);

    // The same record again: nothing printed or written.
    ASSERT_TRUE(autoSvc->request(card, -1, false));
    EXPECT_EQ(autoSvc->state, 4);
    EXPECT_EQ(sim->seen().prints.size(), 2u);
}

TEST_F(CardUnit, PrintErrorStopsTheAutomaticWriteAndKeepsTheBackup) {
    clK3V9Card card;
    insertAndRead(cardFile(card));
    sim->setFault(clSimCardUnit::FAULT_PULLED);
    ASSERT_TRUE(autoSvc->request(card, -1, false));
    const int slot = autoSvc->slot;
    EXPECT_EQ(finishAuto(200), GCP_RESULT_ILLEGAL_ERR);
    EXPECT_TRUE(framesOf(sim->seen(), 0x53).empty());
    EXPECT_EQ(clCardBackup::getInstance()->getPriority(slot), 1);
    EXPECT_FALSE(autoSvc->request(card, -1, false));
}

TEST_F(CardUnit, FaceLayoutsOfOtherCards) {
    clK3V9Card old;
    old.status_ = clK3V9Card::STATUS_K2R5;
    ASSERT_TRUE(svc->requestPrint(old));
    clK3V9Card card;
    sim->insertCard(cardFile(card));
    EXPECT_EQ(finish(), GCP_RESULT_COMPLETE);
    const auto s = sim->seen();
    ASSERT_EQ(s.prints.size(), 1u);
    EXPECT_EQ(fromSjis(s.prints[0]), std::string(11, ' ') + "\x11\u4F7F\u7528\u6E08");
    const auto settings = framesOf(s, 0x78);
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(std::string(settings[0].begin() + 6, settings[0].begin() + 12), "714000");

    // Horsepower below 100: a half-width blank and two full-width digits.
    EXPECT_NE(fromSjis(clCardDeviceGameService::clPrintProcess::lowerText(card)).find("\u99AC\u529B"),
              std::string::npos);
}

// A store that has turned read-only: the backup cannot be made, so the card
// is neither printed nor written, and the screens get the backup error. Run
// in a child that alone sees the store read-only; the unit stays with the test.
TEST_F(CardUnit, NoCardIsWrittenWithoutItsBackupOnAReadOnlyStore) {
    clK3V9Card card;
    card.odo_count_ = 999;
    const std::string file = cardFile(card, "card-in-unit.bin");
    insertAndRead(file);
    const std::vector<std::uint8_t> before = bytesOf(file);
    const auto seenBefore = sim->seen();
    const std::string report = root + "/../report";

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string why;
        if (!zz::test::makeFolderReadOnlyHere(root, &why)) {
            std::ofstream(report) << why;
            _exit(3);
        }
        clK3V9Card changed = card;
        changed.odo_count_ = 1500;
        int code = autoSvc->request(changed, -1, false) ? 10 : 0;
        // Frames enough for the unit to print and write, had the request gone on.
        for (int i = 0; i < 200; ++i) {
            frame(20);
            if (code == 0 && autoSvc->getResult() != clCardDeviceGameAutoService::kBackupError)
                code = 11;
        }
        // Asked again, it stays refused.
        if (code == 0 && autoSvc->request(changed, -1, false))
            code = 12;
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3) {
        std::ifstream in(report);
        GTEST_SKIP() << "no read-only mount here: " << std::string(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const auto seenAfter = sim->seen();
    EXPECT_EQ(seenAfter.prints.size(), seenBefore.prints.size());
    EXPECT_EQ(framesOf(seenAfter, 0x53).size(), framesOf(seenBefore, 0x53).size());
    EXPECT_EQ(bytesOf(file), before);
    EXPECT_FALSE(std::filesystem::exists(root + "/card/card00.bin"));
}

// An index edited by hand so that no slot can be taken: no backup, no write.
// The card leaving the unit clears the error for the next player.
TEST_F(CardUnit, NoFreeBackupSlotRefusesTheWriteUntilTheCardLeaves) {
    clK3V9Card card;
    const std::string file = cardFile(card);
    insertAndRead(file);
    clCardBackup* backup = clCardBackup::getInstance();
    for (auto& p : backup->m_pimpl->Priority)
        p = 1;
    EXPECT_FALSE(autoSvc->request(card, -1, false));
    EXPECT_EQ(finishAuto(30), clCardDeviceGameAutoService::kBackupError);
    EXPECT_TRUE(sim->seen().prints.empty());
    EXPECT_TRUE(framesOf(sim->seen(), 0x53).empty());

    // Until the card has gone every request is refused, even one that wants
    // no backup (-2).
    EXPECT_FALSE(autoSvc->request(card, -2, false));
    ASSERT_TRUE(svc->requestEject(true));
    sim->takeCard();
    EXPECT_EQ(finish(), GCP_RESULT_COMPLETE);
    frame();
    EXPECT_EQ(autoSvc->getResult(), GCP_RESULT_COMPLETE);
    EXPECT_FALSE(autoSvc->backupFailed);
}

} // namespace
