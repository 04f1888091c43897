#pragma once
// The cabinet link: one object per cabinet, made by the application object
// and stepped once per frame by the main loop. Over a server (eight TCP
// sessions) and a client (TCP sessions 0..3 to the cabinets with ids 0..3,
// itself included, and session 4 on the multicast group) it finds the other
// cabinets of its group, elects a master, keeps every linked cabinet's join
// record, synchronises the time, the attract loop and the wins-and-remains
// setting, negotiates versus races and their parameters, holds the crown
// locks and carries player cards and race packets.
//
// Peers that misbehave are cut off rather than allowed to hold what the other
// cabinets need: a stream is closed after a few frames that fail their checks
// or after 10 s without a frame (the acks keep a live one busy), an address
// holds at most two of the server's sessions and a cabinet one stream, lines
// about peers are held to one per reason and sender an interval, test frames
// are logged escaped and answered only to linked cabinets, and a datagram
// whose sequence number its sender used before is dropped.
//
// Threads: the main thread calls every public operation; the two I/O threads
// deliver connect, disconnect and receive under the link mutex. The main
// thread copies what they received into latched areas once per frame
// (update) and works only on those.
#include "main/link/lan/clLanBasicSessionHandler.h"
#include "main/target_data/stMergeJudgeData.h"

#include <boost/thread/mutex.hpp>

#include <cstdint>
#include <string>
#include <vector>

class clDateTime;
class clEffIdType;
class clK3V9Card;
class clLanBuffer;
class clLanClient;
class clLanServer;
class clLanSession;
class clTargetData;
struct clProtocolGameData;

class clNet : public clLanBasicSessionHandler {
public:
    static constexpr int kCabinets = 4;
    // The value that stands for no cabinet in cabinet-id fields.
    static constexpr int kNone = 4;
    static constexpr unsigned short kPort = 50765;
    static constexpr int kJoinStateIdle = 269;
    static constexpr int kClientSessions = 5;
    static constexpr int kServerSessions = 8;
    static constexpr int kUdpSession = 4;
    static constexpr int kRacePacketSize = 1024;

    // The multicast group of the link, host order (225.0.0.1).
    static std::uint32_t groupAddress();
    // The address a cabinet with `id` uses in link group `group`:
    // 192.168.group.(id + 1), host order.
    static std::uint32_t cabinetAddress(int group, int id);

    clNet();
    ~clNet() override;
    clNet(const clNet&) = delete;
    clNet& operator=(const clNet&) = delete;

    // ---- link object
    int start();
    void stop();
    bool isRun() const;
    bool isStop() const;
    void setInterfaceAddress();
    void update();
    void finishLinkCheck();
    void setPcbId(int id);
    int getPcbId() const;
    void setGroup(int group);
    int getGroup() const;
    void setTotalMachine(int total);
    int getTotalMachine() const;
    unsigned long getAddress() const;
    unsigned long getMask() const;
    int getInterface() const;
    bool getLinkDetect() const;
    int getFoundCount() const;
    int getConnectCount() const;
    int getConnectFlag() const;
    bool isConnect(int i) const;
    bool isRun(int i) const;
    int getPcbId(unsigned long address) const;
    bool isConflict(int group, int id) const;
    void setAllow(int i);
    void setDeny(int i);
    void setAllowAll();
    void setDenyAll();
    bool isAllow(int i) const;
    int getAllowFlag() const;
    int getAllowFlag(int i) const;
    int getDenyFlag(int i) const;
    void setLinkTimer(int value);
    int getLinkTimer(int i) const;
    int getMaster() const;
    int getConnectMaster() const;
    int getConnectMaster(int i) const;
    clLanServer& getServer();
    clLanClient& getClient();
    clLanSession& getUdp();

    // ---- time, attract loop and operator setting
    void sendSyncTime(const clDateTime& date);
    bool hasSyncTime() const;
    void setSyncTime();
    void sendTitleSync(bool next);
    bool isTitleSync() const;
    int getDemoLoopCount() const;
    void setDemoLoopCount(int count);
    void sendTestModeSetting();
    bool isWinsAndRemains() const;

    // ---- versus join
    void setPlay(bool play);
    void sendJoinEnable(bool enable);
    void setJoinUnlink(bool unlink);
    void setJoinState(int state);
    void setJoinStateSync(int state);
    void setJoinPriority(int priority);
    void setJoinContinue(bool yes, bool decided);
    void setJoinList(const std::vector<int>& list);
    bool isPlay(int j) const;
    bool isJoinUnlink(int j) const;
    int getPlayFlag() const;
    int getJoinPlayFlag(int j) const;
    bool isJoinState(int j, int state) const;
    bool isJoinState(int state) const;
    bool isJoinStateSync(int state) const;
    int getJoinPriority(int j) const;
    void getJoinContinue(int j, bool& yes, bool& decided) const;
    std::vector<int> getJoinList() const;
    int getJoinCount() const;
    int getJoinLeader() const;
    int getJoinListFlag() const;
    bool isJoinSelect() const;
    int getJoinSelect() const;
    int getJoinSelectJoinFlag() const;
    int getJoinSelectJoinCount() const;
    bool isJoinEnable() const;
    bool isJoinEnable(int j) const;
    int getJoinEnableFlag() const;
    int getPlayableFlag() const;
    bool isJoinRequest();
    void sendJoinSelectRequest();
    void sendJoinSelectEnd(int members);
    void startJoinPlay();
    void endJoinPlay();
    void setJoinContinueEnd(bool decided);
    void initPlay();

