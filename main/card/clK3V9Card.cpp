#include "main/card/clK3V9Card.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "main/card/CardCipher.h"
#include "main/card/GetClass.h"
#include "main/card/clBitsCounter.h"
#include "main/card/clBitsReader.h"
#include "main/card/clBitsWriter.h"
#include "main/card/clCardTextArchive.h"
#include "main/card/nsCardSecrets.h"
#include "main/card/nsPassword.h"
#include "main/card/nsTaPassword.h"
#include "main/title/WixTitle.h"
#include "main/util/lua/clLuaWriter.h"
#include "main/util/text/TextConvert.h"
#include "main/util/text/clDateTime.h"
#include "main/util/text/crc.h"

namespace {

const wchar_t* const kGuest = L"ＧＵＥＳＴ";
const std::string kNoPass(26, ' ');

std::string padPass(const char* text) {
    std::string s = text ? text : "";
    s.resize(26, ' ');
    return s;
}

} // namespace

clK3V9Card::clK3V9Card() : name_(kGuest) {
    image_.fill(0);
}

clK3V9Card::clK3V9Card(const clCarStyle& style) : clK3V9Card() {
    car_ = style;
    name_ = clEffNameType();
    status_ = 0;
    mark_ = 0;
}

void clK3V9Card::setK3V9() {
    mark_ = kMarkK3V9;
    status_ = (status_ & ~std::uint32_t{STATUS_K2R5}) | STATUS_K3V9;
}

// ---- image ----

char* clK3V9Card::data(bool renewIv2) {
    char* const image = reinterpret_cast<char*>(image_.data());
    if (isK2R5())
        return image;
    if (iv1_.empty())
        iv1_.setRandom();
    if (renewIv2 || iv2_.empty())
        iv2_.setRandom();
    {
        clBitsWriter writer(image_.data());
        apply1(writer);
        apply2(writer);
    }
    if (DesEncode(nsCardSecrets::sectionOneKey(), iv1_, image_.data() + 10, 56) != 0)
        return image;
    if (DesEncode(nsCardSecrets::sectionTwoKey(id_.id2_ & 15), iv2_, image_.data() + 77, 120) != 0)
        return image;
    if (Sha1(image_.data(), 197, nsCardSecrets::macKey(id_.id1_ & 15), mac_) != 0)
        return image;
    mac_.get(image + 197);
    const auto sum = static_cast<std::uint16_t>(crc(image, 205));
    sum_ = sum;
    image_[205] = static_cast<unsigned char>(sum & 0xFF);
    image_[206] = static_cast<unsigned char>(sum >> 8);
    return image;
}

void clK3V9Card::assign(const char* image) {
    *this = clK3V9Card();
    std::memcpy(image_.data(), image, kImageSize);
    status_ = STATUS_UNKNOWN;
    const auto mark = static_cast<std::uint16_t>(image_[0] | image_[1] << 8);

    if (mark == kMarkK2R5) {
        status_ = STATUS_K2R5;
        unsigned sum = 0;
        for (int i = 0; i <= 66; ++i)
            sum += image_[i];
        if ((sum & 0xFF) != image_[67]) {
            status_ |= STATUS_DAMAGED;
            return;
        }
        if (!k2r5ToK3V9())
            status_ |= STATUS_CONVERT_FAILED;
        return;
    }
    if (mark != kMarkK3V9 && mark != kMarkLocationTest)
        return;

    status_ = STATUS_K3V9;
    clDesIv iv;
    std::copy_n(image_.begin() + 2, 8, iv.bytes.begin());
    if (DesDecode(nsCardSecrets::sectionOneKey(), iv, image_.data() + 10, 56) != 0)
        status_ |= STATUS_DAMAGED;
    clBitsReader reader(image_.data());
    apply1(reader);
    std::copy_n(image_.begin() + 69, 8, iv.bytes.begin());
    if (DesDecode(nsCardSecrets::sectionTwoKey(id_.id2_ & 15), iv, image_.data() + 77, 120) != 0)
        status_ |= STATUS_DAMAGED;
    apply2(reader);

    clMac code;
    const auto* input = reinterpret_cast<const unsigned char*>(image);
    if (Sha1(input, 197, nsCardSecrets::macKey(id_.id1_ & 15), code) != 0 || !(code == mac_))
        status_ |= STATUS_DAMAGED;
    else if (static_cast<std::uint16_t>(crc(image, 205)) != sum_.get())
        status_ |= STATUS_DAMAGED;

    if (!name_.isValidName()) {
        name_ = clEffNameType(kGuest);
        status_ |= STATUS_RENAME;
    }
}

