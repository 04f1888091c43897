// A target record's file: the Lua-text header, the drive section, the gzip
// container around both, and the two-stage load (header at once, drives when
// first needed).
#include "main/target_data/TargetPaths.h"
#include "main/target_data/clTargetData.h"
#include "main/target_data/clTargetDataArchive.h"
#include "main/target_data/stTargetDataPimpl.h"
#include "main/util/system/FileHelpers.h"
#include "main/util/system/nsDurableFile.h"
#include "main/util/text/TextConvert.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

using namespace nsTargetData;

namespace {

// The largest file, compressed or not, that a record is read from. Six
// recorded drives and their header take a few megabytes at most.
constexpr std::size_t kMaxContentBytes = std::size_t(32) << 20;

// Reads a field as another bounded type: the file's "missing" value of a few
// fields differs from the record's initial value.
template <class B, class Ar, class F> void applyAs(Ar& ar, F& field, const std::string& name) {
    B v(static_cast<typename B::value_type>(field.get()));
    ar(v, name);
    if constexpr (Ar::kReading)
        field = static_cast<typename F::value_type>(v.get());
}

template <class Ar> void applyDate(Ar& ar, clDateTime& date, const char* prefix) {
    ar.push(prefix);
    date.applyDateTime(ar);
    ar.pop();
}

std::string digitPart(const char* name, std::size_t index) {
    std::string part(name);
    part += static_cast<char>('0' + index);
    part += '_';
    return part;
}

// A list's count: its length reduced to the low 8 bits; the list follows it.
template <class Ar, class T> void applyCount(Ar& ar, std::vector<T>& list, const char* name, const T& fresh) {
    teBound<unsigned char, 0, 255, 0, 255> count(static_cast<unsigned char>(list.size() & 0xFF));
    ar(count, name);
    list.resize(count.get(), fresh);
}

std::string nameComment(const clEffNameType& name) {
    return "-- " + Unicode2Utf8(std::wstring(name));
}

enum emRead { kReadOk, kNoFile, kDamaged };

// The decompressed content of a file, and the file's size.
emRead readGzipFile(const std::string& path, std::string& content, unsigned* fileSize = nullptr) {
    std::string bytes;
    if (!nsDurableFile::read(path, bytes, kMaxContentBytes))
        return nsDurableFile::exists(path) ? kDamaged : kNoFile;
    if (fileSize)
        *fileSize = static_cast<unsigned>(bytes.size());
    std::istringstream in(bytes);
    std::ostringstream out;
    if (!Ungzip(in, out, kMaxContentBytes))
        return kDamaged;
    content = out.str();
    return kReadOk;
}

bool canOpen(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return static_cast<bool>(in);
}

} // namespace

// ---- archives ----

void clTargetDataWriter::operator()(const std::string& line) {
    std::string safe(line);
    for (char& c : safe)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    clLuaWriter::operator()(safe);
}

template <class Ar> void clTargetMatch::apply(Ar& ar) {
    stPimpl& p = *pimpl_;
    p.date_.applyDateTime(ar);
    p.id_.apply(ar);
    ar(p.area_, "area_");
    teBound<unsigned, 0u, 0xFFFFFFFFu, 0u, 0xFFFFFFFFu> advantage(static_cast<unsigned>(p.advantage_));
    ar(advantage, "advantage_");
    if constexpr (Ar::kReading)
        p.advantage_ = static_cast<int>(advantage.get());
    ar(p.point_, "point_");
}

template <class Ar> void clTargetFriend::apply(Ar& ar) {
    pimpl_->id_.apply(ar);
    ar(pimpl_->point_, "point_");
}

// ---- the header ----

