#include "main/title/WixTitle.h"

namespace WixTitle {
namespace {

enum class emSetTest { atLeastOnce, exactlyOnce, noRepeat };

// Every car (own first, then the others) must belong to the set; then each
// member's count decides.
bool setCheck(std::int32_t own, const std::int32_t* others, int count, int setSize, const std::int32_t* set,
              emSetTest test) {
    if (setSize <= 0 || setSize > 32)
        return false;
    int counter[32] = {};
    auto count1 = [&](std::int32_t car) {
        for (int i = 0; i < setSize; ++i)
            if (set[i] == car) {
                ++counter[i];
                return true;
            }
        return false;
    };
    if (!count1(own))
        return false;
    for (int i = 0; i < count; ++i)
        if (!count1(others[i]))
            return false;
    for (int i = 0; i < setSize; ++i) {
        const int c = counter[i];
        if ((test == emSetTest::atLeastOnce && c < 1) || (test == emSetTest::exactlyOnce && c != 1) ||
            (test == emSetTest::noRepeat && c > 1))
            return false;
    }
    return true;
}

} // namespace

bool CarChecker(std::int32_t* list, int count, std::int32_t car) {
    for (int i = 0; i < count; ++i)
        if (list[i] == car)
            return true;
    return false;
}

bool CarALLChecker(std::int32_t* list, int count, std::int32_t car) {
    for (int i = 0; i < count; ++i)
        if (list[i] != car)
            return false;
    return true;
}

bool ColorChecker(int* colors, int count, int color, int ownColor) {
    if (color != ownColor)
        return false;
    for (int i = 0; i < count; ++i)
        if (colors[i] != color)
            return false;
    return true;
}

bool CarCheck3(std::int32_t own, std::int32_t* others, int count, int setSize, std::int32_t* set) {
    return setCheck(own, others, count, setSize, set, emSetTest::atLeastOnce);
}

bool CarCheck4(std::int32_t own, std::int32_t* others, int count, int setSize, std::int32_t* set) {
    return setCheck(own, others, count, setSize, set, emSetTest::exactlyOnce);
}

bool CarCheck5(std::int32_t own, std::int32_t* others, int count, int setSize, std::int32_t* set) {
    return setCheck(own, others, count, setSize, set, emSetTest::noRepeat);
}

void RunningLogFunction(_STITLE_DATA_*, _TitleData_) {}

bool SpecialTitleCheck(int) {
    return false;
}

} // namespace WixTitle