bool clK3V9Card::operator==(const clK3V9Card& other) const {
    clK3V9Card a = *this, b = other;
    return std::memcmp(a.data(false), b.data(false), kImageSize) == 0;
}

bool clK3V9Card::comapre(const clK3V9Card& other, int track) const {
    if (*this == other)
        return true;
    if (track < 0 || track > 2)
        return false;
    clK3V9Card a = *this, b = other;
    return std::memcmp(a.data(false) + 69 * track, b.data(false) + 69 * track, 69) == 0;
}

std::uint16_t clK3V9Card::getSum() const {
    return isK2R5() ? image_[67] : sum_.get();
}

void clK3V9Card::setSum(std::uint16_t sum) {
    if (isK2R5())
        image_[67] = static_cast<unsigned char>(sum & 0xFF);
    else
        sum_ = sum;
}

void clK3V9Card::assertion() {
    clBitsCounter counter;
    apply1(counter);
    apply2(counter);
}

std::ostream& clK3V9Card::operator<<(std::ostream& out) {
    data(false);
    clLuaWriter writer(out);
    clCardTextArchive text(writer);
    apply1(text);
    apply2(text);
    return out;
}

// ---- present title, scrapped car ----

clEffTitleType clK3V9Card::getPresentTitle() const {
    return clEffTitleType(WixTitle::ChengeTitle_Present(present_title_));
}

void clK3V9Card::setPresentTitle(bool has, int title) {
    has_present_title_ = has;
    if (title >= 0)
        present_title_ = static_cast<unsigned char>(title);
}

const char* clK3V9Card::getClassStr() const {
    return GetClassStr(class_);
}

bool clK3V9Card::isDtor() const {
    if (!isK2R5())
        return is_dtor_;
    return (image_[23] & 0x40) || (image_[19] & 0xC0) || ((image_[27] & 0x40) && (image_[3] & 0xFC) == 0);
}

void clK3V9Card::setDtor(bool dtor) {
    if (!isK2R5()) {
        is_dtor_ = dtor;
        return;
    }
    if (dtor)
        image_[23] |= 0x40;
}

// ---- print passes ----

std::string clK3V9Card::getOdoCountPass() const {
    if (odo_count_.get() == 0)
        return kNoPass;
    unsigned char name[5];
    for (int i = 0; i < 5; ++i)
        name[i] = static_cast<unsigned char>(GetWchar2CardNameChar(name_.name_[i]));
    nsPassword::clear();
    nsPassword::create(name,
                       static_cast<unsigned char>(nsCarParts::CarID2RecCarID(
                           nsCarParts::CarIDGetFromModelID(car_.car_.get(), true))),
                       static_cast<unsigned char>(class_.get()), title_.title_.get(),
                       static_cast<unsigned long>(odo_count_.get() - 1), id_.id2_.get(), 1);
    return padPass(nsPassword::get());
}