template <class Ar> void clTargetData::applyHeader(Ar& ar) {
    stPimpl& p = *pimpl_;
    ar("-- " + p.id_.getFileName());
    ar(p.ver_, "ver_");
    p.id_.apply(ar);
    p.name_.apply(ar);
    applyDate(ar, p.new_lose_date_, "has_new_lose_");
    ar(p.has_new_lose_, "has_new_lose_");
    ar(p.original_, "original_");
    ar(std::string());

    for (std::size_t i = 0; i < p.area_.size(); ++i) {
        stArea& a = p.area_[i];
        ar.push(digitPart("area", i));
        if constexpr (!Ar::kReading)
            ar("-- area " + std::to_string(i) + " level " +
               std::to_string(a.car_.getTargetLevel(a.player_win_count_) + 1));
        ar(a.crown_, "crown_");
        applyDate(ar, a.crown_get_date_, "crown_get_date_");
        applyDate(ar, a.crown_win_date_, "crown_win_date_");
        ar(a.crown_win_count_, "crown_win_count_");
        a.date_.applyDateTime(ar);
        ar(a.class_, "class_");
        if constexpr (!Ar::kReading)
            ar("-- " + Unicode2Utf8(std::wstring(a.title_)));
        ar(a.title_.title_, "title_");
        applyAs<teBound<signed char, 0, 6, 0, 6>>(ar, a.cool_wild_, "cool_wild_");
        applyAs<teBound<signed char, 0, 6, 0, 6>>(ar, a.smooth_rough_, "smooth_rough_");
        ar(a.odo_count_, "odo_count_");
        ar(a.player_win_count_, "player_win_count_");
        a.car_.apply(ar);
        ar(a.ramp_.ramp_, "ramp_");
        ar(a.route_, "route_");
        ar(a.trail_sum_, "trail_sum_");
        ar(a.trail_size_, "trail_size_");
        ar(std::string());
        ar.pop();
    }

    for (std::size_t j = 0; j < p.play_count_.size(); ++j) {
        ar.push(digitPart("area", j));
        ar(p.play_count_[j], "play_count_");
        ar(p.win_count_[j], "win_count_");
        ar.pop();
    }

    applyCount(ar, p.recent_, "recent_size_", clTargetMatch());
    for (std::size_t j = 0; j < p.recent_.size(); ++j) {
        ar.push(digitPart("recent", j));
        p.recent_[j].apply(ar);
        ar(std::string());
        ar.pop();
    }
    ar(std::string());

    applyDate(ar, p.friend_date_, "friend_");
    applyCount(ar, p.friend_, "friend_size_", clTargetFriend());
    for (std::size_t j = 0; j < p.friend_.size(); ++j) {
        ar.push("friend" + std::to_string(j) + "_");
        p.friend_[j].apply(ar);
        ar.pop();
    }
    ar(std::string());

    applyCount(ar, p.revenge_, "revenge_size_", clTargetMatch());
    for (std::size_t j = 0; j < p.revenge_.size(); ++j) {
        ar.push(digitPart("revenge", j));
        p.revenge_[j].apply(ar);
        ar(std::string());
        ar.pop();
    }
    ar(std::string());

    applyDate(ar, p.search_date_, "search_");
    applyCount(ar, p.search_, "search_size_", clEffNameType());
    for (std::size_t j = 0; j < p.search_.size(); ++j) {
        ar.push(digitPart("search", j));
        if constexpr (!Ar::kReading)
            ar(nameComment(p.search_[j]));
        p.search_[j].apply(ar);
        ar(std::string());
        ar.pop();
    }
    ar(std::string());
}

// ---- the drive section ----

namespace {

// Reads lines until one is exactly "--{{"; false when the stream fails or
// ends first. Lines of 1024 characters and more are not compared.
bool findTrailStart(std::istream& in) {
    char line[1024];
    for (;;) {
        if (in.fail() || in.bad())
            return false;
        in.getline(line, sizeof line);
        if (in.eof() || in.fail())
            return false;
        const std::streamsize n = in.gcount();
        if (n == static_cast<std::streamsize>(sizeof line))
            continue;
        if (n == 5 && std::memcmp(line, "--{{", 4) == 0)
            return true;
    }
}

} // namespace

