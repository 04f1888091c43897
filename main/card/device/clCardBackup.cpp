#include "main/card/device/clCardBackup.h"

#include "main/card/device/nsAtomicFile.h"
#include "main/util/lua/clLuaObject.h"
#include "main/util/lua/clLuaReader.h"
#include "main/util/lua/clLuaWriter.h"
#include "main/util/lua/nsLuaData.h"
#include "main/util/store/nsStoreFailures.h"
#include "main/util/system/nsSettings.h"
#include "main/util/text/clDateTime.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <vector>

namespace {

void say(const std::string& text) {
    std::cerr << "card backup: " << text << std::endl;
}

// A save that did not happen: counted and reported, every time.
void failed(const std::string& text) {
    nsStoreFailures::saveFailed("card backup: ", text);
}

// The slot to take: the first free one, else the highest-numbered oldest (5), else none.
int chooseSlot(const stCardBackupPimpl::tdPriority* p) {
    for (int i = 0; i < 5; ++i)
        if (p[i].get() == 0)
            return i;
    for (int i = 4; i >= 0; --i)
        if (p[i].get() == 5)
            return i;
    return -1;
}

void promote(stCardBackupPimpl::tdPriority* p, int slot) {
    for (int i = 0; i < 5; ++i)
        if (i != slot && p[i].get() != 0)
            p[i] = p[i].get() + 1;
    p[slot] = 1;
}

void now(unsigned long& date, unsigned long& time) {
    const clDateTime t;
    int y = t.getYear();
    if (y >= 2000)
        y -= 2000;
    date = static_cast<unsigned long>(y * 10000 + t.getMonth() * 100 + t.getDay());
    time = static_cast<unsigned long>(t.getHour() * 100 + t.getMinute());
}

void decode(unsigned long date, unsigned long time, int* y, int* mo, int* d, int* h, int* mi) {
    if (y)
        *y = static_cast<int>(date / 10000 % 100) + 2000;
    if (mo)
        *mo = static_cast<int>(date / 100 % 100);
    if (d)
        *d = static_cast<int>(date % 100);
    if (h)
        *h = static_cast<int>(time / 100 % 100);
    if (mi)
        *mi = static_cast<int>(time % 100);
}

// The image of a file, or a refusal (false, with a message) when it is not
// one sound 207-byte card image.
bool readImage(const std::string& path, clK3V9Card* card) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() != static_cast<std::size_t>(clK3V9Card::kImageSize)) {
        say(path + " holds " + std::to_string(bytes.size()) + " bytes, not a 207-byte card image: refused");
        return false;
    }
    clK3V9Card c;
    c.assign(bytes.data());
    if (!c) {
        say(path + " is not a sound card image of this cabinet (damaged or foreign): refused");
        return false;
    }
    *card = c;
    return true;
}

} // namespace

std::string clCardBackup::indexPath() {
    return nsSettings::storePath("cardbackup.lua");
}
std::string clCardBackup::imagePath(int slot) {
    char n[32];
    std::snprintf(n, sizeof n, "card/card%02d.bin", slot);
    return nsSettings::storePath(n);
}
std::string clCardBackup::verifyPath(int slot) {
    char n[32];
    std::snprintf(n, sizeof n, "card/vcard%02d.bin", slot);
    return nsSettings::storePath(n);
}
std::string clCardBackup::temporaryPath() {
    return nsSettings::storePath("card/card_backup.tmp");
}

void clCardBackup::create() {
    if (!m_this)
        m_this = new clCardBackup;
}

void clCardBackup::destroy() {
    delete m_this;
}

clCardBackup::clCardBackup() : m_pimpl(new stCardBackupPimpl) {
    m_this = this;
    load();
    save();
}

clCardBackup::~clCardBackup() {
    delete m_pimpl;
    m_this = nullptr;
}

