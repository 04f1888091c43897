#include "main/testmode/clTestMode.h"

#include "main/util/lua/clLuaEqual.h"
#include "main/util/store/clLuaRecordFile.h"
#include "main/util/system/nsSettings.h"

#include <ostream>
#include <utility>

namespace {

clTestMode::tdClock& clockSlot() {
    static clTestMode::tdClock clock;
    return clock;
}

constexpr int kSlotsPerDay = 96;
constexpr int kSlotsPerWeek = 7 * kSlotsPerDay;

} // namespace

clTestMode::clTestMode()
    : m_pimpl(new stTestModePimpl),
      m_file(std::make_unique<clLuaRecordFile>(filePaths(defaultPath()), "[testmode] ")) {}

clTestMode::~clTestMode() {
    delete m_pimpl;
    if (sm_instance == this)
        sm_instance = nullptr;
}

void clTestMode::create() {
    if (!sm_instance)
        sm_instance = new clTestMode;
}

void clTestMode::destroy() {
    delete sm_instance;
    sm_instance = nullptr;
}

std::string clTestMode::defaultPath() {
    return nsSettings::storePath("testmode.lua");
}

nsDurableFile::stPaths clTestMode::filePaths(const std::string& file) {
    const std::string folder = nsDurableFile::folderOf(file);
    return {file, folder + "/testmode.tmp", folder + "/testmode.bak"};
}

void clTestMode::setClock(tdClock clock) {
    clockSlot() = std::move(clock);
}

clDateTime clTestMode::now() {
    const tdClock& clock = clockSlot();
    return clock ? clock() : clDateTime();
}

void clTestMode::load(const char* path) {
    if (path) {
        clLuaRecordFile(filePaths(path), "[testmode] ").loadFile(*m_pimpl);
        return;
    }
    stTestModePimpl read;
    const clLuaRecordFile::stLoad result = m_file->load(read);
    if (result.source != clLuaRecordFile::kNone)
        *m_pimpl = read;
    // A damaged file is kept aside for the operator, never written over.
    if (result.fileDamaged)
        m_file->setAside();
    if (result.source != clLuaRecordFile::kFile)
        save();
}

bool clTestMode::save() {
    return m_file->store(*m_pimpl);
}

bool clTestMode::operator==(const clTestMode& other) const {
    return clLuaEqual::compare(*m_pimpl, *other.m_pimpl);
}

std::ostream& operator<<(std::ostream& out, const clTestMode& mode) {
    return out << clLuaRecordFile::text(*mode.m_pimpl);
}

void clTestMode::setWinsAndRemains(bool on) {
    m_pimpl->WinsAndRemains = on ? 1 : 0;
    save();
}

void clTestMode::backupMemoryInitialize() {
    const int group = m_pimpl->Group;
    *m_pimpl = stTestModePimpl();
    m_pimpl->Group = group;
    save();
}

void clTestMode::setPlay(bool on) {
    m_play = on;
    m_play_card_device = on && m_pimpl->CardRW == 0 && !isClosingSlot(weekSlot(now()));
}

int clTestMode::weekSlot(const clDateTime& time) {
    return time.getWDay() * kSlotsPerDay + time.getHour() * 4 + time.getMinute() / 15;
}

bool clTestMode::isClosingSlot(int slot) const {
    bool marked[kSlotsPerWeek] = {};
    for (int day = 0; day < 7; ++day) {
        const int v = m_pimpl->Close[day];
        if (v >= stTestModePimpl::kNoClosingTime)
            continue;
        for (int d = -1; d <= 1; ++d)
            marked[((day * kSlotsPerDay + v + d) % kSlotsPerWeek + kSlotsPerWeek) % kSlotsPerWeek] = true;
    }
    return marked[slot];
}

bool clTestMode::isClosingTime() const {
    return isClosingSlot(weekSlot(now()));
}

bool clTestMode::isEnableCardDevice() const {
    if (m_play)
        return m_play_card_device;
    return m_pimpl->CardRW == 0 && !isClosingSlot(weekSlot(now()));
}