template <> void clTargetData::applyTrail(clTargetDataWriter& ar) {
    std::ostream& out = ar.stream();
    out.put('\0');
    out.put('\n');
    for (std::size_t i = 0; i < pimpl_->area_.size(); ++i) {
        stArea& a = pimpl_->area_[i];
        const int size = a.trail_size_;
        out << "-- trail " << i << " size " << size << '\n';
        if (ar.trails()) {
            a.trail_.resize(static_cast<std::size_t>(size), '\0');
            out << "--{{\n";
            out.write(a.trail_.data(), size);
            out << "\n--}}\n";
        }
        out << '\n';
    }
    out.flush();
}

template <> void clTargetData::applyTrail(clTargetDataReader& ar) {
    std::istream& in = ar.stream();
    for (stArea& a : pimpl_->area_) {
        const std::size_t size = static_cast<std::size_t>(a.trail_size_.get());
        if (size > ar.contentSize()) {
            // No drive can be longer than the content it came in: a damaged
            // or forged size, refused before anything is allocated for it.
            std::vector<char>().swap(a.trail_);
            ar.setTrailError();
            continue;
        }
        a.trail_.assign(size, '\0');
        if (!findTrailStart(in)) {
            ar.setTrailError();
            continue;
        }
        in.read(a.trail_.data(), static_cast<std::streamsize>(size));
    }
}

template void clTargetData::applyHeader<clTargetDataWriter>(clTargetDataWriter&);
template void clTargetData::applyHeader<clTargetDataReader>(clTargetDataReader&);

// ---- contents ----

std::string clTargetData::content(bool trails) const {
    std::ostringstream out;
    clTargetDataWriter writer(out, trails);
    // Writing normalises the record's dates to what the file holds.
    auto* self = const_cast<clTargetData*>(this);
    self->applyHeader(writer);
    self->applyTrail(writer);
    return out.str();
}

bool clTargetData::readContent(const std::string& content, bool header, bool trails) {
    std::istringstream in(content);
    clTargetDataReader reader(in, content.size());
    if (header) {
        applyHeader(reader);
        if (reader.error())
            return false;
    }
    if (trails) {
        applyTrail(reader);
        if (reader.error())
            return false;
    }
    return true;
}

std::ostream& clTargetData::operator<<(std::ostream& out) const {
    out << content(false);
    return out;
}

// ---- paths ----

std::string clTargetData::getFileBase() const {
    const std::string folder = m_usb ? nsTargetPaths::usbDataFolder() : nsTargetPaths::targetFolder();
    return folder + "/" + pimpl_->id_.getFileName();
}

std::string clTargetData::getFileName() const {
    return getFileBase() + nsTargetPaths::kFileSuffix;
}

// ---- saving ----

bool clTargetData::save(std::string path) {
    if (path.empty())
        path = getFileName();
    needTrail();
    std::istringstream plain(content(true));
    std::ostringstream packed;
    if (!Gzip(plain, packed))
        return false;
    nsDurableFile::stPaths paths;
    paths.file = path;
    paths.temp = nsDurableFile::folderOf(path) + "/target.tmp";
    return nsDurableFile::replace(paths, packed.str(), false);
}

bool clTargetData::save(std::ostream& out, bool loadTrails) {
    if (loadTrails)
        needTrail();
    std::istringstream plain(content(true));
    if (!out.good())
        return false;
    return Gzip(plain, out);
}

// ---- loading ----

bool clTargetData::loadHeader(std::string path) {
    if (path.empty())
        path = getFileName();
    *pimpl_ = stPimpl();
    std::string text;
    unsigned size = 0;
    if (readGzipFile(path, text, &size) != kReadOk) {
        pimpl_->failed_ = true;
        return false;
    }
    file_size_ = size;
    if (!readContent(text, true, false)) {
        pimpl_->failed_ = true;
        return false;
    }
    for (int i = 0; i < 6; ++i) {
        stArea& a = pimpl_->area_[i];
        const clEffAreaType area(i);
        if (!area.hasRamp(a.ramp_) || a.route_.get() >= a.ramp_.data().routes) {
            a.ramp_ = area.getRandomRamp();
            a.route_ = static_cast<signed char>(std::clamp(a.ramp_.getRandomRoute().get(), 0, 58));
        }
    }
    rest();
    pimpl_->failed_ = false;
    return true;
}