void clCardBackup::load() {
    const std::string path = indexPath();
    std::string text;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return; // a first start: every value 0
    std::string why;
    bool damaged = !nsLuaData::readFile(path, text, 1u << 20);
    if (!damaged && !nsLuaData::isDataOnly(text, &why))
        damaged = true;
    std::unique_ptr<clLuaObject> lua;
    if (!damaged) {
        lua = clLuaObject::fromData(text, "cardbackup");
        damaged = !lua || lua->failed();
        if (damaged)
            why = "it does not read as a record";
    }
    if (!damaged) {
        clLuaReader reader(lua.get());
        m_pimpl->apply(reader);
        // Not one of our keys at all: another file under our name.
        double v = 0;
        int found = 0;
        for (const char* k : {"Priority0", "Date0", "Time0", "VPriority0", "VDate0", "VTime0"})
            found += lua->getNumber(k, v) ? 1 : 0;
        if (found == 0) {
            damaged = true;
            why = "it holds none of the index's values";
            *m_pimpl = stCardBackupPimpl();
        }
    }
    if (damaged) {
        const std::string kept = path + ".damaged";
        std::rename(path.c_str(), kept.c_str());
        say(path + " is damaged or not a card backup index (" + (why.empty() ? "unreadable" : why) +
            "); kept as " + kept + ", the index is rebuilt from the image files");
        rebuildFromImages();
    }
}

bool clCardBackup::rebuildFromImages() {
    auto rebuild = [](std::string (*name)(int), stCardBackupPimpl::tdPriority* pr,
                      stCardBackupPimpl::tdDate* date, stCardBackupPimpl::tdTime* time) {
        std::vector<std::pair<long long, int>> found; // (mtime, slot)
        for (int i = 0; i < 5; ++i) {
            clK3V9Card c;
            struct stat st {};
            if (::stat(name(i).c_str(), &st) == 0 && readImage(name(i), &c))
                found.emplace_back(static_cast<long long>(st.st_mtime), i);
        }
        std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first > b.first; });
        for (std::size_t k = 0; k < found.size(); ++k) {
            const int slot = found[k].second;
            pr[slot] = static_cast<int>(k + 1);
            const time_t t = static_cast<time_t>(found[k].first);
            tm u{};
            gmtime_r(&t, &u);
            date[slot] = static_cast<unsigned long>((u.tm_year + 1900 - 2000) * 10000 + (u.tm_mon + 1) * 100 +
                                                    u.tm_mday);
            time[slot] = static_cast<unsigned long>(u.tm_hour * 100 + u.tm_min);
        }
    };
    rebuild(imagePath, m_pimpl->Priority, m_pimpl->Date, m_pimpl->Time);
    rebuild(verifyPath, m_pimpl->VPriority, m_pimpl->VDate, m_pimpl->VTime);
    return true;
}

void clCardBackup::save() {
    writeIndex();
}

bool clCardBackup::writeIndex() {
    std::ostringstream text;
    clLuaWriter writer(text);
    m_pimpl->apply(writer);
    if (nsAtomicFile::write(indexPath(), text.str()))
        return true;
    failed("cannot write " + indexPath() + ": " + std::strerror(errno) +
           "; the values are kept and written by the next save");
    return false;
}

int clCardBackup::createData(clK3V9Card& card) {
    const int slot = chooseSlot(m_pimpl->Priority);
    if (slot < 0)
        return -1;
    unsigned long date = 0, time = 0;
    now(date, time);
    const char* image = card.data(false);
    const std::string tmp = temporaryPath();
    const std::string target = imagePath(slot);
    // The image is written and flushed under the temporary name, then takes
    // the slot's name in one rename: the slot holds the old or the new image.
    if (!nsAtomicFile::write(tmp + ".part", std::string_view(image, clK3V9Card::kImageSize)) ||
        std::rename((tmp + ".part").c_str(), tmp.c_str()) != 0) {
        const int error = errno;
        std::remove(tmp.c_str());
        failed("cannot write " + tmp + ": " + std::strerror(error) + ": no backup made");
        return -1;
    }
    if (std::rename(tmp.c_str(), target.c_str()) != 0) {
        const int error = errno;
        std::remove(tmp.c_str());
        failed("cannot rename " + tmp + " to " + target + ": " + std::strerror(error) + ": no backup made");
        return -1;
    }
    nsAtomicFile::syncFolderOf(target);
    // The backup counts only once the index names it: an image the index
    // cannot name would be lost to the restore pages at the next start.
    const stCardBackupPimpl before = *m_pimpl;
    m_pimpl->Date[slot] = date;
    m_pimpl->Time[slot] = time;
    bool indexed = writeIndex();
    promote(m_pimpl->Priority, slot);
    indexed = indexed && writeIndex();
    if (!indexed) {
        *m_pimpl = before;
        say("the index does not name the image in " + target + ": no backup made");
        return -1;
    }
    return slot;
}