    // ---- versus race parameters
    void setJoinArea(int area, bool chosen);
    void setJoinRamp(int ramp, bool chosen);
    void setJoinDayTime(int dayTime, bool chosen);
    void setJoinBgm(int bgm);
    void setJoinDistBonus();
    void setJoinNoRubberBand(bool on);
    void setJoinNoJoin(bool on);
    void setJoinWinCount(int count);
    void setTargetSendCount(int count);
    void setTargetRecvCount(int count);
    bool getJoinArea(int j, int& area, bool& chosen) const;
    bool getJoinRamp(int j, int& ramp, bool& chosen) const;
    bool getJoinDayTime(int j, int& dayTime, bool& chosen) const;
    int getJoinBgm(int j) const;
    bool getJoinNoRubberBand(int j) const;
    bool getJoinNoJoin(int j) const;
    int getTargetSendCount(int j) const;
    int getTargetRecvCount(int j) const;
    int getJoinWinCount(int j) const;
    int getJoinArea() const;
    int getJoinRamp() const;
    int getJoinDayTime() const;
    int getJoinBgm() const;
    bool isJoinNoRubberBand() const;
    bool isJoinNoJoin() const;
    int getJoinRaceRandom() const;
    float getJoinDistBase() const;
    float getJoinDistPlayers() const;
    float getJoinDistBonus() const;
    float getJoinDist() const;

    // ---- crown locks
    void sendCrownLockListRequest(int area);
    bool hasCrownLockListRequestAnswer() const;
    bool isCrownLock(int area, int id) const;
    void sendCrownUnlock();
    void sendCrownUnlock(int area, const clEffIdType& id);

    // ---- join cards and race packets
    void sendJoinCard(const clK3V9Card& card);
    const clK3V9Card& getJoinCard(int j) const;
    unsigned char* getSendRacePacket();
    bool sendRacePacket();
    void receiveRacePacket();
    const unsigned char* getReceiveRacePacket(int j) const;

    // ---- target exchange
    // Sends the record's file to the cabinets of the `destination` mask (-1:
    // all others), `fromFile` with its recorded drives.
    void sendTarget(clTargetData& target, int destination, bool fromFile);
    // The record summaries cabinet j last announced in whole (empty until then).
    std::vector<stMergeJudgeData> getTargetList(int j) const;

    // ---- session events (I/O threads)
    void connect(clLanSession& session) override;
    void disconnect(clLanSession& session, int code) override;
    void receive(clLanSession& session, clLanBuffer& frame) override;

    struct clPimpl;
    struct clPimplTarget;

private:
    struct stFrom;

    void updateStatus();
    void updateClient();
    void updateGame();
    void scanFound();
    void resetFound();
    void electMaster();
    bool isLinked(int i) const;
    int senderId(std::uint32_t address) const;
    bool isOnLinkNetwork(std::uint32_t address) const;
    void markDirty();
    void sendOwnGame(clLanSession& session);
    void sendOwnGameToAll();
    void sendToMaster(const clLanBuffer& frame);
    void sendToOthers(const clLanBuffer& frame);
    void resetJoinList();
    void drawRaceRandom();
    void drawPickRandom();
    // The choice setters' work, with the link mutex held.
    void applyArea(int area, bool chosen);
    void applyRamp(int ramp, bool chosen);
    void applyDayTime(int dayTime, bool chosen);
    void applyDistBonus();
    void grantSelection();
    void endSelection(int cabinet);
    int selectionMask() const;
    const clProtocolGameData& record(int j) const;
    const clProtocolGameData& masterRecord() const;
    void log(const char* text);
    void logLine(const std::string& text);
    // Drops a frame with a log line held to a bounded rate per reason and
    // sender. A `fault` on a stream counts towards closing it: the frame broke
    // the protocol (not merely arrived at an awkward moment).
    void dropFrame(const stFrom& from, const clLanBuffer& frame, const char* why, bool fault = true);
    // A line about a peer, held to a bounded rate per reason and sender.
    void logPeer(const char* reason, std::uint32_t sender, const std::string& text);
    // Whether a datagram's sequence number is new from its sender (not a
    // replay or a stale copy); records it when it is.
    bool acceptSequence(std::uint32_t address, std::uint16_t sequence);
    // A cabinet's stream to this server ended or was replaced: what it held
    // (crown locks, the selection right, a file under way) is released and
    // the client session to it is restarted.
    void serverStreamEnded(clLanSession& session, int id, int code);

    // Receive handlers, under the link mutex.
    void handleFrame(const stFrom& from, clLanBuffer& frame);
    void receiveBeat(const stFrom& from);
    void receiveTest(const stFrom& from, clLanBuffer& frame);
    void receiveStatus(const stFrom& from, const clLanBuffer& frame);
    void receiveTimeSync(const stFrom& from, clLanBuffer& frame);
    void receiveTestMode(const stFrom& from, clLanBuffer& frame);
    void receiveGame(const stFrom& from, const clLanBuffer& frame);
    void receiveRace(const stFrom& from, const clLanBuffer& frame);
    void receiveCrownLockListRequest(const stFrom& from, clLanBuffer& frame);
    void receiveCrownUnlock(const stFrom& from, const clLanBuffer& frame);
    void receiveJoinCard(const stFrom& from, const clLanBuffer& frame);

    // The target exchange that shares this object.
    static clPimplTarget* clPimplTargetNew();
    static void clPimplTargetDelete(clPimplTarget* target);
    void connectTarget(clLanSession& session);
    void disconnectTarget(clLanSession& session, int code);
    void receiveTarget(const stFrom& from, clLanBuffer& frame);
    void sendTargetStop();
    void updateTarget();
    void updateCrownHolders();

    mutable boost::mutex m_mutex;
    clPimpl* m_pimpl;
    clPimplTarget* m_pimplTarget;

    friend struct clNetProbe;
};