std::string clK3V9Card::getTimeAttackPass(int course) const {
    course = clampCourse(course);
    if (ta_time_[course].get() == 0)
        return kNoPass;
    unsigned char name[5];
    for (int i = 0; i < 5; ++i)
        name[i] = static_cast<unsigned char>(GetWchar2CardNameChar(name_.name_[i]));
    nsTaPassword::clear();
    nsTaPassword::create(name,
                         static_cast<unsigned char>(nsCarParts::CarID2RecCarID(
                             nsCarParts::CarIDGetFromModelID(car_.car_.get(), true))),
                         static_cast<unsigned char>(class_.get()), title_.title_.get(),
                         static_cast<unsigned long>(ta_time_[course].get()),
                         static_cast<unsigned char>(ta_car_[course].get()),
                         static_cast<unsigned char>(course),
                         static_cast<unsigned char>(ta_power_[course].get()), id_.id2_.get(), 1);
    return padPass(nsTaPassword::get());
}

std::string clK3V9Card::passOfType(int type) const {
    if (type == 1)
        return getOdoCountPass();
    if (isTaType(type))
        return getTimeAttackPass(type - 2);
    return kNoPass;
}

std::string clK3V9Card::getPrintPass() const {
    return passOfType(print_pass_type_ != 0 ? print_pass_type_.get() : last_pass_type_.get());
}

std::string clK3V9Card::getLastPass() const {
    return passOfType(last_pass_type_);
}

std::string clK3V9Card::getPass(PASS_ID id) const {
    return passOfType(id == PASS_LAST ? last_pass_type_.get() : static_cast<int>(id));
}

std::string clK3V9Card::titleUtf8() const {
    return Unicode2Utf8(std::wstring(title_));
}

// ---- story, Ten ----

namespace {
struct StagePlace {
    int block, place;
};
StagePlace placeOf(int stage) {
    int n = stage % 80;
    if (n < 0)
        n += 80;
    return {n / 20, n % 20};
}
} // namespace

bool clK3V9Card::isStoryClear(int stage) const {
    const auto [b, k] = placeOf(stage);
    const int c = story_clear_div_count_ % 4;
    if (b != c)
        return b < c;
    return (story_clear_bits_.get() >> k) & 1;
}

bool clK3V9Card::isStoryClearOnce(int stage) const {
    return getStoryClearLoop() >= 1 || isStoryClear(stage);
}

void clK3V9Card::setStoryClear(int stage) {
    const auto [b, k] = placeOf(stage);
    if (b == story_clear_div_count_ % 4)
        story_clear_bits_ = story_clear_bits_.get() | (1ul << k);
}

void clK3V9Card::setStoryClearDivCount(int value) {
    const short old = story_clear_div_count_;
    story_clear_div_count_ = static_cast<short>(std::clamp(value, 0, 2047));
    if (story_clear_div_count_ != old)
        story_clear_bits_ = 0;
}

void clK3V9Card::setStoryClearLoop(int loop) {
    setStoryClearDivCount(std::clamp(loop, 0, 2047 / 4 + 1) * 4);
}

int clK3V9Card::getStoryClearTotal() const {
    return story_clear_div_count_ * 20 + std::popcount(story_clear_bits_.get());
}

int clK3V9Card::getStoryLoseCount(int stage) const {
    const auto [b, k] = placeOf(stage);
    return b == story_clear_div_count_ % 4 ? story_lose_count_[k].get() : 0;
}

void clK3V9Card::setStoryLoseCount(int stage, int count) {
    const auto [b, k] = placeOf(stage);
    if (b == story_clear_div_count_ % 4)
        story_lose_count_[k] = static_cast<signed char>(std::clamp(count, 0, 3));
}

int clK3V9Card::getTenResult(int entry, int value) const {
    return ten_result_[std::clamp(entry, 0, 9)][std::clamp(value, 0, 9)];
}

void clK3V9Card::setTenResult(int entry, int value, int result) {
    ten_result_[std::clamp(entry, 0, 9)][std::clamp(value, 0, 9)] =
        static_cast<signed char>(std::clamp(result, 0, 3));
}

// Callers copy records freely, some with a raw byte copy.
static_assert(std::is_trivially_copyable_v<clK3V9Card>);
static_assert(std::is_trivially_copyable_v<clCarStyle>);
