#include "main/ranking/clRankingData.h"

#include "main/card/clBitsCounter.h"
#include "main/util/lua/clLuaReader.h"
#include "main/util/lua/clLuaWriter.h"
#include "main/util/text/TextConvert.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>

int clRankingData::size_ = 0;
int clRankingData::assertion_ = clRankingData::assertion();

namespace {

// How a value read from the text is brought into its field.
enum class emRange {
    kClamp, // clamped to lower..upper
    kFlag,  // any non-zero number gives 1
    kLow16, // the low 16 bits
    kLow8,  // the low 8 bits
};

struct stField {
    std::string key;
    int bits;
    emRange range;
    long long lower, upper;
    long long fallback; // what a missing or non-numeric value gives
    std::function<long long(const clRankingData&)> get;
    std::function<void(clRankingData&, long long)> set;
};

// One line of the text: a comment (key empty, made from the entry) or a field.
struct stLine {
    std::function<std::string(const clRankingData&)> comment;
    stField field;
};

long long bring(const stField& f, long long v) {
    switch (f.range) {
    case emRange::kFlag:
        return v != 0 ? 1 : 0;
    case emRange::kLow16:
        return static_cast<long long>(static_cast<unsigned long long>(v) & 0xFFFFu);
    case emRange::kLow8:
        return static_cast<long long>(static_cast<unsigned long long>(v) & 0xFFu);
    case emRange::kClamp:
        break;
    }
    return v < f.lower ? f.lower : (v > f.upper ? f.upper : v);
}

// A comment line holds one line: control characters a name or a table could
// bring are shown as '?', so nothing of them reaches the value lines.
std::string commentLine(const std::string& text) {
    std::string line = "-- ";
    for (const char c : text)
        line += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c;
    return line;
}

stLine comment(std::function<std::string(const clRankingData&)> make) {
    stLine line;
    line.comment = std::move(make);
    return line;
}

stLine field(std::string key, int bits, emRange range, long long lower, long long upper, long long fallback,
             std::function<long long(const clRankingData&)> get,
             std::function<void(clRankingData&, long long)> set) {
    stLine line;
    line.field = {std::move(key), bits, range, lower, upper, fallback, std::move(get), std::move(set)};
    return line;
}

const std::vector<stLine>& lines() {
    using D = clRankingData;
    static const std::vector<stLine> table = [] {
        std::vector<stLine> t;
        t.push_back(field(
            "course_", 4, emRange::kClamp, 0, 12, 0, [](const D& e) { return e.course_.get(); },
            [](D& e, long long v) { e.course_ = static_cast<signed char>(v); }));
        t.push_back(field(
            "id1_", 20, emRange::kClamp, 0, 999999, 0,
            [](const D& e) { return static_cast<long long>(e.id_.id1_.get()); },
            [](D& e, long long v) { e.id_.id1_ = static_cast<unsigned long>(v); }));
        t.push_back(field(
            "id2_", 20, emRange::kClamp, 0, 999999, 0,
            [](const D& e) { return static_cast<long long>(e.id_.id2_.get()); },
            [](D& e, long long v) { e.id_.id2_ = static_cast<unsigned long>(v); }));
        t.push_back(field(
            "id_devel_", 1, emRange::kFlag, 0, 1, 0, [](const D& e) { return e.id_.id_devel_ ? 1 : 0; },
            [](D& e, long long v) { e.id_.id_devel_ = v != 0; }));
        t.push_back(comment([](const D& e) { return Unicode2Utf8(std::wstring(e.name_)); }));
        for (int i = 0; i < 5; ++i)
            t.push_back(field(
                "name" + std::to_string(i) + "_", 16, emRange::kLow16, 0, 65535, 0,
                [i](const D& e) {
                    return static_cast<long long>(e.name_.name_[static_cast<std::size_t>(i)]);
                },
                [i](D& e, long long v) {
                    e.name_.name_[static_cast<std::size_t>(i)] = static_cast<char16_t>(v);
                }));
        t.push_back(comment([](const D& e) { return Unicode2Utf8(std::wstring(e.title_)); }));
        t.push_back(field(
            "title_", 16, emRange::kLow16, 0, 65535, 1, [](const D& e) { return e.title_.number(); },
            [](D& e, long long v) { e.title_ = clEffTitleType(static_cast<int>(v)); }));
        t.push_back(field(
            "class_", 6, emRange::kClamp, 0, 46, 0, [](const D& e) { return e.class_.get(); },
            [](D& e, long long v) { e.class_ = static_cast<signed char>(v); }));
        t.push_back(comment([](const D& e) { return e.car_style_.modelName(); }));
        auto style = [&t](const char* key, int bits, long long upper, long long fallback, auto member) {
            t.push_back(field(
                key, bits, emRange::kClamp, 0, upper, fallback,
                [member](const D& e) { return static_cast<long long>((e.car_style_.*member).get()); },
                [member](D& e, long long v) {
                    using T = typename std::decay_t<decltype(e.car_style_.*member)>::value_type;
                    e.car_style_.*member = static_cast<T>(v);
                }));
        };
        style("car_", 8, 200, 21, &clCarStyle::car_);
        style("custom_color_", 5, 12, 0, &clCarStyle::custom_color_);
        style("vinyl_", 8, 47, 0, &clCarStyle::vinyl_);
        style("bonnet_", 3, 3, 0, &clCarStyle::bonnet_);
        style("wing_", 3, 4, 0, &clCarStyle::wing_);
        style("aero_", 3, 3, 0, &clCarStyle::aero_);
        style("aero_mirror_", 2, 1, 0, &clCarStyle::aero_mirror_);
        style("wheel_", 8, 138, 138, &clCarStyle::wheel_);
        style("neon_", 3, 3, 0, &clCarStyle::neon_);
        style("tune_power_", 5, 23, 0, &clCarStyle::tune_power_);
        style("tune_handling_", 5, 23, 0, &clCarStyle::tune_handling_);
        t.push_back(field(
            "dress_", 16, emRange::kLow16, 0, 65535, 0, [](const D& e) { return e.car_style_.dress_.get(); },
            [](D& e, long long v) { e.car_style_.dress_ = static_cast<unsigned short>(v); }));
        t.push_back(field(
            "dress_x_", 8, emRange::kLow8, 0, 255, 0, [](const D& e) { return e.car_style_.dress_x_.get(); },
            [](D& e, long long v) { e.car_style_.dress_x_ = static_cast<unsigned char>(v); }));
        t.push_back(field(
            "official_", 1, emRange::kFlag, 0, 1, 0, [](const D& e) { return e.official_.get(); },
            [](D& e, long long v) { e.official_ = static_cast<unsigned char>(v); }));
        t.push_back(field(
            "time_", 20, emRange::kClamp, 0, D::kNoTime, 0, [](const D& e) { return e.time_.get(); },
            [](D& e, long long v) { e.time_ = static_cast<int>(v); }));
        for (int i = 0; i < D::kSections; ++i)
            t.push_back(field(
                "section" + std::to_string(i) + "_", 20, emRange::kClamp, 0, D::kNoTime, 0,
                [i](const D& e) { return e.section_[static_cast<std::size_t>(i)].get(); },
                [i](D& e, long long v) { e.section_[static_cast<std::size_t>(i)] = static_cast<int>(v); }));
        return t;
    }();
    return table;
}

} // namespace

