// Time, attract-loop and operator-setting agreement between linked cabinets.
#include "main/link/clNet.h"

#include "main/link/clNetPimpl.h"
#include "main/link/lan/clLanSession.h"
#include "main/testmode/clTestMode.h"
#include "main/util/system/FileHelpers.h"
#include "main/util/system/clLocale.h"
#include "main/util/system/nsSettings.h"
#include "main/util/text/clDateTime.h"

#include <cmath>
#include <ctime>
#include <sstream>

namespace {

// Whether a time received from the master may set this cabinet's clock.
constexpr const char* kSetClockSetting = "ARCADE_NET_SET_CLOCK";
// A round trip longer than this is not a measurement of this network.
constexpr double kMaxRoundTrip = 10.0;

double realTime() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

const clTestMode* testMode() {
    return clTestMode::getInstance();
}

} // namespace

void clNet::sendSyncTime(const clDateTime& date) {
    {
        clMutexLock lock(m_mutex);
        clPimpl& p = *m_pimpl;
        if (p.ownGame.master.get() != p.pcbId.get())
            return;
        clProtocolTimeSyncData data;
        data.flag = 1;
        data.year = date.getYear();
        data.month = date.getMonth();
        data.day = date.getDay();
        data.hour = date.getHour();
        data.minute = date.getMinute();
        data.second = date.getSecond();
        data.millisecond = 0;
        clProtocol<clProtocolTimeSyncData> message;
        message.set(data);
        sendToOthers(message);
    }
    std::ostringstream os;
    os << "[net] SEND DATE " << date;
    logLine(os.str());
}

bool clNet::hasSyncTime() const {
    return m_pimpl->latchedTime.flag != 0;
}

void clNet::setSyncTime() {
    clProtocolTimeSyncData& record = m_pimpl->latchedTime;
    if (record.flag == 0)
        return; // nothing received: the clock stays as it is
    record.flag = 0;
    clDateTime date(record.year.get(), record.month.get(), record.day.get(), record.hour.get(),
                    record.minute.get(), record.second.get(), record.millisecond.get());
    // The master's time left it half a round trip before the first leg
    // arrived here, and time has passed here since.
    const double late = (realTime() - record.firstArrival) + record.roundTrip / 2.0;
    date.addMilliSecond(static_cast<int>(late * 1000.0));
    const bool allowed = nsSettings::flag(kSetClockSetting, true);
    if (allowed)
        clLocale::getInstance()->setDateTime(date);
    std::ostringstream os;
    os << "[net] SET DATE " << date << " LATE " << late;
    if (!allowed)
        os << " (clock setting off)";
    logLine(os.str());
}

void clNet::receiveTimeSync(const stFrom& from, clLanBuffer& frame) {
    clPimpl& p = *m_pimpl;
    const int own = p.pcbId.get();
    const int master = p.ownGame.master.get();
    clProtocolTimeSyncData data;
    data.read(frame.payload());
    switch (frame.getHopCount()) {
    case 1:
        if (own == master)
            return;
        if (from.sender != master) {
            dropFrame(from, frame, "time from a cabinet that is not the master", false);
            return;
        }
        data.firstArrival = realTime();
        data.write(frame.payload());
        from.session->write(frame);
        return;
    case 2:
        if (own != master) {
            dropFrame(from, frame, "time echo at a cabinet that is not the master", false);
            return;
        }
        from.session->write(frame);
        return;
    case 3: {
        if (from.sender != master) {
            dropFrame(from, frame, "time from a cabinet that is not the master", false);
            return;
        }
        const double now = realTime();
        const double roundTrip = now - data.firstArrival;
        if (data.flag != 1 || !std::isfinite(data.firstArrival) ||
            !(roundTrip >= 0.0 && roundTrip <= kMaxRoundTrip)) {
            dropFrame(from, frame, "time record out of range", false);
            return;
        }
        data.roundTrip = roundTrip;
        p.receivedTime = data;
        return;
    }
    default:
        return;
    }
}

void clNet::sendTitleSync(bool next) {
    clMutexLock lock(m_mutex);
    clPimpl& p = *m_pimpl;
    if (!next) {
        p.titleSync = 0;
        return;
    }
    p.demoLoopCount = (p.demoLoopCount.get() + 1) % 256;
    clProtocol<clProtocolTitleSyncData> message;
    clProtocolTitleSyncData data;
    data.demoLoopCount = p.demoLoopCount.get();
    message.set(data);
    sendToOthers(message);
}

bool clNet::isTitleSync() const {
    clMutexLock lock(m_mutex);
    return m_pimpl->titleSync.get() != 0;
}

int clNet::getDemoLoopCount() const {
    clMutexLock lock(m_mutex);
    return m_pimpl->demoLoopCount.get();
}

void clNet::setDemoLoopCount(int count) {
    clMutexLock lock(m_mutex);
    m_pimpl->demoLoopCount = count;
}

void clNet::sendTestModeSetting() {
    const clTestMode* mode = testMode();
    const bool wins = mode != nullptr ? mode->isWinsAndRemains() : true;
    const int id = mode != nullptr ? mode->getPcbId() : getPcbId();
    logLine(std::string("[net] SEND TESTMODE SETTING ") + (wins ? "1" : "0"));
    clProtocol<clProtocolTestModeData> message;
    clProtocolTestModeData data;
    data.flag = 1;
    data.id = static_cast<std::uint8_t>(id);
    data.winsAndRemains = wins ? 1 : 0;
    message.set(data);
    getUdp().write(message);
}

void clNet::receiveTestMode(const stFrom& from, clLanBuffer& frame) {
    clPimpl& p = *m_pimpl;
    clProtocolTestModeData data;
    data.read(frame.payload());
    // An announcement names its sender; an answer names a cabinet below its sender.
    if (data.flag > 1 || data.id > 3 || data.id > from.sender || data.winsAndRemains > 1) {
        dropFrame(from, frame, "setting that does not come from the cabinet it names");
        return;
    }
    const int sender = from.sender;
    if (p.heldSetting.id.get() < sender && p.pcbId.get() < sender) {
        data.flag = p.heldSetting.newFlag;
        data.id = p.heldSetting.id.get();
        data.winsAndRemains = p.heldSetting.winsAndRemains;
        data.write(frame.payload());
        from.session->write(frame);
        return;
    }
    p.heldSetting.newFlag = data.flag;
    p.heldSetting.id = data.id;
    p.heldSetting.winsAndRemains = data.winsAndRemains;
}

bool clNet::isWinsAndRemains() const {
    const clPimpl& p = *m_pimpl;
    if (p.latchedSetting.id.get() == kNone) {
        const clTestMode* mode = testMode();
        return mode != nullptr ? mode->isWinsAndRemains() : true;
    }
    return p.latchedSetting.winsAndRemains != 0;
}
