// The card driver's starters and refusals, against a port that records what
// is sent and answers what the test scripts.
#include "main/card/device/clCardPrinter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

namespace {

class clScriptPort : public clSerialInterface {
public:
    std::vector<std::vector<unsigned char>> sent;
    std::deque<unsigned char> replies;
    bool open() override { return true; }
    bool close() override { return true; }
    int send(unsigned char* d, int n) override {
        sent.emplace_back(d, d + n);
        return n;
    }
    int receive(unsigned char* b, int size) override {
        int n = 0;
        while (n < size && !replies.empty()) {
            b[n++] = replies.front();
            replies.pop_front();
        }
        return n;
    }
};

class CardPrinter : public ::testing::Test {
protected:
    void SetUp() override {
        p = clCardPrinter::create(0);
        port = new clScriptPort;
        p->setPort(port);
    }
    void TearDown() override { clCardPrinter::destroy(); }
    clCardPrinter* p = nullptr;
    clScriptPort* port = nullptr;
};

TEST_F(CardPrinter, StartersRefusalsAndFrames) {
    EXPECT_EQ(clCardPrinter::create(5), p);
    unsigned char image[207] = {};
    EXPECT_FALSE(p->sendWriteCommand(image, 139, clCardPrinter::TRACK_23, false));
    EXPECT_FALSE(p->sendWriteCommand(image, 70, clCardPrinter::TRACK_1, false));
    EXPECT_FALSE(p->sendWriteCommand(nullptr, 69, clCardPrinter::TRACK_1, false));
    EXPECT_FALSE(p->sendEraseCommand(3, 4));
    EXPECT_FALSE(p->sendExtraCharacterCommand(151, image));
    std::vector<char> longText(244, 'a');
    longText.push_back(0);
    EXPECT_FALSE(p->sendStringCommand(longText.data(), 1, true, true));
    EXPECT_EQ(p->getSeq(), 0);

    ASSERT_TRUE(p->sendWriteCommand(image, 207, clCardPrinter::TRACK_123, false));
    EXPECT_EQ(p->sendSize, 218);
    EXPECT_EQ(p->sendBuffer[1], 216);
    unsigned char x = 0;
    for (int i = 1; i <= 216; ++i)
        x ^= p->sendBuffer[i];
    EXPECT_EQ(p->sendBuffer[217], x);
    // A read while the write runs is refused and leaves the write; a cancel takes over.
    EXPECT_FALSE(p->sendReadCommand(true, false, clCardPrinter::TRACK_123));
    EXPECT_EQ(p->sendBuffer[2], 0x53);
    EXPECT_TRUE(p->sendCancelCommand());
    EXPECT_EQ(p->sendBuffer[2], 0x40);
    EXPECT_EQ(p->sendSize, 8);
}

TEST_F(CardPrinter, HandshakeAckInFrontAndWrongCheckByte) {
    ASSERT_TRUE(p->sendGetStatusCommand());
    p->exec(); // sends the frame
    ASSERT_EQ(port->sent.size(), 1u);
    EXPECT_EQ(port->sent[0],
              (std::vector<unsigned char>{0x02, 0x06, 0x20, 0, 0, 0, 0x03, 0x06 ^ 0x20 ^ 0x03}));
    port->replies = {0x15}; // not ACK: a failure, the frame goes again
    p->exec();
    EXPECT_EQ(p->errorStatus, 4);
    p->exec();
    EXPECT_EQ(port->sent.size(), 2u);
    port->replies = {0x06};
    p->exec();
    p->exec(); // ENQ
    EXPECT_EQ(port->sent.back(), (std::vector<unsigned char>{0x05}));
    // A reply with a wrong check byte: asked for again, the command is not resent.
    port->replies = {0x06, 0x02, 0x06, 0x20, '1', '0', '0', 0x03, 0x00};
    p->exec(); // drops the ACK in front; the reply is complete but wrong
    EXPECT_EQ(p->getSeq(), 3);
    EXPECT_EQ(p->errorStatus, 3);
    EXPECT_EQ(p->rpsR, 0);
    p->exec(); // ENQ again
    EXPECT_EQ(port->sent.back(), (std::vector<unsigned char>{0x05}));
    EXPECT_EQ(port->sent.size(), 4u);
    const unsigned char good[] = {0x02, 0x06, 0x20, '1',
                                  '0',  '0',  0x03, 0x06 ^ 0x20 ^ '1' ^ '0' ^ '0' ^ 0x03};
    port->replies.assign(good, good + sizeof good);
    p->exec();
    EXPECT_EQ(p->getSeq(), 0);
    EXPECT_TRUE(p->chkInCard());
    EXPECT_TRUE(p->chkNoError());
}

} // namespace