int clRankingData::fromSeconds(float seconds) {
    const float ms = seconds * 1000.0f;
    if (!(ms > 0.0f)) // negative, zero or not a number
        return 0;
    if (ms >= static_cast<float>(kNoTime))
        return kNoTime;
    return static_cast<int>(std::trunc(ms));
}

float clRankingData::toSeconds(int milliseconds) {
    const int v = milliseconds >= kNoTime ? kNoTimeRead : milliseconds;
    return static_cast<float>(v) * 0.001f;
}

void clRankingData::setTime(float seconds) {
    time_ = fromSeconds(seconds);
}

float clRankingData::getTime() const {
    return toSeconds(time_.get());
}

void clRankingData::setSection(int index, float seconds) {
    const int i = index < 0 ? 0 : (index >= kSections ? kSections - 1 : index);
    section_[static_cast<std::size_t>(i)] = fromSeconds(seconds);
}

void clRankingData::setSection(const std::vector<float>& times) {
    for (std::size_t i = 0; i < section_.size() && i < times.size(); ++i)
        section_[i] = fromSeconds(times[i]);
}

std::vector<float> clRankingData::setSection() const {
    std::vector<float> out;
    for (const auto& s : section_)
        out.push_back(toSeconds(s.get()));
    return out;
}

float clRankingData::getSection(int index) const {
    const int i = index < 0 ? 0 : (index >= kSections ? kSections - 1 : index);
    return toSeconds(section_[static_cast<std::size_t>(i)].get());
}