int clCardBackup::createData() const {
    return chooseSlot(m_pimpl->Priority);
}

void clCardBackup::createData(int slot) {
    if (slot < 0 || slot > 4)
        return;
    promote(m_pimpl->Priority, slot);
    save();
}

int clCardBackup::createVData(int slot) {
    if (slot < 0 || slot > 4)
        return -1;
    const int m = chooseSlot(m_pimpl->VPriority);
    if (m < 0)
        return -1;
    if (std::rename(imagePath(slot).c_str(), verifyPath(m).c_str()) != 0)
        return -1;
    nsAtomicFile::syncFolderOf(verifyPath(m));
    unsigned long date = 0, time = 0;
    now(date, time);
    m_pimpl->VDate[m] = date;
    m_pimpl->VTime[m] = time;
    save();
    promote(m_pimpl->VPriority, m);
    save();
    return m;
}

bool clCardBackup::destroyData(int slot) {
    if (slot < 0 || slot > 4 || m_pimpl->Priority[slot].get() == 0)
        return false;
    const int p = m_pimpl->Priority[slot].get();
    for (auto& q : m_pimpl->Priority) {
        if (q.get() == p)
            q = 0;
        else if (q.get() > p)
            q = q.get() - 1;
    }
    save();
    return true;
}

void clCardBackup::allClear() {
    *m_pimpl = stCardBackupPimpl();
    save();
}

bool clCardBackup::readData(int slot, clK3V9Card* card) const {
    if (slot < 0 || slot > 4 || m_pimpl->Priority[slot].get() == 0 || !card)
        return false;
    return readImage(imagePath(slot), card);
}

bool clCardBackup::readVData(int slot, clK3V9Card* card) const {
    if (slot < 0 || slot > 4 || m_pimpl->VPriority[slot].get() == 0 || !card)
        return false;
    return readImage(verifyPath(slot), card);
}

int clCardBackup::getPriority(int slot) const {
    return slot >= 0 && slot <= 4 ? m_pimpl->Priority[slot].get() : 0;
}

int clCardBackup::getNumber(int priority) const {
    if (priority <= 0)
        return -1;
    for (int i = 0; i < 5; ++i)
        if (m_pimpl->Priority[i].get() == priority)
            return i;
    return -1;
}

int clCardBackup::getVNumber(int priority) const {
    if (priority <= 0)
        return -1;
    for (int i = 0; i < 5; ++i)
        if (m_pimpl->VPriority[i].get() == priority)
            return i;
    return -1;
}

bool clCardBackup::getDate(int slot, int* y, int* mo, int* d, int* h, int* mi) const {
    const bool in = slot >= 0 && slot <= 4;
    const unsigned long date = in ? m_pimpl->Date[slot].get() : 0;
    decode(date, in ? m_pimpl->Time[slot].get() : 0, y, mo, d, h, mi);
    return date != 0;
}

bool clCardBackup::getVDate(int slot, int* y, int* mo, int* d, int* h, int* mi) const {
    const bool in = slot >= 0 && slot <= 4;
    const unsigned long date = in ? m_pimpl->VDate[slot].get() : 0;
    decode(date, in ? m_pimpl->VTime[slot].get() : 0, y, mo, d, h, mi);
    return date != 0;
}

bool clCardBackup::setDate(int slot, int y, int mo, int d, int h, int mi) {
    if (slot < 0 || slot > 4)
        return false;
    if (y >= 2000)
        y -= 2000;
    m_pimpl->Date[slot] = static_cast<unsigned long>(y * 10000 + mo * 100 + d);
    m_pimpl->Time[slot] = static_cast<unsigned long>(h * 100 + mi);
    save();
    return true;
}

bool clCardBackup::setVDate(int slot, int y, int mo, int d, int h, int mi) {
    if (slot < 0 || slot > 4)
        return false;
    if (y >= 2000)
        y -= 2000;
    m_pimpl->VDate[slot] = static_cast<unsigned long>(y * 10000 + mo * 100 + d);
    m_pimpl->VTime[slot] = static_cast<unsigned long>(h * 100 + mi);
    save();
    return true;
}