void clTargetData::needTrail() {
    if (pimpl_->trails_loaded_)
        return;
    pimpl_->trails_loaded_ = true;
    if (!canOpen(getFileName()))
        return;
    loadTrail(std::string());
}

bool clTargetData::loadTrail(std::string path) {
    if (path.empty())
        path = getFileName();
    std::string text;
    if (readGzipFile(path, text) != kReadOk || !readContent(text, false, true)) {
        pimpl_->failed_ = true;
        return false;
    }
    return true;
}

bool clTargetData::loadTrail(clEffAreaType area, std::string path) {
    if (pimpl_->failed_)
        return false;
    if (path.empty())
        path = getFileName();
    if (!canOpen(path))
        return true;
    std::string text;
    if (readGzipFile(path, text) != kReadOk)
        return false;
    stArea& a = at(area);
    a.trail_.assign(text.begin(), text.end());
    return text.size() == static_cast<std::size_t>(a.trail_size_.get());
}

bool clTargetData::assign(const char* bytes, unsigned size) {
    std::istringstream in(std::string(bytes, size));
    std::ostringstream out;
    if (!Ungzip(in, out, kMaxContentBytes) || !readContent(out.str(), true, true)) {
        pimpl_->failed_ = true;
        return false;
    }
    return true;
}

clTargetData::clTargetData(const char* bytes, unsigned size) : pimpl_(std::make_unique<stPimpl>()) {
    assign(bytes, size);
}

// ---- drives and the race ----

void clTargetData::getTrail(clEffAreaType area) {
    needTrail();
    const stArea& a = at(area);
    std::ofstream out(CAR0_FILE(), std::ios::binary | std::ios::trunc);
    if (!out)
        return;
    const std::size_t n = std::min(a.trail_.size(), static_cast<std::size_t>(a.trail_size_.get()));
    out.write(a.trail_.data(), static_cast<std::streamsize>(n));
}

clTargetData& clTargetData::setTrail(clEffAreaType area) {
    needTrail();
    std::ifstream in(REC_CAR0_FILE(), std::ios::binary);
    if (!in) {
        pimpl_->failed_ = true;
        return *this;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    in.seekg(0, std::ios::beg);
    stArea& a = at(area);
    a.trail_size_ = static_cast<int>(std::clamp<std::streamoff>(length, 0, 1000000000));
    a.trail_.assign(static_cast<std::size_t>(a.trail_size_.get()), '\0');
    in.read(a.trail_.data(), static_cast<std::streamsize>(a.trail_.size()));
    a.trail_sum_ =
        static_cast<unsigned>(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(a.trail_.data()),
                                    static_cast<uInt>(a.trail_.size())));
    return *this;
}

clTargetData& clTargetData::clrTrail(clEffAreaType area) {
    needTrail();
    stArea& a = at(area);
    a.date_ = never();
    a.odo_count_ = 0;
    a.trail_size_ = 0;
    a.trail_sum_ = 0u;
    std::vector<char>().swap(a.trail_);
    return *this;
}

void clTargetData::init(clEffAreaType area) {
    stArea& a = at(area);
    a.crown_ = false;
    a.crown_win_count_ = 0;
    a.crown_get_date_ = never();
    a.crown_win_date_ = never();
    if (!pimpl_->trails_loaded_)
        needTrail();
    a.date_ = never();
    a.odo_count_ = 0;
    a.trail_size_ = 0;
    a.trail_sum_ = 0u;
    std::vector<char>().swap(a.trail_);
}