void clRankingData::setCarStyle(const clCarStyle& style) {
    clCarStyle copy = style;
    const teTuneLevel power = style.getTunePower();
    const teTuneLevel handling = style.getTuneHandling();
    copy.tune_power_ = copy.fixed_tune_power_ = power;
    copy.tune_handling_ = copy.fixed_tune_handling_ = handling;
    car_style_ = copy;
    official_ = style.fixed_tune_ ? 1 : 0;
}

clCarStyle clRankingData::getCarStyle() const {
    clCarStyle copy = car_style_;
    const teTuneLevel power = car_style_.getTunePower();
    const teTuneLevel handling = car_style_.getTuneHandling();
    copy.tune_power_ = copy.fixed_tune_power_ = power;
    copy.tune_handling_ = copy.fixed_tune_handling_ = handling;
    copy.fixed_tune_ = isOfficial();
    return copy;
}

std::string clRankingData::getFileName() const {
    return std::to_string(static_cast<int>(course_.get())) + "-" + id_.getFileName() + ".rank";
}

int clRankingData::size() const {
    if (size_ == 0) {
        clBitsCounter counter;
        const_cast<clRankingData*>(this)->apply(counter);
        const int bits = counter.bits();
        size_ = (bits + 7) / 8;
        std::printf("RANKING DATA SIZE %d bytes %d bits\n", size_, bits);
        std::fflush(stdout);
    }
    return size_;
}

std::vector<char> clRankingData::data() const {
    return std::vector<char>(static_cast<std::size_t>(size()), 0);
}

template <> void clRankingData::apply<clLuaWriter>(clLuaWriter& ar) {
    for (const stLine& line : lines()) {
        if (line.comment)
            ar(commentLine(line.comment(*this)));
        else
            ar.value(line.field.key, line.field.get(*this), line.field.bits);
    }
}

template <> void clRankingData::apply<clLuaReader>(clLuaReader& ar) {
    using teRaw = teBound<long long, LLONG_MIN, LLONG_MAX, LLONG_MIN, LLONG_MAX>;
    for (const stLine& line : lines()) {
        if (line.comment)
            continue;
        teRaw raw;
        ar(raw, line.field.key);
        const long long v = raw.get() == LLONG_MIN ? line.field.fallback : bring(line.field, raw.get());
        line.field.set(*this, v);
    }
}

template <> void clRankingData::apply<clBitsCounter>(clBitsCounter& ar) {
    for (const stLine& line : lines())
        if (!line.comment)
            ar(0, line.field.key, line.field.bits);
    const int pad = (8 - ar.bits() % 8) % 8;
    for (int i = 0; i < pad; ++i)
        ar(0, "pad", 1);
}

std::ostream& operator<<(std::ostream& out, const clRankingData& entry) {
    clLuaWriter writer(out);
    const_cast<clRankingData&>(entry).apply(writer);
    const int pad = (8 - writer.bitCount() % 8) % 8;
    for (int i = 0; i < pad; ++i)
        writer.value("pad", 0, 1);
    if (!out)
        entry.read_failure_ = 1;
    return out;
}

std::istream& operator>>(std::istream& in, clRankingData& entry) {
    if (!in) {
        entry.read_failure_ = 1;
        return in;
    }
    clLuaReader reader(in);
    if (!in || !reader.lua() || reader.lua()->failed()) {
        entry.read_failure_ = 1;
        return in;
    }
    entry.apply(reader);
    if (!in || reader.error() != 0)
        entry.read_failure_ = 1;
    return in;
}
